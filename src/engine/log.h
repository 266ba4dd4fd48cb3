// The engine log: one plain line per call at one of three levels, to any number of sinks.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace th {

enum class LogLevel { Info, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

// Keeps the most recent lines in memory so tests and the console can count and search them.
// Bounded in lines and in bytes (outside_input.h), so a long game session or a flood of long
// lines does not grow without end; the oldest lines go first.
class LogCapture {
public:
    static constexpr std::size_t kMaxLines = 100'000;

    void add(LogLevel level, std::string_view text);
    void clear();
    std::size_t count(std::string_view needle) const;
    // The last line containing needle, or empty when there is none.
    std::string last(std::string_view needle) const;
    std::vector<LogLine> lines() const;

private:
    mutable std::mutex mutex_;
    std::deque<LogLine> lines_;
    std::size_t bytes_ = 0;  // text bytes held in lines_
};

// Process-wide log. Lines may come from any thread; sinks are called under a lock. Every line is
// made safe first (outside::safeLogLine): control characters escaped, cut at a bounded length.
class Log {
public:
    using Sink = std::function<void(LogLevel, std::string_view)>;

    static void info(std::string_view text) { write(LogLevel::Info, text); }
    static void warning(std::string_view text) { write(LogLevel::Warning, text); }
    static void error(std::string_view text) { write(LogLevel::Error, text); }
    static void write(LogLevel level, std::string_view text);

    // The capture is always attached; it is what `log count` and tests read.
    static LogCapture& capture();
    // Error lines always go to standard error; on adds warnings and information (--verbose).
    static void setStderr(bool on);
    // Appends every line to the file at path; empty closes it.
    static void setFile(const std::string& path);
    static int addSink(Sink sink);
    static void removeSink(int id);
};

const char* logLevelName(LogLevel level);

}  // namespace th
