#pragma once
// The debugger output channel: diagnostics that must not bother the user
// (recent-session bookkeeping, restore fallbacks). Silent unless someone listens: a sink
// installed by a test, or stderr when the environment variable WQSIM_DEBUG is set to
// anything but empty or "0".
#include <functional>
#include <string>

void OutputDebugString(const std::string& msg);
// Replaces the sink (nullptr restores the default channel); returns the previous one.
std::function<void(const std::string&)> SetDebugSink(std::function<void(const std::string&)> sink);
// True when WQSIM_DEBUG asks for the diagnostics on stderr.
bool DebugChannelEnabled();
