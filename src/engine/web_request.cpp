// The web-request worker: one thread driving a curl multi handle, fed through a locked queue and
// woken with curl_multi_wakeup; completions go back through the main-thread queue.
#include "engine/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <vector>

#include "engine/main_thread_queue.h"
#include "engine/outside_input.h"

namespace th {

void WebRequest::finish(bool transportError, std::string error, long status, std::string body) {
    transportError_ = transportError;
    error_ = std::move(error);
    status_ = status;
    body_ = std::move(body);
    complete(!transportError);
    if (auto handler = std::move(onDone_)) handler(*this);
}

void WebRequest::whenDone(std::function<void(const WebRequest&)> handler) {
    if (isDone())
        handler(*this);
    else
        onDone_ = std::move(handler);
}

namespace {

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

void globalInitOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Origin {
    std::string scheme, host, port;
    bool valid = false;
};

Origin originOf(const std::string& url) {
    Origin o;
    CURLU* parsed = curl_url();
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK) {
        char *scheme = nullptr, *host = nullptr, *port = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        curl_url_get(parsed, CURLUPART_PORT, &port, CURLU_DEFAULT_PORT);
        o.valid = scheme && host && port;
        if (o.valid) o = {lower(scheme), lower(host), port, true};
        curl_free(scheme);
        curl_free(host);
        curl_free(port);
    }
    curl_url_cleanup(parsed);
    return o;
}

}  // namespace

bool sameOrigin(const std::string& a, const std::string& b) {
    const Origin x = originOf(a), y = originOf(b);
    return x.valid && y.valid && x.scheme == y.scheme && x.host == y.host && x.port == y.port;
}

bool isLoopbackHost(const std::string& host) {
    const std::string h = lower(host);
    if (h == "localhost" || h == "::1" || h == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (h.rfind("127.", 0) != 0) return false;
    int parts = 1;
    for (char c : h) {
        if (c == '.')
            ++parts;
        else if (!std::isdigit(static_cast<unsigned char>(c)))
            return false;
    }
    return parts == 4;
}

std::string webAddressRefusal(const std::string& url) {
    if (url.empty()) return "no address configured";
    CURLU* parsed = curl_url();
    std::string refusal;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        refusal = "refused: not a valid address";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(parsed, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(parsed, CURLUPART_HOST, &host, 0);
        const std::string s = scheme ? lower(scheme) : "";
        const std::string h = host ? host : "";
        if (s == "https") {
        } else if (s == "http") {
            if (!isLoopbackHost(h)) refusal = "refused: plain http is allowed only to loopback addresses";
        } else {
            refusal = "refused: scheme " + s + " is not http(s)";
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(parsed);
    return refusal;
}

struct WebClient::Worker {
    static constexpr int kMaxRedirects = 10;

    struct Transfer {
        std::shared_ptr<WebRequest> request;
        CURL* easy = nullptr;
        curl_slist* headers = nullptr;
        std::string sendBody;
        std::string contentHeader;
        std::string received;
        std::string url;  // where the transfer goes now (a POST re-sent after a same-origin redirect)
        bool post = false;
        int redirects = 0;
        std::size_t limit = 0;
        WebTimeouts timeouts;
        bool tooLarge = false;
        char errorText[CURL_ERROR_SIZE] = {};
    };

    explicit Worker(MainThreadQueue& queue) : mainThread(queue) {
        globalInitOnce();
        multi = curl_multi_init();
        thread = std::thread([this] { run(); });
    }
    ~Worker() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        curl_multi_wakeup(multi);
        thread.join();
        for (auto& [easy, t] : active) {
            curl_multi_remove_handle(multi, easy);
            release(*t);
        }
        for (auto& t : pending) release(*t);
        curl_multi_cleanup(multi);
    }

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        // Chunked answers carry no length, so the cap is enforced here as well as by curl.
        if (t->received.size() + n > t->limit) {
            t->tooLarge = true;
            return 0;
        }
        t->received.append(data, n);
        return n;
    }

    static void release(Transfer& t) {
        if (t.easy) curl_easy_cleanup(t.easy);
        if (t.headers) curl_slist_free_all(t.headers);
        t.easy = nullptr;
        t.headers = nullptr;
    }

    void add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            pending.push_back(std::move(t));
            ++inFlight;
        }
        curl_multi_wakeup(multi);
    }

    void setUp(Transfer& t) {
        const WebTimeouts limits = t.timeouts;
        CURL* e = curl_easy_init();
        t.easy = e;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Hosted scripts answer a GET through a redirect; it may only lead to https. A POST
        // carries a session ticket or a device id: libcurl would re-send it to wherever a 307 or
        // 308 points, so POSTs follow redirects here, and only within their own origin.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, t.post ? 0L : 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, long(kMaxRedirects));
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, outside::timeoutMilliseconds(limits.connectSeconds));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, outside::timeoutMilliseconds(limits.totalSeconds));
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.limit));
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Worker::onData);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        if (t.headers) curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
        if (t.post) {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.sendBody.c_str());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t.sendBody.size()));
        }
    }

    void finished(CURL* easy, CURLcode code) {
        auto it = active.find(easy);
        if (it == active.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        active.erase(it);
        curl_multi_remove_handle(multi, easy);
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        bool transportError = code != CURLE_OK;
        std::string error;
        if (!transportError && t->post && (status == 307 || status == 308)) {
            const char* location = nullptr;
            curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &location);
            const std::string next = location ? location : "";
            const bool within = !next.empty() && sameOrigin(next, t->url);
            if (within && t->redirects < kMaxRedirects) {
                // Within the origin: the same POST again at the new path.
                release(*t);
                t->url = next;
                ++t->redirects;
                t->received.clear();
                t->tooLarge = false;
                t->errorText[0] = '\0';
                t->headers = curl_slist_append(nullptr, t->contentHeader.c_str());
                setUp(*t);
                CURL* again = t->easy;
                active.emplace(again, std::move(t));
                curl_multi_add_handle(multi, again);
                return;
            }
            transportError = true;
            error = within ? "too many redirects"
                           : "refused: a POST is not sent on to another origin (redirect to " +
                                 outside::escapeForLog(next) + ")";
        }
        if (!error.empty()) {
        } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            transportError = true;
            error = "answer larger than " + std::to_string(t->limit) + " bytes";
        } else if (transportError) {
            error = t->errorText[0] ? std::string(t->errorText) : curl_easy_strerror(code);
            if (code == CURLE_OPERATION_TIMEDOUT) error = "timed out: " + error;
        }
        release(*t);
        std::shared_ptr<WebRequest> request = std::move(t->request);
        std::string body = transportError ? std::string() : std::move(t->received);
        if (!transportError) request->onBodyArrived(body);
        mainThread.post([request, transportError, error = std::move(error), status, body = std::move(body)]() mutable {
            request->finish(transportError, std::move(error), transportError ? 0 : status, std::move(body));
        });
        --inFlight;
    }

    void run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> batch;
            {
                std::lock_guard lock(mutex);
                if (stopping) return;
                batch.swap(pending);
            }
            for (auto& t : batch) {
                setUp(*t);
                CURL* easy = t->easy;
                active.emplace(easy, std::move(t));
                curl_multi_add_handle(multi, easy);
            }
            int running = 0;
            curl_multi_perform(multi, &running);
            int queued = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &queued))
                if (msg->msg == CURLMSG_DONE) finished(msg->easy_handle, msg->data.result);
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
    }

    MainThreadQueue& mainThread;
    CURLM* multi = nullptr;
    std::thread thread;
    mutable std::mutex mutex;
    bool stopping = false;
    std::vector<std::unique_ptr<Transfer>> pending;
    std::map<CURL*, std::unique_ptr<Transfer>> active;  // worker thread only
    std::atomic<std::size_t> inFlight{0};
};

WebClient::WebClient(MainThreadQueue& mainThread) : mainThread_(mainThread) {}

WebClient::~WebClient() = default;

void WebClient::setTimeouts(WebTimeouts timeouts) { timeouts_ = timeouts; }

WebTimeouts WebClient::timeouts() const { return timeouts_; }

std::size_t WebClient::inFlight() const { return worker_ ? worker_->inFlight.load() : 0; }

std::shared_ptr<WebRequest> WebClient::get(const std::string& url, WebBodyLimit limit) {
    auto request = std::make_shared<WebRequest>();
    start(request, url, false, {}, {}, limit);
    return request;
}

std::shared_ptr<WebRequest> WebClient::post(const std::string& url, std::string body, const std::string& contentType,
                                            WebBodyLimit limit) {
    auto request = std::make_shared<WebRequest>();
    start(request, url, true, std::move(body), contentType, limit);
    return request;
}

void WebClient::send(std::shared_ptr<WebRequest> request, const std::string& url, WebBodyLimit limit) {
    start(request, url, false, {}, {}, limit);
}

void WebClient::sendPost(std::shared_ptr<WebRequest> request, const std::string& url, std::string body,
                         const std::string& contentType, WebBodyLimit limit) {
    start(request, url, true, std::move(body), contentType, limit);
}

void WebClient::start(const std::shared_ptr<WebRequest>& request, const std::string& url, bool post, std::string body,
                      std::string contentType, WebBodyLimit limit) {
    request->url_ = url;
    if (std::string refusal = webAddressRefusal(url); !refusal.empty()) {
        // Completed at once on the caller's (main) thread: a routine waiting for it goes on.
        request->finish(true, std::move(refusal), 0, {});
        return;
    }
    if (!worker_) worker_ = std::make_unique<Worker>(mainThread_);
    auto t = std::make_unique<Worker::Transfer>();
    t->request = request;
    t->limit = static_cast<std::size_t>(limit);
    t->timeouts = timeouts_;
    t->url = url;
    t->post = post;
    if (post) {
        t->sendBody = std::move(body);
        t->contentHeader = "Content-Type: " + (contentType.empty() ? std::string("application/octet-stream") : contentType);
        t->headers = curl_slist_append(nullptr, t->contentHeader.c_str());
    }
    worker_->add(std::move(t));
}

}  // namespace th
