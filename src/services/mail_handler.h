// The feedback mail sender on the persistent object: waits a second of game time, composes the
// mail and hands it to the mail service, which submits it off the main thread.
#pragma once

#include <optional>
#include <string>

#include "engine/describe.h"
#include "platform/mail_sender.h"

namespace th {

class MailHandler : public Behaviour {
    TH_BEHAVIOUR(MailHandler)
public:
    static void describe(TypeBuilder<MailHandler>& b);

    static Ref<MailHandler> mee;
    // The last mail composed in this process, as the server receives it (console `mail last`).
    static std::optional<MailMessage> lastMail;

    void onCreate() override;

    // Starts SendMyMail and returns at once.
    void SendMail(const std::string& bodymsg);
    Routine SendMyMail(std::string bodymsg);
};

}  // namespace th
