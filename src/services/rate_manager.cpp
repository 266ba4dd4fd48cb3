/*
 * Turns star presses into a stored count and acts on it at submit or close. RateCount repaints the
 * stars and puts num + 1 in the static RateCountt; OnSubmitRate and CloseRate read it later, so
 * until a star is pressed they only switch panels. Both send their reports through sendFeedback,
 * and the stored rated flag keeps CloseRate quiet after a high rating.
 */
#include "services/rate_manager.h"

#include <string>

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/link_opener.h"
#include "platform/operator_settings.h"
#include "progress/keys.h"
#include "services/mail_handler.h"

namespace th {

Ref<RateManager> RateManager::mee;
int RateManager::RateCountt = 0;

void RateManager::describe(TypeBuilder<RateManager>& b) {
    b.staticField("mee", &mee)
        .staticField("RateCountt", &RateCountt)
        .field("starImage", &RateManager::starImage)
        .field("submitBtns", &RateManager::submitBtns)
        .field("RateHolder", &RateManager::RateHolder)
        .field("Rateobjj", &RateManager::Rateobjj)
        .op("RateCount", &RateManager::RateCount)
        .op("OnSubmitRate", &RateManager::OnSubmitRate)
        .op("CloseRate", &RateManager::CloseRate)
        .statics([] {
            // A count left over here would let CloseRate mail a skip report although no star was
            // pressed.
            mee = {};
            RateCountt = 0;
        });
}

void RateManager::onCreate() { mee = ref<RateManager>(); }

void RateManager::RateCount(int num) {
    for (int i = 0; i < 5; ++i) {
        // A short list or an unset entry gives null; the loop then warns and still paints the
        // remaining stars.
        Image* star = i < int(starImage.size()) ? starImage[std::size_t(i)].get() : nullptr;
        if (!star) {
            Log::warning("RateManager: star image " + std::to_string(i) + " is not wired");
            continue;
        }
        star->color = kGrey;
        // With num 2, stars 0, 1 and 2 turn white, 3 and 4 stay grey, and RateCountt becomes 3.
        if (i <= num) star->color = kWhite;
    }
    RateCountt = num + 1;
    if (Button* submit = submitBtns.get()) submit->interactable = true;
}

void RateManager::OnSubmitRate() {
    if (SceneObject* holder = RateHolder.get()) holder->setActive(false);
    // Counts 0 to 3 leave the rated flag unwritten, so a following CloseRate can still report a
    // choice of 1 to 3.
    if (RateCountt < 4) return;
    const std::string& packageId = operatorSettings(runtime()).packageId;
    if (LinkOpener* opener = runtime().services().find<LinkOpener>())
        opener->open("market://details?id=" + packageId);
    else
        Log::warning("RateManager: no link opener for the store page");
    // CloseRate compares with exactly this string, so the two must change together.
    prefs().setString(keys::rated.name, "true");
    if (SceneObject* popup = Rateobjj.get()) popup->setActive(false);
    sendFeedback("No Issues \n Rated stars : " + std::to_string(RateCountt));
}

void RateManager::CloseRate() {
    if (SceneObject* popup = Rateobjj.get()) popup->setActive(false);
    // A low rating hid the star panel; the next opening of the popup must have stars to press.
    if (SceneObject* holder = RateHolder.get()) holder->setActive(true);
    if (prefs().getString(keys::rated.name) == "true") return;
    if (RateCountt == 0) return;
    sendFeedback("Skipped \n Rated stars : " + std::to_string(RateCountt));
}

void RateManager::sendFeedback(const std::string& body) {
    if (MailHandler* mail = MailHandler::mee.get())
        mail->SendMail(body);
    else
        Log::warning("RateManager: no mail handler; feedback not sent");
}

}  // namespace th
