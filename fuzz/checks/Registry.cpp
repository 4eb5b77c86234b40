// Every fuzz target by name. The six JSON document kinds share one round-trip check.
#include <map>

#include "checks/DocumentCheck.h"
#include "checks/TargetChecks.h"
#include "docs/uCalJson.h"
#include "docs/uChemJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "power/uWQCStationJson.h"

namespace fuzz {

namespace {

using TMaker = TCheck (*)();

const std::map<std::string, TMaker, std::less<>>& Targets() {
    static const std::map<std::string, TMaker, std::less<>> targets = {
        {"session", [] { return TCheck(CheckDocument<TSimRoot>); }},
        {"pattern", [] { return TCheck(CheckDocument<TPatternRoot>); }},
        {"chemistry", [] { return TCheck(CheckDocument<TChemRoot>); }},
        {"defaults", [] { return TCheck(CheckDocument<TDefaultsRoot>); }},
        {"calibration", [] { return TCheck(CheckDocument<TCalRoot>); }},
        {"station", [] { return TCheck(CheckDocument<TStationRoot>); }},
        {"catalogue", [] { return TCheck(CheckCatalogue); }},
        {"numbers", [] { return TCheck(CheckNumbers); }},
        {"dist", [] { return TCheck(CheckDist); }},
        {"chem_template", [] { return TCheck(CheckChemTemplate); }},
        {"settings", [] { return TCheck(CheckSettings); }},
        {"claude_reply", [] { return TCheck(CheckClaudeReply); }},
        {"ai_answer", MakeAIAnswerCheck},
    };
    return targets;
}

}  // namespace

std::vector<std::string> TargetNames() {
    std::vector<std::string> names;
    for (const auto& [name, make] : Targets()) names.push_back(name);
    return names;
}

TCheck MakeCheck(std::string_view target) {
    const auto it = Targets().find(target);
    return it == Targets().end() ? TCheck() : it->second();
}

}  // namespace fuzz
