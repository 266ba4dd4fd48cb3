// The house ads the sandbox shows as interstitials, from the assets folder.
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/log.h"
#include "platform/sandbox_ad_world.h"

namespace th {

// The result is never empty: a missing file, broken JSON, a wrong shape and a list without usable
// entries all reach the same fallback at the end.
std::vector<HouseAd> loadHouseAds(const std::string& folder) {
    const std::filesystem::path dir(folder);
    const std::filesystem::path file = dir / "house_ads.json";
    std::ifstream in(file);
    std::vector<HouseAd> ads;
    if (in) {
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        if (!doc.is_discarded() && doc.is_object() && doc.contains("ads") && doc["ads"].is_array())
            for (const auto& entry : doc["ads"]) {
                // One bad entry is skipped without losing the rest; only the title is required.
                if (!entry.is_object() || !entry.contains("title") || !entry["title"].is_string()) continue;
                HouseAd ad{entry["title"].get<std::string>(), {}};
                // Picture names are relative to the ads folder: "a.png" in "assets/ads" becomes
                // "assets/ads/a.png". Without a picture the path stays empty.
                if (entry.contains("picture") && entry["picture"].is_string())
                    ad.picture = (dir / entry["picture"].get<std::string>()).string();
                ads.push_back(std::move(ad));
            }
    }
    if (ads.empty()) {
        Log::warning("sandbox ads: no house ads in " + file.string() + "; showing a plain one");
        ads.push_back({"Trailhaul", ""});
    }
    return ads;
}

}  // namespace th
