// The immediate-mode interface: labels that behaviours draw in their interface moment. The
// list is rebuilt every frame; the desktop renderer draws it and tests read it.
#pragma once

#include <string>
#include <vector>

#include "engine/widgets.h"

namespace th {

// Where a label's text sits inside its rectangle.
enum class TextAnchor { UpperLeft, UpperCenter, MiddleCenter };

class ImmediateGui {
public:
    struct Label {
        Rect rect;
        std::string text;
        Color color;
        float fontSize = 24;
        TextAnchor anchor = TextAnchor::UpperLeft;
    };

    void label(Rect rect, std::string text, Color color = {}, float fontSize = 24,
               TextAnchor anchor = TextAnchor::UpperLeft) {
        labels_.push_back({rect, std::move(text), color, fontSize, anchor});
    }
    const std::vector<Label>& labels() const { return labels_; }
    void beginFrame() { labels_.clear(); }

    // Pixel size of the screen the interface draws on.
    int screenWidth = 1920;
    int screenHeight = 1080;

private:
    std::vector<Label> labels_;
};

// Frame rate, sleep and quit settings the platform reads.
struct AppSettings {
    static constexpr int kNeverSleep = -1;
    static constexpr int kSystemSleep = -2;
    int targetFrameRate = -1;  // -1: the platform's default
    int sleepTimeout = kSystemSleep;
    bool quitRequested = false;
};

}  // namespace th
