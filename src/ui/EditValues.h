#pragma once
// Numbers read from edits the way the window reads them; an absent edit gives the default.
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "ui/Control.h"

// Lenient: a point first, then the regional separator, else the default.
inline double EditF(const TEdit* e, double def) { return e ? SafeStrToF(e->Text(), def) : def; }
// The pattern preview's reader: trimmed text in the regional format only.
inline double EditFLocale(const TEdit* e, double def) { return e ? ReadFloatLocale(Trim(e->Text()), def) : def; }
