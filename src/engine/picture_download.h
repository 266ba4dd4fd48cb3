// Picture downloads: a web request whose body is decoded (PNG, JPEG, ...) on the web worker, so
// the frame never decodes; a failure yields the placeholder texture.
#pragma once

#include <memory>
#include <string>

#include "engine/sprite.h"
#include "engine/web_request.h"

namespace th {

class Runtime;

class PictureDownload : public WebRequest {
public:
    // The decoded picture, or the placeholder when the download or the decoding failed.
    const std::shared_ptr<const Texture>& texture() const { return texture_; }
    // Whether texture() is the downloaded picture.
    bool decoded() const { return decoded_; }
    // Why it is not: the transport error, or that the body is no picture.
    std::string failure() const;

protected:
    void onBodyArrived(std::string& body) override;

private:
    std::shared_ptr<const Texture> texture_ = placeholderTexture();
    bool decoded_ = false;
    std::string decodeError_;
};

// Starts the download (8 MiB at most) and returns at once; it completes on the main thread.
std::shared_ptr<PictureDownload> downloadPicture(Runtime& runtime, const std::string& url);

// Decodes a picture file held in memory; nullptr and a reason when it is none or larger than
// 4096 pixels a side.
std::shared_ptr<const Texture> decodePicture(const std::string& bytes, std::string* error);

}  // namespace th
