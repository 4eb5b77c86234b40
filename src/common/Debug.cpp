#include "common/Debug.h"

#include <cstdio>

namespace {
std::function<void(const std::string&)>& Sink() {
    static std::function<void(const std::string&)> s;
    return s;
}
}  // namespace

void OutputDebugString(const std::string& msg) {
    if (Sink()) {
        Sink()(msg);
        return;
    }
    std::fprintf(stderr, "[wqsim] %s\n", msg.c_str());
}

std::function<void(const std::string&)> SetDebugSink(std::function<void(const std::string&)> sink) {
    auto old = Sink();
    Sink() = std::move(sink);
    return old;
}
