#include "platform/smtp_mail_sender.h"

#include <atomic>
#include <ctime>

#include "engine/main_thread_queue.h"
#include "engine/online_module.h"

namespace th {

namespace {

std::string headerValue(std::string_view text) { return mailHeaderValue(text); }

std::string rfc5322Date() {
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &utc);
    return text;
}

}  // namespace

SmtpMailSender::SmtpMailSender(SmtpSettings settings, MainThreadQueue& mainThread)
    : settings_(std::move(settings)), mainThread_(mainThread) {}

SmtpMailSender::~SmtpMailSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    aborting_ = true;
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void SmtpMailSender::send(MailMessage message, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back({std::move(message), std::move(done)});
        // Most runs never send a mail: the worker starts with the first one.
        if (!worker_.joinable()) worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void SmtpMailSender::run() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        MailOutcome outcome = submit(job.message);
        std::lock_guard lock(mutex_);
        // Posted under the lock, so the destructor cannot finish between the check and the post.
        if (stopping_) return;
        if (job.done) mainThread_.post([done = std::move(job.done), outcome = std::move(outcome)] { done(outcome); });
    }
}

std::string SmtpMailSender::formatMessage(const MailMessage& message) {
    std::string text;
    text += "Date: " + rfc5322Date() + "\r\n";
    text += "From: " + headerValue(message.from) + "\r\n";
    text += "To: " + headerValue(message.to) + "\r\n";
    text += "Subject: " + headerValue(message.subject) + "\r\n";
    text += "MIME-Version: 1.0\r\n";
    text += "Content-Type: text/plain; charset=utf-8\r\n";
    text += "Content-Transfer-Encoding: 8bit\r\n";
    text += "\r\n";
    // SMTP lines end in CRLF; a bare line feed in the body becomes one. libcurl dot-stuffs.
    for (std::size_t i = 0; i < message.body.size(); ++i) {
        const char c = message.body[i];
        if (c == '\n' && (i == 0 || message.body[i - 1] != '\r')) text += '\r';
        text += c;
    }
    text += "\r\n";
    return text;
}

MailOutcome SmtpMailSender::submit(const MailMessage& message) {
    if (settings_.host.empty()) return {false, "no SMTP host configured"};
    if (settings_.mailbox.empty()) return {false, "no feedback mailbox configured"};
    // The module is loaded here, on the worker, by the first mail there is to send.
    const OnlineApi* online = loadOnlineModule();
    if (!online) return {false, "online services are off: " + onlineModuleFailure()};
    return online->submitMail(settings_, headerValue(message.from), headerValue(message.to), formatMessage(message),
                              aborting_);
}

}  // namespace th
