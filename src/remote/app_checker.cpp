// Gift dialogs, push offer checks and the installed-game test.
#include "remote/app_checker.h"

#include "engine/log.h"
#include "engine/prefs_store.h"
#include "engine/runtime.h"
#include "platform/dialog_service.h"
#include "platform/installed_packages.h"
#include "remote/config_mapping.h"
#include "remote/remote_document.h"

namespace th {

// Tells the player about games to install and records whether they are present. Creation requests
// a dialog for the built-in gift game, named by the two static strings. A push offer is one string
// cut at underscores: takeOffer keeps its fields and stores the package id, and a delayed routine
// then looks that package up, records the result in the store and may show a dialog. The routines
// read the stored package and the fields after their wait, so the latest offer is the one they act
// on.
Ref<AppChecker> AppChecker::mee;
std::string AppChecker::GiftGamePackage;
std::string AppChecker::GiftGameName;

namespace {
// Applies the defaults during static initialisation. It has to stay below the definitions above,
// because statics in one file are initialised in order and the strings must be constructed before
// they are assigned.
const bool kDefaultsApplied = (AppChecker::resetStatics(), true);

// The result has at least one part, even for empty text, and adjacent underscores give an empty
// part: "a__b" becomes "a", "" and "b".
std::vector<std::string> splitAtUnderscore(const std::string& text) {
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const auto at = text.find('_', start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}
}  // namespace

void AppChecker::describe(TypeBuilder<AppChecker>& b) {
    b.staticField("mee", &mee)
        .staticField("GiftGamePackage", &GiftGamePackage)
        .staticField("GiftGameName", &GiftGameName)
        .op("ClaimGift", &AppChecker::ClaimGift)
        .op("crossCheckExternal", &AppChecker::crossCheckExternal)
        .op("CheckGiftObj", &AppChecker::CheckGiftObj)
        .routine("ExternalCheckAppinstalled", &AppChecker::ExternalCheckAppinstalled)
        .routine("CheckAppinstalled", &AppChecker::CheckAppinstalled)
        .routine("CheckAppinstalledExternal", &AppChecker::CheckAppinstalledExternal)
        .statics(&AppChecker::resetStatics);
}

void AppChecker::resetStatics() {
    mee = {};
    GiftGamePackage = "com.trailhaul.hillclimb";
    GiftGameName = "Trailhaul Hill Climb";
}

void AppChecker::onCreate() {
    mee = ref<AppChecker>();
    if (prefs().getString("GiftGame_ex") == "yes") prefs().setString("GiftInstall", "nottried");
    // The argument has no effect, so the gift dialog is requested at each creation.
    ClaimGift(false);
}

void AppChecker::showDialog(const std::string& title, const std::string& message, bool observeAnswer) {
    DialogService* dialogs = runtime().services().find<DialogService>();
    if (!dialogs) {
        Log::warning("AppChecker: no dialog service for \"" + title + "\"");
        return;
    }
    auto handle = dialogs->show(title, message);
    if (observeAnswer && handle) {
        // The callback holds a Ref and not this, so an answer that arrives after the checker is
        // gone is dropped.
        Ref<AppChecker> self = ref<AppChecker>();
        handle->onComplete([self](DialogAnswer answer) {
            if (AppChecker* checker = self.get()) checker->OnDialogClose(answer);
        });
    }
}

void AppChecker::ClaimGift(bool /*NeedDialog: not consulted*/) {
    showDialog("Claim Gift", "Install the app " + GiftGameName + " and get reward 1000 Gems", true);
}

void AppChecker::OnDialogClose(DialogAnswer answer) {
    Log::info(answer == DialogAnswer::Yes ? "Yes button pressed" : "No button pressed");
}

// A missing service, a failed query and an absent package all return false; only the log tells
// them apart.
bool AppChecker::IsAppInstalled(const std::string& bundleID) {
    Log::info(" ********LaunchOtherApp ");
    InstalledPackages* packages = runtime().services().find<InstalledPackages>();
    if (!packages) {
        Log::info("exception no installed-package service");
        return false;
    }
    std::string error;
    const std::optional<bool> installed = packages->isInstalled(bundleID, &error);
    // Tests whether the query gave an answer, not what it was: an optional holding false goes on
    // to the return below.
    if (!installed) {
        Log::info("exception" + error);
        return false;
    }
    return *installed;
}

void AppChecker::takeOffer(const std::string& offer) {
    aa = offer;
    bb = splitAtUnderscore(offer);
    // The split yields at least one part, so bb[0] exists even for an empty offer.
    // "com.example.game_50_My Game" stores "com.example.game" and leaves "50" and "My Game" in
    // bb[1] and bb[2].
    prefs().setString("Giftpackage", bb[0]);
}

// The offer must be taken before the routine starts, since the routine reads the stored package
// and bb. Passing -1 selects the branch that can show a dialog.
void AppChecker::crossCheckExternal(const std::string& PackageIDD) {
    takeOffer(PackageIDD);
    startRoutine(ExternalCheckAppinstalled(-1));
}

// The sign of coinns picks the mode: a positive value records "done" or "notdone" and stops, while
// zero or less records "done" or "nottried" and may go on to the dialog.
Routine AppChecker::ExternalCheckAppinstalled(int coinns) {
    co_await WaitSeconds{0.5f};
    const bool installed = IsAppInstalled(prefs().getString("Giftpackage"));
    if (coinns > 0) {
        prefs().setString("GiftInstallExternal", installed ? "done" : "notdone");
        co_return;
    }
    if (installed) {
        prefs().setString("GiftInstallExternal", "done");
        co_return;
    }
    prefs().setString("GiftInstallExternal", "nottried");
    // An offer without its name or gem count has nothing to show.
    if (bb.size() < 3) {
        Log::warning("AppChecker: offer \"" + aa + "\" has fewer than three fields; no dialog");
        co_return;
    }
    showDialog("Claim the offer", "Install the app " + bb[2] + " and get reward " + bb[1] + " Gems", false);
}

// Records its result under GiftInstall, the key onCreate may reset, and not under the
// GiftInstallExternal key of the offer routine.
Routine AppChecker::CheckAppinstalled(int /*coinns: not consulted*/) {
    co_await WaitSeconds{1.0f};
    if (IsAppInstalled(prefs().getString("Giftpackage"))) {
        prefs().setString("Giftpackage", "done");
        prefs().setString("GiftInstall", "done");
    } else {
        prefs().setString("GiftInstall", "nottried");
    }
}

// The offer is taken by value so that the routine has its own copy after the wait; a reference
// could outlive the caller's string.
Routine AppChecker::CheckAppinstalledExternal(std::string PackageIDD) {
    co_await WaitSeconds{1.0f};
    prefs().setString("GiftpackageExternal", PackageIDD);
    takeOffer(PackageIDD);
    // The gem count as an integer; without one the check is not started.
    const std::optional<int> gems = bb.size() >= 2 ? remote::parseInteger(bb[1]) : std::nullopt;
    if (!gems) {
        Log::warning("AppChecker: offer \"" + PackageIDD + "\" has no gem count; not checked");
        co_return;
    }
    // "pkg_50_Name" passes 50 and so records the result without a dialog, about a second and a
    // half after the start. A count of zero or less would take the dialog branch.
    startRoutine(ExternalCheckAppinstalled(*gems));
}

// Tests the built-in gift game, whatever push offer was taken last.
bool AppChecker::CheckGiftObj() { return IsAppInstalled(GiftGamePackage); }

}  // namespace th
