#include "services/my_toast.h"

#include "engine/log.h"

namespace th {

Ref<MyToast> MyToast::mee;

void MyToast::MyShowToastMethod(const std::string& message) {
    lastToast_ = message;
    Log::info("toast: " + message);
}

}  // namespace th
