// Drag-to-rotate and scene loading for AppControls.
#include "level/app_controls.h"

#include "engine/runtime.h"
#include "engine/widgets.h"
#include "kit/steering_wheel.h"

namespace th {

namespace {

// Pointer positions are reference-canvas pixels, so a drag across the canvas is one radian.
constexpr float kCanvasWidth = 1920.0f;
constexpr float kCanvasHeight = 1080.0f;
constexpr float kDegreesPerRadian = 180.0f / kPi;

}  // namespace

void AppControls::describe(TypeBuilder<AppControls>& b) {
    b.field("sceneName", &AppControls::sceneName)
        .field("cameraControl", &AppControls::cameraControl)
        .field("camera", &AppControls::camera)
        .field("lastPosition", &AppControls::lastPosition)
        .op("LoadNextScene", &AppControls::LoadNextScene);
}

void AppControls::onCreate() { runtime().app().targetFrameRate = kTargetFrameRate; }

void AppControls::LoadNextScene() { runtime().loadScene(sceneName); }

// The controls are the widgets a press acts on and the on-screen steering wheel, which is an
// image that its own behaviour turns: a press that begins on it steers, it does not look round.
bool AppControls::pressOnWidget(float x, float y) const {
    bool hit = false;
    runtime().forEachObject([&](SceneObject& object) {
        if (hit || !object.activeInHierarchy()) return;
        if (auto* button = object.get<Button>();
            button && button->interactable && button->rect.contains(x, y))
            hit = true;
        else if (auto* slider = object.get<Slider>(); slider && slider->rect.contains(x, y))
            hit = true;
        else if (auto* toggle = object.get<Toggle>(); toggle && toggle->rect.contains(x, y))
            hit = true;
        else if (auto* wheel = object.get<SteeringWheel>(); wheel && wheel->enabled() && wheel->area().contains(x, y))
            hit = true;
    });
    return hit;
}

void AppControls::onUpdate() {
    if (!cameraControl) return;
    const Input::Pointer& pointer = input().pointer();
    const Vec3 at{pointer.x, pointer.y, 0};
    if (pointer.downThisFrame && !pressOnWidget(pointer.x, pointer.y))
        lastPosition = at;
    else if (pointer.upThisFrame)
        lastPosition = {};
    if (lastPosition == Vec3{}) return;
    if (SceneObject* rig = camera.get()) {
        const Vec3 delta = at - lastPosition;
        Transform& t = rig->transform();
        const Quat yaw = Quat::axisAngle(transform().up(), -delta.x / kCanvasWidth * kDegreesPerRadian);
        t.setRotation(yaw * t.rotation());
        const Quat pitch = Quat::axisAngle(t.right(), delta.y / kCanvasHeight * kDegreesPerRadian);
        t.setRotation(pitch * t.rotation());
    }
    lastPosition = at;
}

}  // namespace th
