#pragma once
// The debugger output channel: diagnostics that must not bother the user
// (recent-session bookkeeping, restore fallbacks). Written to stderr; tests may
// capture it through a sink.
#include <functional>
#include <string>

void OutputDebugString(const std::string& msg);
// Replaces the sink (nullptr restores stderr); returns the previous one.
std::function<void(const std::string&)> SetDebugSink(std::function<void(const std::string&)> sink);
