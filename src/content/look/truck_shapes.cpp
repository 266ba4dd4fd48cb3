// Reading assets/truck_shapes.json: each member checked for kind, range and spelling, so a bad
// entry is refused with the path of the member at fault.
#include "content/look/truck_shapes.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "engine/outside_input.h"
#include "kit/assets.h"
#include "kit/json_fields.h"

namespace th::content::look {
namespace {

using kit::JsonFields;

// Turns the text of the shapes file into part lists, refusing a bad entry rather than repairing
// it. parseTruckShapes checks the document as a whole, then reads wheels before trucks, because
// parseTruck copies the part list of the wheel it names out of that map. Both lists go through
// parseParts and parsePart, where a JsonFields per object gathers failures and the error string
// carries the reason. truckShapes does this once per path under a lock and keeps the result, so
// callers share one read-only table.
bool onlyKnown(const nlohmann::json& object, std::initializer_list<const char*> known, JsonFields& f,
               const std::string& where) {
    // Without this a misspelt optional member, say "bevle", would pass unnoticed and the part
    // would be drawn with the default.
    for (const auto& item : object.items())
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return item.key() == k; })) {
            f.fail(where + "." + item.key(), "unknown member");
            return false;
        }
    return true;
}

// The file's word for a headlight is "light", unlike the enum's name. A new slot must be added
// here and in the message parsePart gives for an unlisted one.
std::optional<MaterialSlot> slotNamed(const std::string& name) {
    static const std::map<std::string, MaterialSlot> slots{
        {"paint", MaterialSlot::Paint},     {"glass", MaterialSlot::Glass},
        {"chrome", MaterialSlot::Chrome},   {"trim", MaterialSlot::Trim},
        {"tyre", MaterialSlot::Tyre},       {"rim", MaterialSlot::Rim},
        {"light", MaterialSlot::Headlight}, {"taillight", MaterialSlot::Taillight}};
    auto it = slots.find(name);
    return it == slots.end() ? std::nullopt : std::optional(it->second);
}

// An empty result means failure, not absence: a missing member gives the fallback, which is not
// checked against min and max.
std::optional<Vec3> triple(JsonFields& f, const char* key, Vec3 fallback, float min, float max) {
    if (!f.has(key)) return fallback;
    const auto v = f.numbers(key, min, max, true);
    if (!f.ok()) return std::nullopt;
    // The count must be settled before v is indexed below.
    if (v.size() != 3) {
        f.fail(f.at(key), "expected three numbers");
        return std::nullopt;
    }
    return Vec3{v[0], v[1], v[2]};
}

// One part, and its mirror image at -x when asked; parts appended to `out`.
bool parsePart(const nlohmann::json& value, const std::string& where, float reach,
               std::vector<ShapePart>& out, std::string* error) {
    JsonFields f(value, where, error);
    if (!f.ok() || !onlyKnown(value,
                              {"part", "material", "at", "size", "rot", "mirror", "bevel", "inset", "drop",
                               "axis", "hole", "lugs", "sides", "note"},
                              f, where))
        return false;
    ShapePart p;
    const std::string kind = f.text("part", "");
    static const std::map<std::string, MeshPart::Kind> kinds{{"box", MeshPart::Box},
                                                             {"cylinder", MeshPart::Cylinder},
                                                             {"tyre", MeshPart::Tyre},
                                                             {"sphere", MeshPart::Sphere}};
    // Stops a missing or unlisted kind, which also keeps kinds.at from throwing below.
    if (!kinds.count(kind)) {
        f.fail(f.at("part"), "expected box, cylinder, tyre or sphere");
        return false;
    }
    p.part.kind = kinds.at(kind);
    const auto slot = slotNamed(f.text("material", ""));
    if (!slot) {
        f.fail(f.at("material"), "expected paint, glass, chrome, trim, tyre, rim, light or taillight");
        return false;
    }
    p.slot = *slot;
    const auto at = triple(f, "at", {}, -reach, reach);
    // The upper bound grows with reach: 18 for a truck part (reach 12), 2.25 for a wheel part
    // (reach 1.5). The lower bound keeps each side above zero, so the limits derived from size
    // below are never empty ranges.
    const auto size = triple(f, "size", {1, 1, 1}, 0.005f, reach * 1.5f);
    const auto rot = triple(f, "rot", {}, -360, 360);
    if (!at || !size || !rot) return false;
    p.part.position = *at;
    p.part.size = *size;
    p.part.rotation = Quat::euler(rot->x, rot->y, rot->z);
    // The bevel is limited by the shortest side and stays under half of it: a 2 x 1 x 0.1 part may
    // have at most 0.045.
    const float smallest = std::min({size->x, size->y, size->z});
    p.part.bevel = f.number("bevel", 0, 0, smallest * 0.45f);
    const auto inset = triple(f, "inset", {}, 0, reach);
    if (!inset) return false;
    p.part.insetX = inset->x;
    p.part.insetFront = inset->y;
    p.part.insetBack = inset->z;
    p.part.drop = f.number("drop", 0, 0, size->y);
    // Applies whatever the part's kind, and any single inset or a drop is enough to clash with a
    // bevel.
    if (p.part.bevel > 0 && (inset->x > 0 || inset->y > 0 || inset->z > 0 || p.part.drop > 0)) {
        f.fail(where, "a box is either bevelled or tapered, not both");
        return false;
    }
    const std::string axis = f.text("axis", "x");
    // No return here: a wrong axis is stored as x for the moment, and the ok() check below refuses
    // the part before it is appended.
    if (axis != "x" && axis != "y" && axis != "z") f.fail(f.at("axis"), "expected x, y or z");
    p.part.axis = std::uint8_t(axis == "y" ? 1 : axis == "z" ? 2 : 0);
    p.part.hole = f.number("hole", 0.6f, 0.1f, 0.95f);
    // The ranges here and for sides fit in eight bits, so the casts lose nothing.
    p.part.lugs = std::uint8_t(f.integer("lugs", 0, 0, 32));
    p.part.sides = std::uint8_t(f.integer("sides", 16, 3, 48));
    const bool mirror = f.boolean("mirror", false);
    f.text("note", "");  // a word for the author; not drawn
    if (!f.ok()) return false;
    out.push_back(p);
    if (mirror) {
        // Reflecting in x keeps the turn about x and reverses those about y and z: a part at x 0.9
        // turned (10, 20, 5) gets a copy at x -0.9 turned (10, -20, -5). Size, taper and the rest
        // are copied unchanged.
        ShapePart m = p;
        m.part.position.x = -m.part.position.x;
        m.part.rotation = Quat::euler(rot->x, -rot->y, -rot->z);
        out.push_back(m);
    }
    return true;
}

// On failure out may already hold the parts read so far, so the caller must discard it.
bool parseParts(const nlohmann::json* list, const std::string& where, float reach, std::size_t limit,
                std::vector<ShapePart>& out, std::string* error) {
    if (!list || !list->is_array() || list->empty()) {
        if (error) *error = where + ": expected a non-empty array of parts";
        return false;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        if (!parsePart((*list)[i], where + "[" + std::to_string(i) + "]", reach, out, error)) return false;
        // Counted in parts, not entries, and after each append, since a mirrored entry adds two:
        // with a limit of 160, a mirrored entry after 159 parts makes 161 and the list is refused.
        if (out.size() > limit) {
            if (error) *error = where + ": more than " + std::to_string(limit) + " parts";
            return false;
        }
    }
    return true;
}

std::optional<TruckShape> parseTruck(const nlohmann::json& value, const std::string& where,
                                     const std::map<std::string, std::vector<ShapePart>>& wheels,
                                     std::string* error) {
    JsonFields f(value, where, error);
    if (!f.ok() || !onlyKnown(value, {"name", "look", "wheel", "dualRear", "parts"}, f, where))
        return std::nullopt;
    TruckShape truck;
    truck.name = f.text("name", "");
    // Accepted in the file, but its value is dropped and does not reach TruckShape.
    f.text("look", "");
    const std::string wheel = f.text("wheel", "");
    truck.dualRear = f.boolean("dualRear", false);
    if (!f.ok()) return std::nullopt;
    // The map holds only wheels that parsed, so a truck naming a refused wheel fails here just
    // like one naming a wheel that was never listed.
    auto it = wheels.find(wheel);
    if (it == wheels.end()) {
        f.fail(f.at("wheel"), "no wheel named \"" + outside::escapeForLog(wheel, 64) + "\"");
        return std::nullopt;
    }
    truck.wheel = it->second;
    if (!parseParts(f.member("parts"), f.at("parts"), kMaxPartReach, kMaxTruckParts, truck.parts, error))
        return std::nullopt;
    return truck;
}

}  // namespace

std::optional<TruckShapeFile> parseTruckShapes(const std::string& jsonText, std::string* error) {
    // Size and nesting are measured on the raw text, so oversized or very deep input is turned
    // away before the parser sees it.
    if (jsonText.size() > outside::kMaxAssetFileBytes) {
        if (error) *error = "larger than " + std::to_string(outside::kMaxAssetFileBytes) + " bytes";
        return std::nullopt;
    }
    if (outside::jsonNestingDepth(jsonText) > outside::kMaxJsonDepth) {
        if (error) *error = "nested deeper than " + std::to_string(outside::kMaxJsonDepth);
        return std::nullopt;
    }
    auto doc = kit::parseJson(jsonText, error);
    if (!doc) return std::nullopt;
    JsonFields f(*doc, "shapes", error);
    if (!f.ok() || !onlyKnown(*doc, {"wheels", "trucks"}, f, "shapes")) return std::nullopt;
    const auto* wheelList = f.member("wheels");
    const auto* truckList = f.member("trucks");
    if (!wheelList || !wheelList->is_object() || wheelList->empty() || wheelList->size() > 16) {
        f.fail("shapes.wheels", "expected an object of 1 to 16 named wheels");
        return std::nullopt;
    }
    if (!truckList || !truckList->is_array() || truckList->empty() || truckList->size() > kMaxTrucks) {
        f.fail("shapes.trucks", "expected an array of 1 to " + std::to_string(kMaxTrucks) + " trucks");
        return std::nullopt;
    }
    TruckShapeFile file;
    // A wheel that cannot be read leaves out only the trucks that roll on it.
    std::map<std::string, std::vector<ShapePart>> wheels;
    for (const auto& [name, parts] : wheelList->items()) {
        std::string reason;
        std::vector<ShapePart> wheel;
        // The name is escaped for the error path only; the map keeps it raw, as parseTruck looks
        // it up by the raw text.
        if (parseParts(&parts, "shapes.wheels." + outside::escapeForLog(name, 64), 1.5f, kMaxWheelParts,
                       wheel, &reason))
            wheels[name] = std::move(wheel);
        else
            file.errors.push_back(reason);
    }
    for (std::size_t i = 0; i < truckList->size(); ++i) {
        std::string reason;
        // A refused truck still takes its slot, because the index is the truck number: if entry 1
        // of three fails, entry 2 is still truck 2.
        file.trucks.push_back(
            parseTruck((*truckList)[i], "shapes.trucks[" + std::to_string(i) + "]", wheels, &reason));
        if (!file.trucks.back()) file.errors.push_back(reason);
    }
    return file;
}

const TruckShapeFile& truckShapes() {
    // The game reads it ahead on a thread of its own (content/asset_warm_up.h); a file once
    // loaded stays in place, so the reference stays good without the lock.
    static std::mutex mutex;
    // Held through the read and parse, so a second caller waits for the first one's result instead
    // of loading the file again.
    std::lock_guard lock(mutex);
    static std::map<std::string, TruckShapeFile> loaded;
    const std::string path = kit::assetPath("truck_shapes.json");
    if (auto it = loaded.find(path); it != loaded.end()) return it->second;
    std::string error;
    std::optional<TruckShapeFile> file;
    if (auto text = kit::readTextFile(path, &error)) file = parseTruckShapes(*text, &error);
    if (!file) {
        Log::error("truck shapes: " + path + ": " + outside::escapeForLog(error) +
                   "; every truck gets a plain shape");
        // The empty table is stored like a good one, so a failed load is neither retried nor
        // logged again for that path. Its trucks list has no entries at all, so callers must check
        // its size before indexing.
        file.emplace();
    }
    for (const std::string& reason : file->errors)
        Log::error("truck shapes: " + outside::escapeForLog(reason) + "; that truck gets a plain shape");
    return loaded.emplace(path, std::move(*file)).first->second;
}

}  // namespace th::content::look
