// The language-model service's reply body, as the client parses it: an answer or an error
// text, never an escaping exception.
#include <string>

#include "assistant/uClaudeAPI.h"
#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"

namespace fuzz {

TOutcome CheckClaudeReply(std::string_view bytes) {
    return ProgramErrorsOnly([&] {
        std::string error;
        TClaudeAPI::ParseResponse(std::string(bytes), error);
    });
}

}  // namespace fuzz
