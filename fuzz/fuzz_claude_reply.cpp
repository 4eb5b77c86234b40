// The language-model service's reply body, as the client parses it: an answer or an error
// text, never an escaping exception.
#include <string>

#include "FuzzSupport.h"
#include "assistant/uClaudeAPI.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgramErrorsOnly([&] {
        std::string error;
        TClaudeAPI::ParseResponse(std::string(fuzz::AsText(data, size)), error);
    });
    return 0;
}
