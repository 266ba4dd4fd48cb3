// Toasts through the platform's toast service.
#include "services/my_toast.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/toast_service.h"

namespace th {

Ref<MyToast> MyToast::mee;

void MyToast::describe(TypeBuilder<MyToast>& b) {
    b.staticField("mee", &mee)
        .field("toastString", &MyToast::toastString)
        .readOnlyField("currentActivity",
                       [](const MyToast& t) { return std::string(t.currentActivity ? "toast service" : "none"); })
        .op("MyShowToastMethod", &MyToast::MyShowToastMethod)
        .op("OpenScene", &MyToast::OpenScene)
        .statics([] { mee = {}; });
}

void MyToast::MyShowToastMethod(const std::string& _msg) {
    ToastService* facility = runtime().services().find<ToastService>();
    if (!facility) return;  // no toast facility on this platform: nothing is shown
    currentActivity = facility;
    toastString = _msg;
    showToastOnUiThread(toastString);
}

void MyToast::showToastOnUiThread(const std::string& text) {
    // The window draws on the main thread, so the interface side runs at once; the text is
    // copied into the call, so two toasts in one frame each keep their own.
    if (ToastService* facility = currentActivity) showToast(*facility, text);
}

void MyToast::showToast(ToastService& facility, const std::string& text) {
    Log::info("Running on UI thread");
    facility.show(text);
}

void MyToast::OpenScene(const std::string& _scn) { runtime().loadScene(_scn); }

}  // namespace th
