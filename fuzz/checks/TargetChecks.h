#pragma once
// The checks behind the registry (Registry.cpp), one file each.
#include <string_view>

#include "checks/Checks.h"

namespace fuzz {

TOutcome CheckCatalogue(std::string_view bytes);
TOutcome CheckNumbers(std::string_view bytes);
TOutcome CheckDist(std::string_view bytes);
TOutcome CheckChemTemplate(std::string_view bytes);
TOutcome CheckSettings(std::string_view bytes);
TOutcome CheckClaudeReply(std::string_view bytes);
// Starts the window the answer is applied to; the check owns it.
TCheck MakeAIAnswerCheck();

}  // namespace fuzz
