#pragma once
// Number output. FormatFloat takes the picture patterns the window uses ("0", "0.#",
// "0.##", "0.###", "0.0", "0.00" ...): a '0' after the point is a required digit, a '#'
// an optional one. Format is the window's printf-like formatter:
// %d %s %f %e %g %x %% with flags, width and precision; %f without precision means two
// decimals. Both round half to even and write the regional decimal separator; the *Inv
// variants always write a point (file formats and the I-step text).
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "common/Fixed4.h"

std::string FormatFloat(std::string_view pattern, double value, char decimalSep);
std::string FormatFloat(std::string_view pattern, double value);     // regional
std::string FormatFloatInv(std::string_view pattern, double value);  // point

struct FmtArg {
    enum Kind { Int, Float, Str } kind;
    long long i = 0;
    double d = 0;
    std::string s;
    FmtArg(long long v) : kind(Int), i(v) {}   // NOLINT
    FmtArg(int v) : kind(Int), i(v) {}         // NOLINT
    FmtArg(unsigned v) : kind(Int), i(v) {}    // NOLINT
    FmtArg(long v) : kind(Int), i(v) {}        // NOLINT
    FmtArg(unsigned long v) : kind(Int), i(static_cast<long long>(v)) {}  // NOLINT
    FmtArg(unsigned long long v) : kind(Int), i(static_cast<long long>(v)) {}  // NOLINT
    FmtArg(double v) : kind(Float), d(v) {}    // NOLINT
    FmtArg(float v) : kind(Float), d(v) {}     // NOLINT
    FmtArg(Fixed4 v) : kind(Float), d(v.ToDouble()) {}  // NOLINT
    FmtArg(const char* v) : kind(Str), s(v) {}          // NOLINT
    FmtArg(std::string v) : kind(Str), s(std::move(v)) {}  // NOLINT
    FmtArg(std::string_view v) : kind(Str), s(v) {}     // NOLINT
};

std::string FormatArgs(std::string_view fmt, const std::vector<FmtArg>& args, char decimalSep);

char RegionalDecimalSeparator();

template <typename... Args>
std::string Format(std::string_view fmt, const Args&... args) {
    return FormatArgs(fmt, std::vector<FmtArg>{FmtArg(args)...}, RegionalDecimalSeparator());
}

template <typename... Args>
std::string FormatInv(std::string_view fmt, const Args&... args) {
    return FormatArgs(fmt, std::vector<FmtArg>{FmtArg(args)...}, '.');
}
