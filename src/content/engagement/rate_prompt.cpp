/*
 * Builds the hidden rating popup and wires it to a RateManager on its root. Each star button calls
 * RateCount with its index, Submit calls OnSubmitRate and Close calls CloseRate, all by method
 * name, so renaming one of those methods means changing its string here. The manager gets
 * references to the parts it changes once they exist.
 */
#include "content/engagement/rate_prompt.h"

#include <string>

#include "content/ui/ui_builder.h"
#include "services/rate_manager.h"

namespace th::content {

SceneObject& buildRatePrompt(SceneObject& parent) {
    SceneObject& root = ui::panel(parent, "Rating");
    RateManager& rate = root.add<RateManager>();
    SceneObject& popup = ui::modalPanel(root, "Popup", {560, 240, 800, 600}, false);
    ui::text(popup, "Title", {600, 280, 660, 80}, "Enjoying the ride? Rate us!", 40);
    SceneObject& stars = ui::panel(popup, "Stars", {600, 400, 720, 360});
    for (int i = 0; i < 5; ++i) {
        // Stars are 120 wide and 140 apart, leaving gaps of 20: star 0 starts at x 620 and star 4
        // at 1180.
        Button& star = ui::button(stars, "Star" + std::to_string(i), {620.f + 140.f * float(i), 420, 120, 120});
        Image& picture = star.object().add<Image>();
        picture.rect = star.rect;  // drawn where the star is pressed
        picture.sprite = "star";
        picture.color = RateManager::kGrey;
        // Pushed in loop order, so starImage[i] is the picture of the star that passes i to
        // RateCount.
        rate.starImage.push_back(picture.ref<Image>());
        ui::onClick(star, rate, "RateCount", i);
    }
    Button& submit = ui::button(stars, "Submit", {810, 600, 300, 90}, "Submit");
    submit.interactable = false;  // the popup enables it once a star is chosen
    ui::onClick(submit, rate, "OnSubmitRate");
    Button& close = ui::button(popup, "Close", {1280, 250, 70, 70}, "X");
    ui::onClick(close, rate, "CloseRate");
    rate.submitBtns = submit.ref<Button>();
    rate.RateHolder = stars.ref();
    rate.Rateobjj = popup.ref();
    return root;
}

}  // namespace th::content
