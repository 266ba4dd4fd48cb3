// Engagement commands: the recorded reminders, push notifications in and the push state, the last
// feedback mail, and the analytics queue.
#include <nlohmann/json.hpp>

#include "console/command_table.h"
#include "console/console_session.h"
#include "console/line_parser.h"
#include "engine/runtime.h"
#include "platform/local_reminders.h"
#include "platform/mobile_analytics.h"
#include "platform/push_client.h"
#include "services/mail_handler.h"

namespace th::console {

namespace {

Reply reminders(ConsoleSession& s, Args args) {
    if (!args.empty()) return usage("reminders");
    // The service is registered under its interface, and the cast finds out whether it is the
    // recording kind. A cast of null gives null, so a missing scheduler and one of another kind
    // end in the same failure.
    auto* recorded = dynamic_cast<RecordingReminders*>(s.runtime().services().find<ReminderScheduler>());
    if (!recorded) return fail("reminders are not recorded in this run");
    // Starting from an array makes an empty schedule print [] and not null.
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const LocalReminder& r : recorded->scheduled)
        list.push_back({{"id", r.id}, {"hours", r.hours}, {"delayMs", r.delayMs}, {"title", r.title}, {"message", r.message}});
    return answer(list.dump());
}

Reply push(ConsoleSession& s, Args args) {
    // The client may be null, and each form decides what that means: `push state` answers
    // `registered false`, while receive and open fail.
    PushClient* client = s.runtime().services().find<PushClient>();
    if (args.size() == 1 && args[0] == "state") {
        if (!client) return answer("registered false");
        // One copy of the state serves both the test and the text, so the flag and the user id
        // belong together. The id is printed only when subscribed.
        const PushClient::State state = client->state();
        return answer(state.subscribed ? "registered true " + state.userId : std::string("registered false"));
    }
    if (args.size() < 2 || (args[0] != "receive" && args[0] != "open")) return usage("push receive|open JSON / push state");
    if (!client) return fail("no push client");
    // JSON with spaces arrives as several words, so everything after the form's name is joined
    // again before parsing.
    const auto notification = parsePushMessage(joinWords(args, 1));
    if (!notification) return fail("not a notification: expected a JSON object");
    // Only receive and open get this far, so the other branch is open.
    if (args[0] == "receive")
        client->deliverReceived(*notification);
    else
        client->deliverOpened(*notification);
    return ok();
}

Reply mail(ConsoleSession&, Args args) {
    if (args.size() != 1 || args[0] != "last") return usage("mail last");
    // The mail is read from MailHandler itself, not through the session, and it is empty until a
    // mail has been stored there.
    if (!MailHandler::lastMail) return answer("none");
    const MailMessage& m = *MailHandler::lastMail;
    // What the server sees of the message; the login is never part of it.
    nlohmann::ordered_json json = {{"from", m.from}, {"to", m.to}, {"subject", m.subject}, {"body", m.body}};
    return answer(json.dump());
}

Reply analytics(ConsoleSession& s, Args args) {
    if (args.size() != 1 || args[0] != "queue") return usage("analytics queue");
    auto* client = dynamic_cast<QueuedMobileAnalytics*>(s.runtime().services().find<MobileAnalytics>());
    if (!client) return fail("no analytics queue");
    // Flushing comes before counting, so the numbers describe the queue after the flush.
    client->queue().flush();
    const AnalyticsQueue::Counts counts = client->queue().counts();
    return answer("queued " + std::to_string(counts.queued) + " uploaded " + std::to_string(counts.uploaded));
}

}  // namespace

// Must run after addAdCommands if both forms of `analytics` are to work, because the existing
// entry is picked up here and wrapped.
void addEngagementCommands(CommandTable& table) {
    table.add("reminders", "reminders", reminders);
    table.add("push", "push receive|open JSON / push state", push);
    table.add("mail", "mail last", mail);
    // `analytics queue` is the event queue; every other form stays with the ad events' command.
    std::string usageText = "analytics queue";
    // A copy of the handler is needed, not the pointer from find(): add() below overwrites that
    // very entry, and a call through the pointer would then reach the wrapper itself again and
    // again.
    Handler earlier;
    if (const CommandTable::Command* existing = table.find("analytics")) {
        // With the ad events' entry present the usage becomes `analytics [clear] | analytics
        // queue`.
        usageText = existing->usage + " | analytics queue";
        earlier = existing->run;
    }
    table.add("analytics", usageText, [earlier](ConsoleSession& s, Args args) {
        // Only the exact form `analytics queue` is kept from the earlier handler. If there was
        // none, the empty Handler tests false and analytics() answers any other form with its
        // usage.
        if (earlier && !(args.size() == 1 && args[0] == "queue")) return earlier(s, args);
        return analytics(s, args);
    });
}

}  // namespace th::console
