// Picture decoding with stb_image, the placeholder texture and sprites.
#include "engine/picture_download.h"

#include <stb/stb_image.h>

#include "engine/runtime.h"

namespace th {

namespace {
// 4096x4096 decodes to 64 MiB of RGBA; a promotion picture is far smaller.
constexpr int kLargestPictureSide = 4096;
}  // namespace

Sprite makeSprite(std::string name, std::shared_ptr<const Texture> texture, float pivotX, float pivotY) {
    auto sprite = std::make_shared<SpriteDef>();
    sprite->name = std::move(name);
    sprite->width = texture ? float(texture->width) : 0;
    sprite->height = texture ? float(texture->height) : 0;
    sprite->texture = std::move(texture);
    sprite->pivotX = pivotX;
    sprite->pivotY = pivotY;
    return sprite;
}

std::shared_ptr<const Texture> placeholderTexture() {
    static const std::shared_ptr<const Texture> placeholder = [] {
        auto t = std::make_shared<Texture>();
        t->width = t->height = 8;
        t->rgba.resize(8 * 8 * 4);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                std::uint8_t* p = &t->rgba[(y * 8 + x) * 4];
                const bool magenta = ((x / 2) + (y / 2)) % 2 == 0;
                p[0] = magenta ? 255 : 0;
                p[1] = 0;
                p[2] = magenta ? 255 : 0;
                p[3] = 255;
            }
        return t;
    }();
    return placeholder;
}

std::shared_ptr<const Texture> decodePicture(const std::string& bytes, std::string* error) {
    if (bytes.empty() || bytes.size() > std::size_t(INT32_MAX)) {
        if (error) *error = "the answer holds no picture";
        return nullptr;
    }
    int w = 0, h = 0, channels = 0;
    // The size comes from the file's header: a few MiB of compressed blank rows can declare
    // gigabytes of pixels, so the body cap alone does not bound what decoding allocates.
    if (stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w, &h, &channels) &&
        (w > kLargestPictureSide || h > kLargestPictureSide)) {
        if (error)
            *error = "the picture is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than " +
                     std::to_string(kLargestPictureSide) + " pixels a side";
        return nullptr;
    }
    stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), int(bytes.size()), &w,
                                            &h, &channels, 4);
    if (!pixels) {
        if (error) *error = std::string("the answer is no picture: ") + stbi_failure_reason();
        return nullptr;
    }
    auto t = std::make_shared<Texture>();
    t->width = w;
    t->height = h;
    t->rgba.assign(pixels, pixels + std::size_t(w) * std::size_t(h) * 4);
    stbi_image_free(pixels);
    return t;
}

void PictureDownload::onBodyArrived(std::string& body) {
    if (auto t = decodePicture(body, &decodeError_)) {
        texture_ = std::move(t);
        decoded_ = true;
    }
    body.clear();  // the texture is what callers use; the file bytes need not wait for them
}

std::string PictureDownload::failure() const {
    if (transportError()) return error();
    return decoded_ ? std::string() : decodeError_;
}

std::shared_ptr<PictureDownload> downloadPicture(Runtime& runtime, const std::string& url) {
    auto request = std::make_shared<PictureDownload>();
    runtime.web().send(request, url, WebBodyLimit::Picture);
    return request;
}

}  // namespace th
