// Gift-install offers: the built-in gift dialog at creation, push download offers checked
// against the installed games half a second later, and the installed-game test the promotion
// uses. Lives on the persistent object of the first scene.
#pragma once

#include <string>
#include <vector>

#include "engine/describe.h"

namespace th {

enum class DialogAnswer;

class AppChecker : public Behaviour {
    TH_BEHAVIOUR(AppChecker)
public:
    static void describe(TypeBuilder<AppChecker>& b);
    static void resetStatics();

    static Ref<AppChecker> mee;
    static std::string GiftGamePackage;  // the built-in gift game's package id
    static std::string GiftGameName;     // its title, shown in the gift dialog

    void onCreate() override;

    void ClaimGift(bool NeedDialog);
    bool IsAppInstalled(const std::string& bundleID);
    void crossCheckExternal(const std::string& PackageIDD);
    Routine ExternalCheckAppinstalled(int coinns);
    // Part of the interface; nothing in the game starts or calls these.
    Routine CheckAppinstalled(int coinns);
    Routine CheckAppinstalledExternal(std::string PackageIDD);
    bool CheckGiftObj();

private:
    void OnDialogClose(DialogAnswer answer);
    // Shows a yes/no dialog; handler may be empty (the answer is not observed).
    void showDialog(const std::string& title, const std::string& message, bool observeAnswer);
    void takeOffer(const std::string& offer);

    std::string aa;               // the last push offer string
    std::vector<std::string> bb;  // its fields, cut at every "_"
};

}  // namespace th
