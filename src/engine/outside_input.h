// The one set of rules for bytes that come from outside the process (downloads, push messages,
// the store's text values, operator settings, script files, child processes): how much is read,
// how deep nested data may go, how a wait is bounded, and how text is made safe for a log line
// or a terminal. Every reader of outside input uses these, so the bounds are stated once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace th::outside {

// Sizes, in bytes.
inline constexpr std::size_t kMaxDocumentBytes = 1024 * 1024;         // a remote document, title data
inline constexpr std::size_t kMaxPushMessageBytes = 64 * 1024;        // one push message
inline constexpr std::size_t kMaxSettingsFileBytes = 256 * 1024;      // the operator settings file
inline constexpr std::size_t kMaxAssetFileBytes = 16 * 1024 * 1024;   // one file under assets/
inline constexpr std::size_t kMaxStoredTextBytes = 64 * 1024;         // a text value written to the store
inline constexpr std::size_t kMaxLogValueBytes = 512;                 // an outside value quoted in a log line
inline constexpr std::size_t kMaxScriptLineBytes = 64 * 1024;         // one console command line
inline constexpr std::size_t kMaxLogLineBytes = 16 * 1024;            // one whole log line
inline constexpr std::size_t kMaxLogCaptureBytes = 16 * 1024 * 1024;  // the lines the log keeps in memory
inline constexpr std::size_t kMaxAnswerKeptBytes = 64 * 1024;         // an answer body kept for a log line

// Nesting of arrays and objects in outside JSON.
inline constexpr int kMaxJsonDepth = 64;

// Every time-out setting, in seconds.
inline constexpr double kMinTimeoutSeconds = 0.1;
inline constexpr double kMaxTimeoutSeconds = 600.0;

// True when `seconds` is a time-out setting the game accepts: finite and within
// [kMinTimeoutSeconds, kMaxTimeoutSeconds].
bool timeoutInRange(double seconds);

// Seconds to whole milliseconds, saturating: never 0 for a positive value (0 switches a libcurl
// time-out off), never an overflow; NaN and negative values give the minimum.
long timeoutMilliseconds(double seconds);

// The deepest nesting of arrays and objects in JSON text, found without recursion and without
// parsing (strings and their escapes are skipped). Stops counting once `limit` is passed and
// returns limit + 1, so a megabyte of '[' costs one linear scan.
int jsonNestingDepth(std::string_view text, int limit = kMaxJsonDepth);

// Length of the well-formed UTF-8 sequence starting at text[i] (2 to 4 bytes; overlong forms,
// surrogates and values past U+10FFFF are not well-formed), or 0.
std::size_t utf8SequenceLength(std::string_view text, std::size_t i);

// Text made safe for one log line or a terminal: control characters (C0, DEL, and the C1 range
// when it arrives as UTF-8) become \n, \r, \t, \e or \xNN, a backslash becomes "\\", invalid UTF-8
// bytes become \xNN; the result is cut at `maxBytes` of input with "..." and the number of bytes
// left out.
std::string escapeForLog(std::string_view text, std::size_t maxBytes = kMaxLogValueBytes);

// A whole log line made safe for a terminal: as escapeForLog, but a backslash stays as it is (the
// line's own text is not quoted), cut at kMaxLogLineBytes. The log applies it to every line, so
// no line can start another or send a terminal a control sequence.
std::string safeLogLine(std::string_view text, std::size_t maxBytes = kMaxLogLineBytes);

// Reads a whole file from outside: only a regular file of at most maxBytes, opened without
// blocking (a FIFO in its place cannot hold the caller; /dev/zero is no regular file). Returns the
// reason when it cannot ("is a folder, not a file", "larger than N bytes", "cannot be read (...)"),
// else an empty string with the bytes in text.
std::string readBoundedFile(const std::string& path, std::size_t maxBytes, std::string& text);

}  // namespace th::outside
