// Opening a link (store deep link, web address) with the platform, and a test fake that records.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace th {

// Found through runtime().services().find<LinkOpener>(); absent means links cannot be opened.
class LinkOpener {
public:
    virtual ~LinkOpener() = default;
    // Hands the address to the platform and returns at once.
    virtual void open(const std::string& url) = 0;
};

// Test fake: keeps every address it was asked to open, in order.
class RecordingLinkOpener : public LinkOpener {
public:
    void open(const std::string& url) override { opened.push_back(url); }
    std::vector<std::string> opened;
};

// Records each address, then hands it to the platform's opener: the window game keeps the
// console's `links` record of what the game asked for while the desktop really opens it.
class RecordingForwardingLinkOpener : public LinkOpener {
public:
    RecordingForwardingLinkOpener(std::shared_ptr<RecordingLinkOpener> record, std::shared_ptr<LinkOpener> target)
        : record_(std::move(record)), target_(std::move(target)) {}
    void open(const std::string& url) override {
        record_->open(url);
        target_->open(url);
    }

private:
    std::shared_ptr<RecordingLinkOpener> record_;
    std::shared_ptr<LinkOpener> target_;
};

}  // namespace th
