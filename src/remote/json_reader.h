// The remote game-data reader as the first scene carries it until the download is built: its
// registered instance, a start that does nothing yet, and the network flag, which stays false.
#pragma once

#include "engine/describe.h"

namespace th {

class JsonReader : public Behaviour {
    TH_BEHAVIOUR(JsonReader)
public:
    static void describe(TypeBuilder<JsonReader>& b) {
        b.staticField("_instance", &_instance)
            .staticField("IsNetAvailable", &IsNetAvailable)
            .op("StartData", &JsonReader::StartData)
            .statics([] {
                _instance = {};
                IsNetAvailable = false;
            });
    }

    static Ref<JsonReader> _instance;
    // True once a game-data document has arrived; the ad networks start only then.
    static bool IsNetAvailable;

    // Starts the game-data download and returns at once.
    void StartData();

    // Registered at creation, so the ad policy beside it finds it before the first frame.
    void onCreate() override { _instance = ref<JsonReader>(); }
};

}  // namespace th
