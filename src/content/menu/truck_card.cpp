// Follows the garage's `ID`: the card is filled again only when the truck on the stand changes.
#include "content/menu/truck_card.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "kit/truck_catalog.h"
#include "progress/vehicle_select.h"

namespace th::content {
namespace {

// What the player feels of each truck: how fast, how hard it pulls, how long a tank lasts.
std::array<float, 3> statsOf(const TruckModel& t) {
    const float fuel = t.fuelTable.empty() ? 0.0f : t.fuelTable.front();
    return {t.topSpeed, t.enginePower / std::max(t.mass, 1.0f), fuel};
}

// Speed in km/h, power in kN per tonne (N/kg), fuel as a share of the longest-lasting tank.
std::string valueText(std::size_t stat, float value, float best) {
    char text[32];
    if (stat == 0)
        std::snprintf(text, sizeof text, "%d km/h", int(std::lround(value)));
    else if (stat == 1)
        std::snprintf(text, sizeof text, "%.1f kN/t", double(value));
    else
        std::snprintf(text, sizeof text, "%d %%", best > 0 ? int(std::lround(value / best * 100)) : 0);
    return text;
}

}  // namespace

void TruckCard::onUpdate() {
    VehicleSelect* garage = VehicleSelect::instance.get();
    const auto& trucks = truckCatalog().trucks;
    if (!garage || garage->ID < 0 || garage->ID >= int(trucks.size()) || garage->ID == shown_) return;
    shown_ = garage->ID;
    std::array<float, 3> best{};
    for (const TruckModel& t : trucks) {
        const auto s = statsOf(t);
        for (std::size_t i = 0; i < best.size(); ++i) best[i] = std::max(best[i], s[i]);
    }
    const TruckModel& truck = trucks[std::size_t(shown_)];
    if (Text* name = truckName.get()) name->text = truck.name;
    const auto stats = statsOf(truck);
    for (std::size_t i = 0; i < stats.size(); ++i) {
        if (i < bars.size())
            if (Image* bar = bars[i].get())
                bar->fillAmount = best[i] > 0 ? std::clamp(stats[i] / best[i], 0.05f, 1.0f) : 0.0f;
        if (i < values.size())
            if (Text* value = values[i].get()) value->text = valueText(i, stats[i], best[i]);
    }
}

}  // namespace th::content
