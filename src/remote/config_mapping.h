// How remote data maps onto the ad policy's configuration fields: the keys of the game data
// document, of the common document and of backend title data, with their conversions. The game
// applies the verdicts; the operator linter prints them; neither has its own copy of the rules.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "remote/remote_document.h"

namespace th::remote {

enum class FieldKind { Text, Integer, Decimal };

// One store into a configuration field: a static of AdData, or (instance) a field of AdData.mee.
struct FieldWrite {
    std::string field;
    bool instance = false;
    FieldKind kind = FieldKind::Text;
    std::string text;
    int integer = 0;
    float decimal = 0;

    // AdData.NeedMenuAd = "yes", AdData.mee.Addtoadddelay = 45.
    std::string shown() const;
};

enum class Outcome { Applied, Ignored, Stop };

struct Verdict {
    Outcome outcome = Outcome::Ignored;
    std::vector<FieldWrite> writes;  // applied in order, also before a stop (split values)
    std::string reason;              // why it stops
};

// Table of the game data document, and the common document's four keys.
Verdict mapGameEntry(const DocumentEntry& entry);
Verdict mapCommonEntry(const DocumentEntry& entry);
const std::vector<std::string>& gameDocumentKeys();
const std::vector<std::string>& commonDocumentKeys();
const std::vector<std::string>& titleDataKeys();

// The known key that an unknown one most likely meant (same letters in another case, or one or
// two letters off), or nothing.
std::optional<std::string> nearestKey(const std::string& key, const std::vector<std::string>& known);

// One tested key of title data, in the table's order.
struct TitleStep {
    std::string key;
    std::string value;
    Verdict verdict;
    std::optional<std::vector<std::string>> split;  // the parts this key was cut into
    bool startsPicture = false;  // the promotion picture download starts after this step's writes
};

struct TitleMapping {
    std::vector<TitleStep> steps;  // the keys present, up to and including a stop
    bool stopped = false;
};

TitleMapping mapTitleData(const std::map<std::string, std::string>& data);

// Stores the writes into AdData's fields (instance fields only while AdData.mee is set).
void applyWrites(const std::vector<FieldWrite>& writes);

}  // namespace th::remote
