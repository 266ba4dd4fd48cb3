// Bounds and escaping for outside input (see outside_input.h).
#include "engine/outside_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace th::outside {

// Checks and tames values and text that come from outside the program. Timeouts are tested or
// clamped to a range, JSON nesting is measured without parsing, and text is escaped so that one
// message stays on one printable line. Both escaping functions share one routine, which relies on
// the UTF-8 check to decide which bytes pass unchanged. The file reader applies a byte limit both
// before and during the read. The functions keep no shared state.
bool timeoutInRange(double seconds) {
    return std::isfinite(seconds) && seconds >= kMinTimeoutSeconds && seconds <= kMaxTimeoutSeconds;
}

long timeoutMilliseconds(double seconds) {
    // Written as a negated comparison because comparisons with NaN are false; a plain less-than
    // would let NaN through to the integer conversion.
    if (!(seconds >= kMinTimeoutSeconds)) seconds = kMinTimeoutSeconds;  // NaN lands here too
    if (seconds > kMaxTimeoutSeconds) seconds = kMaxTimeoutSeconds;
    // Rounds up so that a wait is not cut short: 2.0005 seconds, if within the range, gives 2001.
    return static_cast<long>(std::ceil(seconds * 1000.0));
}

// Scans without recursion, so deep input cannot exhaust the stack here. Brackets inside strings do
// not count, and opening and closing kinds are not matched. {"a":[1]} gives 2; with a limit of 2,
// [[[ stops at the third bracket and returns 3.
int jsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    if (deepest > limit) return limit + 1;
                }
                break;
            case ']':
            case '}':
                // A stray closing bracket must not push the depth below zero, or it would hide a
                // level opened later.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

namespace {

void appendHex(std::string& out, unsigned char byte) {
    // Room for the backslash, the x, two digits and the terminating zero.
    char buffer[5];
    std::snprintf(buffer, sizeof buffer, "\\x%02X", byte);
    out += buffer;
}

}  // namespace

// Returns the length of the valid multi-byte sequence at i, or 0 if there is none; ASCII gives 0
// too, so callers handle it first. The index must lie inside the text. For E2 82 AC the code grows
// from 0x2 to 0x82 to 0x20AC, and the result is 3.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    std::uint32_t minimum = 0, code = 0;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80, code = lead & 0x1F;
    else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800, code = lead & 0x0F;
    else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000, code = lead & 0x07;
    else return 0;
    if (i + length > text.size()) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80) return 0;
        code = (code << 6) | (next & 0x3F);
    }
    // Refuses overlong forms, such as E0 80 80 which decodes to 0, values past the Unicode
    // maximum, and surrogates.
    if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

namespace {

std::string escaped(std::string_view text, std::size_t maxBytes, bool doubleBackslash) {
    // The limit counts input bytes, so the escaped result can be longer. A character split by the
    // cut no longer validates, and its remaining bytes come out as hex.
    const std::string_view kept = text.substr(0, std::min(text.size(), maxBytes));
    std::string out;
    out.reserve(kept.size() + 16);
    for (std::size_t i = 0; i < kept.size();) {
        const auto byte = static_cast<unsigned char>(kept[i]);
        if (byte < 0x80) {
            switch (byte) {
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                case 0x1B: out += "\\e"; break;
                case '\\': out += doubleBackslash ? "\\\\" : "\\"; break;
                default:
                    if (byte < 0x20 || byte == 0x7F) appendHex(out, byte);
                    else out += static_cast<char>(byte);
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(kept, i);
        if (length == 0) {
            appendHex(out, byte);
            ++i;
        } else if (length == 2 && byte == 0xC2 && static_cast<unsigned char>(kept[i + 1]) < 0xA0) {
            appendHex(out, 0xC2);  // a C1 control (U+0080..U+009F), which some terminals obey
            appendHex(out, static_cast<unsigned char>(kept[i + 1]));
            i += 2;
        } else {
            out.append(kept.substr(i, length));
            i += length;
        }
    }
    // Ten bytes with a limit of four end in "... (6 more bytes)".
    if (kept.size() < text.size()) out += "... (" + std::to_string(text.size() - kept.size()) + " more bytes)";
    return out;
}

}  // namespace

std::string escapeForLog(std::string_view text, std::size_t maxBytes) { return escaped(text, maxBytes, true); }

// Backslashes stay single, so text that already went through escapeForLog is not escaped twice
// when it is logged.
std::string safeLogLine(std::string_view text, std::size_t maxBytes) { return escaped(text, maxBytes, false); }

// Returns an empty string on success, otherwise the reason. Early failures leave text untouched;
// one during the read can leave part of the file in it.
std::string readBoundedFile(const std::string& path, std::size_t maxBytes, std::string& text) {
    auto systemReason = [] { return std::string("cannot be read (") + std::strerror(errno) + ")"; };
    // O_NONBLOCK keeps the open from hanging on a pipe that has no writer; the type check below
    // then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return systemReason();
    auto fail = [fd](std::string why) {
        ::close(fd);
        return why;
    };
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    struct stat st{};
    // Asks about the open descriptor, not the path, so the checks apply to the very file that is
    // read. The reason is built before fail closes the descriptor, which could change errno.
    if (::fstat(fd, &st) != 0) return fail(systemReason());
    if (S_ISDIR(st.st_mode)) return fail("is a folder, not a file");
    if (!S_ISREG(st.st_mode)) return fail("is not a regular file");
    if (std::uintmax_t(st.st_size) > maxBytes) return fail(tooLarge);
    text.clear();
    text.reserve(std::size_t(st.st_size));
    char buffer[16384];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return fail(systemReason());
        if (n == 0) break;
        text.append(buffer, std::size_t(n));
        if (text.size() > maxBytes) return fail(tooLarge);  // it grew while being read
    }
    ::close(fd);
    return {};
}

}  // namespace th::outside
