/*
 * Runs many web transfers side by side on one worker thread that drives a libcurl multi handle. A
 * caller's transfer waits in a locked queue until the worker takes it, checks its address, sets up
 * an easy handle and adds it to the multi handle. When libcurl reports the end, the worker either
 * re-sends a redirected POST or turns the result into an outcome and calls the transfer's
 * callbacks. The queue and the stop flag are shared under the mutex; the running transfers belong
 * to the worker until it has been joined.
 */
#include "online/curl_web_transport.h"

#include <curl/curl.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/outside_input.h"
#include "online/curl_address.h"

namespace th::online {

namespace {

class CurlWebTransport : public WebTransport {
public:
    static constexpr int kMaxRedirects = 10;

    // The order matters: libcurl is set up before its first handle, and the multi handle exists
    // before the thread that uses it. Starting the thread in the body means every member is
    // already constructed.
    CurlWebTransport() {
        curlGlobalInitOnce();
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { run(); });
    }
    // Sets the flag, wakes the worker and joins it; only then may this thread touch active_ and
    // the multi handle. Transfers that are still waiting or running are dropped without their done
    // callback.
    ~CurlWebTransport() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        curl_multi_wakeup(multi_);
        thread_.join();
        for (auto& [easy, t] : active_) {
            curl_multi_remove_handle(multi_, easy);
            release(*t);
        }
        for (auto& t : pending_) release(*t);
        curl_multi_cleanup(multi_);
    }

    // Only queues the work, so the caller never waits for the network. The outcome arrives later
    // through the callbacks in the transfer.
    void add(WebTransfer transfer) override {
        auto t = std::make_unique<Transfer>();
        t->job = std::move(transfer);
        if (t->job.post)
            t->contentHeader =
                "Content-Type: " +
                (t->job.contentType.empty() ? std::string("application/octet-stream") : t->job.contentType);
        {
            std::lock_guard lock(mutex_);
            pending_.push_back(std::move(t));
        }
        curl_multi_wakeup(multi_);
    }

private:
    // Lives on the heap because libcurl holds pointers to it, its error buffer and its body.
    // Moving the unique_ptr between queue, map and functions leaves those addresses unchanged.
    struct Transfer {
        WebTransfer job;  // job.url is where the transfer goes now (a POST re-sent after a redirect)
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string contentHeader;
        std::string received;
        int redirects = 0;
        bool tooLarge = false;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Chunked answers carry no length, so the cap is enforced here as well as by curl.
        if (t->received.size() + n > t->job.limit) {
            // Returning less than was offered makes libcurl fail with a write error; the flag lets
            // finished report the real cause. With a limit of 1000 and 900 received, 100 more
            // bytes fit but 101 end the transfer.
            t->tooLarge = true;
            return 0;
        }
        t->received.append(data, n);
        return n;
    }

    // Clears the pointers, so a second call does nothing and setUp can fill them again for a
    // re-sent POST. The header list goes after the handle that refers to it.
    static void release(Transfer& t) {
        if (t.easy) curl_easy_cleanup(t.easy);
        if (t.headers) curl_slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
    }

    void setUp(Transfer& t) {
        CURL* e = curl_easy_init();
        t.easy = e;
        if (t.job.post) t.headers = curl_slist_append(nullptr, t.contentHeader.c_str());
        curl_easy_setopt(e, CURLOPT_URL, t.job.url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Hosted scripts answer a GET through a redirect; it may only lead to https. A POST
        // carries a session ticket or a device id: libcurl would re-send it to wherever a 307 or
        // 308 points, so POSTs follow redirects here, and only within their own origin.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.job.post ? 0L : 1L);
        // Counts for GETs only; finished applies the same maximum to POSTs.
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(kMaxRedirects));
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, outside::timeoutMilliseconds(t.job.connectSeconds));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, outside::timeoutMilliseconds(t.job.totalSeconds));
        // Stops early when the server announces a length above the limit.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.job.limit));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &CurlWebTransport::onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        if (t.job.post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            // libcurl does not copy the body. It stays in the transfer's job, which also keeps it
            // ready for a re-send.
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.job.body.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.job.body.size()));
        }
    }

    // The caller's check ran on its own reading of the address; this one reads it as libcurl
    // will, so an address the two parsers would see differently is refused, never fetched.
    void begin(std::unique_ptr<Transfer> t) {
        if (std::string refusal = curlAddressRefusal(t->job.url); !refusal.empty()) {
            // Reported like a failed transfer, with status 0, before any handle is made.
            end(*t, {true, std::move(refusal), 0, {}});
            return;
        }
        setUp(*t);
        // Taken first because the move on the next line empties t.
        CURL* easy = t->easy;
        active_.emplace(easy, std::move(t));
        curl_multi_add_handle(multi_, easy);
    }

    // Frees the handle, then calls back on the worker thread, so a slow callback holds up the
    // other transfers. arrived comes first because done takes the outcome away. An HTTP error such
    // as 404 is not a transport error, so its body still reaches arrived.
    static void end(Transfer& t, WebTransferOutcome outcome) {
        release(t);
        if (!outcome.transportError && t.job.arrived) t.job.arrived(outcome.body);
        if (t.job.done) t.job.done(std::move(outcome));
    }

    // Takes the transfer out of active_ before anything else, so from here on it has one owner:
    // this function, or begin when the POST is sent again.
    void finished(CURL* easy, CURLcode code) {
        auto it = active_.find(easy);
        if (it == active_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active_.erase(it);
        // An easy handle has to leave the multi handle before it is cleaned up.
        curl_multi_remove_handle(multi_, easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        bool transportError = code != CURLE_OK;
        std::string error;
        // These two codes ask for the same method and body at the new address. Another redirect
        // code on a POST, such as 302, is handed to the caller as an ordinary status.
        if (!transportError && t->job.post && (status == 307 || status == 308)) {
            const char* location = nullptr;
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
            // The address belongs to the easy handle, so it is copied before release frees that
            // handle.
            const std::string next = location ? location : "";
            const bool within = !next.empty() && curlSameOrigin(next, t->job.url);
            // Ten re-sends are allowed, with redirects going from 0 to 10; the eleventh redirect
            // ends with "too many redirects".
            if (within && t->redirects < kMaxRedirects) {
                // Within the origin: the same POST again at the new path.
                release(*t);
                t->job.url = next;
                ++t->redirects;
                // Clears what the last attempt left, so its bytes do not count toward the limit.
                // begin then checks the new address and sets fresh timeouts.
                t->received.clear();
                t->tooLarge = false;
                t->errorText[0] = '\0';
                begin(std::move(t));
                return;
            }
            transportError = true;
            error = within ? "too many redirects"
                           : "refused: a POST is not sent on to another origin (redirect to " +
                                 outside::escapeForLog(next) + ")";
        }
        // A redirect refusal already has its text and keeps it. Size is tested before the general
        // case because a stop in onData reaches this point as a plain write error.
        if (!error.empty()) {
        } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            transportError = true;
            error = "answer larger than " + std::to_string(t->job.limit) + " bytes";
        } else if (transportError) {
            error = t->errorText[0] ? std::string(t->errorText) : curl_easy_strerror(code);
            if (code == CURLE_OPERATION_TIMEDOUT) error = "timed out: " + error;
        }
        // A failure carries no body and status 0, even if part of an answer had arrived.
        std::string body = transportError ? std::string() : std::move(t->received);
        end(*t, {transportError, std::move(error), transportError ? 0 : status, std::move(body)});
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> batch;
            {
                // The lock covers only the stop test and the swap, so add is never held up by a
                // transfer or a callback.
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                batch.swap(pending_);
            }
            for (auto& t : batch) begin(std::move(t));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            // finished gets copies of the handle and the result, because the message itself does
            // not survive curl_multi_remove_handle.
            while (CURLMsg* msg = curl_multi_info_read(multi_, &queued))
                if (msg->msg == CURLMSG_DONE) finished(msg->easy_handle, msg->data.result);
            // Sleeps up to a second, or until a socket has work or a wakeup comes. A wakeup sent
            // before the call is remembered, so a transfer queued just after the swap is not left
            // waiting.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    CURLM* multi_ = nullptr;
    std::thread thread_;
    std::mutex mutex_;
    // Guarded by mutex_, as is pending_.
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> pending_;
    std::map<CURL*, std::unique_ptr<Transfer>> active_;  // worker thread only
};

}  // namespace

std::unique_ptr<WebTransport> makeCurlWebTransport() { return std::make_unique<CurlWebTransport>(); }

}  // namespace th::online
