#pragma once
// Numbers read from and written to edits the way the window does; an absent edit gives the
// default and takes nothing.
#include "common/NumFormat.h"
#include "common/NumParse.h"
#include "common/StrUtil.h"
#include "ui/Control.h"

// Lenient: a point first, then the regional separator, else the default.
inline double EditF(const TEdit* e, double def) { return e ? SafeStrToF(e->Text(), def) : def; }
// The pattern preview's reader: trimmed text in the regional format only.
inline double EditFLocale(const TEdit* e, double def) { return e ? ReadFloatLocale(Trim(e->Text()), def) : def; }
// Writes v in the regional number format `pattern` ("0.##"); nothing for an absent edit.
inline void EditPut(TEdit* e, const char* pattern, double v) {
    if (e) e->SetText(FormatFloat(pattern, v));
}
