// The BMS warning, the record labels and the four-slot layout.
#include <gtest/gtest.h>

#include "common/Locale.h"
#include "packs/uVehiclePackJson.h"

namespace {

TVehiclePack Pack250() {
    TVehiclePack p;
    p.PackID = "acme_1";
    p.Make = "Acme";
    p.ModelName = "Roadster";
    p.Trim = "Long";
    p.Years = "2022-2024";
    p.ChemHint = "NMC";
    p.UsableKWh = 77.5;
    p.EstMaxKW = 150;
    p.NominalV = 400;
    p.NActiveSlots = 4;
    p.BmsTauMs = 250;
    p.BmsMaxCRate = 1.2;
    p.WqcSafePeriodMs = 750;
    p.BmsSource = "est.";
    return p;
}

}  // namespace

TEST(PackBmsWarning, EmptyWhenSafeOrPeriodNotTested) {
    ScopedDecimalSeparator point('.');
    const auto p = Pack250();
    EXPECT_EQ(p.BmsWarning(0, 0.5), "");
    EXPECT_EQ(p.BmsWarning(0, 1.2), "");    // at the limit is fine
    EXPECT_EQ(p.BmsWarning(750, 1.0), "");  // exactly the safe period is fine
    EXPECT_EQ(p.BmsWarning(-5, 1.0), "");
    auto noLimit = p;
    noLimit.BmsMaxCRate = 0;  // no C-rate limit known: never a C-rate warning
    EXPECT_EQ(noLimit.BmsWarning(1000, 9), "");
}

TEST(PackBmsWarning, FullTextWithBothWarnings) {
    ScopedDecimalSeparator point('.');
    EXPECT_EQ(Pack250().BmsWarning(500, 1.5),
              "! BMS WARNING - Acme (est.)\r\n"
              "BMS tau ~250 ms  /  Max AC C-rate: 1.2C\r\n"
              "! C-rate 1.5C > BMS max 1.2C - BMS may see peak current!\r\n"
              "! Duration 500ms < safe 750ms (3x tau) - increase period!\r\n"
              "-> Safe operation: Duration >= 750ms, C-rate <= 1.2C");
}

TEST(PackBmsWarning, SingleWarningsSafePeriodFallbacksAndRegionalSeparator) {
    ScopedDecimalSeparator point('.');
    auto p = Pack250();
    EXPECT_EQ(p.BmsWarning(0, 1.6),
              "! BMS WARNING - Acme (est.)\r\nBMS tau ~250 ms  /  Max AC C-rate: 1.2C\r\n"
              "! C-rate 1.6C > BMS max 1.2C - BMS may see peak current!\r\n"
              "-> Safe operation: Duration >= 750ms, C-rate <= 1.2C");

    p.WqcSafePeriodMs = 0;  // falls back to 3 x tau
    p.BmsTauMs = 100;
    EXPECT_EQ(p.BmsWarning(200, 1.0),
              "! BMS WARNING - Acme (est.)\r\nBMS tau ~100 ms  /  Max AC C-rate: 1.2C\r\n"
              "! Duration 200ms < safe 300ms (3x tau) - increase period!\r\n"
              "-> Safe operation: Duration >= 300ms, C-rate <= 1.2C");

    p.BmsTauMs = 0;  // and to 750 ms without any BMS figures
    EXPECT_NE(p.BmsWarning(700, 1.0).find("! Duration 700ms < safe 750ms"), std::string::npos);
    EXPECT_EQ(p.BmsWarning(750, 1.0), "");
    // Figures the pack does not have are "n/a", not limits of 0.
    p.BmsMaxCRate = 0;
    EXPECT_EQ(p.BmsWarning(700, 1.0),
              "! BMS WARNING - Acme (est.)\r\nBMS tau n/a  /  Max AC C-rate: n/a\r\n"
              "! Duration 700ms < safe 750ms (3x tau) - increase period!\r\n"
              "-> Safe operation: Duration >= 750ms, C-rate <= n/a");

    ScopedDecimalSeparator comma(',');
    EXPECT_NE(Pack250().BmsWarning(0, 1.55).find("! C-rate 1,6C > BMS max 1,2C"), std::string::npos);
}

TEST(PackTexts, DisplayLabelAndSlotSummary) {
    ScopedDecimalSeparator point('.');
    const auto p = Pack250();
    EXPECT_EQ(p.DisplayLabel(), "Acme Roadster Long (2022-2024)  78 kWh");  // 77.5 rounds half to even
    EXPECT_EQ(p.SlotSummary(), "4 active PS slots  est. 150 kW  [NMC]");
    EXPECT_EQ(VariantLabel(p), "Long  2022-2024  78 kWh");
}

TEST(PackSlots, LayoutFromPackAndSlotLines) {
    ScopedDecimalSeparator point('.');
    auto p = Pack250();
    const auto c = TVehiclePackLibrary::WQCSlotConfig(p);
    EXPECT_EQ(c.NSlots, 4);
    EXPECT_DOUBLE_EQ(c.DutyPct, 25);
    EXPECT_EQ(c.PhasesPct, (std::array<double, 4>{0, 25, 50, 75}));
    EXPECT_EQ(c.ActiveFlags, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_DOUBLE_EQ(c.EstMaxKW, 150);
    EXPECT_DOUBLE_EQ(c.UsableKWh, 77.5);
    EXPECT_EQ(c.ChemHint, "NMC");
    EXPECT_EQ(c.SlotLine(1000),
              "150 kW / 4 slots  (duty=25%  T=1000 ms)\r\n"
              "  PS0  phase=0%  active=[0.0..250.0] ms\r\n"
              "  PS1  phase=25%  active=[250.0..500.0] ms\r\n"
              "  PS2  phase=50%  active=[500.0..750.0] ms\r\n"
              "  PS3  phase=75%  active=[750.0..1000.0] ms\r\n");

    // Fewer active slots than four (not produced by the catalogue, but the layout allows it).
    p.NActiveSlots = 2;
    const auto two = TVehiclePackLibrary::WQCSlotConfig(p);
    EXPECT_EQ(two.ActiveFlags, (std::array<bool, 4>{true, true, false, false}));
    EXPECT_EQ(two.SlotLine(250),
              "150 kW / 2 slots  (duty=25%  T=250 ms)\r\n"
              "  PS0  phase=0%  active=[0.0..62.5] ms\r\n"
              "  PS1  phase=25%  active=[62.5..125.0] ms\r\n"
              "  PS2  DISABLED\r\n"
              "  PS3  DISABLED\r\n");
    EXPECT_EQ(TVehiclePackLibrary::WQCSlotConfig(TVehiclePack{}).ActiveFlags,
              (std::array<bool, 4>{false, false, false, false}));
}
