// The blocking HTTP exchange of the language-model client, on libcurl.
#include <arpa/inet.h>
#include <curl/curl.h>

#include <chrono>
#include <memory>
#include <mutex>

#include "assistant/uClaudeAPI.h"
#include "common/StrUtil.h"
#include "common/TextFile.h"

namespace {

using Clock = std::chrono::steady_clock;

// How often a waiting transfer looks at its cancel flag and its deadline.
constexpr int kPollMs = 50;

void InitCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurluFree {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
struct CurlFree {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct CurlmFree {
    void operator()(CURLM* m) const { curl_multi_cleanup(m); }
};
struct SlistFree {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};
using UrlPtr = std::unique_ptr<CURLU, CurluFree>;

std::string UrlPart(CURLU* u, CURLUPart part) {
    char* p = nullptr;
    if (curl_url_get(u, part, &p, 0) != CURLUE_OK || !p) return std::string();
    std::string s(p);
    curl_free(p);
    return s;
}

bool IsLoopbackHost(std::string host) {
    host = LowerCase(host);
    if (host == "localhost") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// The parsed URL when the key may be sent there; else null and why.
UrlPtr ParseEndpoint(const std::string& url, std::string& why) {
    UrlPtr u(curl_url());
    if (!u || curl_url_set(u.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        why = "the request URL is not a valid URL";
        return nullptr;
    }
    const std::string scheme = LowerCase(UrlPart(u.get(), CURLUPART_SCHEME));
    if (scheme == "https" || (scheme == "http" && IsLoopbackHost(UrlPart(u.get(), CURLUPART_HOST)))) return u;
    why = "the request URL must use https (plain http only to this computer: localhost, 127.0.0.0/8, ::1)";
    return nullptr;
}

struct Transfer {
    std::string Body;
    bool TooLarge = false;
    bool Sent = false;
    Clock::time_point SentAt;
};

size_t OnData(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->Body.size() + n > CLAUDE_MAX_REPLY_BYTES) {
        t->TooLarge = true;
        return 0;  // ends the transfer with a write error
    }
    t->Body.append(data, n);
    return n;
}

// Called once the connection (TLS included) stands, just before the request goes out: the
// response time-out counts from here.
int OnConnected(void* user, char*, char*, int, int) {
    auto* t = static_cast<Transfer*>(user);
    if (!t->Sent) {
        t->Sent = true;
        t->SentAt = Clock::now();
    }
    return CURL_PREREQFUNC_OK;
}

}  // namespace

std::string CheckEndpointURL(const std::string& url) {
    std::string why;
    ParseEndpoint(url, why);
    return why;
}

std::string TClaudeAPI::Ask(const std::string& SystemPrompt, const std::string& UserMessage, std::string& Error,
                            const TUiCallGate* cancel) const {
    Error.clear();
    const std::string& key = FConfig.APIKey;
    // A relay or provider may echo what it got; the key never leaves in an error text.
    auto fail = [&](std::string text) {
        if (!key.empty()) text = ReplaceAll(std::move(text), key, "[API key]");
        Error = std::move(text);
        return std::string();
    };

    std::string why;
    UrlPtr url = ParseEndpoint(FConfig.Endpoint(), why);
    if (!url) return fail("Connection error: " + why);
    for (char c : key)
        if (static_cast<unsigned char>(c) < 32 || c == 127)
            return fail("Connection error: the API key contains control characters");

    InitCurlOnce();
    std::unique_ptr<CURL, CurlFree> h(curl_easy_init());
    std::unique_ptr<CURLM, CurlmFree> multi(curl_multi_init());
    if (!h || !multi) return fail("Connection error: cannot create an HTTP client");

    curl_slist* raw = nullptr;
    raw = curl_slist_append(raw, (std::string("anthropic-version: ") + CLAUDE_API_VERSION).c_str());
    raw = curl_slist_append(raw, "content-type: application/json");
    if (!key.empty()) raw = curl_slist_append(raw, ("x-api-key: " + key).c_str());
    raw = curl_slist_append(raw, "Expect:");  // no 100-continue round trip for long prompts
    std::unique_ptr<curl_slist, SlistFree> headers(raw);

    const std::string body = BuildRequestBody(SystemPrompt, UserMessage);
    const long timeoutMs = long(FConfig.TimeoutSec) * 1000;
    Transfer t;
    char errbuf[CURL_ERROR_SIZE] = {};
    CURL* c = h.get();
    curl_easy_setopt(c, CURLOPT_CURLU, url.get());
    curl_easy_setopt(c, CURLOPT_POST, 1L);
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.c_str());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(c, CURLOPT_PROXY, "");  // never a proxy named by the environment
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, OnData);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, OnConnected);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &t);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errbuf);

    curl_multi_add_handle(multi.get(), c);
    std::string abort;
    CURLcode result = CURLE_OK;
    for (;;) {
        int running = 0;
        const CURLMcode mc = curl_multi_perform(multi.get(), &running);
        if (mc != CURLM_OK) {
            abort = curl_multi_strerror(mc);
            break;
        }
        if (running == 0) {
            int left = 0;
            while (CURLMsg* m = curl_multi_info_read(multi.get(), &left))
                if (m->msg == CURLMSG_DONE) result = m->data.result;
            break;
        }
        if (cancel && cancel->Closed()) {
            abort = "the request was cancelled";
            break;
        }
        if (t.Sent && Clock::now() - t.SentAt > std::chrono::milliseconds(timeoutMs)) {
            abort = "no answer within " + std::to_string(FConfig.TimeoutSec) + " s";
            break;
        }
        curl_multi_poll(multi.get(), nullptr, 0, kPollMs, nullptr);
    }
    curl_multi_remove_handle(multi.get(), c);

    if (!abort.empty()) return fail("Connection error: " + abort);
    if (t.TooLarge)
        return fail("Connection error: the reply is larger than " +
                    std::to_string(CLAUDE_MAX_REPLY_BYTES / (1024 * 1024)) + " MB");
    if (result != CURLE_OK) return fail("Connection error: " + std::string(errbuf[0] ? errbuf : curl_easy_strerror(result)));

    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    const std::string reply = SanitizeUtf8(t.Body);
    if (status != 200) return fail("HTTP " + std::to_string(status) + ": " + reply);
    std::string parseError;
    std::string answer = ParseResponse(reply, parseError);
    if (!parseError.empty()) return fail(parseError);
    return answer;
}
