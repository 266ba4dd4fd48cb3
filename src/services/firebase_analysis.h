// Analytics start-up: checks the mobile-analytics client's dependencies, then switches collection
// on, sets the sign-up property and the user id, and records one login event.
#pragma once

#include <string>

#include "engine/describe.h"
#include "platform/mobile_analytics.h"

namespace th {

class FirebaseAnalysis : public Behaviour {
    TH_BEHAVIOUR(FirebaseAnalysis)
public:
    static void describe(TypeBuilder<FirebaseAnalysis>& b);

    // The product name, set during initialisation; lives for the process.
    static std::string Appname;

    DependencyStatus dependencyStatus = DependencyStatus::UnavailableOther;
    bool firebaseInitialized = false;

    void onStart() override;
    void InitializeFirebase();
    void Analyticsinitialize();
};

}  // namespace th
