// Station model: the preset, its slot texts and metrics, the default file beside the program
// and the start-up summary in the statistics memos.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "power/uWQCStation.h"
#include "power/uWQCStationJson.h"
#include "support/FormFixture.h"

TEST(Station, FormulasGuardTheirDivisions) {
    // Energy over power times efficiency: 0.75 × 249.9 = 187.425 kWh divided by 100 × 0.92 = 92 kW
    // gives about 2.037 h, shown in the start-up memo as "2.04 h".
    EXPECT_DOUBLE_EQ(WQCOvernightRechargeHours(0.75 * 249.9, 100, 0.92), 0.75 * 249.9 / 92);
    // A zero or negative power, or a zero efficiency, gives 0 rather than an infinite or negative
    // time.
    EXPECT_EQ(WQCOvernightRechargeHours(100, 0, 0.92), 0);
    EXPECT_EQ(WQCOvernightRechargeHours(100, 100, 0), 0);
    EXPECT_EQ(WQCOvernightRechargeHours(100, -5, 0.9), 0);
    // One pump gives 75 % and two give 87.5 %; a count of zero or below gives 0.
    EXPECT_DOUBLE_EQ(WQCGridReductionPct(1), 75);
    EXPECT_DOUBLE_EQ(WQCGridReductionPct(2), 87.5);
    EXPECT_EQ(WQCGridReductionPct(0), 0);
    EXPECT_EQ(WQCGridReductionPct(-1), 0);
}

TEST(Station, PresetSlotsAndSummary) {
    // The preset has one Epump with four slots: the grid first, then three BESS units.
    const auto st = TStationRoot::CreateSingleEpump();
    const TPSConfig_J& ps2 = (*st->FEpump->FPSSources)[2];
    // PS-2 has phase 50 % and duty 25 %, so with T = 200 ms its window opens at 100 ms and lasts
    // 50 ms.
    EXPECT_DOUBLE_EQ(ps2.PhaseOffsetMs(200), 100);
    EXPECT_DOUBLE_EQ(ps2.ActiveWindowMs(200), 50);
    EXPECT_EQ(ps2.SlotLabel(), "PS-2  BESS-1  phase=50%  duty=25%");
    // A default slot with source type "GRID" is labelled "Grid". Its phase of 12.5 is printed with
    // its decimal, while whole phases print without one.
    TPSConfig_J grid;
    grid.FSourceType = "GRID";
    grid.FPhasePct = 12.5;
    EXPECT_EQ(grid.SlotLabel(), "PS-0  Grid   phase=12.5%  duty=25%");
    // For T = 250 ms the header shows the slot length as 62 ms, while each window keeps one
    // decimal: 250 / 4 = 62.5, so the windows run 0.0..62.5 up to 187.5..250.0.
    EXPECT_EQ(st->FEpump->SlotSummary(250),
              "Period T = 250 ms  (4 slots \u00D7 62 ms each)\r\n"
              "  PS-0  Grid   phase=0%  duty=25%  \u2192  active [0.0..62.5] ms\r\n"
              "  PS-1  BESS-0  phase=25%  duty=25%  \u2192  active [62.5..125.0] ms\r\n"
              "  PS-2  BESS-1  phase=50%  duty=25%  \u2192  active [125.0..187.5] ms\r\n"
              "  PS-3  BESS-2  phase=75%  duty=25%  \u2192  active [187.5..250.0] ms\r\n");
    // With no slots the header still prints, with 0 slots of 0 ms and no lines below it.
    TEpumpConfig_J none;
    none.FNumSlots = 0;
    EXPECT_EQ(none.SlotSummary(250), "Period T = 250 ms  (0 slots \u00D7 0 ms each)\r\n");
}

TEST(Station, FileRoundTripUsesTheDocumentKeys) {
    const auto st = TStationRoot::CreateSingleEpump();
    // The keys checked below follow the field names with the leading F dropped and the next letter
    // lowered (FPSSources becomes pSSources). The station files in later tests use these same
    // spellings.
    const std::string text = TJsonBase::ToJsonText(*st);
    for (const char* key : {"\"schema\":\"wq-station-1.0\"", "\"numEpumps\":1", "\"bESSList\":{\"ownsObjects\":true",
                            "\"pSSources\":", "\"sOCMin\":0.1", "\"bESSIndex\":-1", "\"speedFactor\":60"})
        EXPECT_NE(text.find(key), std::string::npos) << key;
    const auto back = TJsonBase::FromJsonText<TStationRoot>(text);
    ASSERT_NE(back, nullptr);
    // Serialising the parsed root again must give identical text, so no field is lost, added or
    // reordered on the way through.
    EXPECT_EQ(TJsonBase::ToJsonText(*back), text);
}

namespace {
class StationStartUp : public FormFixture {
protected:
    void WriteStationFile(const std::string& content) {
        // The file goes into the program directory's sessions folder, the first place the search
        // tries, as the last test shows.
        std::filesystem::create_directories(tmp / "prog" / "sessions");
        std::ofstream(tmp / "prog" / "sessions" / "station_default.wqstation", std::ios::binary) << content;
    }
    // The index is not range-checked; callers pass lines the memos are expected to hold.
    std::string Line(TMemo* m, int i) const { return m->Lines()[i]; }
};
}  // namespace

TEST_F(StationStartUp, WithoutAFileThePresetFillsTheCombosAndMemos) {
    ASSERT_NE(f->FStationRoot, nullptr);
    TComboBox* const combos[4] = {f->ComboBox1, f->ComboBox2, f->cbPS3Source, f->cbPS4Source};
    const char* const shown[4] = {"Grid", "BESS", "Generator", "HPDD"};
    for (int i = 0; i < 4; ++i) {
        // All four boxes hold the same four items; only the selected text differs.
        EXPECT_EQ(combos[i]->Items().Items(), (std::vector<std::string>{"Grid", "BESS", "Generator", "HPDD"}));
        EXPECT_EQ(combos[i]->Text(), shown[i]);
    }
    // The BESS total is 3 × 83.3 = 249.9 kWh, and the slot summary below uses a 250 ms period.
    EXPECT_EQ(f->MemoSimStats1->Text(),
              "=== WQC Energy Station ===\r\n"
              "Epumps       : 1\r\n"
              "BESS units   : 3\r\n"
              "Grid limit   : 100 kVA\r\n"
              "BESS total   : 249.9 kWh\r\n"
              "\r\n"
              "=== Epump-0 ===\r\n"
              "Period T     : from pattern cycle duration\r\n"
              "Rated output : 400 kVA\r\n"
              "\r\n"
              "PS Slots:\r\n"
              "  PS-0 : Grid   phase=0%  duty=25%\r\n"
              "  PS-1 : BESS-0  phase=25%  duty=25%\r\n"
              "  PS-2 : BESS-1  phase=50%  duty=25%\r\n"
              "  PS-3 : BESS-2  phase=75%  duty=25%\r\n"
              "\r\n"
              "(Period T = pattern cycle duration)\r\n"
              "Period T = 250 ms  (4 slots \u00D7 62 ms each)\r\n"
              "  PS-0  Grid   phase=0%  duty=25%  \u2192  active [0.0..62.5] ms\r\n"
              "  PS-1  BESS-0  phase=25%  duty=25%  \u2192  active [62.5..125.0] ms\r\n"
              "  PS-2  BESS-1  phase=50%  duty=25%  \u2192  active [125.0..187.5] ms\r\n"
              "  PS-3  BESS-2  phase=75%  duty=25%  \u2192  active [187.5..250.0] ms\r\n");
    EXPECT_EQ(f->MemoSimStats2->Text(),
              "=== BESS Units ===\r\n"
              "BESS-0  83.3 kWh  LFP  SOC=100%  eta=92%\r\n"
              "BESS-1  83.3 kWh  LFP  SOC=100%  eta=92%\r\n"
              "BESS-2  83.3 kWh  LFP  SOC=100%  eta=92%\r\n"
              "\r\n"
              "=== Sim Config ===\r\n"
              "dt           : 1 ms\r\n"
              "Duration     : 3600 s (60.0 min)\r\n"
              "Speed        : 60x\r\n"
              "\r\n"
              "=== Paper3 Metrics ===\r\n"
              "Grid reduction: 75.0%\r\n"
              "Overnight recharge: 2.04 h\r\n");
    // The preset applies no vehicle pack.
    EXPECT_FALSE(f->FPackLoaded);
}

TEST_F(StationStartUp, UnusableFilesFallBackToThePreset) {
    // The contents are the literal null, an empty file, whitespace only, broken JSON, an array
    // instead of an object, and a string where a number belongs. Each one must fall back to the
    // preset.
    for (const char* content : {"null", "", "  \r\n", "{not json", "[1,2]", "{\"station\":{\"numEpumps\":\"two\"}}"}) {
        WriteStationFile(content);
        // Clearing the memo first ensures the line checked next comes from this call and not from
        // an earlier fill.
        f->MemoSimStats1->Lines().Clear();
        f->InitStationDefaults();
        EXPECT_EQ(Line(f->MemoSimStats1, 1), "Epumps       : 1") << content;
        EXPECT_EQ(f->FStationRoot->FStation->FNotes, "Phase 1 \u2014 single Epump validation (Paper3 \u00A73.2)");
    }
}

TEST_F(StationStartUp, FileIsReadWithItsOwnKeysOnly) {
    // snake_case keys reach no field: the file loads and leaves the defaults.
    WriteStationFile("{\"station\":{\"num_epumps\":3,\"grid_kva\":250},\"epump\":{\"pSSources\":{\"ownsObjects\":true,"
                     "\"listHelper\":[{\"index\":0,\"sourceType\":\"Grid\"},{\"index\":1,\"sourceType\":\"bess\","
                     "\"bESSIndex\":7}]}},\"bESSList\":null,\"sim\":null}");
    // The third combo is moved beforehand, so the check below shows that a two-entry list leaves
    // it untouched.
    f->cbPS3Source->SetItemIndex(3);
    f->InitStationDefaults();
    // A station object with only unknown keys still loads, so its numbers are the fields' zeros
    // rather than the preset's values.
    EXPECT_EQ(Line(f->MemoSimStats1, 1), "Epumps       : 0");
    EXPECT_EQ(Line(f->MemoSimStats1, 3), "Grid limit   : 0 kVA");
    EXPECT_EQ(Line(f->MemoSimStats1, 8), "Rated output : 400 kVA");
    EXPECT_EQ(Line(f->MemoSimStats1, 11), "  PS-0 : Grid   phase=0%  duty=25%");
    // The lower-case "bess" entry is shown as BESS with its index 7, and its phase is 0 because
    // the file gives none.
    EXPECT_EQ(Line(f->MemoSimStats1, 12), "  PS-1 : BESS-7  phase=0%  duty=25%");
    EXPECT_EQ(f->ComboBox1->Text(), "Grid");
    EXPECT_EQ(f->ComboBox2->ItemIndex(), -1);   // BESS-7 is beyond the four items
    EXPECT_EQ(f->cbPS3Source->ItemIndex(), 3);  // not reached by the list: unchanged
    // Null parts read as empty parts with their defaults.
    EXPECT_EQ(Line(f->MemoSimStats2, 0), "=== BESS Units ===");
    EXPECT_EQ(Line(f->MemoSimStats2, 3), "dt           : 0 ms");
    EXPECT_EQ(Line(f->MemoSimStats2, 8), "Grid reduction: 0.0%");
    EXPECT_EQ(Line(f->MemoSimStats2, 9), "Overnight recharge: 0.00 h");
    // Indices from the file at the edges of the integer range select nothing, without
    // overflowing while the item number is formed (the sanitizer run would stop here).
    struct Case { const char* index; int item; } cases[] = {
        {"2147483647", -1}, {"-2147483648", -1}, {"-2", -1}, {"-1", 0}, {"2", 3}, {"3", -1}};
    // The item follows the index plus one where that lands among the four items: -1 gives 0, 2
    // gives 3, while 3, -2 and both integer extremes give -1.
    for (const auto& c : cases) {
        // The empty first entry makes the BESS entry the second slot, so it reaches ComboBox2.
        WriteStationFile(std::string("{\"epump\":{\"pSSources\":{\"ownsObjects\":true,\"listHelper\":[{},"
                                     "{\"sourceType\":\"bess\",\"bESSIndex\":") + c.index + "}]}}}");
        f->InitStationDefaults();
        EXPECT_EQ(f->ComboBox2->ItemIndex(), c.item) << c.index;
    }
}

TEST_F(StationStartUp, TheFileIsFoundBesideTheProgramThenInShareThenInTheUserFolder) {
    // An installed program: tmp/prog stands for P/bin, so P/share/wqsim is tmp/share/wqsim.
    const auto station = [](int epumps) { return "{\"station\":{\"numEpumps\":" + std::to_string(epumps) + "}}"; };
    const auto put = [&](const std::filesystem::path& dir, int epumps) {
        std::filesystem::create_directories(dir / "sessions");
        std::ofstream(dir / "sessions" / "station_default.wqstation", std::ios::binary) << station(epumps);
    };
    // Only the user folder has a file at first (3 pumps). The share copy (2) then wins over it,
    // and the program-folder copy (4) wins over both.
    put(tmp / "data" / "OndrixPreview", 3);  // the user's copy for a read-only install
    f->InitStationDefaults();
    EXPECT_EQ(Line(f->MemoSimStats1, 1), "Epumps       : 3");
    put(tmp / "share" / "wqsim", 2);
    f->InitStationDefaults();
    EXPECT_EQ(Line(f->MemoSimStats1, 1), "Epumps       : 2");
    put(tmp / "prog", 4);
    f->InitStationDefaults();
    EXPECT_EQ(Line(f->MemoSimStats1, 1), "Epumps       : 4");
    // With two empty arguments no file is found and the result is empty.
    EXPECT_EQ(FindStationFile("", ""), "");
}
