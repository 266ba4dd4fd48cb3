// Reading trucks.json into truck models.
#include "kit/truck_catalog.h"

#include <algorithm>
#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "kit/assets.h"
#include "kit/json_fields.h"

namespace th {

using namespace kit;
namespace {

// A misspelt member would otherwise silently keep its default.
bool onlyKnown(const nlohmann::json& object, std::initializer_list<const char*> known, JsonFields& f,
               const std::string& where) {
    // Stops at the first member that isn't in the list, so one run names one misspelling. The
    // reported path is the caller's prefix plus the key: "masss" in the third truck reads
    // "trucks[2].masss".
    for (const auto& item : object.items()) {
        // The key is a std::string, so == compares the text and not the pointers.
        const bool ok =
            std::any_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; });
        if (!ok) {
            f.fail(where + "." + item.key(), "unknown member");
            return false;
        }
    }
    return true;
}

// Builds one truck from its JSON object, or gives nullopt with the reason in error. Structural
// faults return at once. Top-level values are read one after another and checked together at the
// end, so a half-read model never leaves this function.
std::optional<TruckModel> parseTruck(const nlohmann::json& value, const std::string& where,
                                    std::string* error) {
    JsonFields f(value, where, error);
    if (!f.ok()) return std::nullopt;
    if (!onlyKnown(value,
                   {"name", "price", "mass", "chassis", "chassisLift", "wheelRadius", "wheelWidth",
                    "wheelBase", "track", "connectionHeight", "suspension", "grip", "rollInfluence",
                    "enginePower", "topSpeed", "reverseSpeed", "brakeForce", "maxSteerAngle", "upgrades"},
                   f, where))
        return std::nullopt;
    // These members have no usable fallback and must be written out. The others, such as "track"
    // or "suspension", may be left out and keep the model's own defaults.
    for (const char* required :
         {"name", "price", "mass", "chassis", "wheelRadius", "enginePower", "topSpeed", "upgrades"})
        if (!f.has(required)) {
            f.fail(f.at(required), "missing");
            return std::nullopt;
        }
    TruckModel t;
    t.name = f.text("name", t.name);
    t.price = f.integer("price", 0, 0, 100000000);
    t.mass = f.number("mass", t.mass, 100, 100000);
    const auto chassis = f.numbers("chassis", 0.1f, 20, true);
    // The size is judged only while nothing has failed, so an earlier fault isn't followed by a
    // second, misleading complaint about the count.
    if (f.ok() && chassis.size() != 3) f.fail(f.at("chassis"), "expected three half extents [x, y, z]");
    // Reading goes on after a failure, so the size is tested again before indexing: a list of two
    // would otherwise be read past its end.
    if (chassis.size() == 3) t.chassisHalfExtents = {chassis[0], chassis[1], chassis[2]};
    t.chassisLift = f.number("chassisLift", t.chassisLift, -5, 5);
    t.wheelRadius = f.number("wheelRadius", t.wheelRadius, 0.1f, 3);
    t.wheelWidth = f.number("wheelWidth", t.wheelWidth, 0.05f, 2);
    t.wheelBase = f.number("wheelBase", t.wheelBase, 0.5f, 20);
    t.track = f.number("track", t.track, 0.5f, 10);
    t.connectionHeight = f.number("connectionHeight", t.connectionHeight, -5, 5);
    t.frictionSlip = f.number("grip", t.frictionSlip, 0.1f, 20);
    t.rollInfluence = f.number("rollInfluence", t.rollInfluence, 0, 1);
    t.enginePower = f.number("enginePower", t.enginePower, 100, 1e6f);
    t.topSpeed = f.number("topSpeed", t.topSpeed, 5, 400);
    t.reverseSpeed = f.number("reverseSpeed", t.reverseSpeed, 1, 100);
    t.brakeForce = f.number("brakeForce", t.brakeForce, 100, 1e6f);
    t.maxSteerAngle = f.number("maxSteerAngle", t.maxSteerAngle, 5, 60);
    if (const auto* s = f.member("suspension")) {
        // The nested object gets a reader of its own with a longer path but the same error string,
        // so its reason reaches the caller directly.
        JsonFields sf(*s, f.at("suspension"), error);
        if (!sf.ok() ||
            !onlyKnown(*s, {"restLength", "stiffness", "dampingCompression", "dampingRelaxation", "travelCm"},
                       sf, f.at("suspension")))
            return std::nullopt;
        t.suspensionRestLength = sf.number("restLength", t.suspensionRestLength, 0.05f, 3);
        t.suspensionStiffness = sf.number("stiffness", t.suspensionStiffness, 1, 1000);
        t.dampingCompression = sf.number("dampingCompression", t.dampingCompression, 0, 100);
        t.dampingRelaxation = sf.number("dampingRelaxation", t.dampingRelaxation, 0, 100);
        t.suspensionTravelCm = sf.number("travelCm", t.suspensionTravelCm, 1, 300);
        // This reader keeps its own state, so its failures are checked here as well as the outer
        // reader's below.
        if (!sf.ok()) return std::nullopt;
    }
    if (const auto* u = f.member("upgrades")) {
        JsonFields uf(*u, f.at("upgrades"), error);
        if (!uf.ok() || !onlyKnown(*u, {"engine", "speed", "fuel"}, uf, f.at("upgrades")))
            return std::nullopt;
        t.engineTable = uf.numbers("engine", 100, 1e6f, true);
        t.speedTable = uf.numbers("speed", 5, 400, true);
        t.fuelTable = uf.numbers("fuel", 0.01f, 100, true);
        if (!uf.ok()) return std::nullopt;
    }
    // Catches whatever failed among the top-level values above.
    if (!f.ok()) return std::nullopt;
    return t;
}

TruckCatalog defaultCatalog() {
    TruckCatalog catalog;
    for (int i = 0; i < 10; ++i) {
        TruckModel t;
        t.name = "Truck " + std::to_string(i);
        t.engineTable.assign(11, t.enginePower);
        t.speedTable.assign(11, t.topSpeed);
        t.fuelTable.assign(11, 0.3f);
        catalog.trucks.push_back(t);
    }
    return catalog;
}

}  // namespace

std::optional<TruckCatalog> parseTruckCatalog(const std::string& jsonText, std::string* error) {
    auto doc = parseJson(jsonText, error);
    if (!doc) return std::nullopt;
    JsonFields f(*doc, "trucks", error);
    const auto* list = f.member("trucks");
    if (!f.ok()) return std::nullopt;
    if (!list || !list->is_array() || list->empty()) {
        // The document's root is itself called "trucks" in paths, hence the doubled name for its
        // member.
        f.fail("trucks.trucks", "expected a non-empty array of trucks");
        return std::nullopt;
    }
    TruckCatalog catalog;
    for (std::size_t i = 0; i < list->size(); ++i) {
        auto truck = parseTruck((*list)[i], "trucks[" + std::to_string(i) + "]", error);
        // One bad truck rejects the whole list. Skipping it would shift the later ones, and the
        // index is the truck number.
        if (!truck) return std::nullopt;
        catalog.trucks.push_back(std::move(*truck));
    }
    return catalog;
}

std::optional<TruckCatalog> loadTruckCatalog(const std::string& path, std::string* error) {
    auto text = readTextFile(path, error);
    if (!text) return std::nullopt;
    // The reason is collected locally so that the path can be put before it, and because error may
    // be null. A failed read returns earlier with the reader's own message.
    std::string reason;
    auto catalog = parseTruckCatalog(*text, &reason);
    if (!catalog && error) *error = path + ": " + reason;
    return catalog;
}

const TruckCatalog& truckCatalog() {
    // One catalogue per assets folder, kept for the process: a reference handed out earlier
    // stays valid when the folder is changed (tests and tools switch it).
    static std::map<std::string, std::unique_ptr<TruckCatalog>> loaded;
    // The level layout, which the game reads ahead on a thread of its own, asks for it too.
    static std::mutex mutex;
    // Held through the lookup and the load, so two threads asking first can't both parse the file
    // or change the map together. The catalogue is read after the lock is released, which works
    // because a filled slot is never replaced.
    std::lock_guard lock(mutex);
    const std::string path = assetPath("trucks.json");
    // Creates an empty slot for a new path; null means not loaded yet.
    auto& slot = loaded[path];
    if (slot) return *slot;
    std::string error;
    if (auto fromFile = loadTruckCatalog(path, &error)) {
        slot = std::make_unique<TruckCatalog>(std::move(*fromFile));
    } else {
        Log::error("truck catalogue: " + error + "; using default trucks");
        // The defaults are kept in the slot too, so a bad file is logged once per path and not
        // read again while the process runs.
        slot = std::make_unique<TruckCatalog>(defaultCatalog());
    }
    return *slot;
}

}  // namespace th
