// Build index 0: a plain splash whose only act is to open the menu on its first frame.
#include "content/engagement/engagement_object.h"
#include "content/scene_builders.h"
#include "content/scene_names.h"
#include "engine/describe.h"
#include "engine/runtime.h"

namespace th::content {

// Requests the menu before the first frame; the load takes effect at the end of that frame.
class SplashLoader : public Behaviour {
    TH_BEHAVIOUR(SplashLoader)
   public:
    void onStart() override { runtime().loadScene(kMenuSceneIndex); }
};

void buildFirstScene(Runtime& runtime) {
    registerTypes<SplashLoader>();
    runtime.createObject("Splash").add<SplashLoader>();
    buildEngagementObject(runtime);
}

}  // namespace th::content
