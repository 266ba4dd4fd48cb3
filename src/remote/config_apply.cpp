// Storing mapped remote values into the ad policy's configuration fields.
#include <functional>
#include <map>

#include "ads/ad_data.h"
#include "engine/log.h"
#include "remote/config_mapping.h"

namespace th::remote {

namespace {

// The AdData field a write names.
struct Target {
    // At most one of the three pointers is set, and which one it is decides the type that gets
    // written. All three null means the field name was not recognised.
    std::string* text = nullptr;
    int* integer = nullptr;
    float* decimal = nullptr;
};

// The table is built once, on the first call, and names must match exactly, including case.
Target staticTarget(const std::string& field) {
    // The position inside the braces selects the type: the first pointer is text, the second an
    // integer and the third a decimal, with nullptr filling the places before it.
    static const std::map<std::string, std::function<Target()>> fields = {
        {"NeedMenuAd", [] { return Target{&AdData::NeedMenuAd}; }},
        {"NeedBannerAd", [] { return Target{&AdData::NeedBannerAd}; }},
        {"needExternalAd", [] { return Target{&AdData::needExternalAd}; }},
        {"MenuAdUrl", [] { return Target{&AdData::MenuAdUrl}; }},
        {"MenuAd2Url", [] { return Target{&AdData::MenuAd2Url}; }},
        {"MenuAdImage", [] { return Target{&AdData::MenuAdImage}; }},
        {"GameToDownload", [] { return Target{&AdData::GameToDownload}; }},
        {"forceOpen", [] { return Target{&AdData::forceOpen}; }},
        {"externalwelcome", [] { return Target{&AdData::externalwelcome}; }},
        {"NeedRate", [] { return Target{&AdData::NeedRate}; }},
        {"showads", [] { return Target{&AdData::showads}; }},
        {"isinSale", [] { return Target{&AdData::isinSale}; }},
        {"infomsg", [] { return Target{&AdData::infomsg}; }},
        {"addtitle", [] { return Target{&AdData::addtitle}; }},
        {"ShowReward", [] { return Target{&AdData::ShowReward}; }},
        {"googleads", [] { return Target{&AdData::googleads}; }},
        {"ironsrcads", [] { return Target{&AdData::ironsrcads}; }},
        {"unityads", [] { return Target{&AdData::unityads}; }},
        {"policylink", [] { return Target{&AdData::policylink}; }},
        {"RateAtNum", [] { return Target{nullptr, &AdData::RateAtNum}; }},
        {"DiscPopAt", [] { return Target{nullptr, &AdData::DiscPopAt}; }},
        {"AddDelay", [] { return Target{nullptr, nullptr, &AdData::AddDelay}; }},
        {"AddDelay_lf", [] { return Target{nullptr, nullptr, &AdData::AddDelay_lf}; }},
        {"AddDelay_ls", [] { return Target{nullptr, nullptr, &AdData::AddDelay_ls}; }},
        {"MAddDelay", [] { return Target{nullptr, nullptr, &AdData::MAddDelay}; }},
    };
    const auto it = fields.find(field);
    // An unknown name yields an empty Target, which applyWrites passes over.
    return it == fields.end() ? Target{} : it->second();
}

// These two fields belong to an AdData object and not to the class, so their addresses need a live
// instance and should not be kept beyond the current write.
Target instanceTarget(AdData& ad, const std::string& field) {
    if (field == "Addtoadddelay") return Target{nullptr, nullptr, &ad.Addtoadddelay};
    if (field == "Readadtoaddelay") return Target{nullptr, nullptr, &ad.Readadtoaddelay};
    return {};
}

}  // namespace

// Writes are applied in order, so the later of two writes to one field wins. One that cannot be
// placed is skipped and the rest still run.
void applyWrites(const std::vector<FieldWrite>& writes) {
    for (const FieldWrite& w : writes) {
        Target t;
        if (w.instance) {
            // Looked up only for instance writes, so static fields can be set while no AdData
            // object exists.
            AdData* ad = AdData::mee.get();
            if (!ad) {
                Log::warning("remote data: no AdData instance for " + w.field);
                continue;
            }
            t = instanceTarget(*ad, w.field);
        } else {
            t = staticTarget(w.field);
        }
        // The target, not the write, decides which value is used: a write to RateAtNum takes
        // w.integer and ignores w.text. With no pointer set, nothing is stored or logged.
        if (t.text) *t.text = w.text;
        else if (t.integer) *t.integer = w.integer;
        else if (t.decimal) *t.decimal = w.decimal;
    }
}

}  // namespace th::remote
