// Frame-rate setting, drag-to-rotate of a camera rig, and loading a named scene from a button.
#pragma once

#include <string>

#include "engine/describe.h"

namespace th {

class AppControls : public Behaviour {
    TH_BEHAVIOUR(AppControls)
   public:
    static void describe(TypeBuilder<AppControls>& b);

    static constexpr int kTargetFrameRate = 60;

    // Scene loaded by LoadNextScene.
    std::string sceneName;
    bool cameraControl = false;
    // The camera rig that a drag turns.
    ObjectRef camera;
    // Pointer position of the previous frame of a drag; zero means no drag.
    Vec3 lastPosition;

    void LoadNextScene();

    void onCreate() override;
    void onUpdate() override;

   private:
    // Whether the pointer went down on a control (an interactable widget or the steering wheel),
    // which takes the press for itself.
    bool pressOnWidget(float x, float y) const;
};

}  // namespace th
