/*
 * Submits one finished mail over SMTP, blocks until the server has taken it or the attempt has
 * failed, and returns success or a reason. The settings become options of a single easy handle. A
 * small record on the stack links the call to its callbacks: one feeds the payload to libcurl
 * piece by piece, the other lets the caller's flag stop the transfer. The handle and the recipient
 * list are freed before the result is judged, so both outcomes take the same path through cleanup.
 */
#include "online/curl_smtp_submit.h"

#include <curl/curl.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace th::online {

namespace {

// Borrows the payload and the flag. It may live on the stack because curl_easy_perform returns
// before curlSubmitMail does.
struct Upload {
    const std::string* data;
    std::size_t offset = 0;
    const std::atomic<bool>* stopping;
};

// Copies the next piece and moves the offset on; a return of 0 tells libcurl the mail is complete.
// A payload of 100000 bytes read with room for 65536 goes out as 65536, then 34464, then 0.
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

MailOutcome curlSubmitMail(const SmtpSettings& settings, const std::string& fromAddress, const std::string& toAddress,
                           const std::string& payload, const std::atomic<bool>& abort) {
    CURL* curl = curl_easy_init();
    if (!curl) return {false, "cannot create an SMTP client"};

    Upload upload{&payload, 0, &abort};
    // For SMTP the path part is the name libcurl gives for this client in its greeting to the
    // server.
    const std::string url = "smtp://" + settings.host + ":" + std::to_string(settings.port) + "/localhost";
    const std::string from = "<" + fromAddress + ">";
    // curl_slist_append copies the text, so the temporary string may end with this statement.
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + toAddress + ">").c_str());
    // Starts empty, so a non-zero first character later shows that libcurl wrote a detail.
    char errorText[CURL_ERROR_SIZE] = {0};
    // A timeout of zero or less becomes 30 seconds.
    const double seconds = settings.timeoutSeconds > 0 ? settings.timeoutSeconds : 30;
    // At least 1 ms, because libcurl reads a total limit of 0 as no limit: 0.0004 s would round to
    // 0.
    const long timeoutMs = std::max(1L, std::lround(seconds * 1000));
    // Rounded up, so 2.5 s becomes 3 and this limit does not cut in before the total one.
    const long replySeconds = std::max(1L, long(std::ceil(seconds)));  // this limit has whole seconds only

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // STARTTLS or nothing: a server that does not offer it never sees the login.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    // The certificate must come from a trusted issuer and, by the next line, also match the host
    // name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!settings.caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, settings.caFile.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, settings.mailbox.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, settings.password.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    // Makes this a sending transfer: libcurl takes the mail text from readPayload.
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(payload.size()));
    // libcurl would otherwise wait for ever on a server that stops answering.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, replySeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Needed for onProgress to be called at all, and so for abort to work.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &upload);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    // Never CURLOPT_VERBOSE: its trace carries the AUTH line.

    const CURLcode code = curl_easy_perform(curl);
    // libcurl does not copy the recipient list, so it can be freed only after the transfer.
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (code == CURLE_OK) return {true, {}};
    // Joins the general text for the code with the detail from the error buffer, when there is
    // one.
    std::string why = "SMTP " + std::string(curl_easy_strerror(code));
    if (errorText[0]) why += ": " + std::string(errorText);
    return {false, why};
}

}  // namespace th::online
