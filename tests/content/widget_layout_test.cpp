// Every screen of the game, as the window fits the 1920x1080 canvas into 1280x720 and 1920x1080:
// no widget overlaps another and every text fits its rectangle, measured with the window's own
// font. Allowed: what sits on its own card or button (a label, an icon's parts, a mark), a
// caption on a picture, what a card or a dimmed panel drawn later covers completely, and
// anything drawn over the level map's backdrop picture.
#include <gtest/gtest.h>

#include <stb/stb_truetype.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <sstream>

#include "content/level_fixture.h"
#include "content/menu/map_art.h"
#include "desktop/canvas_mapping.h"
#include "engine/render.h"
#include "engine/widgets.h"
#include "progress/fps_display.h"

namespace th::test {
namespace {

// The window's font (the shell loads the bold face first), measured as Dear ImGui does: a font
// size is the pixel height stb_truetype scales to.
class FontMeasure {
public:
    FontMeasure() {
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
        bytes_.assign(std::istreambuf_iterator<char>(in), {});
        ready_ = !bytes_.empty() && stbtt_InitFont(&font_, bytes_.data(), stbtt_GetFontOffsetForIndex(bytes_.data(), 0));
    }
    bool ready() const { return ready_; }
    float width(const std::string& text, float size) const {
        const float scale = stbtt_ScaleForPixelHeight(&font_, size);
        float x = 0;
        for (unsigned char c : text) {
            int advance = 0, bearing = 0;
            stbtt_GetCodepointHMetrics(&font_, c, &advance, &bearing);
            x += float(advance) * scale;
        }
        return x;
    }

private:
    std::vector<unsigned char> bytes_;
    stbtt_fontinfo font_{};
    bool ready_ = false;
};

const FontMeasure& font() {
    static const FontMeasure measure;
    return measure;
}

struct Box {
    float x0, y0, x1, y1;
    float area() const { return std::max(0.0f, x1 - x0) * std::max(0.0f, y1 - y0); }
};
Box intersect(const Box& a, const Box& b) {
    return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}
bool inside(const Box& inner, const Box& outer, float slack = 0.5f) {
    return inner.x0 >= outer.x0 - slack && inner.y0 >= outer.y0 - slack && inner.x1 <= outer.x1 + slack &&
           inner.y1 <= outer.y1 + slack;
}

// A widget as it shows: its rectangle moved by every scroll it sits in, in window pixels.
struct Shown {
    const Widget* widget;
    const SceneObject* object;
    std::string path;
    Box box;
    bool card = false;     // a plain rectangle (a panel's background, a plate): what lies on it belongs to it
    bool picture = false;  // an image with a sprite: a text on it is its caption
    bool backdrop = false; // part of a drawn picture behind everything after it (the map's art)
};

std::string pathOf(const SceneObject& object) {
    std::string path = object.name();
    for (const SceneObject* o = object.parent(); o; o = o->parent()) path = o->name() + "/" + path;
    return path;
}

Rect scrolled(const Widget& widget) {
    Rect r = widget.rect;
    for (const SceneObject* o = &widget.object(); o; o = o->parent())
        if (const auto* scroll = o->get<ScrollContent>()) {
            const Vec3 p = o->transform().localPosition();
            r.x += p.x - scroll->originX;
            r.y -= p.y - scroll->originY;
        }
    return r;
}

// The button an object belongs to (itself or its nearest ancestor with one), or null.
const SceneObject* owningButton(const SceneObject* object) {
    for (const SceneObject* o = object; o; o = o->parent())
        if (o->get<Button>()) return o;
    return nullptr;
}

bool isAncestor(const SceneObject* ancestor, const SceneObject* of) {
    for (const SceneObject* o = of ? of->parent() : nullptr; o; o = o->parent())
        if (o == ancestor) return true;
    return false;
}

class Screen {
public:
    Screen(Runtime& rt, desktop::CanvasMapping mapping) : mapping_(mapping) {
        rt.forEachObject([&](SceneObject& object) {
            if (!object.activeInHierarchy()) return;
            for (const auto& c : object.components())
                if (const auto* widget = dynamic_cast<const Widget*>(c.get())) add(*widget, object);
        });
        // The immediate-mode labels (the frame-rate read-out) as the drawer places them.
        for (const ImmediateGui::Label& label : rt.gui().labels()) {
            const float size = label.fontSize * mapping_.scale, w = font().width(label.text, size);
            const float cx = mapping_.toWindowX(label.rect.x + label.rect.width / 2), y = mapping_.toWindowY(label.rect.y);
            labels_.push_back({"label \"" + label.text + "\"", {cx - w / 2, y, cx + w / 2, y + size}});
        }
    }

    // One line per fault.
    std::vector<std::string> faults() const {
        std::vector<std::string> out;
        for (std::size_t i = 0; i < shown_.size(); ++i) {
            for (std::size_t j = i + 1; j < shown_.size() && j <= hiddenFrom(i); ++j)
                if (!allowed(shown_[i], shown_[j])) out.push_back(shown_[i].path + " overlaps " + shown_[j].path);
            if (const auto* text = dynamic_cast<const Text*>(shown_[i].widget)) {
                const float size = text->fontSize * mapping_.scale, w = font().width(text->text, size);
                const Box& b = shown_[i].box;
                if (w > b.x1 - b.x0 + 1 || size > (b.y1 - b.y0) * 1.25f + 1)
                    out.push_back(shown_[i].path + " \"" + text->text + "\" does not fit its rectangle");
            }
        }
        // A label drawn over widgets must sit on a card (its plate) and touch nothing else.
        for (const auto& [name, box] : labels_)
            for (const Shown& s : shown_)
                if (intersect(box, s.box).area() > 1 && !(s.card && inside(box, s.box)))
                    out.push_back(name + " overlaps " + s.path);
        return out;
    }

private:
    void add(const Widget& widget, const SceneObject& object) {
        const auto* image = dynamic_cast<const Image*>(&widget);
        if (image && image->color.a <= 0) return;  // a layout group: nothing is drawn
        const auto* text = dynamic_cast<const Text*>(&widget);
        if (text && text->text.empty()) return;
        const Rect r = scrolled(widget);
        if (r.x >= 1920 || r.y >= 1080 || r.x + r.width <= 0 || r.y + r.height <= 0) return;  // scrolled away
        Shown s{&widget, &object, pathOf(object),
                {mapping_.toWindowX(r.x), mapping_.toWindowY(r.y), mapping_.toWindowX(r.x + r.width),
                 mapping_.toWindowY(r.y + r.height)}};
        s.card = image && image->sprite.empty() && !image->picture;
        for (const SceneObject* o = &object; o && !s.backdrop; o = o->parent())
            s.backdrop = o->tag() == content::menu::kBackdropTag;
        s.picture = image && !s.card;
        shown_.push_back(std::move(s));
    }

    // The first card drawn after widget i that covers it completely (it is out of sight from
    // there on), or the end.
    std::size_t hiddenFrom(std::size_t i) const {
        for (std::size_t k = i + 1; k < shown_.size(); ++k)
            if (shown_[k].card && inside(shown_[i].box, shown_[k].box) && !isAncestor(shown_[i].object, shown_[k].object))
                return k;
        return shown_.size();
    }

    // earlier is drawn before later.
    static bool allowed(const Shown& earlier, const Shown& later) {
        const Box common = intersect(earlier.box, later.box);
        if (common.area() <= 1) return true;
        if (isAncestor(earlier.object, later.object) || isAncestor(later.object, earlier.object)) return true;
        if (earlier.backdrop) return true;  // the picture behind: what is drawn later lies on it
        const SceneObject* button = owningButton(earlier.object);
        if (button && button == owningButton(later.object)) return true;  // parts of one button
        if (earlier.card && inside(later.box, earlier.box)) return true;  // on the card
        if (later.card && inside(earlier.box, later.box)) return true;    // hidden under the card
        const bool caption = dynamic_cast<const Text*>(later.widget) && earlier.picture;
        return caption && inside(later.box, earlier.box);
    }

    desktop::CanvasMapping mapping_;
    std::vector<Shown> shown_;
    std::vector<std::pair<std::string, Box>> labels_;
};

// Checks the screen now on show at both window sizes.
void expectTidy(GameFixture& fx, const std::string& screen) {
    fx.frames(1);
    for (const auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        const Screen shown(fx.rt(), desktop::CanvasMapping::fit(w, h));
        std::ostringstream faults;
        for (const std::string& fault : shown.faults()) faults << "\n  " << fault;
        EXPECT_TRUE(faults.str().empty()) << screen << " at " << w << "x" << h << ":" << faults.str();
    }
}

void show(GameFixture& fx, const std::string& path, bool on = true) { fx.get(path).setActive(on); }

TEST(WidgetLayout, EveryMenuScreenIsTidy) {
    ASSERT_TRUE(font().ready()) << "fonts-dejavu";
    GameFixture fx(gameContent());
    fx.loadNow("Menu");
    fx.frames(2);
    expectTidy(fx, "level map");
    show(fx, "Menu/LevelMap/DiscountPopup");
    expectTidy(fx, "discount pop-up");
    show(fx, "Menu/LevelMap/DiscountPopup", false);
    show(fx, "Menu/Rating/Popup");
    expectTidy(fx, "rating pop-up");
    show(fx, "Menu/Rating/Popup", false);
    fx.press("Menu/MapBar/Settings");
    expectTidy(fx, "settings");
    fx.press("Menu/Settings/Close");
    show(fx, "Menu/AdTest");
    expectTidy(fx, "ad test");
    show(fx, "Menu/AdTest", false);
    fx.press("Menu/LevelMap/Level1");
    expectTidy(fx, "garage");
    fx.press("Menu/Garage/UpgradeButton");
    expectTidy(fx, "upgrades");
    show(fx, "Menu/Loading");
    expectTidy(fx, "loading");
}

TEST(WidgetLayout, EveryLevelScreenIsTidy) {
    ASSERT_TRUE(font().ready()) << "fonts-dejavu";
    GameFixture fx(gameContent());
    fx.prefs().setInt(keys::ShowFPS.name, keys::kOn);
    fx.prefs().setInt(keys::Levelsunlocked.name, 2);  // the complete panel offers the next level
    startLevel(fx, 1);
    fx.frames(2);
    show(fx, "Canvas/MobileControls", false);
    expectTidy(fx, "HUD with the keyboard");
    ASSERT_EQ(fx.rt().gui().labels().size(), 1u) << "the frame-rate label is checked with the rest";
    fx.get("Canvas/HUD/GhostGap").get<Text>()->text = "+188.8 s";  // the widest gap a run shows
    show(fx, "Canvas/HUD/GhostGap");
    expectTidy(fx, "HUD with the gap to the ghost");
    show(fx, "Canvas/HUD/GhostGap", false);
    show(fx, "Canvas/MobileControls");
    expectTidy(fx, "HUD with the arrow buttons");
    show(fx, "Canvas/MobileControls/Arrows", false);
    show(fx, "Canvas/MobileControls/SteeringWheel");
    expectTidy(fx, "HUD with the steering wheel");
    for (const char* panel : {"LevelComplete", "LevelFail", "PauseMenu", "ResumeOffer", "OutOfFuel", "Rating/Popup"}) {
        show(fx, std::string("Canvas/") + panel);
        if (panel == std::string("LevelComplete")) EXPECT_TRUE(fx.active("Canvas/LevelComplete/Next"));
        expectTidy(fx, panel);
        show(fx, std::string("Canvas/") + panel, false);
    }
}

}  // namespace
}  // namespace th::test
