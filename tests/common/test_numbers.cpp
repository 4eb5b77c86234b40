#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/Exceptions.h"
#include "common/Fixed4.h"
#include "common/Locale.h"
#include "common/NumFormat.h"
#include "common/NumParse.h"

TEST(SafeStrToF, ParsesPointThenRegionalElseDefault) {
    ScopedDecimalSeparator comma(',');
    struct Case { const char* text; double expect; } cases[] = {
        {"1.5", 1.5}, {"1,5", 1.5}, {"  2.25  ", 2.25}, {"\t-3", -3}, {"+4", 4},
        {".5", 0.5}, {"5.", 5}, {"1e3", 1000}, {"1E-2", 0.01}, {"-0", 0},
        {"", 7}, {"   ", 7}, {"abc", 7}, {"1.2.3", 7}, {"1,2,3", 7}, {"1 000", 7},
        {"1.000,5", 7}, {"e5", 7}, {"1e", 7}, {"--1", 7}, {"0x10", 7},
        {"INF", 7}, {"nan", 7}, {"-inf", 7}, {"1e400", 7}, {"1e-400", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(SafeStrToF(c.text, 7), c.expect) << "text: '" << c.text << "'";
}

TEST(SafeStrToF, OverflowIsDecidedByTheValueNotTheExponentSign) {
    ScopedDecimalSeparator point('.');
    const std::string twoE308 = "2" + std::string(308, '0') + "e-0";
    const std::string tinyWithPositiveExp = "0." + std::string(330, '0') + "1e5";  // 1e-326
    const std::string bigWithNegativeExp = "1" + std::string(320, '0') + "e-5";     // 1e315
    const std::string smallButFine = "0." + std::string(300, '0') + "1e5";         // 1e-296
    struct Case { std::string text; bool ok; double value; } cases[] = {
        {twoE308, false, 0}, {"-" + twoE308, false, 0}, {bigWithNegativeExp, false, 0},
        {tinyWithPositiveExp, true, 0}, {"-" + tinyWithPositiveExp, true, 0},
        {smallButFine, true, 1e-296}, {"1e308", true, 1e308}, {"1e309", false, 0},
        {"0e99999999999999999999", true, 0}, {"1e-99999999999999999999", true, 0},
        {"1e99999999999999999999", false, 0}, {"0.0001e312", true, 1e308},
    };
    for (const auto& c : cases) {
        double v = -1;
        EXPECT_EQ(TrySafeStrToF(c.text, v), c.ok) << c.text.substr(0, 40);
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text.substr(0, 40);
        }
        // The strict reader draws the same line.
        if (c.ok) {
            EXPECT_DOUBLE_EQ(StrToFloat(c.text), c.value);
        } else {
            EXPECT_THROW(StrToFloat(c.text), EConvertError);
        }
    }
}

TEST(SafeStrToF, WithPointLocaleACommaIsNotANumber) {
    ScopedDecimalSeparator point('.');
    EXPECT_DOUBLE_EQ(SafeStrToF("1,5", 9), 9);
    EXPECT_DOUBLE_EQ(SafeStrToF("1.5", 9), 1.5);
}

TEST(ReadFloatLocale, UsesOnlyTheRegionalSeparator) {
    ScopedDecimalSeparator comma(',');
    EXPECT_DOUBLE_EQ(ReadFloatLocale(" 2,5 ", 1), 2.5);
    EXPECT_DOUBLE_EQ(ReadFloatLocale("2.5", 1), 1);
    ScopedDecimalSeparator point('.');
    EXPECT_DOUBLE_EQ(ReadFloatLocale("2.5", 1), 2.5);
}

TEST(StrToFloat, StrictRaisesConvertError) {
    ScopedDecimalSeparator point('.');
    EXPECT_DOUBLE_EQ(StrToFloat("12.5"), 12.5);
    try {
        StrToFloat("12x");
        FAIL() << "no exception";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'12x' is not a valid floating point value");
    }
}

TEST(StrToInt, AcceptsSignedIntegersOnly) {
    long long v = 0;
    EXPECT_TRUE(TryStrToInt(" -42 ", v));
    EXPECT_EQ(v, -42);
    EXPECT_FALSE(TryStrToInt("+-5", v));
    EXPECT_FALSE(TryStrToInt("4.0", v));
    EXPECT_EQ(StrToIntDef("x", 3), 3);
}

TEST(FormatFloat, PatternsRoundHalfToEven) {
    struct Case { const char* pattern; double v; const char* expect; } cases[] = {
        {"0", 2.5, "2"}, {"0", 3.5, "4"}, {"0", -2.5, "-2"}, {"0", -0.4, "0"},
        {"0.#", 60, "60"}, {"0.#", 1.25, "1.2"}, {"0.#", 1.35, "1.4"}, {"0.#", 0.04, "0"},
        {"0.##", 0.125, "0.12"}, {"0.##", 0.375, "0.38"}, {"0.##", 1.5, "1.5"},
        {"0.###", 117.1875, "117.188"}, {"0.###", 2, "2"}, {"0.###", -0.0004, "0"},
        {"0.0", 3, "3.0"}, {"0.00", 1.005, "1.00"}, {"0.0000", 0.00005, "0.0001"},  // the double lies just above the tie
    };
    for (const auto& c : cases) EXPECT_EQ(FormatFloat(c.pattern, c.v, '.'), c.expect) << c.pattern << " " << c.v;
}

TEST(FormatFloat, UsesRegionalSeparator) {
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(FormatFloat("0.#", 12.25), "12,2");
    EXPECT_EQ(FormatFloatInv("0.#", 12.25), "12.2");
}

TEST(Format, PrintfConversionsWriteTheRegionalSeparator) {
    ScopedDecimalSeparator comma(',');
    EXPECT_EQ(Format("Speed: %dx", 100), "Speed: 100x");
    EXPECT_EQ(Format("%.1f sn (SOC: %.0f%%)", 12.25, 80.5), "12,2 sn (SOC: 80%)");
    EXPECT_EQ(Format("%f", 1.0), "1,00");
    EXPECT_EQ(Format("phase=%g%%", 62.5), "phase=62,5%");
    EXPECT_EQ(FormatInv("%g|%g", 25.0, 12.3456789), "25|12.3456789");
    EXPECT_EQ(Format("I-max: %sA", "10"), "I-max: 10A");
    EXPECT_EQ(Format("%5.1f|%-4d|", 2.0, 7), "  2,0|7   |");
    EXPECT_EQ(FormatInv("0,0; 0.3,%.0f", 162.5), "0,0; 0.3,162");
    EXPECT_EQ(FormatInv("%.0f", 163.5), "164");
    EXPECT_THROW(Format("%d %d", 1), EConvertError);
    EXPECT_THROW(Format("%q", 1), EConvertError);
}

TEST(Fixed4, AssignmentRoundsHalfToEven) {
    struct Case { double v; long long raw; } cases[] = {
        // 1.03125 and 1.09375 are exact in binary, so x * 10000 is an exact tie.
        {1.03125, 10312}, {1.09375, 10938}, {-1.03125, -10312}, {1.23456, 12346},
        {117.1875, 1171875}, {-2.5, -25000}, {0.358, 3580}, {0.00004, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(Fixed4(c.v).Raw(), c.raw) << c.v;
}

TEST(Fixed4, ArithmeticRoundsBackToFourDecimals) {
    Fixed4 a(1.0005), b(0.5);
    EXPECT_EQ((a * b).Raw(), 5002);  // 0.50025 -> tie -> even 0.5002
    EXPECT_EQ((Fixed4(1.0015) * Fixed4(0.5)).Raw(), 5008);  // 0.50075 -> 0.5008
    EXPECT_EQ((Fixed4(1) / Fixed4(3)).Raw(), 3333);
    EXPECT_EQ((Fixed4(2) / Fixed4(3)).Raw(), 6667);
    EXPECT_EQ((Fixed4(-2) / Fixed4(3)).Raw(), -6667);
    Fixed4 sum;
    for (int i = 0; i < 3; ++i) sum += Fixed4(0.40625);  // each 0.4062 (exact tie to even)
    EXPECT_EQ(sum.Raw(), 12186);
    EXPECT_THROW(Fixed4(1) / Fixed4(0), Exception);
    EXPECT_TRUE(Fixed4(0.1) + Fixed4(0.2) == Fixed4(0.3));
}

TEST(Fixed4, HugeAndNonFiniteInputsDoNotTrap) {
    EXPECT_EQ(Fixed4(1e300).Raw(), INT64_MAX);
    EXPECT_EQ(Fixed4(std::nan("")).Raw(), 0);
    // Sums and products past the range stay at its ends (no wrap to the other sign).
    const Fixed4 big(1e300), low(-1e300);
    Fixed4 sum = big;
    sum += Fixed4(1);
    EXPECT_EQ(sum.Raw(), INT64_MAX);
    EXPECT_EQ((big * big).Raw(), INT64_MAX);
    EXPECT_EQ((big * low).Raw(), INT64_MIN);
    EXPECT_EQ((low - Fixed4(1)).Raw(), INT64_MIN);
    EXPECT_EQ((-low).Raw(), INT64_MAX);
    EXPECT_EQ((big / Fixed4(0.0001)).Raw(), INT64_MAX);
}
