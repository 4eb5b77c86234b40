// One document kind read from arbitrary bytes: decoded as the file reader does (byte order
// marks, UTF-16, malformed UTF-8), parsed, and - when a document results - written and read
// again, which must give the same text (the writer's output is the format's fixed point).
// Built once per kind with WQ_DOC_HEADER / WQ_DOC_TYPE.
#include <memory>
#include <string>

#include "FuzzSupport.h"
#include "common/TextFile.h"
#include "docs/uJsonBase.h"
#include WQ_DOC_HEADER

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::ProgramErrorsOnly([&] {
        const std::string text = DecodeTextBytes(fuzz::AsText(data, size));
        std::unique_ptr<WQ_DOC_TYPE> doc = TJsonBase::FromJsonText<WQ_DOC_TYPE>(text);
        if (!doc) return;
        const std::string saved = TJsonBase::ToJsonText(*doc);
        std::unique_ptr<WQ_DOC_TYPE> again;
        try {
            again = TJsonBase::FromJsonText<WQ_DOC_TYPE>(saved);
        } catch (const Exception& e) {
            fuzz::Finding("a saved document cannot be read back", std::string(e.what()) + "\n" + saved);
        }
        if (!again) fuzz::Finding("a saved document reads back as nothing", saved);
        const std::string resaved = TJsonBase::ToJsonText(*again);
        if (resaved != saved) fuzz::Finding("load -> save -> load -> save is not stable", saved + "\n" + resaved);
    });
    return 0;
}
