#pragma once
// What every check shares: a reader of outside bytes either gives its result or raises the
// program's own error type. Anything else that escapes (a standard library exception, an
// exception of unknown type) is a finding, as is every fault a check names with Fail.
#include <exception>
#include <string>
#include <string_view>

#include "checks/Checks.h"
#include "common/Exceptions.h"

namespace fuzz {

// Carries a finding out of the reader's call chain to ProgramErrorsOnly. Deliberately not
// an exception of the program or of the standard library, so no handler on the way takes it.
struct TFindingRaised {
    TFinding Finding;
};

[[noreturn]] inline void Fail(std::string what, std::string_view detail = {}) {
    throw TFindingRaised{{std::move(what), std::string(detail)}};
}

// Runs fn: the program's Exception ends the input as accepted; a finding or any other
// exception is the outcome.
template <class Fn>
TOutcome ProgramErrorsOnly(Fn&& fn) {
    try {
        fn();
    } catch (const TFindingRaised& f) {
        return f.Finding;
    } catch (const Exception&) {
    } catch (const std::exception& e) {
        return TFinding{"a foreign exception escaped", e.what()};
    } catch (...) {
        return TFinding{"an exception of unknown type escaped", {}};
    }
    return std::nullopt;
}

}  // namespace fuzz
