// The sandbox world: time, fill, the screen, the call record and the thread that raises events.
#include "platform/sandbox_ad_world.h"

#include <algorithm>
#include <chrono>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/sandbox_ad_clients.h"

namespace th {

// parseAdNetwork() matches these names and record() puts them in front of each operation, so
// changing one changes both. The last return serves only a value outside the enum.
std::string_view adNetworkName(AdNetwork network) {
    switch (network) {
        case AdNetwork::googleads: return "googleads";
        case AdNetwork::ironsrcads: return "ironsrcads";
        case AdNetwork::unityads: return "unityads";
    }
    return "googleads";
}

std::string_view adKindName(AdKind kind) {
    switch (kind) {
        case AdKind::interstitial: return "interstitial";
        case AdKind::rewarded: return "rewarded";
        case AdKind::banner: return "banner";
    }
    return "interstitial";
}

// Compares exactly, case included: "unityads" is found, "UnityAds" gives nothing.
std::optional<AdNetwork> parseAdNetwork(std::string_view text) {
    for (AdNetwork n : {AdNetwork::googleads, AdNetwork::ironsrcads, AdNetwork::unityads})
        if (adNetworkName(n) == text) return n;
    return std::nullopt;
}

std::optional<AdKind> parseAdKind(std::string_view text) {
    for (AdKind k : {AdKind::interstitial, AdKind::rewarded, AdKind::banner})
        if (adKindName(k) == text) return k;
    return std::nullopt;
}

SandboxAdWorld::SandboxAdWorld(std::vector<HouseAd> houseAds) : houseAds_(std::move(houseAds)) {
    // putOnScreen() picks an ad modulo the list's size, so the list must not be empty.
    if (houseAds_.empty()) houseAds_.push_back({"Trailhaul", ""});
    for (auto& row : fill_) row.fill(true);
    google_ = std::make_unique<Google>(*this);
    iron_ = std::make_unique<Iron>(*this);
    unity_ = std::make_unique<Unity>(*this);
    worker_ = std::thread([this] { workerLoop(); });
}

SandboxAdWorld::~SandboxAdWorld() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex; otherwise the worker could test its wait condition, miss both flag
        // and notification, and sleep on while join() waits. Events still queued are run before it
        // leaves.
        stop_ = true;
    }
    wake_.notify_all();
    worker_.join();
}

void SandboxAdWorld::attach(Runtime& runtime) {
    // Order matters: raised events are waited out first, then the timers and the end callback go,
    // because they hold raw pointers to the clients replaced below. Fill and latency settings
    // survive, armed show failures don't.
    waitRaised();
    timers_.clear();
    screen_.reset();
    screenEnd_ = nullptr;
    for (auto& row : failNext_) row.fill(false);
    google_ = std::make_unique<Google>(*this);
    iron_ = std::make_unique<Iron>(*this);
    unity_ = std::make_unique<Unity>(*this);
    // The networks and their videos live outside the game: they run on real time, and a full-screen
    // ad stops the game's time while it is on screen, as the ad's own screen does on a phone.
    now_ = runtime.clock().realNow();
    runtime.addFrameStartHook([this, &runtime] { advanceTo(runtime.clock().realNow()); });
    runtime.addGameTimeHold([this] { return screen_.has_value(); });
}

GoogleAdsClient& SandboxAdWorld::googleads() { return *google_; }
IronSourceClient& SandboxAdWorld::ironsrcads() { return *iron_; }
UnityAdsClient& SandboxAdWorld::unityads() { return *unity_; }

void SandboxAdWorld::setFill(AdNetwork network, AdKind kind, bool fills) { fill_[int(network)][int(kind)] = fills; }

// A negative latency counts as zero. Timers already waiting keep their due time.
void SandboxAdWorld::setLatency(double seconds) { latency_ = secondsToNanos(std::max(0.0, seconds)); }

void SandboxAdWorld::failNextShow(AdNetwork network, AdKind kind) { failNext_[int(network)][int(kind)] = true; }

// Reads and clears in one step, so a failure applies to one show; arming it twice before that show
// still fails only one.
bool SandboxAdWorld::takeShowFailure(AdNetwork network, AdKind kind) {
    bool& pending = failNext_[int(network)][int(kind)];
    const bool fails = pending;
    pending = false;
    return fails;
}

bool SandboxAdWorld::ready(AdNetwork network, AdKind kind) const {
    switch (network) {
        case AdNetwork::googleads: return google_->ready(kind);
        case AdNetwork::ironsrcads: return iron_->ready(kind);
        case AdNetwork::unityads: return unity_->ready(kind);
    }
    return false;
}

std::string SandboxAdWorld::bannerState() const { return google_->bannerState(); }

// Clients call this before their checks, so a refused show is recorded too. Loading a googleads
// interstitial gives "googleads.interstitial.load".
void SandboxAdWorld::record(AdNetwork network, std::string_view operation) {
    calls_.add(std::string(adNetworkName(network)) + "." + std::string(operation));
}

void SandboxAdWorld::after(Nanos delay, std::function<void()> complete) {
    timers_.push_back({now_ + delay, timerSequence_++, std::move(complete)});
}

void SandboxAdWorld::raise(std::function<void()> event) {
    {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        // Counted under the same lock as the push, so the worker can't finish the event and
        // subtract it before it was added.
        pending_.fetch_add(1, std::memory_order_release);
    }
    wake_.notify_one();
}

void SandboxAdWorld::putOnScreen(AdNetwork network, AdKind kind, std::function<void(Ending)> onEnd) {
    // House ads take turns: with two of them, and the counter at 0, successive shows use 0, 1, 0.
    SandboxAdScreen screen{network, kind, houseAds_[nextHouseAd_++ % houseAds_.size()], 0};
    const bool video = kind == AdKind::rewarded;
    if (video) screen.secondsLeft = kVideoSeconds;
    // Set for every ad, but advanceTo() only ends rewarded ones by it; the others stay until
    // close() or finish().
    screenEndsAt_ = now_ + secondsToNanos(kVideoSeconds);
    screen_ = screen;
    screenEnd_ = std::move(onEnd);
}

bool SandboxAdWorld::end(Ending ending) {
    if (!screen_) return false;
    // The callback is moved out and the screen emptied before it runs, so whatever it starts finds
    // the screen free and isn't wiped afterwards.
    auto onEnd = std::move(screenEnd_);
    screenEnd_ = nullptr;
    screen_.reset();
    if (onEnd) onEnd(ending);
    return true;
}

bool SandboxAdWorld::close() { return end(Ending::Closed); }

bool SandboxAdWorld::finish() {
    if (!screen_) return false;
    // Either unityads placement can run to its end; the interstitials of the other two networks
    // can only be closed.
    const bool video = screen_->kind == AdKind::rewarded || screen_->network == AdNetwork::unityads;
    return video && end(Ending::Finished);
}

bool SandboxAdWorld::skip() { return screen_ && screen_->kind == AdKind::rewarded && end(Ending::Skipped); }

void SandboxAdWorld::advanceTo(Nanos now) {
    // Time never runs backwards here, even if an earlier moment is passed in.
    now_ = std::max(now_, now);
    // Completions may start further loads; those due already run in this pass too.
    for (;;) {
        auto due = std::min_element(timers_.begin(), timers_.end(), [](const Timer& a, const Timer& b) {
            // Equal due times fall back to the sequence number, so loads due together complete in
            // the order they were started.
            return a.due != b.due ? a.due < b.due : a.sequence < b.sequence;
        });
        if (due == timers_.end() || due->due > now_) break;
        // Moved out and erased before the call, because the completion may add timers and so
        // invalidate the iterator.
        auto complete = std::move(due->complete);
        timers_.erase(due);
        complete();
    }
    if (screen_ && screen_->kind == AdKind::rewarded) {
        screen_->secondsLeft = std::max(0.0, nanosToSeconds(screenEndsAt_ - now_));
        if (now_ >= screenEndsAt_) end(Ending::Finished);
    }
    // Holds the main thread until the handlers have returned, so the frame goes on with their
    // effects in place.
    waitRaised();
}

namespace {
// How long a side polls before it sleeps.
constexpr auto kPoll = std::chrono::microseconds(100);

template <class Done>
void pollFor(Done done) {
    // Yields for at most kPoll, which spares a sleep and wake-up when the other side answers
    // quickly; giving up is fine, as both callers then wait on a condition variable.
    const auto until = std::chrono::steady_clock::now() + kPoll;
    while (!done() && std::chrono::steady_clock::now() < until) std::this_thread::yield();
}
}  // namespace

void SandboxAdWorld::waitRaised() {
    // pending_ counts events queued or still running, so zero means there is nothing to wait for
    // and the lock can be skipped. Must not be reached from a handler: it would wait for its own
    // event to end.
    if (pending_.load(std::memory_order_acquire) == 0) return;
    pollFor([this] { return pending_.load(std::memory_order_acquire) == 0; });
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return events_.empty() && !raising_; });
}

void SandboxAdWorld::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (events_.empty() && !stop_) {
            lock.unlock();
            pollFor([this] { return pending_.load(std::memory_order_acquire) != 0; });
            lock.lock();
            wake_.wait(lock, [this] { return stop_ || !events_.empty(); });
        }
        // Stopping waits for an empty queue, so events raised before the destructor still run.
        if (events_.empty() && stop_) return;
        auto event = std::move(events_.front());
        events_.pop_front();
        // The event has left the queue but isn't done; without this flag waitRaised() would take
        // the empty queue for finished work.
        raising_ = true;
        // Handlers run unlocked, since raise() takes the same mutex and would otherwise deadlock
        // when called from one.
        lock.unlock();
        event();
        lock.lock();
        raising_ = false;
        pending_.fetch_sub(1, std::memory_order_release);
        if (events_.empty()) idle_.notify_all();
    }
}

}  // namespace th
