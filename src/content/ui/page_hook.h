// Scene event bindings for pages: when the object a hook sits on opens (is enabled), the hook
// calls a declared operation of a wired behaviour, as a page event would in an editor.
#pragma once

#include <string>

#include "content/ui/ui_builder.h"
#include "engine/describe.h"
#include "progress/main_utility.h"

namespace th::content {

class PageHook : public Behaviour {
    TH_BEHAVIOUR(PageHook)
public:
    static void describe(TypeBuilder<PageHook>& b) {
        b.field("target", &PageHook::target).field("operation", &PageHook::operation);
    }

    Ref<Behaviour> target;
    std::string operation;

    void onEnable() override {
        if (Behaviour* t = target.get()) ui::callByName(*t, operation);
    }
};

// Shows its object only while a developer setting is on: checked whenever the parent panel
// opens, so the setting takes effect the next time the panel is shown.
class DeveloperOnly : public Behaviour {
    TH_BEHAVIOUR(DeveloperOnly)
public:
    static void describe(TypeBuilder<DeveloperOnly>& b) {
        b.field("link", &DeveloperOnly::link).field("utility", &DeveloperOnly::utility);
    }

    // The link to show or hide, and whose developer setting it follows.
    ObjectRef link;
    Ref<MainUtility> utility;

    void onEnable() override {
        SceneObject* shown = link.get();
        const MainUtility* u = utility.get();
        if (shown) shown->setActive(u && u->developerKeys);
    }
};

}  // namespace th::content
