// The number readers and the file format's number writer on arbitrary text: a reader
// gives a finite number or says no, the lenient and the strict reader agree, and every
// number written into a file reads back.
#include <cmath>
#include <string>

#include "checks/CheckSupport.h"
#include "checks/TargetChecks.h"
#include "common/Locale.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "docs/uJsonBase.h"

namespace fuzz {

TOutcome CheckNumbers(std::string_view text) {
    // A comma as regional separator, so the lenient reader's two tries differ.
    ScopedDecimalSeparator comma(',');
    return ProgramErrorsOnly([&] {
        double lenient = 0;
        const bool ok = TrySafeStrToF(text, lenient);
        if (ok && !std::isfinite(lenient)) Fail("the lenient reader gave a number that is not finite", text);

        // The strict reader takes the regional separator only; where both accept, they agree.
        double strict = 0;
        bool strictOk = true;
        try {
            strict = StrToFloat(text);
        } catch (const EConvertError&) {
            strictOk = false;
        }
        if (strictOk && !std::isfinite(strict)) Fail("the strict reader gave a number that is not finite", text);
        if (strictOk && !ok) Fail("the strict reader accepts what the lenient one refuses", text);

        if (ok) {
            const std::string written = JsonFloatToStr(lenient);
            double back = 0;
            if (!TryStrToFloat(written, back, '.')) Fail("a written number does not read back", written);
            if (std::fabs(back - lenient) > std::fabs(lenient) * 1e-14)
                Fail("a written number reads back as another value", written);
            FormatFloat("0.###", lenient);
            Format("%.2f %g %e", lenient, lenient, lenient);
        }
        long long i = 0;
        TryStrToInt(text, i);
    });
}

}  // namespace fuzz
