// Mail submission over SMTP on a worker thread (libcurl in the online module): STARTTLS required before login,
// the server certificate checked, bounded waits, results handed to the main-thread queue.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/mail_sender.h"

namespace th {

class MainThreadQueue;

struct SmtpSettings {
    std::string host;      // submission server; empty: every send fails at once
    int port = 587;        // submission port
    std::string mailbox;   // login name, sender and recipient
    std::string password;  // sent only over the upgraded connection; never logged
    std::string caFile;    // extra CA bundle for a private server; empty: the system's store
    double timeoutSeconds = 30;  // connect, whole exchange and each server reply
};

class SmtpMailSender : public MailSender {
public:
    SmtpMailSender(SmtpSettings settings, MainThreadQueue& mainThread);
    // Aborts a submission in progress and joins the worker; pending completions are dropped.
    ~SmtpMailSender() override;

    std::string mailbox() const override { return settings_.mailbox; }
    void send(MailMessage message, Done done) override;

    // The message text handed to the server (headers, blank line, CRLF body). Public for tests.
    static std::string formatMessage(const MailMessage& message);

private:
    struct Job {
        MailMessage message;
        Done done;
    };
    void run();
    MailOutcome submit(const MailMessage& message);

    const SmtpSettings settings_;
    MainThreadQueue& mainThread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::atomic<bool> aborting_{false};  // read by a transfer in progress, so it can end early
    std::thread worker_;
};

}  // namespace th
