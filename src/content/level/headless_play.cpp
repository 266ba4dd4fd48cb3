// Playing the stored level headless to its end, and the result line.
#include "content/level/headless_play.h"

#include <algorithm>
#include <cmath>

#include "content/game_start.h"
#include "content/level/route_autopilot.h"
#include "content/scene_names.h"
#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "kit/vehicle_controller.h"
#include "level/item_manager.h"
#include "level/level_controller.h"
#include "progress/keys.h"

namespace th::content {
namespace {

// An empty reference counts as not active, and so does an object whose parent is hidden.
bool isActive(const ObjectRef& object) {
    const SceneObject* o = object.get();
    return o && o->activeInHierarchy();
}

std::string textOf(const Ref<Text>& text) {
    const Text* t = text.get();
    return t ? t->text : std::string("00:00");
}

// Watches the truck's progress over a sliding window of scaled time.
class StuckWatch {
public:
    StuckWatch(double seconds, double metres) : seconds_(seconds), metres_(metres) {}
    // True when the truck stayed within the distance for the whole window.
    bool stuck(const VehicleController* truck, double now) {
        if (!truck) {  // no truck (a resume offer): the window starts again with the next one
            since_ = -1;
            return false;
        }
        const Vec3 at = truck->object().transform().position();
        // Distance is measured from where the window began, not from the last frame, so slow
        // creeping adds up: with a 5 m limit, 1 m a second restarts the window after just over 5
        // s. Height is left out, so bouncing on the spot is no progress. A negative since_ means
        // no window is open.
        if (since_ < 0 || std::hypot(at.x - from_.x, at.z - from_.z) > metres_) {
            since_ = now;
            from_ = at;
            return false;
        }
        return now - since_ >= seconds_;
    }

private:
    double seconds_, metres_;
    double since_ = -1;
    Vec3 from_;
};

}  // namespace

// Loads the level named by the store, lets the autopilot drive it frame by frame and returns at
// the first ending found. Every exit goes through finish, so a failed run also reports its coins
// and unlocked levels.
PlayResult playStoredLevel(Runtime& rt, const HeadlessPlayOptions& options) {
    PrefsStore& prefs = rt.prefs();
    std::string startError;
    // Without throughMenu the start counts as done and the level is loaded straight from the
    // runtime's present state.
    const bool started = !options.throughMenu || startAtMenu(rt, &startError);
    // Comes after the menu, whose first-run step fills a new store; this covers keys that are
    // still absent, as when the menu is skipped.
    if (!prefs.has(keys::LevelID.name)) prefs.setInt(keys::LevelID.name, 1);
    if (!prefs.has(keys::Levelsunlocked.name)) prefs.setInt(keys::Levelsunlocked.name, 1);
    PlayResult result;
    result.level = prefs.getInt(keys::LevelID.name);
    result.truck = prefs.getInt(keys::TruckID.name);
    // Coins and unlocked levels are read when the run ends, so what the level awarded by then is
    // included.
    auto finish = [&](bool finished, std::string reason) {
        result.finished = finished;
        result.reason = std::move(reason);
        result.coins = prefs.getInt(keys::Coins.name);
        result.unlocked = prefs.getInt(keys::Levelsunlocked.name);
        return result;
    };

    if (!started) {
        Log::error("headless play: " + startError);
        return finish(false, "stuck");
    }
    const bool night = keys::isOn(prefs.getInt(keys::NightMode.name));
    if (!rt.loadScene(night ? kNightLevelScene : kDayLevelScene)) return finish(false, "stuck");
    // Completes the requested load now; the searches below would otherwise still look through the
    // previous scene.
    rt.finishFrameNow();
    RouteAutopilot* pilot = rt.findObjectOfType<RouteAutopilot>();
    if (pilot) {
        pilot->skipRefuels = options.skipRefuels;
        pilot->Engage(true);
    }
    // The flag is read back after Engage(true), because the pilot may not have engaged.
    if (!pilot || !pilot->engaged) {
        Log::error("headless play: level " + std::to_string(result.level) + " cannot be driven");
        return finish(false, "stuck");
    }
    if (!rt.findObjectOfType<VehicleController>()) {
        Log::error("headless play: no truck " + std::to_string(result.truck) + " to drive");
        return finish(false, "stuck");
    }
    // References are kept instead of raw pointers and resolved anew after each frame, since a
    // frame can destroy the objects they name.
    Ref<RouteAutopilot> driver = pilot->ref<RouteAutopilot>();
    ItemManager* found = rt.findObjectOfType<ItemManager>();
    Ref<ItemManager> manager = found ? found->ref<ItemManager>() : Ref<ItemManager>{};

    const double start = nanosToSeconds(rt.clock().scaledNow());
    StuckWatch watch(options.stuckSeconds, options.stuckMetres);
    int lastFuel = manager ? manager->TotalFuel : 100;
    // No player closes a full-screen ad here, and game time stands still while one is on screen:
    // standing still as long as the stuck window counts as stuck too.
    double stoodStillSince = -1;
    for (;;) {
        rt.frame();
        ++result.frames;
        const double real = nanosToSeconds(rt.clock().realNow());
        // Measured in real time because scaled time does not advance while the clock is stopped,
        // so the watch and the time limit below could not end the run. One running frame clears
        // the count: with a 20 s window, stops of 15 s and 10 s with play between them do not end
        // it.
        if (!rt.clock().stopped()) stoodStillSince = -1;
        else if (stoodStillSince < 0) stoodStillSince = real;
        else if (real - stoodStillSince >= options.stuckSeconds) {
            Log::error("headless play: game time stood still for " + std::to_string(int(options.stuckSeconds)) +
                       " s (an ad on screen)");
            return finish(false, "stuck");
        }
        const double now = nanosToSeconds(rt.clock().scaledNow());
        result.simulatedSeconds = now - start;
        const ItemManager* m = manager.get();
        if (m) {
            // Any rise since the last frame counts as one refuel: 40, 38, 100, 99 gives one. The
            // lowest fuel is tracked on the same readings.
            if (m->TotalFuel > lastFuel) ++result.refuels;
            lastFuel = m->TotalFuel;
            result.lowestFuel = std::min(result.lowestFuel, m->TotalFuel);
        }
        // The finish page is checked before the fail page and the fuel menu, so a run that shows
        // both in one frame counts as finished.
        if (const LevelController* lc = LevelController::instance.get()) {
            if (isActive(lc->levelcompletepage)) {
                result.time = m ? textOf(m->currentTime) : "00:00";
                result.best = m ? textOf(m->bestTime) : "00:00";
                return finish(true, "");
            }
            if (isActive(lc->levelfailpage)) return finish(false, "fail-area");
        }
        if (m && isActive(m->finishMenu)) return finish(false, "fuel");
        const RouteAutopilot* d = driver.get();
        const Autopilot* a = d ? d->autopilot.get() : nullptr;
        // The truck is taken from the autopilot each time; while there is none the watch restarts,
        // and only the time limit, in scaled seconds, can end the run here. Both endings report
        // "stuck".
        if (watch.stuck(a ? a->vehicle.get() : nullptr, now) || result.simulatedSeconds >= options.timeLimitSeconds)
            return finish(false, "stuck");
    }
}

// One line of key=value pairs; a finished run has time and best where a failed one has reason, as
// in "result: failed level=3 truck=1 reason=fuel coins=120 unlocked=3".
std::string resultLine(const PlayResult& r) {
    std::string line = "result: ";
    line += r.finished ? "finished" : "failed";
    line += " level=" + std::to_string(r.level) + " truck=" + std::to_string(r.truck);
    if (r.finished) line += " time=" + r.time + " best=" + r.best;
    else line += " reason=" + r.reason;
    line += " coins=" + std::to_string(r.coins) + " unlocked=" + std::to_string(r.unlocked);
    return line;
}

}  // namespace th::content
