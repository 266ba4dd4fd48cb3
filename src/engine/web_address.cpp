/*
 * Decides from the text of an address alone whether it may be contacted, with an empty string
 * meaning yes and any other the reason for refusal. The address is cut into scheme and authority;
 * https passes at that point, while for http the authority is reduced to a bare host and compared
 * with the loopback forms. Nothing is resolved and no state is kept.
 */
#include "engine/web_address.h"

#include <algorithm>
#include <cctype>

namespace th {

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

bool schemeCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
}

// The host of a plain http address, strictly: [user[:password]@]host[:port] up to the path, with
// only the characters a loopback host and a port are written in. Anything else gives empty, which
// no loopback test passes, so an address this reading is unsure of is refused, never allowed.
std::string strictHttpHost(const std::string& authority) {
    std::string hostPort = authority;
    // The last @ ends the user part, so "a@b@localhost" reads as localhost.
    if (const auto at = hostPort.rfind('@'); at != std::string::npos) hostPort = hostPort.substr(at + 1);
    std::string host = hostPort, port;
    if (!hostPort.empty() && hostPort.front() == '[') {
        // An IPv6 host has colons of its own, so the port is sought only after the bracket:
        // "[::1]:8080" gives "[::1]" and ":8080".
        const auto close = hostPort.find(']');
        if (close == std::string::npos) return {};
        host = hostPort.substr(0, close + 1);
        port = hostPort.substr(close + 1);
        if (!port.empty() && port.front() != ':') return {};
    } else if (const auto colon = hostPort.find(':'); colon != std::string::npos) {
        host = hostPort.substr(0, colon);
        port = hostPort.substr(colon);
    }
    if (!port.empty()) {
        // port still carries its colon here; "localhost:" leaves it empty, which passes.
        port.erase(0, 1);
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](unsigned char c) { return std::isdigit(c); }))
            return {};
    }
    for (char c : host)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-' && c != ':' && c != '[' && c != ']')
            return {};
    return host;
}

}  // namespace

bool isLoopbackHost(const std::string& host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "::1" || h == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (h.rfind("127.", 0) != 0) return false;
    int parts = 1;
    for (char c : h) {
        if (c == '.')
            ++parts;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return parts == 4;
}

std::string webAddressRefusal(const std::string& url) {
    if (url.empty()) return "no address configured";
    const auto mark = url.find("://");
    // all_of is true for an empty range, so a missing scheme needs the mark == 0 test.
    if (mark == std::string::npos || mark == 0 || !std::all_of(url.begin(), url.begin() + long(mark), schemeCharacter))
        return "refused: not a valid address";
    const std::string scheme = lower(url.substr(0, mark));
    const std::string rest = url.substr(mark + 3);
    // With no delimiter, find_first_of gives npos and substr keeps the whole rest.
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (scheme != "http" && scheme != "https") return "refused: scheme " + scheme + " is not http(s)";
    if (authority.empty() || authority.back() == '@') return "refused: not a valid address";
    if (scheme == "https") return {};
    if (!isLoopbackHost(strictHttpHost(authority))) return "refused: plain http is allowed only to loopback addresses";
    return {};
}

}  // namespace th
