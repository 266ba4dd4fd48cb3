/*
 * Brings analytics up in two stages. The start asks the client to check its dependencies, and only
 * an Available answer leads on to the initialisation, which sets the user data and logs the login
 * event. Each stage looks the client up again and gives up when there is none.
 */
#include "services/firebase_analysis.h"

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/operator_settings.h"

namespace th {

std::string FirebaseAnalysis::Appname;

void FirebaseAnalysis::describe(TypeBuilder<FirebaseAnalysis>& b) {
    b.staticField("Appname", &Appname)
        .field("firebaseInitialized", &FirebaseAnalysis::firebaseInitialized)
        .statics([] { Appname.clear(); });
}

void FirebaseAnalysis::onStart() {
    MobileAnalytics* client = runtime().services().find<MobileAnalytics>();
    if (!client) {
        Log::error("FirebaseAnalysis: no analytics client; analytics stays off");
        return;
    }
    // The answer comes on a later frame; the behaviour may be gone by then.
    Ref<FirebaseAnalysis> self = ref<FirebaseAnalysis>();
    client->checkAndFixDependencies([self](DependencyStatus status) {
        FirebaseAnalysis* analysis = self.get();
        if (!analysis) return;
        // Stored before it is judged, so a failed check can still be read from the behaviour
        // afterwards.
        analysis->dependencyStatus = status;
        if (status != DependencyStatus::Available) {
            Log::error(std::string("Could not resolve all analytics dependencies: ") + dependencyStatusName(status));
            return;
        }
        analysis->InitializeFirebase();
    });
}

void FirebaseAnalysis::InitializeFirebase() {
    MobileAnalytics* client = runtime().services().find<MobileAnalytics>();
    if (!client) return;
    // Has to come before setUserId, which builds the id from it: a product name of Foo gives
    // Foo_Android.
    Appname = operatorSettings(runtime()).productName;
    Log::info(" analytics collecting data.");
    client->setAnalyticsCollectionEnabled(true);
    client->setUserProperty(MobileAnalytics::kSignUpMethodProperty, "Android app");
    // The same id on every installation, as the makers' reports expect.
    client->setUserId(Appname + "_Android");
    // Reached only with a client present, so the flag stays false when either the check or the
    // lookup fails.
    firebaseInitialized = true;
    Log::info("Analyticsinitialized event login.");
    Analyticsinitialize();
    Log::info("Analyticsinitializing now... ");
}

void FirebaseAnalysis::Analyticsinitialize() {
    if (MobileAnalytics* client = runtime().services().find<MobileAnalytics>()) client->logEvent(MobileAnalytics::kLoginEvent);
}

}  // namespace th
