// The toast bridge: gameplay and ad code confirm rewards with short toasts through `mee`. The
// platform's toast service stands for the phone's toast facility (the window's overlay on the
// desktop, a record headless); where there is none, a request does nothing.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th {

class ToastService;

class MyToast : public Behaviour {
    TH_BEHAVIOUR(MyToast)
public:
    static void describe(TypeBuilder<MyToast>& b);

    static Ref<MyToast> mee;

    // The text of the toast requested last.
    std::string toastString;
    // The toast facility taken at the last request (what the phone build holds as its activity).
    ToastService* currentActivity = nullptr;

    // Shows the text as a short toast; returns at once.
    void MyShowToastMethod(const std::string& _msg);
    // Hands the toast, with its own text, to the interface side.
    void showToastOnUiThread(const std::string& text);
    // Loads the scene of that name (for buttons wired in a scene).
    void OpenScene(const std::string& _scn);

    void onStart() override { mee = ref<MyToast>(); }

    const std::string& lastToast() const { return toastString; }
    // Shows through the registered instance, or does nothing while there is none.
    static void show(const std::string& message) {
        if (MyToast* toast = mee.get()) toast->MyShowToastMethod(message);
    }

private:
    // Runs where the interface is drawn and shows the toast.
    static void showToast(ToastService& facility, const std::string& text);
};

}  // namespace th
