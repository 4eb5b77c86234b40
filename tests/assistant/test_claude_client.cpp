// The language-model client against a real HTTP server on the loopback address.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <set>

#include "assistant/LoopbackServer.h"
#include "assistant/uClaudeAPI.h"
#include "ui/HeadlessHost.h"

namespace {

TClaudeAPIConfig ConfigFor(const LoopbackServer& s, const std::string& key = "sk-test-123") {
    TClaudeAPIConfig c;
    c.APIKey = key;
    c.ProxyURL = s.Url();
    return c;
}

std::shared_ptr<TUiCallGate> GateOn(THeadlessHost& host) {
    return std::make_shared<TUiCallGate>([&host](const std::function<void()>& fn) { host.RunOnUiThreadAndWait(fn); },
                                         [&host] { host.ProcessMessages(); });
}

struct Result {
    std::string Answer, Error;
};

Result Ask(const TClaudeAPIConfig& c, const std::string& sys = "sys", const std::string& user = "hello") {
    Result r;
    r.Answer = TClaudeAPI(c).AskSync(sys, user, r.Error);
    return r;
}

// Accepts one connection, reads the request and closes without a word.
class DroppingServer {
public:
    DroppingServer() {
        FSock = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(FSock, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(FSock, reinterpret_cast<sockaddr*>(&a), &len);
        FPort = ntohs(a.sin_port);
        ::listen(FSock, 1);
        FThread = std::thread([this] {
            int c = ::accept(FSock, nullptr, nullptr);
            if (c < 0) return;
            char buf[4096];
            ::recv(c, buf, sizeof buf, 0);
            ::close(c);
        });
    }
    ~DroppingServer() {
        ::shutdown(FSock, SHUT_RDWR);
        ::close(FSock);
        FThread.join();
    }
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/v1/messages"; }

private:
    int FSock = -1;
    int FPort = 0;
    std::thread FThread;
};

}  // namespace

TEST(ClaudeClient, ConfigDefaultsAndRepairs) {
    TClaudeAPIConfig c;
    EXPECT_EQ(c.Endpoint(), "https://api.anthropic.com/v1/messages");
    c.ProxyURL = "http://127.0.0.1:9/relay";
    c.APIKey = "k";
    c.MaxTokens = 7;
    EXPECT_EQ(c.Endpoint(), "http://127.0.0.1:9/relay");
    c.Default();
    EXPECT_EQ(c.APIKey, "");
    EXPECT_EQ(c.ProxyURL, "");
    EXPECT_EQ(c.Model, "claude-haiku-4-5-20251001");
    EXPECT_EQ(c.MaxTokens, 4096);
    EXPECT_EQ(c.TimeoutSec, 30);

    TClaudeAPIConfig bad;
    bad.Model = "";
    bad.MaxTokens = 0;
    bad.TimeoutSec = -5;
    const TClaudeAPI api(bad);
    EXPECT_EQ(api.Config().Model, "claude-haiku-4-5-20251001");
    EXPECT_EQ(api.Config().MaxTokens, 4096);
    EXPECT_EQ(api.Config().TimeoutSec, 30);
}

TEST(ClaudeClient, RequestBodyIsCompactAsciiJson) {
    TClaudeAPIConfig c;
    c.Model = "m-1";
    c.MaxTokens = 100;
    const TClaudeAPI api(c);
    EXPECT_EQ(api.BuildRequestBody("Sys \xC2\xB0""C", "Hi \"x\"\\ \n\xF0\x9F\x98\x80 \x7F"),
              "{\"model\":\"m-1\",\"max_tokens\":100,\"temperature\":0.1,\"system\":\"Sys \\u00B0C\","
              "\"messages\":[{\"role\":\"user\",\"content\":\"Hi \\\"x\\\"\\\\ \\u000A\\uD83D\\uDE00 \x7F\"}]}");
    // No "system" member for an empty system prompt.
    EXPECT_EQ(api.BuildRequestBody("", "q"),
              "{\"model\":\"m-1\",\"max_tokens\":100,\"temperature\":0.1,"
              "\"messages\":[{\"role\":\"user\",\"content\":\"q\"}]}");
}

TEST(ClaudeClient, ParseResponseTexts) {
    struct Case {
        const char* json;
        const char* answer;
        const char* error;
    } cases[] = {
        {R"({"content":[{"type":"text","text":"Hello"},{"text":"second"}]})", "Hello", ""},
        {R"({"error":{"type":"overloaded_error","message":"Overloaded"}})", "", "Overloaded"},
        {R"({"error":{"type":"x"}})", "", "API hatası"},
        {R"({"content":[]})", "", "Boş yanıt"},
        {R"({"id":"m"})", "", "Boş yanıt"},
        {R"({"content":["just a string"]})", "", ""},
        {R"({"content":[{"type":"tool_use"}]})", "", "text alanı bulunamadı"},
        {"garbage", "", "JSON parse hatası: garbage"},
        {R"([1,2])", "", "Connection error: the reply is not a JSON object"},
        {R"({"content":{"text":"x"}})", "", "Connection error: the reply's \"content\" is not an array"},
        {R"({"content":[{"text":5}]})", "", "Connection error: the reply's \"text\" is not a string"},
    };
    for (const Case& c : cases) {
        std::string error = "stale";
        EXPECT_EQ(TClaudeAPI::ParseResponse(c.json, error), c.answer) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

TEST(ClaudeClient, PostsTheRequestAndReadsTheAnswer) {
    LoopbackServer server;
    server.Answer(200, LoopbackServer::TextReply("Hi \xC2\xB0 there"));
    TClaudeAPIConfig c = ConfigFor(server);
    c.MaxTokens = 0;  // repaired to 4096
    const Result r = Ask(c, "be brief", "20 \xC2\xB0""C?");
    EXPECT_EQ(r.Answer, "Hi \xC2\xB0 there");
    EXPECT_EQ(r.Error, "");

    const auto reqs = server.Requests();
    ASSERT_EQ(reqs.size(), 1u);
    const auto& q = reqs[0];
    EXPECT_EQ(q.Method, "POST");
    EXPECT_EQ(q.Path, "/v1/messages");
    EXPECT_EQ(q.Header("anthropic-version"), "2023-06-01");
    EXPECT_EQ(q.Header("content-type"), "application/json");
    EXPECT_EQ(q.Header("x-api-key"), "sk-test-123");
    EXPECT_EQ(q.Body,
              "{\"model\":\"claude-haiku-4-5-20251001\",\"max_tokens\":4096,\"temperature\":0.1,"
              "\"system\":\"be brief\",\"messages\":[{\"role\":\"user\",\"content\":\"20 \\u00B0C?\"}]}");

    // Without a key no key header is sent, and an empty system prompt sends no "system".
    Result none = Ask(ConfigFor(server, ""), "", "x");
    EXPECT_EQ(none.Answer, "Hi \xC2\xB0 there");
    const auto q2 = server.Requests().at(1);
    EXPECT_FALSE(q2.HasHeader("x-api-key"));
    EXPECT_EQ(q2.Body.find("\"system\""), std::string::npos);
}

TEST(ClaudeClient, ServerRepliesBecomeAnswersOrErrors) {
    LoopbackServer server;
    const std::string provider401 =
        R"({"type":"error","error":{"type":"authentication_error","message":"invalid x-api-key"}})";
    struct Case {
        int status;
        std::string body, answer, error;
    } cases[] = {
        {200, R"({"error":{"type":"overloaded_error","message":"Overloaded"}})", "", "Overloaded"},
        {200, R"({"content":[42]})", "", ""},
        {200, "<html>garbage", "", "JSON parse hatası: <html>garbage"},
        {401, provider401, "", "HTTP 401: " + provider401},
        {500, "", "", "HTTP 500: "},
        // Invalid UTF-8 in the reply is decoded with replacement characters.
        {200, "{\"content\":[{\"text\":\"a\xFF" "b\"}]}", "a\xEF\xBF\xBD" "b", ""},
        // A relay echoing the key never gets it into the error text.
        {403, "bad key sk-test-123", "", "HTTP 403: bad key [API key]"},
    };
    for (const Case& c : cases) {
        server.Answer(c.status, c.body);
        const Result r = Ask(ConfigFor(server));
        EXPECT_EQ(r.Answer, c.answer) << c.body;
        EXPECT_EQ(r.Error, c.error) << c.body;
    }
}

TEST(ClaudeClient, TransportFailuresAreConnectionErrors) {
    {
        LoopbackServer server;
        server.Answer(200, LoopbackServer::TextReply("late"), 8000);
        TClaudeAPIConfig c = ConfigFor(server);
        c.TimeoutSec = 1;
        const Result r = Ask(c);
        EXPECT_EQ(r.Answer, "");
        EXPECT_EQ(r.Error, "Connection error: no answer within 1 s");
    }
    {
        DroppingServer dropping;
        TClaudeAPIConfig c;
        c.APIKey = "sk-test-123";
        c.ProxyURL = dropping.Url();
        const Result r = Ask(c);
        EXPECT_EQ(r.Answer, "");
        EXPECT_EQ(r.Error, "Connection error: Empty reply from server");
    }
    {
        LoopbackServer server;
        server.Answer(200, std::string(CLAUDE_MAX_REPLY_BYTES + 1, 'x'));
        const Result r = Ask(ConfigFor(server));
        EXPECT_EQ(r.Answer, "");
        EXPECT_EQ(r.Error, "Connection error: the reply is larger than 1 MB");
    }
}

TEST(ClaudeClient, RelayUrlOnlyHttpsOrLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://relay.example.com/v1/messages", true},
        {"http://127.0.0.1:8080/v1/messages", true},
        {"http://127.200.3.4/x", true},
        {"http://[::1]:9/x", true},
        {"http://localhost:9/x", true},
        {"HTTP://LocalHost/x", true},
        {"http://example.com/v1/messages", false},
        {"http://10.0.0.1/x", false},
        {"http://127.0.0.1.example.com/x", false},
        {"http://localhost.example.com/x", false},
        {"http://[::ffff:10.0.0.1]/x", false},
        {"ftp://127.0.0.1/x", false},
        {"relay.example.com/v1", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckEndpointURL(c.url).empty(), c.allowed) << c.url;

    // A refused URL fails the call before anything is sent, and says why without the URL.
    LoopbackServer server;
    TClaudeAPIConfig c = ConfigFor(server);
    c.ProxyURL = "ftp://user:secret@127.0.0.1:" + std::to_string(server.Port()) + "/v1/messages";
    const Result r = Ask(c);
    EXPECT_EQ(r.Error,
              "Connection error: the request URL must use https (plain http only to this computer: localhost, "
              "127.0.0.0/8, ::1)");
    EXPECT_TRUE(server.Requests().empty());
    // A key that would break the header is refused as well.
    c = ConfigFor(server, "sk\r\nX-Evil: 1");
    EXPECT_EQ(Ask(c).Error, "Connection error: the API key contains control characters");
    EXPECT_TRUE(server.Requests().empty());
}

TEST(ClaudeClient, CertificatesAreVerified) {
    // A self-signed certificate for "localhost", made for this test only.
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), 0);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    ASSERT_GT(X509_sign(cert, key, EVP_sha256()), 0);
    {
        httplib::SSLServer tls(cert, key);
        LoopbackServer server(&tls);
        TClaudeAPIConfig c = ConfigFor(server);
        c.ProxyURL = server.Url("https", "localhost");
        const Result r = Ask(c);
        EXPECT_EQ(r.Answer, "");
        EXPECT_EQ(r.Error.rfind("Connection error: SSL certificate problem", 0), 0u) << r.Error;
        EXPECT_TRUE(server.Requests().empty());
    }
    X509_free(cert);
    EVP_PKEY_free(key);
}

TEST(ClaudeClient, AsyncAnswersOnTheUiThreadOncePerCall) {
    THeadlessHost host;
    auto gate = GateOn(host);
    LoopbackServer server;
    server.Answer(200, LoopbackServer::TextReply("pong"), 200);
    const TClaudeAPI api(ConfigFor(server), gate);
    const auto ui = std::this_thread::get_id();
    std::vector<std::string> answers;
    bool allOnUi = true;
    for (int i = 0; i < 3; ++i)
        api.AskAsync("", "ping " + std::to_string(i), [&](const std::string& a, const std::string& e) {
            allOnUi = allOnUi && std::this_thread::get_id() == ui;
            answers.push_back(a + e);
        });
    ASSERT_TRUE(PumpUntil(host, [&] { return answers.size() == 3 && gate->Workers() == 0; }));
    EXPECT_TRUE(allOnUi);
    EXPECT_EQ(answers, std::vector<std::string>(3, "pong"));
    // The three requests ran side by side, each with its own message.
    std::set<std::string> bodies;
    for (const auto& q : server.Requests()) bodies.insert(q.Body);
    EXPECT_EQ(bodies.size(), 3u);
}

TEST(ClaudeClient, ClosingTheGateDropsAnswersAndEndsTransfers) {
    THeadlessHost host;
    auto gate = GateOn(host);
    LoopbackServer server;
    server.Answer(200, LoopbackServer::TextReply("too late"), 30000);
    std::atomic<int> calls{0};
    TClaudeAPI(ConfigFor(server), gate).AskAsync("", "x", [&](const std::string&, const std::string&) { ++calls; });
    ASSERT_TRUE(PumpUntil(host, [&] { return server.Requests().size() == 1; }));

    gate->Close();
    // The worker gave up its transfer within the grace period, without calling back.
    EXPECT_EQ(gate->Workers(), 0);
    host.ProcessMessages();
    EXPECT_EQ(calls, 0);
    // A closed gate starts nothing.
    TClaudeAPI(ConfigFor(server), gate).AskAsync("", "y", [&](const std::string&, const std::string&) { ++calls; });
    EXPECT_EQ(gate->Workers(), 0);
    EXPECT_EQ(server.Requests().size(), 1u);
}
