#pragma once
// A Messages-API stand-in on 127.0.0.1 for the assistant's tests: started on a free port,
// it records every request and answers with the reply the test set. A delayed reply waits
// until its time is up or the server stops, so stopping never waits for it.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class LoopbackServer {
public:
    struct Request {
        std::string Method, Path, Body;
        httplib::Headers Headers;
        std::string Header(const std::string& name) const {
            auto it = Headers.find(name);
            return it == Headers.end() ? std::string("<none>") : it->second;
        }
        bool HasHeader(const std::string& name) const { return Headers.count(name) > 0; }
    };
    struct Reply {
        int Status = 200;
        std::string Body;
        int DelayMs = 0;
    };

    explicit LoopbackServer(httplib::Server* server = nullptr) : FServer(server ? server : &FPlain) {
        FServer->Post(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
        FPort = FServer->bind_to_any_port("127.0.0.1");
        FThread = std::thread([this] { FServer->listen_after_bind(); });
        while (!FServer->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        {
            std::lock_guard<std::mutex> lk(FLock);
            FStopping = true;
        }
        FWake.notify_all();
        FServer->stop();
        FThread.join();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    void Answer(int status, std::string body, int delayMs = 0) {
        std::lock_guard<std::mutex> lk(FLock);
        FReply = {status, std::move(body), delayMs};
    }
    // A Messages-API reply whose first content block holds this text.
    static std::string TextReply(const std::string& text) {
        return "{\"id\":\"msg_1\",\"type\":\"message\",\"content\":[{\"type\":\"text\",\"text\":" +
               nlohmann::json(text).dump() + "}]}";
    }
    std::string Url(const std::string& scheme = "http", const std::string& host = "127.0.0.1") const {
        return scheme + "://" + host + ":" + std::to_string(FPort) + "/v1/messages";
    }
    int Port() const { return FPort; }
    std::vector<Request> Requests() const {
        std::lock_guard<std::mutex> lk(FLock);
        return FRequests;
    }
    // Lets delayed replies go at once.
    void Release() {
        std::lock_guard<std::mutex> lk(FLock);
        FStopping = true;
        FWake.notify_all();
    }

private:
    void Handle(const httplib::Request& req, httplib::Response& res) {
        Reply r;
        {
            std::unique_lock<std::mutex> lk(FLock);
            FRequests.push_back({req.method, req.path, req.body, req.headers});
            r = FReply;
            FWake.wait_for(lk, std::chrono::milliseconds(r.DelayMs), [&] { return FStopping; });
        }
        res.status = r.Status;
        res.set_content(r.Body, "application/json");
    }

    httplib::Server FPlain;
    httplib::Server* FServer;
    int FPort = 0;
    std::thread FThread;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    bool FStopping = false;
    Reply FReply{200, TextReply("ok"), 0};
    std::vector<Request> FRequests;
};

// Pumps the headless host's UI queue until done holds (false after ms).
template <typename Host, typename Pred>
bool PumpUntil(Host& host, Pred done, int ms = 10000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        host.ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
