// Ghost files on a worker thread (see ghost_store.h).
#include "level/ghost_store.h"

#include <filesystem>
#include <system_error>

#include "engine/atomic_file.h"
#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/outside_input.h"
#include "progress/best_time_text.h"

namespace th {

// Does ghost file work as jobs in one queue, run in order by a single worker thread, so a load
// queued after a save of the same ghost reads the new file. Saving and loading only capture what
// the job needs and return; readNow and clear wait for the queue to drain, then touch the file on
// the caller's thread. The mutex guards the queue and the busy and stopping flags. With an empty
// folder no worker is started, so saves, loads and waits test enabled() first.
GhostStore::GhostStore(std::string folder) : folder_(std::move(folder)) {
    if (!enabled()) return;
    worker_ = std::thread([this] { run(); });
    // A writer killed mid-write leaves its temporary file beside the ghost it was replacing.
    enqueue([folder = folder_] {
        std::error_code error;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
            if (it->path().filename().string().find(".ghost.tmp-") != std::string::npos)
                std::filesystem::remove(it->path(), error);
    });
}

// Calling beginFinishing again after an earlier call is harmless. The join has to come before the
// members go, since the worker uses the queue and the mutex until it returns; without a folder
// there is no thread to join.
GhostStore::~GhostStore() {
    beginFinishing();
    if (worker_.joinable()) worker_.join();
}

void GhostStore::beginFinishing() {
    {
        // Setting the flag under the lock keeps the worker from missing it between testing its
        // condition and going to sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
}

std::string GhostStore::folderBeside(const std::string& storePath) {
    if (storePath.empty() || storePath == ":memory:") return {};
    const std::filesystem::path parent = std::filesystem::path(storePath).parent_path();
    // "data/prefs.db" gives "data/ghosts"; a bare "prefs.db" has an empty parent and gives
    // "./ghosts".
    return ((parent.empty() ? std::filesystem::path(".") : parent) / "ghosts").string();
}

std::string GhostStore::pathFor(int level, int truck) const {
    return folder_ + "/level-" + std::to_string(level) + "-truck-" + std::to_string(truck) + ".ghost";
}

void GhostStore::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(mutex_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void GhostStore::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
        // Queued jobs are finished even when stopping: they are the last run's ghost.
        if (jobs_.empty()) return;
        std::function<void()> job = std::move(jobs_.front());
        jobs_.pop_front();
        // Set before the lock is released: the queue may already be empty while the last job is
        // still running, and flush must not take that for idle.
        busy_ = true;
        // The job runs unlocked, so other threads can queue work while it waits on the disk.
        lock.unlock();
        job();
        lock.lock();
        busy_ = false;
        if (jobs_.empty()) idle_.notify_all();
    }
}

void GhostStore::flush() {
    if (!enabled()) return;
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return jobs_.empty() && !busy_; });
}

namespace {

void writeGhost(const std::string& path, const GhostRun& run) {
    std::string why;
    if (writeFileAtomically(path, encodeGhost(run), &why))
        Log::info("ghost saved: " + outside::escapeForLog(path) + " (" + std::to_string(run.frames.size()) + " frames)");
    else
        Log::error("ghost not saved: " + outside::escapeForLog(why));
}

// Whole minutes and seconds of a run time, as the level manager counts them.
void minutesAndSeconds(std::uint32_t millis, float& minutes, float& seconds) {
    // The fraction is cut off: 83999 ms is 83 whole seconds, so 1 minute and 23 seconds, the same
    // as 83100 ms.
    const std::uint32_t whole = millis / 1000;
    minutes = float(whole / 60);
    seconds = float(whole % 60);
}

enum class Frames { Kept, Checked };

// Returns the run only if the file passes its checks and names the level and truck asked for, so a
// ghost copied under another's file name is refused. With Checked the result has no frames. The
// reason is gathered locally because why may be null.
std::optional<GhostRun> readGhost(const std::string& path, int level, int truck, std::string* why,
                                  Frames frames = Frames::Kept) {
    std::string reason;
    const std::optional<std::string> bytes = readSmallFile(path, kGhostMaxBytes, &reason);
    if (!bytes) {
        if (why) *why = reason;
        return std::nullopt;
    }
    std::optional<GhostRun> run = frames == Frames::Kept ? decodeGhost(*bytes, &reason) : checkGhost(*bytes, &reason);
    if (run && (run->level != level || run->truck != truck)) {
        reason = "it holds level " + std::to_string(run->level) + " truck " + std::to_string(run->truck);
        run.reset();
    }
    if (!run && why) *why = reason;
    return run;
}

}  // namespace

void GhostStore::save(GhostRun run) {
    if (!enabled()) return;
    // The path is built before the run is moved into the job.
    const std::string path = pathFor(run.level, run.truck);
    enqueue([path, run = std::move(run)] { writeGhost(path, run); });
}

void GhostStore::saveIfBetter(GhostRun run) {
    if (!enabled()) return;
    const std::string path = pathFor(run.level, run.truck);
    // The comparison belongs inside the job: the stored time is read after earlier queued saves
    // are written, so two quick finishes are judged one after the other.
    enqueue([path, run = std::move(run)] {
        std::string why;
        // The stored run is checked whole (a damaged one is replaced), but only its time is needed.
        if (const std::optional<GhostRun> stored = readGhost(path, run.level, run.truck, &why, Frames::Checked)) {
            float storedMinutes, storedSeconds, minutes, seconds;
            minutesAndSeconds(stored->runMillis, storedMinutes, storedSeconds);
            minutesAndSeconds(run.runMillis, minutes, seconds);
            if (!beatsBestTime(storedMinutes, storedSeconds, minutes, seconds)) return;
        }
        writeGhost(path, run);
    });
}

// The queue is captured by reference and must outlive the job. A disabled store posts its null
// answer too, so the callback does not run inside this call.
void GhostStore::load(int level, int truck, MainThreadQueue& mainThread, Loaded done) {
    if (!enabled()) {
        mainThread.post([done = std::move(done)] { done(nullptr); });
        return;
    }
    const std::string path = pathFor(level, truck);
    enqueue([path, level, truck, &mainThread, done = std::move(done)] {
        std::string why;
        std::optional<GhostRun> run = readGhost(path, level, truck, &why);
        // A missing file just means there is no ghost yet, which is not worth a warning.
        if (!run && why != "missing")
            Log::warning("ghost refused (" + outside::escapeForLog(why) + "): " + outside::escapeForLog(path) +
                         "; playing without it");
        // Shared, so copying the posted callback does not copy the frames.
        std::shared_ptr<const GhostRun> result = run ? std::make_shared<const GhostRun>(std::move(*run)) : nullptr;
        mainThread.post([done, result] { done(result); });
    });
}

std::optional<GhostRun> GhostStore::readNow(int level, int truck, std::string* why) {
    if (!enabled()) {
        if (why) *why = "missing";
        return std::nullopt;
    }
    flush();
    return readGhost(pathFor(level, truck), level, truck, why);
}

// Without the flush, a save still in the queue could write the file again after it was removed.
// The error code overload does not throw; a failed removal returns false, as a missing file does.
bool GhostStore::clear(int level, int truck) {
    if (!enabled()) return false;
    flush();
    std::error_code error;
    return std::filesystem::remove(pathFor(level, truck), error);
}

}  // namespace th
