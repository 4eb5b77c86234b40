#include "common/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

bool DebugChannelEnabled() {
    // Read once: the environment does not change under a running program.
    static const bool enabled = [] {
        const char* v = std::getenv("WQSIM_DEBUG");
        return v && *v && std::strcmp(v, "0") != 0;
    }();
    return enabled;
}

void OutputDebugString(const std::string& msg) {
    if (Sink()) {
        Sink()(msg);
        return;
    }
    if (DebugChannelEnabled()) std::fprintf(stderr, "[wqsim] %s\n", msg.c_str());
}

std::function<void(const std::string&)> SetDebugSink(std::function<void(const std::string&)> sink) {
    auto old = Sink();
    Sink() = std::move(sink);
    return old;
}
