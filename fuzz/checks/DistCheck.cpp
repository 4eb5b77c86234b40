// The dist-session file read from arbitrary bytes; a set-up that was read is written,
// read and written again, which must give the same text (the file writes every member,
// empty strings too, so nothing may change).
#include <string>

#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"
#include "common/TextFile.h"
#include "docs/uWQDistJson.h"

namespace fuzz {

TOutcome CheckDist(std::string_view bytes) {
    return ProgramErrorsOnly([&] {
        TWQDistConfig config;
        if (!TWQDistJson::FromText(DecodeTextBytes(bytes), config)) return;
        const std::string saved = TWQDistJson::ToText(config);
        TWQDistConfig again;
        try {
            if (!TWQDistJson::FromText(saved, again)) Fail("a saved dist session is not JSON", saved);
        } catch (const Exception& e) {
            Fail("a saved dist session cannot be read back", std::string(e.what()) + "\n" + saved);
        }
        const std::string resaved = TWQDistJson::ToText(again);
        if (resaved != saved) Fail("load -> save -> load -> save is not stable", saved + "\n" + resaved);
    });
}

}  // namespace fuzz
