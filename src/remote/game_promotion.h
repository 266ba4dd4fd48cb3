// The menu promotion panel of the first scene: a downloaded picture, a title and a text for
// another game, a store button and a close button; either one moves on to the menu.
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"
#include "engine/widgets.h"

namespace th {

class GamePromotion : public Behaviour {
    TH_BEHAVIOUR(GamePromotion)
public:
    static void describe(TypeBuilder<GamePromotion>& b);
    static void resetStatics() { mee = {}; }

    static Ref<GamePromotion> mee;

    ObjectRef GamePromotion_obj;    // the panel; inactive until shown
    std::vector<ObjectRef> GameInfo;  // the first entry's image shows the picture
    Ref<Text> AddTitleTxt;
    Ref<Text> InfoTxt;

    void onCreate() override;

    void ShowMenuAd();
    void OpenUrl();      // store button
    void CloseMenuad();  // close button
    void CallNextScene();

    // The store's details page of a package: "market://details?id=" followed by the id.
    static std::string storeLink(const std::string& packageId);
    const std::string& menuadUrl() const { return MenuadUrl; }

private:
    void openLink(const std::string& url);
    void setLogoActive(bool active);

    std::string MenuadUrl;  // the promoted game's store link, built when the panel is shown
};

}  // namespace th
