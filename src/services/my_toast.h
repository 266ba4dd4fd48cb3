// The toast bridge's registered instance. Pages show short confirmations through `mee`; while
// no scene carries the bridge the call does nothing.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th {

class MyToast : public Behaviour {
    TH_BEHAVIOUR(MyToast)
public:
    static void describe(TypeBuilder<MyToast>& b) {
        b.staticField("mee", &mee).op("MyShowToastMethod", &MyToast::MyShowToastMethod).statics([] { mee = {}; });
    }

    static Ref<MyToast> mee;

    // Shows the text as a short toast; returns at once.
    void MyShowToastMethod(const std::string& message);
    // The last text shown: what the desktop and headless builds display in place of a phone toast.
    const std::string& lastToast() const { return lastToast_; }

    // Shows through the registered instance, or does nothing while there is none.
    static void show(const std::string& message) {
        if (MyToast* toast = mee.get()) toast->MyShowToastMethod(message);
    }

private:
    std::string lastToast_;
};

}  // namespace th
