// The catalogue of every preferences key the game and the vehicle kit keep, declared once with
// its type and meaning. Code names keys through here, never through scattered literals.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace th::keys {

// Pairs the text of each stored key with a value type and a note, and builds the numbered keys of
// single trucks and levels. Code passes a plain key's name member to the preferences store, and
// gets a numbered key from the small functions near the end, which append a decimal number to a
// prefix constant. Integer switches are written as kOn or kOff and tested with isOn, while string
// keys hold words of their own. The type is a label: nothing here enforces it when a value is
// stored.
enum class Type { Int, Float, String };

// Holds views, not copies, so the texts must outlive the key. String literals do, which also lets
// the constants be built at compile time and copied cheaply into kAll.
struct Key {
    std::string_view name;
    Type type;
    std::string_view meaning;
};

// Integer flags store exactly these; any other value reads as off.
inline constexpr int kOn = 3;
inline constexpr int kOff = 0;
// Compares with 3 and does not test for non-zero, so a flag holding 1 is off, just like one
// holding 0.
inline constexpr bool isOn(int flag) { return flag == kOn; }

// --- Progress and selection ---
inline constexpr Key Levelsunlocked{"Levelsunlocked", Type::Int, "levels 1..value may be chosen; 1 on first map open"};
// Counted from 1, unlike TruckID: choosing the first level stores 1, while its lock is Locks[0].
inline constexpr Key LevelID{"LevelID", Type::Int, "1-based level the next level scene plays"};
// Also selects which of the numbered truck keys apply: with TruckID 2, ColorPicker stores the
// paint under "TruckColor2".
inline constexpr Key TruckID{"TruckID", Type::Int, "0-based truck the garage shows and the level spawns"};
inline constexpr Key Coins{"Coins", Type::Int, "the coin balance"};
inline constexpr Key Vehiclesunlocked{"Vehiclesunlocked", Type::String, "one '1'/'0' per truck: owned or not"};
inline constexpr Key NightMode{"NightMode", Type::Int, "3 = levels are played in the night scene"};
inline constexpr Key Controll{"Controll", Type::Int, "0 arrows, 1 steering wheel, 2 tilt"};
inline constexpr Key DesktopControls{"DesktopControls", Type::Int, "window game's level controls: 0 keyboard / controller, 1 on-screen buttons"};
inline constexpr Key FirstRun{"FirstRun", Type::Int, "3 once the first-run defaults were written"};
// MainUtility writes 3 here together with the other first-run values.
inline constexpr Key Sea{"Sea", Type::Int, "first-run value with no reader"};
// Prefix keys, completed by a number below.
inline constexpr Key TruckPrefix{"Truck", Type::Int, "Truck<n>: 3 = bought (marker only)"};
inline constexpr Key EnginePrefix{"Engine", Type::Int, "Engine<n>: engine upgrade level of truck n"};
inline constexpr Key SpeedPrefix{"Speed", Type::Int, "Speed<n>: speed upgrade level of truck n"};
inline constexpr Key FuelPrefix{"Fuel", Type::Int, "Fuel<n>: fuel upgrade level of truck n"};
inline constexpr Key TruckColorPrefix{"TruckColor", Type::Int, "TruckColor<n>: paint index 0..7 of truck n"};
// The number is an index from 0. LevelSelect hides Locks[i] when Level<i> is 3, so Level0 belongs
// to level 1.
inline constexpr Key LevelPrefix{"Level", Type::Int, "Level<n>: open marker; only Level0 = 3 is written"};

// --- Best times, per level number ---
inline constexpr Key FirstPrefix{"First", Type::Int, "First<L>: 3 = a best time is stored"};
// Minutes<L> and Seconds<L> go together and are shown only while First<L> is 3; LevelSelect tests
// that flag before it reads either.
inline constexpr Key MinutesPrefix{"Minutes", Type::Float, "Minutes<L>: whole minutes of the best run"};
// For level 4, Minutes4 = 2 and Seconds4 = 5 appear on the map as "02:05".
inline constexpr Key SecondsPrefix{"Seconds", Type::Float, "Seconds<L>: whole seconds of the best run"};

// --- Display settings (written by the kit's settings menu) ---
inline constexpr Key AmbientSound{"AmbientSound", Type::Int, "3 = ambient sound plays in levels"};
inline constexpr Key Bloom{"Bloom", Type::Int, "3 = bloom effect on the camera"};
inline constexpr Key ShowFPS{"ShowFPS", Type::Int, "3 = frame-rate read-out shown"};
inline constexpr Key ViewDistance{"ViewDistance", Type::Float, "camera far distance; 430 after first run"};
inline constexpr Key Overlay{"Overlay", Type::Int, "3 = overlay object stays active; nothing writes it"};
inline constexpr Key AmplifyColor{"AmplifyColor", Type::Int, "colour-grading switch, 3 or 0"};

// --- Desktop game ---
inline constexpr Key GhostOff{"GhostOff", Type::Int, "3 = the best run's ghost is not shown in levels"};

// --- Owned by the ad, rating, notification, gift and remote-data layers ---
inline constexpr Key adsbuyed{"adsbuyed", Type::String, "\"yes\" = interstitials and banners off"};
inline constexpr Key rated{"rated", Type::String, "\"true\" once the player rated"};
inline constexpr Key Mfrstinstall{"Mfrstinstall", Type::String, "first-install marker of the ad policy"};
inline constexpr Key notificationDone{"notificationDone", Type::String, "reminder schedule made"};
inline constexpr Key GiftGame_ex{"GiftGame_ex", Type::String, "\"yes\" resets GiftInstall; nothing writes it"};
inline constexpr Key GiftInstall{"GiftInstall", Type::String, "\"nottried\" or \"done\""};
inline constexpr Key Giftpackage{"Giftpackage", Type::String, "package of the current gift offer, or \"done\""};
inline constexpr Key GiftpackageExternal{"GiftpackageExternal", Type::String, "the external offer's identifier"};
inline constexpr Key GiftInstallExternal{"GiftInstallExternal", Type::String, "\"done\", \"notdone\", \"nottried\""};
inline constexpr Key LastDataDownloaded{"LastDataDownloaded", Type::String, "read with a null default"};

// --- Kept by the vehicle kit alone; never reuse these names ---
inline constexpr Key Fog{"Fog", Type::Int, "settings menu fog switch, 3 or 0"};
inline constexpr Key Quality{"Quality", Type::Int, "quality level"};
inline constexpr Key Resolution{"Resolution", Type::Int, "506, 720 or 1080; 720 when first written"};
inline constexpr Key Loaded{"Loaded", Type::Int, "camera follower's reload marker (3 or 7)"};

// Composite key: prefix followed by the number in decimal, no sign, no leading zeros.
inline std::string composite(const Key& prefix, int number) { return std::string(prefix.name) + std::to_string(number); }

inline std::string truck(int truckNo) { return composite(TruckPrefix, truckNo); }
inline std::string engine(int truckNo) { return composite(EnginePrefix, truckNo); }
inline std::string speed(int truckNo) { return composite(SpeedPrefix, truckNo); }
inline std::string fuel(int truckNo) { return composite(FuelPrefix, truckNo); }
inline std::string truckColor(int truckNo) { return composite(TruckColorPrefix, truckNo); }
// Takes an index from 0, while first, minutes and seconds below are called with the level number
// from 1: the third level has Level2 but First3.
inline std::string level(int number) { return composite(LevelPrefix, number); }
inline std::string first(int levelNo) { return composite(FirstPrefix, levelNo); }
inline std::string minutes(int levelNo) { return composite(MinutesPrefix, levelNo); }
inline std::string seconds(int levelNo) { return composite(SecondsPrefix, levelNo); }

// First-time value of the owned-truck flags: ten trucks, only the first owned.
inline constexpr std::string_view kFirstVehicleFlags = "1000000000";

// Kept by hand: a key declared above does not appear here until it is added, and the array takes
// its length from the list. Prefix entries stand without their number, so looking up "Truck3" by
// exact name finds nothing. Matching by prefix alone is ambiguous too: "Level" also begins
// "LevelID" and "Levelsunlocked", and "First" begins "FirstRun". The rest of the name has to be a
// number for a prefix to apply.
inline constexpr std::array kAll = {
    Levelsunlocked, LevelID, TruckID, Coins, Vehiclesunlocked, NightMode, Controll, DesktopControls, FirstRun, Sea,
    TruckPrefix, EnginePrefix, SpeedPrefix, FuelPrefix, TruckColorPrefix, LevelPrefix,
    FirstPrefix, MinutesPrefix, SecondsPrefix,
    AmbientSound, Bloom, ShowFPS, ViewDistance, Overlay, AmplifyColor,
    GhostOff,
    adsbuyed, rated, Mfrstinstall, notificationDone, GiftGame_ex, GiftInstall, Giftpackage,
    GiftpackageExternal, GiftInstallExternal, LastDataDownloaded,
    Fog, Quality, Resolution, Loaded,
};

}  // namespace th::keys
