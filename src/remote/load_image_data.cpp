// The promotion picture download routine.
#include "remote/load_image_data.h"

#include "ads/ad_data.h"
#include "engine/log.h"
#include "engine/picture_download.h"
#include "engine/runtime.h"
#include "engine/widgets.h"
#include "remote/game_promotion.h"
#include "remote/json_reader.h"

namespace th {

// Downloads the promotion picture and publishes it as AdData::MenuAd_Image. LoadImageNow records
// the address and starts StartData, which waits for the download, builds a sprite and then has
// GamePromotion show the panel if the network counts as available. A failed download takes the
// same path with a sprite named "placeholder", so it does not hold up the promotion.
Ref<LoadImageData> LoadImageData::mee;

void LoadImageData::describe(TypeBuilder<LoadImageData>& b) {
    b.staticField("mee", &mee)
        .field("url", &LoadImageData::url)
        .routine("StartData", &LoadImageData::StartData)
        .statics(&LoadImageData::resetStatics);
}

void LoadImageData::onStart() { mee = ref<LoadImageData>(); }

void LoadImageData::LoadImageNow(const std::string& NewUrl, const Sprite& SpriteObj) {
    Log::error((SpriteObj ? SpriteObj->name : std::string("null")) + "-----");
    // StartData takes no argument and reads the address from this field, so it must be set before
    // the routine starts.
    url = NewUrl;
    startRoutine(StartData());
}

Routine LoadImageData::StartData() {
    const std::shared_ptr<PictureDownload> download = downloadPicture(runtime(), url);
    co_await WaitFor(download);
    if (!download->decoded()) Log::warning("LoadImageData: " + download->failure() + "; showing the placeholder");
    // The whole picture, pivot at the bottom-left corner.
    const Sprite sprite = makeSprite(download->decoded() ? download->url() : std::string("placeholder"),
                                     download->texture(), 0.0f, 0.0f);
    if (Image* image = object().get<Image>()) {
        image->picture = sprite;
        image->sprite = sprite->name;
        AdData::MenuAd_Image = image->picture;
    } else {
        AdData::MenuAd_Image = sprite;
    }
    // Must follow the assignment of MenuAd_Image, because ShowMenuAd copies the picture into the
    // panel when it is called.
    if (JsonReader::IsNetAvailable)
        if (GamePromotion* promotion = GamePromotion::mee.get()) promotion->ShowMenuAd();
}

}  // namespace th
