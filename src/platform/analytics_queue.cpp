/*
 * Takes analytics events from callers, stores them in a queue file and uploads them in batches,
 * all file and network work being done by one worker thread. Callers only append to lists under
 * mutex_ and wake the worker; run() swaps those lists out, stores the events and then uploads the
 * oldest entries. Events the file refuses wait in held_, and failed stores and uploads back off
 * separately. The worker alone uses db_ and held_, without the lock, while counts_ and the stop
 * flag are shared under it.
 */
#include "platform/analytics_queue.h"

#include <filesystem>

#include "engine/log.h"
#include "engine/main_thread_queue.h"
#include "engine/online_module.h"
#include "engine/outside_input.h"
#include "engine/web_address.h"
#include "platform/analytics_formats.h"
#include "platform/analytics_queue_file.h"
#include "platform/blocking_http_post.h"

namespace th {

namespace {

std::int64_t nowMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// Why nothing can be uploaded with these settings, or empty; url receives the address to post to.
std::string uploadRefusal(const AnalyticsQueueSettings& settings, std::string& url) {
    const std::optional<AnalyticsFormat> format = analyticsFormatNamed(settings.format);
    if (!format)
        return "analyticsFormat " + outside::escapeForLog(settings.format) +
               " is neither collector nor clickhouse";
    // The checks run in a needed order: the table name must have been accepted before it is put
    // into the insert address below.
    if (std::string refusal = webAddressRefusal(settings.uploadUrl); !refusal.empty())
        return "address " + refusal;
    url = settings.uploadUrl;
    if (*format == AnalyticsFormat::Collector) return {};
    if (std::string refusal = analyticsTableRefusal(settings.table); !refusal.empty())
        return "analyticsTable " + outside::escapeForLog(settings.table) + " refused: " + refusal;
    url = clickHouseInsertUrl(settings.uploadUrl, settings.table);
    if (!url.empty()) return {};
    // An empty address has two causes, and a recorded module failure tells a missing module from
    // an address that does not parse.
    if (std::string off = onlineModuleFailure(); !off.empty()) return "online services are off: " + off;
    return "address refused: not a valid address";
}

}  // namespace

// Gives each channel its own file beside the store: "/data/store.db" with channel "game" becomes
// "/data/store.analytics-game.sqlite".
std::string analyticsQueuePath(const std::string& storePath, const std::string& channel) {
    std::filesystem::path path(storePath);
    const std::string stem = path.stem().string();
    return (path.parent_path() / (stem + ".analytics-" + channel + ".sqlite")).string();
}

AnalyticsQueue::AnalyticsQueue(AnalyticsQueueSettings settings, MainThreadQueue& mainThread)
    : settings_(std::move(settings)), mainThread_(mainThread) {
    // Started in the body, when all members are constructed, because run() reads them at once.
    worker_ = std::thread([this] { run(); });
}

AnalyticsQueue::~AnalyticsQueue() {
    beginFinishing();
    // The join must finish before the members go, since the worker uses them until run() returns.
    worker_.join();
}

void AnalyticsQueue::beginFinishing() {
    {
        // The flag is set under the mutex so the worker cannot miss it between testing its
        // condition and going to sleep. Questions not yet picked up are dropped without an answer.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        availabilityAsks_.clear();
    }
    // Handed to the blocking post, so that an upload under way can be cut short instead of holding
    // up the join.
    aborting_ = true;
    wake_.notify_all();
}

void AnalyticsQueue::enqueue(AnalyticsEvent event) {
    // A time of 0 means the caller set none; the event is stamped here, not when the worker gets
    // to it.
    if (event.timeMs == 0) event.timeMs = nowMs();
    bool wasEmpty;
    {
        std::lock_guard lock(mutex_);
        wasEmpty = pending_.empty();
        pending_.push_back(std::move(event));
        ++handedOver_;
    }
    // The worker is already awake for a non-empty list: no second wake-up on the frame's path.
    if (wasEmpty) wake_.notify_one();
}

// The answer is posted to the main thread, so done never runs inside this call.
void AnalyticsQueue::checkAvailable(std::function<void(bool, std::string)> done) {
    {
        std::lock_guard lock(mutex_);
        availabilityAsks_.push_back(std::move(done));
    }
    wake_.notify_one();
}

AnalyticsQueue::Counts AnalyticsQueue::counts() const {
    std::lock_guard lock(mutex_);
    return counts_;
}

void AnalyticsQueue::flush() {
    std::unique_lock lock(mutex_);
    // Waits only for events handed over before this call: with 5 handed over and 3 handled it
    // waits for 5, even if a sixth arrives meanwhile. Handled includes events held in memory after
    // a failed write, so returning does not prove they are on disk.
    const std::size_t target = handedOver_;
    stored_.wait(lock, [&] { return written_ >= target || stopping_; });
}

bool AnalyticsQueue::openDb(std::string& why) {
    db_ = AnalyticsQueueFile::open(settings_.path, why);
    if (!db_) return false;
    installId_ = db_->installId();
    const std::size_t queued = db_->count();
    std::lock_guard lock(mutex_);
    // Counting what an earlier run left makes run() schedule an upload before any new event
    // arrives.
    counts_.queued = queued;
    return true;
}

bool AnalyticsQueue::store(std::vector<AnalyticsEvent>& events) {
    if (held_.empty() && events.empty()) return true;
    const std::size_t wereHeld = held_.size();
    std::vector<AnalyticsEvent> all = std::move(held_);
    held_.clear();
    // Held events go first, keeping the oldest at the front: 3 held and 2 new make one list of 5.
    // The failure path below passes this list on, so append must leave it intact when it fails.
    all.insert(all.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
    std::size_t dropped = 0;
    std::string why;
    const bool wasHolding = wereHeld > 0;
    if (!db_->append(all, settings_.maxQueued, dropped, why)) {
        // A full disk is a condition of the moment: the events wait in memory for the next try.
        if (!wasHolding)
            Log::error("analytics: cannot store events in " + settings_.path + ": " + why +
                       "; keeping them in memory and trying again");
        holdUnstored(std::move(all));
        return false;
    }
    const std::size_t queued = db_->count();
    std::size_t droppedInAll;
    {
        std::lock_guard lock(mutex_);
        counts_.queued = queued;
        // The append took the held events along with the new ones, so none remain in memory.
        counts_.held = 0;
        counts_.dropped += dropped;
        droppedInAll = counts_.dropped;
    }
    if (wasHolding) Log::info("analytics: stored the " + std::to_string(wereHeld) + " events kept in memory");
    if (dropped > 0)
        Log::warning("analytics: " + settings_.channel + " queue full; dropped the " +
                     std::to_string(dropped) + " oldest events (" + std::to_string(droppedInAll) +
                     " so far)");
    return true;
}

// Called without mutex_ held, because counts() locks it. With maxQueued 1000, 990 in the file and
// 25 events here, room is 10 and the 15 oldest are dropped. The comparison keeps the unsigned
// subtraction from wrapping when the file is already full.
void AnalyticsQueue::holdUnstored(std::vector<AnalyticsEvent> events) {
    // The same bound as the file's: what is queued there counts too, the oldest go first.
    const std::size_t room =
        settings_.maxQueued > counts().queued ? settings_.maxQueued - counts().queued : 0;
    std::size_t dropped = 0;
    if (events.size() > room) {
        dropped = events.size() - room;
        events.erase(events.begin(), events.begin() + std::ptrdiff_t(dropped));
    }
    held_ = std::move(events);
    std::size_t droppedInAll;
    {
        std::lock_guard lock(mutex_);
        counts_.held = held_.size();
        counts_.dropped += dropped;
        droppedInAll = counts_.dropped;
    }
    if (dropped > 0)
        Log::warning("analytics: " + settings_.channel + " queue full; dropped the " +
                     std::to_string(dropped) + " oldest events kept in memory (" +
                     std::to_string(droppedInAll) + " so far)");
}

// Sends up to batchSize of the oldest entries as one body of newline-ended JSON lines. True lets
// run() go on with the next batch at once; false starts the back-off. The mutex is not held during
// the post, so enqueue() never waits for the network.
bool AnalyticsQueue::uploadBatch(const std::string& url) {
    const AnalyticsFormat format =
        analyticsFormatNamed(settings_.format).value_or(AnalyticsFormat::Collector);
    std::string body;
    std::vector<std::int64_t> sent, damaged;
    for (const AnalyticsQueueFile::Entry& entry : db_->oldest(settings_.batchSize)) {
        // The event id joins the installation id and the entry's sequence number, so "ab12" and 17
        // give "ab12-17".
        const AnalyticsLineContext context{installId_ + "-" + std::to_string(entry.seq), settings_.channel,
                                           settings_.deviceId};
        const std::optional<std::string> line =
            entry.event ? analyticsLine(format, *entry.event, context) : std::nullopt;
        if (!line) {
            damaged.push_back(entry.seq);
            continue;
        }
        body += *line + "\n";
        sent.push_back(entry.seq);
    }
    // A damaged entry would block the queue for ever: it goes at once, whatever the upload does.
    const bool removedDamaged = damaged.empty() || db_->remove(damaged);
    if (!damaged.empty() && removedDamaged) {
        Log::warning("analytics: removed " + std::to_string(damaged.size()) + " damaged " +
                     (damaged.size() == 1 ? "event" : "events") + " from " + settings_.path +
                     " (a value missing or not valid UTF-8)");
        // Recounted here because the paths below can return without updating the count.
        const std::size_t left = db_->count();
        std::lock_guard lock(mutex_);
        counts_.queued = left;
    }
    if (sent.empty()) return removedDamaged;  // a file that cannot delete waits for the back-off

    const BlockingPostReply reply =
        blockingHttpPost(url, "application/x-ndjson", body, settings_.timeoutSeconds, aborting_, true,
                         settings_.user, settings_.password);
    if (!reply.error.empty()) {
        std::string reason = reply.error;
        // The server's answer is outside text, so it is trimmed of line ends and escaped before it
        // reaches the log.
        std::string_view answer = reply.answer;
        while (!answer.empty() && (answer.back() == '\n' || answer.back() == '\r')) answer.remove_suffix(1);
        if (!answer.empty()) reason += ": " + outside::escapeForLog(answer);
        Log::warning("analytics: upload of " + std::to_string(sent.size()) + " events failed: " + reason);
        return false;
    }
    // Only what the server took leaves the file; a crash before this line sends the batch again
    // after the next start, with the same event ids.
    const bool removed = db_->remove(sent);
    const std::size_t left = db_->count();
    std::lock_guard lock(mutex_);
    counts_.queued = left;
    // Not removed: the batch goes again (and counts once there) after the back-off.
    if (removed) counts_.uploaded += sent.size();
    return removed;
}

// Each pass waits, takes the new work, answers questions, stores, and then uploads at most one
// batch. Storing comes before uploading, so new events reach the file between the batches of a
// long backlog.
void AnalyticsQueue::run() {
    using Clock = std::chrono::steady_clock;
    auto retryIn = settings_.firstRetry, storeRetryIn = settings_.firstRetry;
    // The steady clock keeps changes of the system time from stretching or skipping a retry; event
    // stamps use the system clock instead.
    Clock::time_point nextUpload = Clock::now(), nextStore = Clock::now();
    std::string url;
    bool canUpload = false;
    if (!settings_.uploadUrl.empty()) {
        const std::string refusal = uploadRefusal(settings_, url);
        if (!refusal.empty())
            Log::error("analytics: " + settings_.channel + " upload refused: " + refusal +
                       "; events stay queued");
        canUpload = refusal.empty();
    }
    // Opened at once, so events a killed run left behind go up without waiting for new ones.
    if (!openDb(dbError_)) Log::error("analytics: " + dbError_);
    for (;;) {
        std::vector<AnalyticsEvent> events;
        std::vector<std::function<void(bool, std::string)>> asks;
        bool stopping;
        {
            std::unique_lock lock(mutex_);
            auto ready = [&] { return stopping_ || !pending_.empty() || !availabilityAsks_.empty(); };
            // Without a deadline the worker sleeps until woken. Otherwise the earlier one counts:
            // a store due in 5 s and an upload due in 30 s wake it after 5 s. A deadline already
            // past returns at once, which is how a backlog drains batch after batch.
            std::optional<Clock::time_point> due;
            if (canUpload && db_ && counts_.queued > 0) due = nextUpload;
            if (!held_.empty()) due = due ? std::min(*due, nextStore) : nextStore;
            if (due)
                wake_.wait_until(lock, *due, ready);
            else
                wake_.wait(lock, ready);
            // Swapping takes the whole list in one step, so callers are locked out only briefly.
            events.swap(pending_);
            asks.swap(availabilityAsks_);
            stopping = stopping_;
        }
        // The result and reason are copied into the task, because it runs later on another thread
        // while db_ belongs to this one.
        for (auto& ask : asks)
            mainThread_.post([ask = std::move(ask), ok = bool(db_), why = dbError_] { ask(ok, why); });
        const std::size_t handled = events.size();
        // New events trigger an attempt even during the store back-off, and stopping forces a last
        // one for held events; otherwise those wait for nextStore.
        const bool storeDue = !events.empty() || (!held_.empty() && (stopping || Clock::now() >= nextStore));
        if (db_ && storeDue) {
            if (store(events)) {
                storeRetryIn = settings_.firstRetry;
            } else {
                nextStore = Clock::now() + storeRetryIn;
                // The wait is used before it is doubled: with firstRetry 5 s and maxRetry 60 s the
                // waits are 5, 10, 20, 40, 60 and 60 s. A success returns it to 5.
                storeRetryIn = std::min(storeRetryIn * 2, settings_.maxRetry);
            }
        }
        {
            std::lock_guard lock(mutex_);
            // Counted whether or not the write succeeded, or even without an open file; otherwise
            // flush() would wait on a broken disk until shutdown.
            written_ += handled;
        }
        stored_.notify_all();
        // Checked after the store and before the upload: the last events get into the file, and
        // whatever is queued there stays for the next start.
        if (stopping) {
            if (!held_.empty())
                Log::error("analytics: " + std::to_string(held_.size()) + " events could not be stored in " +
                           settings_.path + " before the end and are lost");
            // Closed here rather than by the destructor on the quitting thread: closing
            // checkpoints the file with two syncs, which then overlap the other workers' last
            // writes instead of following them.
            db_.reset();
            return;
        }
        // The time is tested again because new events or questions can wake the worker during the
        // upload back-off, which they must not shorten.
        if (canUpload && db_ && Clock::now() >= nextUpload) {
            bool more;
            {
                std::lock_guard lock(mutex_);
                more = counts_.queued > 0;
            }
            if (!more) continue;
            if (uploadBatch(url)) {
                retryIn = settings_.firstRetry;
                nextUpload = Clock::now();
            } else {
                nextUpload = Clock::now() + retryIn;
                retryIn = std::min(retryIn * 2, settings_.maxRetry);
            }
        }
    }
}

}  // namespace th
