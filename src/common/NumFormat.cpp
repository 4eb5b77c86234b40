#include "common/NumFormat.h"

#include <cmath>
#include <cstdio>

#include "common/Exceptions.h"
#include "common/Locale.h"
#include "common/Rounding.h"

char RegionalDecimalSeparator() { return FormatSettings().DecimalSeparator; }

namespace {
// printf on the exact binary value rounds ties to even under the default rounding mode.
std::string FixedDigits(double v, int decimals) {
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

void SwapPoint(std::string& s, char sep) {
    if (sep == '.') return;
    for (char& c : s)
        if (c == '.') c = sep;
}

// "-0", "-0.0" ... read as zero: show them without the sign.
void DropNegativeZero(std::string& s) {
    if (s.empty() || s[0] != '-') return;
    for (size_t i = 1; i < s.size(); ++i)
        if (s[i] >= '1' && s[i] <= '9') return;
    s.erase(0, 1);
}
}  // namespace

std::string FormatFloat(std::string_view pattern, double value, char decimalSep) {
    if (std::isnan(value)) return "NAN";
    if (std::isinf(value)) return value > 0 ? "INF" : "-INF";
    int required = 0, optional = 0;
    size_t dot = pattern.find('.');
    if (dot != std::string_view::npos) {
        for (size_t i = dot + 1; i < pattern.size(); ++i) {
            if (pattern[i] == '0') ++required;
            else if (pattern[i] == '#') ++optional;
        }
    }
    std::string s = FixedDigits(value, required + optional);
    if (optional > 0) {
        size_t p = s.find('.');
        size_t minLen = p + 1 + required;
        while (s.size() > minLen && s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    DropNegativeZero(s);
    SwapPoint(s, decimalSep);
    return s;
}

std::string FormatFloat(std::string_view pattern, double value) {
    return FormatFloat(pattern, value, RegionalDecimalSeparator());
}

std::string FormatFloatInv(std::string_view pattern, double value) {
    return FormatFloat(pattern, value, '.');
}

std::string FormatArgs(std::string_view fmt, const std::vector<FmtArg>& args, char decimalSep) {
    std::string out;
    size_t argIdx = 0;
    for (size_t i = 0; i < fmt.size(); ++i) {
        char c = fmt[i];
        if (c != '%') {
            out += c;
            continue;
        }
        if (i + 1 < fmt.size() && fmt[i + 1] == '%') {
            out += '%';
            ++i;
            continue;
        }
        // %[-][width][.prec]type
        std::string spec = "%";
        size_t j = i + 1;
        while (j < fmt.size() && (fmt[j] == '-' || fmt[j] == '+' || fmt[j] == ' ' || fmt[j] == '0' || fmt[j] == '#'))
            spec += fmt[j++];
        while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') spec += fmt[j++];
        bool hasPrec = false;
        if (j < fmt.size() && fmt[j] == '.') {
            hasPrec = true;
            spec += fmt[j++];
            while (j < fmt.size() && fmt[j] >= '0' && fmt[j] <= '9') spec += fmt[j++];
        }
        if (j >= fmt.size()) throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        char type = fmt[j];
        if (argIdx >= args.size()) throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        const FmtArg& a = args[argIdx++];
        char buf[1024];
        switch (type) {
            case 'd': case 'u': case 'x': case 'X': {
                long long v = a.kind == FmtArg::Int ? a.i : (a.kind == FmtArg::Float ? RoundHalfEven(a.d) : 0);
                std::string sp = spec + (type == 'd' || type == 'u' ? "lld" : (type == 'x' ? "llx" : "llX"));
                std::snprintf(buf, sizeof buf, sp.c_str(), v);
                out += buf;
                break;
            }
            case 'f': case 'n': case 'e': case 'E': case 'g': case 'G': {
                double v = a.kind == FmtArg::Float ? a.d : (a.kind == FmtArg::Int ? double(a.i) : 0.0);
                char t = type == 'n' ? 'f' : type;
                std::string sp = spec;
                // Without a precision %f shows two decimals and %g up to 15 significant digits.
                if (!hasPrec && t == 'f') sp += ".2";
                if (!hasPrec && (t == 'g' || t == 'G')) sp += ".15";
                sp += t;
                std::string s;
                if (std::isnan(v)) s = "NAN";
                else if (std::isinf(v)) s = v > 0 ? "INF" : "-INF";
                else {
                    std::snprintf(buf, sizeof buf, sp.c_str(), v);
                    s = buf;
                    if (t == 'f') DropNegativeZero(s);
                }
                SwapPoint(s, decimalSep);
                out += s;
                break;
            }
            case 's': {
                std::string v = a.kind == FmtArg::Str ? a.s
                               : (a.kind == FmtArg::Int ? std::to_string(a.i) : FormatFloat("0.###############", a.d, decimalSep));
                spec += 's';
                if (spec == "%s") out += v;
                else {
                    std::snprintf(buf, sizeof buf, spec.c_str(), v.c_str());
                    out += buf;
                }
                break;
            }
            default:
                throw EConvertError("Format '" + std::string(fmt) + "' invalid or incompatible with argument");
        }
        i = j;
    }
    return out;
}
