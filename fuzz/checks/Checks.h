#pragma once
// The checks of the fuzz targets, one per reader of outside bytes. The libFuzzer entry
// (fuzz_main.cpp) runs a target's check on every input it makes; the test suite runs the
// same check on every seed of that target, so a finding kept as a seed is replayed by
// every build, not only by the fuzzer.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What a check found wrong with one input.
struct TFinding {
    std::string What;
    std::string Detail;
};
using TOutcome = std::optional<TFinding>;

// Runs one input; no outcome when the reader behaved.
using TCheck = std::function<TOutcome(std::string_view bytes)>;

// Every target name, sorted.
std::vector<std::string> TargetNames();
// The check of a target, with what it needs set up (the answer target starts a window on
// a headless host in a temporary folder); that set-up lives as long as the returned
// function. An empty function for an unknown name.
TCheck MakeCheck(std::string_view target);

}  // namespace fuzz
