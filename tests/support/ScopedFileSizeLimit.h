#pragma once
// Makes every write beyond a few bytes fail for its lifetime, also for root (a file size
// limit, with the signal it raises ignored), so tests can see what a failed save leaves.
#include <sys/resource.h>

#include <csignal>

class ScopedFileSizeLimit {
public:
    explicit ScopedFileSizeLimit(rlim_t bytes = 16) {
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        FOk = getrlimit(RLIMIT_FSIZE, &FOld) == 0;
        rlimit tiny = FOld;
        tiny.rlim_cur = bytes;
        FOk = FOk && setrlimit(RLIMIT_FSIZE, &tiny) == 0;
    }
    ~ScopedFileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    ScopedFileSizeLimit(const ScopedFileSizeLimit&) = delete;
    ScopedFileSizeLimit& operator=(const ScopedFileSizeLimit&) = delete;
    bool Ok() const { return FOk; }

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
    bool FOk = false;
};
