// Local reminders: on the very first start, thirteen reminders over the next thirty days, each
// with a text drawn from the list; a stored marker makes it a one-time act per installation.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/describe.h"

namespace th {

class ManageNotifications : public Behaviour {
    TH_BEHAVIOUR(ManageNotifications)
public:
    static void describe(TypeBuilder<ManageNotifications>& b);

    // Hours after the first start, in the order they are handed over.
    static constexpr std::array<int, 13> kScheduleHours = {3, 8, 12, 24, 36, 48, 72, 120, 168, 360, 480, 560, 720};
    // Draws cover indices 0..4: a sixth entry is never shown.
    static constexpr int kMessageDrawBound = 5;

    // The reminder texts; the scene may replace them.
    std::vector<std::string> AllnotificaionMessage = {
        "Come back to claim your reward",
        "Grab new exsiting Offer - Open Game",
        "Claim for FREE paid game",
        "Check New FREE paid game - Tap to open",
        "99% failed to clear your target, can you clear it?",
        "99% failed to clear your target, can you clear it?",
    };

    void onStart() override { ScheduleCustom(); }
    // Quitting while the reminders are still being installed: waits for them (bounded by the
    // platform) so a schedule finished by then is recorded.
    void onDestroy() override;

    // The whole schedule, unless the marker exists.
    void ScheduleCustom();
    // One reminder numm hours ahead.
    void ScheduleCustom(int numm);

private:
    // Stores the marker once every reminder is the platform's (or one was refused).
    Routine recordWhenHandedOver();
    bool recording_ = false;  // a schedule is being handed over
};

}  // namespace th
