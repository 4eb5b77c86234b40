#pragma once
// What every fuzz target checks: a reader of outside bytes either gives its result or
// raises the program's own error type. Anything else that escapes (a standard library
// exception, a crash, a sanitizer report, a hang) is a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "common/Exceptions.h"

namespace fuzz {

inline std::string_view AsText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

[[noreturn]] inline void Finding(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "FUZZ FINDING: %s\n%.*s\n", what, int(std::min<size_t>(detail.size(), 2000)), detail.data());
    std::abort();
}

// Runs fn; the program's Exception is an accepted outcome, anything else is a finding.
template <class Fn>
void ProgramErrorsOnly(Fn&& fn) {
    try {
        fn();
    } catch (const Exception&) {
    } catch (const std::exception& e) {
        Finding("a foreign exception escaped", e.what());
    } catch (...) {
        Finding("an exception of unknown type escaped");
    }
}

}  // namespace fuzz
