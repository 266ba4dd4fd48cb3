// Sending one plain-text mail to a submission server, off the calling thread.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace th {

// A message as the submission server receives it: one sender, one recipient, plain text.
struct MailMessage {
    std::string from;
    std::string to;
    std::string subject;
    std::string body;
};

// A header value as it is sent: settings and scene texts may hold line breaks (which would start
// a new header) or other control characters; each becomes a blank.
inline std::string mailHeaderValue(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if ((static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == 0x7f) c = ' ';
    return out;
}

struct MailOutcome {
    bool sent = false;
    std::string error;  // why it failed; never carries the password
};

// Found through runtime().services().find<MailSender>(); absent means no mail can be sent.
class MailSender {
public:
    using Done = std::function<void(const MailOutcome&)>;
    virtual ~MailSender() = default;
    // The account's mailbox address: the feedback mail's sender and its sole recipient.
    virtual std::string mailbox() const = 0;
    // Returns at once; done runs later on the main thread with the server's verdict.
    virtual void send(MailMessage message, Done done) = 0;
};

}  // namespace th
