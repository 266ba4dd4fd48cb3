/*
 * Sends one POST through a libcurl easy handle, blocks until it ends, and returns the status, an
 * error text and, if wanted, the start of the answer. The address is checked before any handle
 * exists, so a refused one costs no connection. While the transfer runs, libcurl calls back into
 * the small functions here, which take in the answer and watch the caller's abort flag. Everything
 * libcurl borrows stays alive in the calling function until the transfer is over.
 */
#include "online/curl_blocking_post.h"

#include <curl/curl.h>

#include <algorithm>

#include "engine/outside_input.h"
#include "online/curl_address.h"

namespace th::online {

namespace {

// Claims every byte as handled, since libcurl treats a smaller count as a write error. With no
// callback set, it would write the answer to standard output.
std::size_t dropAnswer(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// Keeps the answer up to the cap but reports the whole chunk as taken, so a long answer is cut,
// not failed. With 10 bytes of room, a 100-byte chunk adds 10 and still returns 100.
std::size_t keepSomeAnswer(char* data, std::size_t size, std::size_t count, void* user) {
    auto* answer = static_cast<std::string*>(user);
    if (answer->size() < outside::kMaxAnswerKeptBytes)
        answer->append(data, std::min(size * count, outside::kMaxAnswerKeptBytes - answer->size()));
    return size * count;
}

// A non-zero return makes libcurl abort the transfer, which then ends with an error code.
int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(user)->load() ? 1 : 0;
}

}  // namespace

BlockingPostReply curlBlockingHttpPost(const std::string& url, const std::string& contentType, const std::string& body,
                                       double timeoutSeconds, const std::atomic<bool>& abort, bool keepAnswer,
                                       const std::string& user, const std::string& password) {
    BlockingPostReply reply;
    // The address rule again, as libcurl reads the address.
    if (std::string refusal = curlAddressRefusal(url); !refusal.empty()) {
        reply.error = std::move(refusal);
        return reply;
    }
    CURL* curl = curl_easy_init();
    if (!curl) {
        reply.error = "could not start an HTTP transfer";
        return reply;
    }
    const std::string contentHeader = "Content-Type: " + contentType;
    curl_slist* headers = curl_slist_append(nullptr, contentHeader.c_str());
    const long timeoutMs = outside::timeoutMilliseconds(timeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // libcurl keeps only the pointer, so body must outlive the transfer. The explicit size on the
    // next line lets it contain zero bytes.
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    if (keepAnswer) {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, keepSomeAnswer);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &reply.answer);
    } else {
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, dropAnswer);
    }
    // Keeps libcurl from using signals for timeouts, which would not suit a program with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    // Progress calls are off by default; without this line onProgress would not run and abort
    // would have no effect.
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    // The option takes a non-const pointer; onProgress casts it back to const and only loads the
    // flag.
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::atomic<bool>*>(&abort));
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    if (!user.empty()) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, user.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, password.c_str());
    }
    // A post carries events or requests of this device: it follows no redirect at all.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    const CURLcode code = curl_easy_perform(curl);
    // Must be read before the handle is cleaned up. The status stays 0 when no response arrived.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // A transfer error wins over the status. Otherwise 204 sets no error, while 404 gives "HTTP
    // 404", and a redirect such as 302 also counts as an error because it is not followed.
    if (code != CURLE_OK) reply.error = curl_easy_strerror(code);
    else if (reply.status < 200 || reply.status >= 300) reply.error = "HTTP " + std::to_string(reply.status);
    return reply;
}

}  // namespace th::online
