// One mail handed to a submission server over SMTP with libcurl: STARTTLS required before login,
// the server certificate checked, bounded waits (platform/smtp_mail_sender.h runs it on its worker).
#pragma once

#include <atomic>
#include <string>

#include "platform/mail_sender.h"
#include "platform/smtp_mail_sender.h"

namespace th::online {

MailOutcome curlSubmitMail(const SmtpSettings& settings, const std::string& from, const std::string& to,
                           const std::string& payload, const std::atomic<bool>& abort);

}  // namespace th::online
