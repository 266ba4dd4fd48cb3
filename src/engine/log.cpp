// The engine log: lines to the capture, standard error, a file and extra sinks.
#include "engine/log.h"

#include <cstdio>
#include <map>

#include "engine/outside_input.h"

namespace th {

namespace {

// Cleans each line once, keeps it in a bounded in-memory history, then passes the same text to
// standard error, an optional file and the registered sinks. Everything hangs off one process-wide
// state. The history has a lock of its own, while the state's lock guards the error threshold, the
// file and the sinks; a write takes the two one after the other.
struct LogState {
    std::mutex mutex;
    LogCapture capture;
    // Errors always reach standard error; warnings and information only when verbose.
    LogLevel stderrFrom = LogLevel::Error;
    std::FILE* file = nullptr;
    std::map<int, Log::Sink> sinks;
    int nextSink = 1;
};

LogState& state() {
    // Built on the first call, which the language makes thread-safe, so code that logs during
    // static initialisation finds it ready.
    static LogState s;
    return s;
}

}  // namespace

const char* logLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void LogCapture::add(LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text)});
    bytes_ += text.size();
    // The newest line stays even when it alone exceeds the byte bound.
    while (lines_.size() > kMaxLines || (bytes_ > outside::kMaxLogCaptureBytes && lines_.size() > 1)) {
        bytes_ -= lines_.front().text.size();
        lines_.pop_front();
    }
}

void LogCapture::clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
    bytes_ = 0;
}

std::size_t LogCapture::count(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    std::size_t n = 0;
    for (const auto& line : lines_)
        if (line.text.find(needle) != std::string::npos) ++n;
    return n;
}

std::string LogCapture::last(std::string_view needle) const {
    std::lock_guard lock(mutex_);
    for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
        if (it->text.find(needle) != std::string::npos) return it->text;
    return {};
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

void Log::write(LogLevel level, std::string_view raw) {
    const std::string line = outside::safeLogLine(raw);
    const std::string_view text = line;
    auto& s = state();
    s.capture.add(level, text);
    std::lock_guard lock(s.mutex);
    if (level >= s.stderrFrom)
        std::fprintf(stderr, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
    if (s.file) {
        std::fprintf(s.file, "[%s] %.*s\n", logLevelName(level), int(text.size()), text.data());
        std::fflush(s.file);
    }
    // The lock is still held here and is not recursive, so a sink must not call write, addSink or
    // removeSink.
    for (auto& [id, sink] : s.sinks) sink(level, text);
}

LogCapture& Log::capture() { return state().capture; }

void Log::setStderr(bool on) {
    std::lock_guard lock(state().mutex);
    state().stderrFrom = on ? LogLevel::Info : LogLevel::Error;
}

void Log::setFile(const std::string& path) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.file) std::fclose(s.file);
    // A path that cannot be opened leaves null, and write then skips the file. The lock keeps
    // another thread's write off the handle just closed.
    s.file = path.empty() ? nullptr : std::fopen(path.c_str(), "a");
}

int Log::addSink(Sink sink) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    // Ids are not reused after removal, so removing an old id again cannot drop a newer sink.
    const int id = s.nextSink++;
    s.sinks.emplace(id, std::move(sink));
    return id;
}

void Log::removeSink(int id) {
    std::lock_guard lock(state().mutex);
    state().sinks.erase(id);
}

}  // namespace th
