// The dist-session file read from arbitrary bytes; a set-up that was read is written,
// read and written again, which must give the same text.
#include <string>

#include "FuzzSupport.h"
#include "common/TextFile.h"
#include "docs/uWQDistJson.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgramErrorsOnly([&] {
        TWQDistConfig config;
        if (!TWQDistJson::FromText(DecodeTextBytes(fuzz::AsText(data, size)), config)) return;
        const std::string saved = TWQDistJson::ToText(config);
        TWQDistConfig again;
        try {
            if (!TWQDistJson::FromText(saved, again)) fuzz::Finding("a saved dist session is not JSON", saved);
        } catch (const Exception& e) {
            fuzz::Finding("a saved dist session cannot be read back", std::string(e.what()) + "\n" + saved);
        }
        const std::string resaved = TWQDistJson::ToText(again);
        if (resaved != saved) fuzz::Finding("load -> save -> load -> save is not stable", saved + "\n" + resaved);
    });
    return 0;
}
