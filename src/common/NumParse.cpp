#include "common/NumParse.h"

#include <charconv>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "common/Exceptions.h"
#include "common/Locale.h"

namespace {
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Decimal order of magnitude of a validated number text ("digits[.digits][e[sign]digits]"):
// the power of ten of its first significant digit, plus one (so 1..9.99 gives 1, 0.5 gives 0).
// Only its sign matters to the caller, which must tell an overflow from an underflow by
// the value and not by the sign of the written exponent ("2000e-0" is large, "0.0001e5" small).
long long DecimalMagnitude(std::string_view num) {
    size_t i = 0;
    long long intDigits = 0, leadingFracZeros = 0;
    bool seenNonZero = false;
    for (; i < num.size() && IsDigit(num[i]); ++i) {
        if (num[i] != '0') seenNonZero = true;
        if (seenNonZero) ++intDigits;
    }
    if (i < num.size() && num[i] == '.') {
        for (++i; i < num.size() && IsDigit(num[i]); ++i) {
            if (num[i] != '0') seenNonZero = true;
            if (!seenNonZero) ++leadingFracZeros;
        }
    }
    if (!seenNonZero) return std::numeric_limits<long long>::min();  // zero: never too large
    long long exp = 0;
    if (i < num.size() && (num[i] == 'e' || num[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < num.size() && (num[i] == '+' || num[i] == '-')) neg = num[i++] == '-';
        for (; i < num.size() && IsDigit(num[i]); ++i)
            exp = std::min<long long>(exp * 10 + (num[i] - '0'), 1'000'000'000);  // saturates
        if (neg) exp = -exp;
    }
    return (intDigits > 0 ? intDigits : -leadingFracZeros) + exp;
}
}  // namespace

bool TryStrToFloat(std::string_view text, double& out, char decimalSep) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (b == e || e - b > 400) return false;

    // Validate and copy into a point-separated buffer for from_chars.
    char buf[404];
    size_t n = 0, i = b;
    bool neg = false;
    if (text[i] == '+' || text[i] == '-') {
        neg = text[i] == '-';
        ++i;
    }
    int mantDigits = 0;
    while (i < e && IsDigit(text[i])) { buf[n++] = text[i++]; ++mantDigits; }
    if (i < e && text[i] == decimalSep) {
        buf[n++] = '.';
        ++i;
        while (i < e && IsDigit(text[i])) { buf[n++] = text[i++]; ++mantDigits; }
    }
    if (mantDigits == 0) return false;
    if (i < e && (text[i] == 'e' || text[i] == 'E')) {
        buf[n++] = 'e';
        ++i;
        if (i < e && (text[i] == '+' || text[i] == '-')) buf[n++] = text[i++];
        int expDigits = 0;
        while (i < e && IsDigit(text[i])) { buf[n++] = text[i++]; ++expDigits; }
        if (expDigits == 0) return false;
    }
    if (i != e) return false;

    double v = 0;
    auto res = std::from_chars(buf, buf + n, v, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // Too small reads as zero; too large is not a usable number.
        if (DecimalMagnitude(std::string_view(buf, n)) > 0) return false;
        v = 0.0;
    } else if (res.ec != std::errc() || res.ptr != buf + n) {
        return false;
    }
    if (!std::isfinite(v)) return false;
    out = neg ? -v : v;
    return true;
}

bool TrySafeStrToF(std::string_view text, double& out) {
    if (TryStrToFloat(text, out, '.')) return true;
    const char sep = FormatSettings().DecimalSeparator;
    return sep != '.' && TryStrToFloat(text, out, sep);
}

double SafeStrToF(std::string_view text, double Default) {
    double v;
    return TrySafeStrToF(text, v) ? v : Default;
}

double ReadFloatLocale(std::string_view text, double Default) {
    double v;
    return TryStrToFloat(text, v, FormatSettings().DecimalSeparator) ? v : Default;
}

double StrToFloat(std::string_view text) {
    double v;
    if (!TryStrToFloat(text, v, FormatSettings().DecimalSeparator))
        throw EConvertError("'" + std::string(text) + "' is not a valid floating point value");
    return v;
}

bool TryStrToInt(std::string_view text, long long& out) {
    size_t b = 0, e = text.size();
    while (b < e && IsBlank(text[b])) ++b;
    while (e > b && IsBlank(text[e - 1])) --e;
    if (b == e) return false;
    size_t i = b;
    if (text[i] == '+') {
        ++i;
        if (i == e || !IsDigit(text[i])) return false;
    }
    long long v = 0;
    auto res = std::from_chars(text.data() + i, text.data() + e, v, 10);
    if (res.ec != std::errc() || res.ptr != text.data() + e) return false;
    out = v;
    return true;
}

long long StrToIntDef(std::string_view text, long long Default) {
    long long v;
    return TryStrToInt(text, v) ? v : Default;
}
