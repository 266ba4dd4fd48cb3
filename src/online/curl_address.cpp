/*
 * Uses libcurl's URL parser to decide whether an address may be contacted, to compare the origins
 * of two addresses and to build a ClickHouse insert address. Each of these parses into a handle of
 * its own and frees it before returning, so calls share no state. The blocking POST and the web
 * transport ask for a refusal before they start a transfer, and the transport compares origins
 * before it re-sends a redirected POST.
 */
#include "online/curl_address.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "engine/web_address.h"

namespace th::online {

namespace {

// The lambda takes unsigned char because std::tolower is undefined for negative char values other
// than EOF.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

struct Origin {
    std::string scheme, host, port;
    bool valid = false;
};

// Scheme and host are lowercased, as their case carries no meaning. The default port is filled in,
// so an https address without a port and one with :443 both yield 443.
Origin originOf(const std::string& url) {
    Origin o;
    CURLU* parsed = curl_url();
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        o.valid = scheme && host && port;
        // Copies the three strings before curl_free releases them.
        if (o.valid) o = {lower(scheme), lower(host), port, true};
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return o;
}

}  // namespace

// Callers that arrive together wait here until the first one has finished the setup.
void curlGlobalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// An address that does not parse matches nothing, not even itself.
bool curlSameOrigin(const std::string& a, const std::string& b) {
    const Origin x = originOf(a), y = originOf(b);
    return x.valid && y.valid && x.scheme == y.scheme && x.host == y.host && x.port == y.port;
}

// An empty result means the address may be contacted; otherwise the text is the reason, ready to
// be used as an error.
std::string curlAddressRefusal(const std::string& url) {
    if (url.empty()) return "no address configured";
    CURLU* parsed = curl_url();
    std::string refusal;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        refusal = "refused: not a valid address";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        const std::string s = scheme ? lower(scheme) : "";
        const std::string h = host ? host : "";
        // The empty branch is the accepting one: https leaves refusal empty for any host.
        if (s == "https") {
        } else if (s == "http") {
            if (!isLoopbackHost(h)) refusal = "refused: plain http is allowed only to loopback addresses";
        } else {
            refusal = "refused: scheme " + s + " is not http(s)";
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return refusal;
}

// Returns an empty string when the address does not parse or the query cannot be added. A query
// already in the address is kept and this one joined to it; the first = stays as the separator
// while the rest is encoded, so table t gives query=INSERT+INTO+t+FORMAT+JSONEachRow.
std::string curlClickHouseInsertUrl(const std::string& url, const std::string& table) {
    CURLU* parsed = curl_url();
    std::string result;
    const std::string query = "query=INSERT INTO " + table + " FORMAT JSONEachRow";
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
        curl_url_set(parsed, CURLUPART_QUERY, query.c_str(), CURLU_APPENDQUERY | CURLU_URLENCODE) ==
            CURLUE_OK) {
        char* text = nullptr;
        if (curl_url_get(parsed, CURLUPART_URL, &text, 0) == CURLUE_OK) result = text;
        curl_free(text);
    }
    curl_url_cleanup(parsed);
    return result;
}

}  // namespace th::online
