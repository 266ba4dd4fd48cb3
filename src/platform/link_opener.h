// Opening a link (store deep link, web address) with the platform, and a test fake that records.
#pragma once

#include <string>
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

}  // namespace th
