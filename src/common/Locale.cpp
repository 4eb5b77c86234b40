#include "common/Locale.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <locale.h>

TFormatSettings& FormatSettings() {
    static TFormatSettings s;
    return s;
}

char DetectRegionalDecimalSeparator() {
    // newlocale("") resolves LC_ALL > LC_NUMERIC > LANG like setlocale would.
    locale_t loc = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(0));
    if (loc == static_cast<locale_t>(0)) return '.';
    const char* radix = nl_langinfo_l(RADIXCHAR, loc);
    char sep = (radix && radix[0] && !radix[1]) ? radix[0] : '.';
    freelocale(loc);
    return sep;
}

void InitRegionalSettingsFromEnvironment() {
    FormatSettings().DecimalSeparator = DetectRegionalDecimalSeparator();
}
