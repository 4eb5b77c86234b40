// The libFuzzer entry of every target (built once per name, WQ_FUZZ_TARGET): the target's
// check on each input. A finding is printed and aborts, so libFuzzer keeps the input.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "checks/Checks.h"

namespace {

// Made on first use, after everything the set-up touches, so it is torn down first.
fuzz::TCheck& Check() {
    static fuzz::TCheck check = fuzz::MakeCheck(WQ_FUZZ_TARGET);
    return check;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!Check()) {
        std::fprintf(stderr, "no check named %s\n", WQ_FUZZ_TARGET);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (fuzz::TOutcome f = Check()({reinterpret_cast<const char*>(data), size})) {
        std::fprintf(stderr, "FUZZ FINDING: %s\n%.*s\n", f->What.c_str(), int(std::min<size_t>(f->Detail.size(), 4000)),
                     f->Detail.data());
        std::abort();
    }
    return 0;
}
