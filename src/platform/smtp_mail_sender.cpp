#include "platform/smtp_mail_sender.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/main_thread_queue.h"
#include "platform/curl_global.h"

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

struct Upload {
    const std::string* data;
    std::size_t offset = 0;
    const std::atomic<bool>* stopping;
};

std::size_t readPayload(char* buffer, std::size_t size, std::size_t count, void* user) {
    auto* upload = static_cast<Upload*>(user);
    const std::size_t room = size * count;
    const std::size_t left = upload->data->size() - upload->offset;
    const std::size_t n = left < room ? left : room;
    std::memcpy(buffer, upload->data->data() + upload->offset, n);
    upload->offset += n;
    return n;
}

int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<Upload*>(user)->stopping->load() ? 1 : 0;  // non-zero aborts the transfer
}

}  // namespace

SmtpMailSender::SmtpMailSender(SmtpSettings settings, MainThreadQueue& mainThread)
    : settings_(std::move(settings)), mainThread_(mainThread) {
    ensureCurlGlobalInit();
    worker_ = std::thread([this] { run(); });
}

SmtpMailSender::~SmtpMailSender() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        jobs_.clear();
    }
    aborting_ = true;
    wake_.notify_all();
    worker_.join();
}

void SmtpMailSender::send(MailMessage message, Done done) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back({std::move(message), std::move(done)});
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
    CURL* curl = curl_easy_init();
    if (!curl) return {false, "cannot create an SMTP client"};

    const std::string payload = formatMessage(message);
    Upload upload{&payload, 0, &aborting_};
    const std::string url = "smtp://" + settings_.host + ":" + std::to_string(settings_.port) + "/localhost";
    const std::string from = "<" + headerValue(message.from) + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + headerValue(message.to) + ">").c_str());
    char errorText[CURL_ERROR_SIZE] = {0};
    const double seconds = settings_.timeoutSeconds > 0 ? settings_.timeoutSeconds : 30;
    const long timeoutMs = std::max(1L, std::lround(seconds * 1000));
    const long replySeconds = std::max(1L, long(std::ceil(seconds)));  // this limit has whole seconds only

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // STARTTLS or nothing: a server that does not offer it never sees the login.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings_.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings_.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.mailbox.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.password.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload.size()));
    // libcurl would otherwise wait for ever on a server that stops answering.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, replySeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &upload);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Never CURLOPT_VERBOSE: its trace carries the AUTH line.

    const CURLcode code = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) return {true, {}};
    std::string why = "SMTP " + std::string(curl_easy_strerror(code));
    if (errorText[0]) why += ": " + std::string(errorText);
    return {false, why};
}

}  // namespace th
