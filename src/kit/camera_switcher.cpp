// Camera switching.
#include "kit/camera_switcher.h"

#include "engine/log.h"

namespace th {

void CameraSwitcher::Next() {
    if (cameras.empty()) {
        Log::warning("CameraSwitcher: no cameras");
        return;
    }
    // The remainder wraps the last camera to the first: with 3 cameras, index 2 gives (2 + 1) % 3
    // = 0. The empty check above keeps the divisor from being zero.
    index = (index + 1) % int(cameras.size());
    apply();
}

void CameraSwitcher::apply() {
    if (cameras.empty()) return;
    if (index < 0 || index >= int(cameras.size())) index = 0;
    for (std::size_t i = 0; i < cameras.size(); ++i)
        if (SceneObject* camera = cameras[i].get()) camera->setActive(int(i) == index);
}

}  // namespace th
