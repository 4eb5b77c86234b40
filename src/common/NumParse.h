#pragma once
// Number reading as the window does it.
//
// Accepted text: optional blanks, optional sign, digits with at most one decimal
// separator (".5" and "5." count), optional exponent (E/e, optional sign, digits),
// optional blanks. No thousands separators, no "INF"/"NAN", no hex. A value that
// overflows to infinity is not a number either, so nothing downstream sees NaN or inf.
#include <string_view>

// Parses with the given decimal separator only.
bool TryStrToFloat(std::string_view text, double& out, char decimalSep);

// The window's lenient reader: point first, then the regional separator, else Default.
double SafeStrToF(std::string_view text, double Default);
// The same reader, telling whether the text was a number.
bool TrySafeStrToF(std::string_view text, double& out);

// The pattern preview's reader: regional separator only, else Default.
double ReadFloatLocale(std::string_view text, double Default);

// Strict regional conversion; raises EConvertError "'<text>' is not a valid floating point value".
double StrToFloat(std::string_view text);

bool TryStrToInt(std::string_view text, long long& out);
long long StrToIntDef(std::string_view text, long long Default);
