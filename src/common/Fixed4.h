#pragma once
// Decimal fixed point with exactly four decimals: a signed 64-bit count of
// ten-thousandths. Every assignment from a double rounds half to even; products and
// quotients are rounded back to four decimals the same way. Sums and averages that
// the program prints are held in this type, so the printed values show that rounding.
// Results beyond the range (about +-9.2e14) stay at its ends instead of wrapping.
#include <cstdint>

#include "common/Exceptions.h"
#include "common/Rounding.h"

__extension__ typedef __int128 i128;  // exact intermediate for products and quotients

class Fixed4 {
public:
    static constexpr int64_t Scale = 10000;

    constexpr Fixed4() = default;
    Fixed4(double v) : FRaw(RoundHalfEven(v * double(Scale))) {}  // NOLINT: implicit, so plain numbers assign
    Fixed4(int v) : FRaw(int64_t(v) * Scale) {}                    // NOLINT
    static constexpr Fixed4 FromRaw(int64_t raw) { Fixed4 f; f.FRaw = raw; return f; }

    constexpr int64_t Raw() const { return FRaw; }
    constexpr double ToDouble() const { return double(FRaw) / double(Scale); }
    explicit operator double() const { return ToDouble(); }

    Fixed4& operator+=(Fixed4 o) { FRaw = Clamp(i128(FRaw) + o.FRaw); return *this; }
    Fixed4& operator-=(Fixed4 o) { FRaw = Clamp(i128(FRaw) - o.FRaw); return *this; }
    friend Fixed4 operator+(Fixed4 a, Fixed4 b) { return a += b; }
    friend Fixed4 operator-(Fixed4 a, Fixed4 b) { return a -= b; }
    friend Fixed4 operator-(Fixed4 a) { return FromRaw(Clamp(-i128(a.FRaw))); }
    friend Fixed4 operator*(Fixed4 a, Fixed4 b) {
        return FromRaw(DivRound(static_cast<i128>(a.FRaw) * b.FRaw, Scale));
    }
    friend Fixed4 operator/(Fixed4 a, Fixed4 b) {
        if (b.FRaw == 0) throw Exception("Division by zero");
        return FromRaw(DivRound(static_cast<i128>(a.FRaw) * Scale, b.FRaw));
    }
    friend constexpr bool operator==(Fixed4 a, Fixed4 b) { return a.FRaw == b.FRaw; }
    friend constexpr auto operator<=>(Fixed4 a, Fixed4 b) { return a.FRaw <=> b.FRaw; }

private:
    static int64_t Clamp(i128 v) {
        if (v > INT64_MAX) return INT64_MAX;
        if (v < INT64_MIN) return INT64_MIN;
        return static_cast<int64_t>(v);
    }
    // n / d rounded half to even.
    static int64_t DivRound(i128 n, i128 d) {
        if (d < 0) { n = -n; d = -d; }
        i128 q = n / d, r = n % d;
        if (r < 0) { r += d; q -= 1; }  // floor division
        i128 twice = r * 2;
        if (twice > d || (twice == d && (q & 1) != 0)) q += 1;
        return Clamp(q);
    }

    int64_t FRaw = 0;
};
