// The promotion picture loader: downloads the picture, shows it in its own image, keeps it as
// AdData.MenuAd_Image and opens the promotion when the network is available.
#pragma once

#include <string>

#include "engine/describe.h"
#include "engine/sprite.h"

namespace th {

class LoadImageData : public Behaviour {
    TH_BEHAVIOUR(LoadImageData)
public:
    static void describe(TypeBuilder<LoadImageData>& b);
    static void resetStatics() { mee = {}; }

    static Ref<LoadImageData> mee;

    // The address downloaded next, replaced by LoadImageNow before each download. Empty by
    // default: a download from it yields the placeholder picture.
    std::string url;

    void onStart() override;

    // Stores NewUrl in url and starts StartData; SpriteObj is only written to the log.
    void LoadImageNow(const std::string& NewUrl, const Sprite& SpriteObj);
    Routine StartData();
};

}  // namespace th
