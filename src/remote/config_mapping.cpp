// The key tables of the remote data and backend title data, and their application to AdData.
#include "remote/config_mapping.h"

#include <algorithm>
#include <cctype>

#include "engine/describe.h"

namespace th::remote {

namespace {

// Turns remote key/value text into ordered lists of FieldWrite; the functions here build the lists
// and store nothing themselves. Entries of the game and common documents come one at a time
// through mapEntry, which finds the key in a rule table and converts the value for each target.
// Title data comes as a whole map, which mapTitleData walks in the fixed order of titleDataKeys
// with a branch per key. On both paths a value that does not convert ends in Outcome::Stop with a
// reason, and it is the caller that ends the document walk.
struct KeyRule {
    const char* key;
    FieldKind kind;
    // One key can feed several fields: AddtoAddDelay with "45" gives two writes of 45, to
    // Addtoadddelay and Readadtoaddelay, both on the instance.
    std::vector<std::pair<const char*, bool>> targets;  // field, instance
};

// The game data document's keys.
const std::vector<KeyRule>& gameRules() {
    // Built on the first call and kept for the life of the program, so returned references stay
    // valid. The language makes this initialisation thread-safe, which matters because
    // DocumentRequest maps entries on the web worker.
    static const std::vector<KeyRule> rules = {
        {"needMenuAd", FieldKind::Text, {{"NeedMenuAd", false}}},
        {"needBannerAd", FieldKind::Text, {{"NeedBannerAd", false}}},
        {"forceOpen", FieldKind::Text, {{"forceOpen", false}}},
        {"isinSale", FieldKind::Text, {{"isinSale", false}}},
        {"infomsg", FieldKind::Text, {{"infomsg", false}}},
        {"showads", FieldKind::Text, {{"showads", false}}},
        {"ShowReward", FieldKind::Text, {{"ShowReward", false}}},
        {"policylink", FieldKind::Text, {{"policylink", false}}},
        {"googleads", FieldKind::Text, {{"googleads", false}}},
        {"ironsrcads", FieldKind::Text, {{"ironsrcads", false}}},
        {"unityads", FieldKind::Text, {{"unityads", false}}},
        {"NeedRate", FieldKind::Text, {{"NeedRate", false}}},
        {"DiscPopAt", FieldKind::Integer, {{"DiscPopAt", false}}},
        {"Ratenum", FieldKind::Integer, {{"RateAtNum", false}}},
        {"AddtoAddDelay", FieldKind::Decimal, {{"Addtoadddelay", true}, {"Readadtoaddelay", true}}},
        {"AddDelay_lc", FieldKind::Decimal, {{"AddDelay", false}}},
        {"AddDelay_ls", FieldKind::Decimal, {{"AddDelay_ls", false}}},
        {"AddDelay_lf", FieldKind::Decimal, {{"AddDelay_lf", false}}},
        {"AddDelay_menu", FieldKind::Decimal, {{"MAddDelay", false}}},
        {"showexternalad", FieldKind::Text, {{"MenuAdUrl", false}}},
        {"showexternalad2", FieldKind::Text, {{"MenuAd2Url", false}}},
        {"externalimage", FieldKind::Text, {{"MenuAdImage", false}}},
        {"addtitle", FieldKind::Text, {{"addtitle", false}}},
    };
    return rules;
}

// Repeats the promotion rows of the game table. With this table a key such as "showads" finds no
// rule and is ignored, so the common document cannot change other settings.
const std::vector<KeyRule>& commonRules() {
    static const std::vector<KeyRule> rules = {
        {"showexternalad", FieldKind::Text, {{"MenuAdUrl", false}}},
        {"showexternalad2", FieldKind::Text, {{"MenuAd2Url", false}}},
        {"externalimage", FieldKind::Text, {{"MenuAdImage", false}}},
        {"addtitle", FieldKind::Text, {{"addtitle", false}}},
    };
    return rules;
}

// Keeps table order and derives the list from the rules, so a new row shows up in the key list
// without a second edit.
std::vector<std::string> keysOf(const std::vector<KeyRule>& rules) {
    std::vector<std::string> keys;
    for (const KeyRule& r : rules) keys.push_back(r.key);
    return keys;
}

// The wording completes the stop reason in mapEntry, as in: "abc" is not an integer for "Ratenum".
// Text has no failing conversion, so mapEntry does not ask for its name.
const char* kindName(FieldKind kind) {
    switch (kind) {
        case FieldKind::Integer: return "an integer";
        case FieldKind::Decimal: return "a decimal";
        default: return "text";
    }
}

// Converts text as the kind says; nothing when it does not parse or fit.
std::optional<FieldWrite> convert(const char* field, bool instance, FieldKind kind, const std::string& text) {
    // The raw text is kept for numeric kinds too, and the number that does not apply stays 0:
    // Ratenum "3" gives text "3", integer 3, decimal 0.
    FieldWrite w{field, instance, kind, text};
    if (kind == FieldKind::Integer) {
        const auto v = parseInteger(text);
        if (!v) return std::nullopt;
        w.integer = *v;
    } else if (kind == FieldKind::Decimal) {
        const auto v = parseDecimal(text);
        if (!v) return std::nullopt;
        w.decimal = *v;
    }
    return w;
}

// The key is looked up before the value is judged, so null or a container under an unknown key is
// Ignored, while under a known key it stops the document. Key comparison is exact, including case.
Verdict mapEntry(const DocumentEntry& entry, const std::vector<KeyRule>& rules) {
    Verdict v;
    const auto rule = std::find_if(rules.begin(), rules.end(), [&](const KeyRule& r) { return entry.key == r.key; });
    if (rule == rules.end()) return v;
    if (entry.valueIsNull) return {Outcome::Stop, {}, "the value of \"" + entry.key + "\" is null"};
    if (entry.valueIsContainer)
        return {Outcome::Stop, {}, "the value of \"" + entry.key + "\" is an object or array, not text"};
    for (const auto& [field, instance] : rule->targets) {
        auto w = convert(field, instance, rule->kind, entry.value);
        // A failed conversion returns a fresh verdict and drops the writes gathered in v, so a
        // stop from here carries no writes, unlike one from mapTitleData.
        if (!w)
            return {Outcome::Stop, {},
                    "\"" + entry.value + "\" is not " + std::string(kindName(rule->kind)) + " for \"" + entry.key + "\""};
        v.writes.push_back(*w);
    }
    v.outcome = Outcome::Applied;
    return v;
}

// Empty parts are kept, so n separators give n + 1 parts: "a##b" cut at '#' gives "a", "", "b".
// Empty text gives one empty part, which is why callers may read part 0 without a check.
std::vector<std::string> splitAt(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

std::string lower(std::string s) {
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for bytes above 127.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Levenshtein distance in a single row: after i rounds, row[j] is the cost of turning the first i
// characters of a into the first j of b. "shwads" to "showads" costs 1; two swapped neighbours
// cost 2.
std::size_t editDistance(const std::string& a, const std::string& b) {
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Holds the previous round's value at j - 1, which row[j - 1] no longer has once it is
        // overwritten.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

}  // namespace

// Prints the converted number rather than the raw text, so the line shows what would be stored.
std::string FieldWrite::shown() const {
    std::string value;
    switch (kind) {
        case FieldKind::Text: value = quoted(text); break;
        case FieldKind::Integer: value = std::to_string(integer); break;
        case FieldKind::Decimal: value = formatFloat(decimal); break;
    }
    return (instance ? "AdData.mee." : "AdData.") + field + " = " + value;
}

Verdict mapGameEntry(const DocumentEntry& entry) { return mapEntry(entry, gameRules()); }
Verdict mapCommonEntry(const DocumentEntry& entry) { return mapEntry(entry, commonRules()); }

const std::vector<std::string>& gameDocumentKeys() {
    static const std::vector<std::string> keys = keysOf(gameRules());
    return keys;
}

const std::vector<std::string>& commonDocumentKeys() {
    static const std::vector<std::string> keys = keysOf(commonRules());
    return keys;
}

const std::vector<std::string>& titleDataKeys() {
    static const std::vector<std::string> keys = {
        "needMenuAd", "showexternalad2", "downloadgame", "forceOpen", "morgamesIcons", "adddelay", "AddDelay_lf",
        "AddDelay_ls", "AddtoAddDelay", "externalwelcome", "isinSale", "showads", "NeedRate", "showexternalad"};
    return keys;
}

std::optional<std::string> nearestKey(const std::string& key, const std::vector<std::string>& known) {
    std::optional<std::string> best;
    // One more than the largest distance accepted: with the strict comparison below, 0 to 2 pass
    // and 3 does not. On a tie the key listed earlier wins.
    std::size_t bestDistance = 3;
    for (const std::string& k : known) {
        // An exact match means there is nothing to suggest, even if an earlier key was already
        // close.
        if (k == key) return std::nullopt;
        std::size_t d = lower(k) == lower(key) ? 0 : editDistance(lower(k), lower(key));
        if (d < bestDistance) {
            bestDistance = d;
            best = k;
        }
    }
    return best;
}

// Keys outside titleDataKeys get no step, and absent keys are skipped silently. The rules differ
// from the documents' tables: showexternalad is stored whole there but cut into a switch and a
// package id here.
TitleMapping mapTitleData(const std::map<std::string, std::string>& data) {
    TitleMapping m;
    // Sets only the outcome and reason, so writes already made by the step survive the stop.
    auto stop = [&](TitleStep& step, std::string reason) {
        step.verdict.outcome = Outcome::Stop;
        step.verdict.reason = std::move(reason);
        m.stopped = true;
    };
    for (const std::string& key : titleDataKeys()) {
        const auto it = data.find(key);
        if (it == data.end()) continue;
        // Starts as Applied, so a key that only fills split, as morgamesIcons does, still counts
        // as applied with no writes.
        TitleStep step{key, it->second, {Outcome::Applied, {}, {}}};
        auto text = [&](const char* field) { step.verdict.writes.push_back({field, false, FieldKind::Text, step.value}); };
        auto decimal = [&](std::initializer_list<std::pair<const char*, bool>> targets) {
            const auto v = parseDecimal(step.value);
            // Parsing comes before the loop, so a bad decimal leaves the step without writes.
            if (!v) return stop(step, "\"" + step.value + "\" is not a decimal for \"" + key + "\"");
            for (const auto& [field, instance] : targets)
                step.verdict.writes.push_back({field, instance, FieldKind::Decimal, step.value, 0, *v});
        };
        if (key == "needMenuAd") text("NeedMenuAd");
        else if (key == "showexternalad2") text("MenuAd2Url");
        else if (key == "downloadgame") text("GameToDownload");
        else if (key == "forceOpen") text("forceOpen");
        else if (key == "morgamesIcons") step.split = splitAt(step.value, '#');
        else if (key == "adddelay") decimal({{"AddDelay", false}});
        else if (key == "AddDelay_lf") decimal({{"AddDelay_lf", false}});
        else if (key == "AddDelay_ls") decimal({{"AddDelay_ls", false}});
        else if (key == "AddtoAddDelay") decimal({{"MAddDelay", false}, {"Addtoadddelay", true}});
        else if (key == "externalwelcome") text("externalwelcome");
        else if (key == "isinSale") text("isinSale");
        else if (key == "showads") text("showads");
        else if (key == "NeedRate") {
            // The switch and the rating point in one value, yes_3: the first part is stored
            // before the second is read, so a value without "_" leaves the switch set.
            step.split = splitAt(step.value, '_');
            step.verdict.writes.push_back({"NeedRate", false, FieldKind::Text, (*step.split)[0]});
            if (step.split->size() < 2) {
                stop(step, "\"" + step.value + "\" has no \"_\" before the rating point");
            } else if (const auto n = parseInteger((*step.split)[1])) {
                // Reached with "yes_3": NeedRate has been given "yes" and RateAtNum now gets 3.
                // With "yes_x" the first write stays and the step stops.
                step.verdict.writes.push_back({"RateAtNum", false, FieldKind::Integer, (*step.split)[1], *n});
            } else {
                stop(step, "\"" + (*step.split)[1] + "\" is not an integer for the rating point");
            }
        } else if (key == "showexternalad") {
            step.split = splitAt(step.value, '_');
            step.verdict.writes.push_back({"needExternalAd", false, FieldKind::Text, (*step.split)[0]});
            if (step.split->size() < 2) {
                stop(step, "\"" + step.value + "\" has no \"_\" before the package id");
            } else {
                step.verdict.writes.push_back({"MenuAdUrl", false, FieldKind::Text, (*step.split)[1]});
                // Only an exact "yes" requires the picture. For "no" the package id is still
                // written, and a missing "externalimage" does no harm.
                if ((*step.split)[0] == "yes") {
                    const auto image = data.find("externalimage");
                    if (image == data.end()) {
                        // The writes of needExternalAd and MenuAdUrl stay in the stopped step;
                        // only the picture is left out.
                        stop(step, "the promotion is on but \"externalimage\" is missing");
                    } else {
                        step.verdict.writes.push_back({"MenuAdImage", false, FieldKind::Text, image->second});
                        // Just a flag for the caller, which has to apply this step's writes first
                        // because they include the picture's address.
                        step.startsPicture = true;
                    }
                }
            }
        }
        // The step is stored before the stop check, so a stopping step, with its reason and
        // partial writes, is the last one in the result.
        m.steps.push_back(std::move(step));
        if (m.stopped) break;
    }
    return m;
}

}  // namespace th::remote
