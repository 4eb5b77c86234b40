// The dist-session file: its exact pretty-printed form, its forgiving member rules and
// what broken files and failed saves leave behind.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "common/StrUtil.h"
#include "common/TextFile.h"
#include "support/TempDir.h"
#include "docs/uWQDistJson.h"
#include "support/ScopedFileSizeLimit.h"

namespace {

// The default set-up as the file holds it (LF here, CR LF in the file).
const char* const kDefaultText = R"({
  "schema": "ondrix.dist.v1",
  "wqc_mode": 0,
  "wqc_mode_name": "WQC Pulsed",
  "pack": {
    "make": "",
    "model": "",
    "variant": ""
  },
  "soc": {
    "init_pct": 20.0,
    "target_pct": 80.0
  },
  "pattern": {
    "type": "Sinusoidal",
    "freq_hz": 5.0,
    "i_min_a": 0.0,
    "i_max_a": 100.0,
    "rise_ms": 0.0,
    "top_ms": 0.0,
    "fall_ms": 0.0,
    "base_ms": 0.0
  },
  "power_sources": {
    "ps1": {
      "enabled": true,
      "share_pct": 25.0,
      "phase_ms": 0.0,
      "source": "Grid"
    },
    "ps2": {
      "enabled": true,
      "share_pct": 25.0,
      "phase_ms": 5.0,
      "source": "BESS"
    },
    "ps3": {
      "enabled": true,
      "share_pct": 25.0,
      "phase_ms": 10.0,
      "source": "BESS"
    },
    "ps4": {
      "enabled": true,
      "share_pct": 25.0,
      "phase_ms": 15.0,
      "source": "BESS"
    }
  },
  "sim": {
    "duration_min": 11.0,
    "speed_factor": 10
  }
})";

void ExpectSameConfig(const TWQDistConfig& a, const TWQDistConfig& b) {
    EXPECT_EQ(a.Schema, b.Schema);
    EXPECT_EQ(a.WQCMode, b.WQCMode);
    EXPECT_EQ(a.WQCModeName, b.WQCModeName);
    EXPECT_EQ(a.PackMake, b.PackMake);
    EXPECT_EQ(a.PackModel, b.PackModel);
    EXPECT_EQ(a.PackVariant, b.PackVariant);
    EXPECT_EQ(a.InitSOC, b.InitSOC);
    EXPECT_EQ(a.TargetSOC, b.TargetSOC);
    EXPECT_EQ(a.Pattern.PatType, b.Pattern.PatType);
    for (auto m : {&TWQDistPattern::FreqHz, &TWQDistPattern::IMinA, &TWQDistPattern::IMaxA, &TWQDistPattern::RiseMs,
                   &TWQDistPattern::TopMs, &TWQDistPattern::FallMs, &TWQDistPattern::BaseMs})
        EXPECT_EQ(a.Pattern.*m, b.Pattern.*m);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(a.PS[i].Enabled, b.PS[i].Enabled) << i;
        EXPECT_EQ(a.PS[i].SharePct, b.PS[i].SharePct) << i;
        EXPECT_EQ(a.PS[i].PhaseMs, b.PS[i].PhaseMs) << i;
        EXPECT_EQ(a.PS[i].Source, b.PS[i].Source) << i;
    }
    EXPECT_EQ(a.DurationMin, b.DurationMin);
    EXPECT_EQ(a.SpeedFactor, b.SpeedFactor);
}

TWQDistConfig LoadText(TTempDir& tmp, const std::string& text, bool* ok = nullptr) {
    WriteBytes(tmp.Path("x.wqdist"), text);
    TWQDistConfig c;
    const bool r = TWQDistJson::LoadFromFile(tmp.Path("x.wqdist"), c);
    if (ok) *ok = r;
    return c;
}

}  // namespace

TEST(DistJson, DefaultConfigIsWrittenByteForByte) {
    TTempDir tmp;
    const std::string expected = ReplaceAll(kDefaultText, "\n", "\r\n");
    EXPECT_EQ(TWQDistJson::ToText(TWQDistJson::DefaultConfig()), expected);
    TWQDistJson::SaveToFile(tmp.Path("sub/d.wqdist"), TWQDistJson::DefaultConfig());  // folder created
    EXPECT_EQ(ReadBytes(tmp.Path("sub/d.wqdist")), std::string(kUtf8Bom) + expected);
}

TEST(DistJson, ConstantsAndModeNames) {
    EXPECT_EQ(TWQDistJson::DefaultFilePath("/opt/wq"), "/opt/wq/WQSimRizadiRero.wqdist");
    EXPECT_EQ(TWQDistJson::WQCModeName(0), "WQC Pulsed");
    EXPECT_EQ(TWQDistJson::WQCModeName(1), "Grid Decoupling");
    EXPECT_EQ(TWQDistJson::WQCModeName(2), "Mega Charge");
    EXPECT_EQ(TWQDistJson::WQCModeName(7), "WQC Pulsed");
    EXPECT_EQ(TWQDistJson::WQCModeName(-1), "WQC Pulsed");
}

TEST(DistJson, EveryValueSurvivesARoundTripWithEscapes) {
    TTempDir tmp;
    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.Schema = "custom";
    c.WQCMode = 2;
    c.WQCModeName = "Mega Charge";
    c.PackMake = "\xC5\xA0koda";  // non-ASCII is written as it is
    c.PackModel = "Say \"hi\" / back\\slash";
    c.PackVariant = "tab\there\r\nline\bff\f";
    c.InitSOC = 12.5;
    c.TargetSOC = 1e-5;
    c.Pattern = TWQDistPattern{"Superpulse", 0.1, -3, 1e15, 1, 2, 3, 4};
    c.PS[2] = TWQDistPS{false, 33.33, 7.25, "Generator"};
    c.DurationMin = 0.7;
    c.SpeedFactor = 150;
    TWQDistJson::SaveToFile(tmp.Path("r.wqdist"), c);

    const std::string text = ReadBytes(tmp.Path("r.wqdist"));
    EXPECT_NE(text.find(R"("model": "Say \"hi\" \/ back\\slash")"), std::string::npos);
    EXPECT_NE(text.find(R"("variant": "tab\there\r\nline\bff\f")"), std::string::npos);
    EXPECT_NE(text.find("\"make\": \"\xC5\xA0koda\""), std::string::npos);
    EXPECT_NE(text.find(R"("target_pct": 1E-5)"), std::string::npos);
    EXPECT_NE(text.find(R"("i_max_a": 1E15)"), std::string::npos);

    TWQDistConfig back;
    ASSERT_TRUE(TWQDistJson::LoadFromFile(tmp.Path("r.wqdist"), back));
    ExpectSameConfig(back, c);
}

TEST(DistJson, MemberRules) {
    TTempDir tmp;
    const TWQDistConfig def = TWQDistJson::DefaultConfig();
    struct Case {
        const char* text;
        std::function<void(TWQDistConfig&)> expect;  // applied to the defaults
    };
    const Case cases[] = {
        {R"({"sim": {"speed_factor": 50}})", [](TWQDistConfig& e) { e.SpeedFactor = 50; }},
        {R"({"power_sources": [{"enabled": false, "share_pct": 1}]})", [](TWQDistConfig&) {}},
        {R"({"wqc_mode": "1"})", [](TWQDistConfig&) {}},
        {R"({"wqc_mode": 2})", [](TWQDistConfig& e) { e.WQCMode = 2; e.WQCModeName = "Mega Charge"; }},
        {R"({"wqc_mode": 7, "wqc_mode_name": "mine"})", [](TWQDistConfig& e) { e.WQCMode = 7; e.WQCModeName = "mine"; }},
        // Only JSON numbers fill doubles, only true/false fill Booleans; a number is text.
        {R"({"soc": {"init_pct": "30", "target_pct": 90}, "pack": {"make": 5, "model": true, "variant": {}}})",
         [](TWQDistConfig& e) { e.TargetSOC = 90; e.PackMake = "5"; e.PackModel = "true"; }},
        {R"({"power_sources": {"ps3": {"enabled": 0, "share_pct": 40}, "ps4": {"enabled": false}}})",
         [](TWQDistConfig& e) { e.PS[2].SharePct = 40; e.PS[3].Enabled = false; }},
        // Keys are matched exactly; a nested member that is not an object counts as missing.
        {R"({"Schema": "x", "SIM": {"speed_factor": 3}, "soc": 5, "pattern": {"Type": "Trapezoid"}})",
         [](TWQDistConfig&) {}},
        {R"({"schema": "other", "pattern": {"type": "Trapezoid", "rise_ms": 2.5}})",
         [](TWQDistConfig& e) { e.Schema = "other"; e.Pattern.PatType = "Trapezoid"; e.Pattern.RiseMs = 2.5; }},
        // The first of two equal keys counts.
        {R"({"sim": {"speed_factor": 20, "speed_factor": 30}})", [](TWQDistConfig& e) { e.SpeedFactor = 20; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        bool ok = false;
        const TWQDistConfig got = LoadText(tmp, c.text, &ok);
        EXPECT_TRUE(ok);
        TWQDistConfig expected = def;
        c.expect(expected);
        ExpectSameConfig(got, expected);
    }
}

TEST(DistJson, BrokenFilesGiveFalseOrAConversionError) {
    TTempDir tmp;
    const TWQDistConfig def = TWQDistJson::DefaultConfig();
    std::string deep;
    deep.reserve(10u << 20);
    deep.append(5u << 20, '[');
    deep.append(5u << 20, ']');
    // Not JSON (also too deep or too large to read): false, defaults.
    for (const std::string& text : {std::string("not json"), std::string(""), std::string("{\"sim\": {\"speed"),
                                    std::string("{\"a\":1} trailing"), deep}) {
        bool ok = true;
        const TWQDistConfig got = LoadText(tmp, text, &ok);
        EXPECT_FALSE(ok) << text.substr(0, 30);
        ExpectSameConfig(got, def);
    }
    TWQDistConfig c;
    EXPECT_FALSE(TWQDistJson::LoadFromFile(tmp.Path("missing.wqdist"), c));
    ExpectSameConfig(c, def);

    // JSON that is not an object, and an integer with a fraction, are errors.
    for (const char* text : {"[1, 2]", "42", "null", R"({"wqc_mode": 1.0})", R"({"sim": {"speed_factor": 1e2}})",
                             R"({"wqc_mode": 99999999999})"}) {
        WriteBytes(tmp.Path("e.wqdist"), text);
        TWQDistConfig e;
        EXPECT_THROW(TWQDistJson::LoadFromFile(tmp.Path("e.wqdist"), e), EConvertError) << text;
        ExpectSameConfig(e, def);
    }

    // The byte order mark is honoured.
    bool ok = false;
    EXPECT_EQ(LoadText(tmp, std::string(kUtf8Bom) + R"({"sim": {"speed_factor": 7}})", &ok).SpeedFactor, 7);
    EXPECT_TRUE(ok);
}

TEST(DistJson, AFailedSaveLeavesThePreviousFile) {
    TTempDir tmp;
    const std::string name = tmp.Path("keep.wqdist");
    TWQDistJson::SaveToFile(name, TWQDistJson::DefaultConfig());
    const std::string before = ReadBytes(name);

    TWQDistConfig c = TWQDistJson::DefaultConfig();
    c.SpeedFactor = 99;
    {
        ScopedFileSizeLimit limit;
        ASSERT_TRUE(limit.Ok());
        EXPECT_THROW(TWQDistJson::SaveToFile(name, c), EFileError);
    }
    c.InitSOC = std::numeric_limits<double>::quiet_NaN();  // cannot be written at all
    EXPECT_THROW(TWQDistJson::SaveToFile(name, c), EConvertError);

    EXPECT_EQ(ReadBytes(name), before);
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(tmp.Root())) (void)e, ++entries;
    EXPECT_EQ(entries, 1) << "temporary file left behind";
}
