/*
 * Composes a feedback mail in a coroutine, records it and passes it to the mail service, then
 * waits for the result to log it. The mail is recorded before the service is checked, so lastMail
 * is filled even when nothing can be sent.
 */
#include "services/mail_handler.h"

#include <memory>

#include "engine/log.h"
#include "engine/runtime.h"
#include "platform/operator_settings.h"
#include "services/rate_manager.h"

namespace th {

Ref<MailHandler> MailHandler::mee;
std::optional<MailMessage> MailHandler::lastMail;

void MailHandler::describe(TypeBuilder<MailHandler>& b) {
    b.staticField("mee", &mee)
        .op("SendMail", &MailHandler::SendMail)
        .routine("SendMyMail", &MailHandler::SendMyMail)
        .statics([] {
            mee = {};
            lastMail.reset();
        });
}

void MailHandler::onCreate() { mee = ref<MailHandler>(); }

void MailHandler::SendMail(const std::string& bodymsg) { startRoutine(SendMyMail(bodymsg)); }

// The body is taken by value because the coroutine outlives the call: after the first wait a
// reference to the caller's string could dangle.
Routine MailHandler::SendMyMail(std::string bodymsg) {
    co_await WaitSeconds{1.0f};
    MailSender* sender = runtime().services().find<MailSender>();
    const std::string& product = operatorSettings(runtime()).productName;
    // Without a service both addresses are empty, and the mail is still composed for the record.
    const std::string mailbox = sender ? sender->mailbox() : std::string();
    // The count is read now, a second after the button, as the subject is composed.
    MailMessage message{mailbox, mailbox, product + " Review : " + std::to_string(RateManager::RateCountt),
                        std::move(bodymsg)};
    // What the server is sent: the headers as the sender writes them.
    lastMail = MailMessage{mailHeaderValue(message.from), mailHeaderValue(message.to), mailHeaderValue(message.subject),
                           message.body};
    if (!sender) {
        Log::error("MailHandler: no mail service; the feedback mail was not sent");
        co_return;
    }
    // The coroutine and the callback share ownership of both objects, so they stay valid whichever
    // finishes last.
    auto operation = std::make_shared<AsyncOperation>();
    auto outcome = std::make_shared<MailOutcome>();
    sender->send(std::move(message), [operation, outcome](const MailOutcome& result) {
        *outcome = result;
        // Completed after the outcome is stored, because the waiting coroutine reads it once it
        // resumes.
        operation->complete(result.sent);
    });
    co_await WaitFor{operation};
    if (outcome->sent)
        Log::info("success");
    else
        Log::error("MailHandler: feedback mail failed: " + outcome->error);
}

}  // namespace th
