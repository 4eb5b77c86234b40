#include <gtest/gtest.h>

#include <functional>

#include "support/TempDir.h"
#include "docs/uCalJson.h"
#include "docs/uChemJson.h"
#include "docs/uDefaultsJson.h"
#include "docs/uPatternJson.h"
#include "docs/uSimJson.h"
#include "support/TestPaths.h"

namespace {

const std::string kBom = "\xEF\xBB\xBF";

std::string Fixture(const std::string& name) { return FixturesDir() + "/docs/" + name; }

// The seed session as the data folder gets it: the v1.1 preset with the four seed
// references and the two default steps of normalisation.
std::unique_ptr<TSimRoot> SeedSession() {
    auto s = TSimRoot::CreateV11();
    s->FRefs->FPatternFile = R"(patterns\sinus_51min_zero.wqpat)";
    s->FRefs->FChemFile = R"(chem\lfp_default.wqchem)";
    s->FRefs->FDefaultsFile = R"(defaults\lab_rig_v1.wqdef)";
    s->FRefs->FCalFile = R"(defaults\lab_rig_v1.wqcal)";
    TCurrentStep& cc = s->FSteps->FCurrent->Add();
    cc.FIMode = "CC";
    cc.FIValueA = 60;
    cc.FDurationS = 1800;
    TCurrentStep& cv = s->FSteps->FCurrent->Add();
    cv.FIMode = "CV-lite";
    cv.FVTargetV = 3.6;
    cv.FHystmV = 15;
    cv.FDurationS = 1800;
    return s;
}

// Loads a file and saves it again, returning the bytes written.
template <class T>
std::string Resave(const std::string& in, const TTempDir& tmp) {
    auto doc = TJsonBase::LoadFromFile<T>(in);
    if (!doc) return "<no document>";
    std::string out = tmp.Path("resaved");
    TJsonBase::SaveToFile(out, doc);
    return ReadBytes(out);
}

template <class T>
std::unique_ptr<T> FromText(const std::string& text) {
    return TJsonBase::FromJsonText<T>(text);
}

std::string Utf16(const std::string& utf8, bool bigEndian) {
    std::u32string cps;
    for (size_t i = 0; i < utf8.size();) {
        unsigned char c = static_cast<unsigned char>(utf8[i]);
        int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
        for (int k = 1; k < len; ++k) cp = cp << 6 | (static_cast<unsigned char>(utf8[i + size_t(k)]) & 0x3F);
        cps += cp;
        i += size_t(len);
    }
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    auto unit = [&](unsigned u) {
        char hi = char(u >> 8), lo = char(u & 0xFF);
        out += bigEndian ? hi : lo;
        out += bigEndian ? lo : hi;
    };
    for (char32_t cp : cps) {
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    return out;
}

}  // namespace

// ---------------------------------------------------------------- seeds and examples

TEST(SeedDocuments, FactoryPresetsAreWrittenByteForByte) {
    TTempDir tmp;
    struct Case { const char* fixture; std::function<void(const std::string&)> save; } cases[] = {
        {"seed.wqsim", [](const std::string& f) { TJsonBase::SaveToFile(f, SeedSession()); }},
        {"sinus_51min_zero.wqpat", [](const std::string& f) { TJsonBase::SaveToFile(f, TPatternRoot::CreateDefaultSinus()); }},
        {"lfp_default.wqchem", [](const std::string& f) { TJsonBase::SaveToFile(f, TChemRoot::CreateDefaultLFP()); }},
        {"lab_rig_v1.wqdef", [](const std::string& f) { TJsonBase::SaveToFile(f, TDefaultsRoot::CreateLabRigV1()); }},
        {"lab_rig_v1.wqcal", [](const std::string& f) { TJsonBase::SaveToFile(f, TCalRoot::CreateLabRigV1()); }},
    };
    for (const auto& c : cases) {
        std::string out = tmp.Path(c.fixture);
        c.save(out);
        EXPECT_EQ(ReadBytes(out), ReadBytes(Fixture(c.fixture))) << c.fixture;
    }
}

TEST(SeedDocuments, LoadingAndSavingReproducesEveryFileByteForByte) {
    TTempDir tmp;
    EXPECT_EQ(Resave<TSimRoot>(Fixture("seed.wqsim"), tmp), ReadBytes(Fixture("seed.wqsim")));
    EXPECT_EQ(Resave<TPatternRoot>(Fixture("sinus_51min_zero.wqpat"), tmp), ReadBytes(Fixture("sinus_51min_zero.wqpat")));
    EXPECT_EQ(Resave<TChemRoot>(Fixture("lfp_default.wqchem"), tmp), ReadBytes(Fixture("lfp_default.wqchem")));
    EXPECT_EQ(Resave<TDefaultsRoot>(Fixture("lab_rig_v1.wqdef"), tmp), ReadBytes(Fixture("lab_rig_v1.wqdef")));
    EXPECT_EQ(Resave<TCalRoot>(Fixture("lab_rig_v1.wqcal"), tmp), ReadBytes(Fixture("lab_rig_v1.wqcal")));

    // A system-written session with everything the seed lacks: voltage steps, escaped
    // texts, a missing sub-object, odd numbers.
    auto s = SeedSession();
    s->FMeta->FTitle = "25 \xC2\xB0" "C \xF0\x9D\x84\x9E \"q\" / \\ \t";
    s->FMeta->FIstepText = "0,0; 0.3,120";
    TVoltageStep& v = s->FSteps->FVoltage->Add();
    v.FVStart = 1.0 / 3;
    v.FRate_mV_s = 1e-7;
    v.FHold_s = 123456789012345.0;
    s->FMicroOverlay.reset();
    std::string first = tmp.Path("rich.wqsim");
    TJsonBase::SaveToFile(first, s);
    EXPECT_EQ(Resave<TSimRoot>(first, tmp), ReadBytes(first));
    EXPECT_NE(ReadBytes(first).find(R"("microOverlay":null)"), std::string::npos);
}

TEST(SeedDocuments, WorkedExamples) {
    TSimTimebase tb;
    tb.FFsHz = 1000;
    tb.FTTotalS = 3600;
    tb.FRampInS = 10;
    tb.FRampOutS = 20;
    EXPECT_EQ(TJsonBase::ToJsonText(tb), R"({"fsHz":1000.0,"tTotalS":3600.0,"rampInS":10.0,"rampOutS":20.0})");

    auto cal = TCalRoot::CreateLabRigV1();
    EXPECT_EQ(TJsonBase::ToJsonText(*cal->FCompensation),
              R"({"lineDrop_mOhm":5.0,"freqPreemphasis":{"ownsObjects":true,"listHelper":[{"hz":1.0,"gain_dB":0.0},{"hz":100.0,"gain_dB":1.5}]}})");
    cal->FCompensation->FFreqPreemphasis->Clear();
    EXPECT_EQ(TJsonBase::ToJsonText(*cal->FCompensation), R"({"lineDrop_mOhm":5.0,"freqPreemphasis":{"ownsObjects":true}})");
    auto back = FromText<TCompensation>(TJsonBase::ToJsonText(*cal->FCompensation));
    ASSERT_TRUE(back && back->FFreqPreemphasis);
    EXPECT_EQ(back->FFreqPreemphasis->Count(), 0);
}

TEST(SeedDocuments, PlainConstructorsAreNotThePresets) {
    // Loading never applies a factory preset: an empty session is all zeros.
    TSimRoot plain;
    EXPECT_EQ(TJsonBase::ToJsonText(plain),
              R"({"schema":"wq-sim-1.1","version":"1.1.0","meta":{},"refs":{},)"
              R"("timebase":{"fsHz":0.0,"tTotalS":0.0,"rampInS":0.0,"rampOutS":0.0},"limits":{"imaxA":0.0,"vmaxV":0.0,"tmaxC":0.0},)"
              R"("targets":{"seiTargetNm":0.0,"cVLiteHystmV":0.0,"endCriteria":{"dVCellmV":0.0,"dRdynPct":0.0,"dTc":0.0}},)"
              R"("runFlags":{"enableSeiModel":false,"enableThermalModel":false,"recordWaveform":false},)"
              R"("steps":{"voltage":{"ownsObjects":true},"current":{"ownsObjects":true}},)"
              R"("microOverlay":{"enabled":false,"freqHzStart":0.0,"freqHzEnd":0.0,"ampRatioStartPct":0.0,"ampRatioEndPct":0.0,"zeroBased":false},)"
              R"("voltageRamp":{"enabled":false,"step":0.0,"startValue":0.0,"targetValue":0.0,"rampUpS":0.0,"rampDownS":0.0},)"
              R"("currentRamp":{"enabled":false,"step":0.0,"startValue":0.0,"targetValue":0.0,"rampUpS":0.0,"rampDownS":0.0}})");
    EXPECT_EQ(TJsonBase::ToJsonText(TCalRoot()),
              R"({"schema":"wq-cal-1.0","version":"1.0.0","adc":{"bits":0,"vref_V":0.0,"gain":0.0,"offset":0.0,"scale_V_per_count":0.0},)"
              R"("dac":{"bits":0,"vref_V":0.0,"gain":0.0,"offset":0.0,"scale_V_per_count":0.0},"shunt":{"r_mOhm":0.0,"ampGain":0.0},)"
              R"("compensation":{"lineDrop_mOhm":0.0,"freqPreemphasis":{"ownsObjects":true}}})");
}

// ---------------------------------------------------------------- load rules on real documents

TEST(SessionDocument, HandEditedFileLoadsByTheKeyRules) {
    TTempDir tmp;
    auto s = TJsonBase::LoadFromFile<TSimRoot>(Fixture("hand_edited.wqsim"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->schema(), "WQ-SIM-1.1");
    EXPECT_EQ(s->meta()->title(), "Bench run 25 \xC2\xB0" "C / rig A");
    EXPECT_EQ(s->timebase()->fs_hz(), 2000.0);
    EXPECT_EQ(s->timebase()->t_total_s(), 1800.5);
    EXPECT_EQ(s->timebase()->ramp_in_s(), 0.0);  // "ramp_in_s" reaches no field
    ASSERT_EQ(s->steps()->current()->Count(), 1);  // older list form: the "items" array
    EXPECT_EQ((*s->steps()->current())[0].i_mode(), "cc");
    ASSERT_EQ(s->steps()->voltage()->Count(), 1);
    EXPECT_EQ((*s->steps()->voltage())[0].hold_s(), 60.0);

    const std::string canonical =
        R"({"schema":"WQ-SIM-1.1","version":"1.1.0","meta":{"title":"Bench run 25 \u00B0C \/ rig A"},)"
        R"("refs":{"patternFile":"patterns\\custom.wqpat"},"timebase":{"fsHz":2000.0,"tTotalS":1800.5,"rampInS":0.0,"rampOutS":0.0},)"
        R"("limits":{"imaxA":0.0,"vmaxV":0.0,"tmaxC":0.0},)"
        R"("targets":{"seiTargetNm":0.0,"cVLiteHystmV":0.0,"endCriteria":{"dVCellmV":0.0,"dRdynPct":0.0,"dTc":0.0}},)"
        R"("runFlags":{"enableSeiModel":false,"enableThermalModel":false,"recordWaveform":false},)"
        R"("steps":{"voltage":{"ownsObjects":true,"listHelper":[{"vStart":3.0,"vEnd":3.6,"rate_mV_s":0.5,"hold_s":60.0}]},)"
        R"("current":{"ownsObjects":true,"listHelper":[{"iMode":"cc","iValueA":80.0,"vTargetV":0.0,"hystmV":0.0,"durationS":600.0}]}},)"
        R"("microOverlay":{"enabled":false,"freqHzStart":0.0,"freqHzEnd":0.0,"ampRatioStartPct":0.0,"ampRatioEndPct":0.0,"zeroBased":false},)"
        R"("voltageRamp":{"enabled":false,"step":0.0,"startValue":0.0,"targetValue":0.0,"rampUpS":0.0,"rampDownS":0.0},)"
        R"("currentRamp":{"enabled":false,"step":0.0,"startValue":0.0,"targetValue":0.0,"rampUpS":0.0,"rampDownS":0.0}})";
    EXPECT_EQ(Resave<TSimRoot>(Fixture("hand_edited.wqsim"), tmp), kBom + canonical);

    // The same text with a UTF-8 mark, or in UTF-16 with a mark, loads the same.
    const std::string text = ReadBytes(Fixture("hand_edited.wqsim"));
    for (const std::string& bytes : {kBom + text, Utf16(text, false), Utf16(text, true)}) {
        WriteBytes(tmp.Path("variant.wqsim"), bytes);
        EXPECT_EQ(Resave<TSimRoot>(tmp.Path("variant.wqsim"), tmp), kBom + canonical);
    }
}

TEST(SessionDocument, MissingPartsKeepPlainDefaults) {
    auto s = FromText<TSimRoot>(
        R"({"schema":"wq-sim-1.1","meta":{},"timebase":{"fsHz":1000.0},"steps":{"current":{"ownsObjects":true}}})");
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->FMicroOverlay->FEnabled);  // not the v1.1 preset
    EXPECT_EQ(s->FMicroOverlay->FFreqHzStart, 0.0);
    EXPECT_EQ(s->FSteps->FCurrent->Count(), 0);
    EXPECT_EQ(s->FVersion, "1.1.0");
    EXPECT_EQ(TJsonBase::ToJsonText(*s).substr(0, 56), R"({"schema":"wq-sim-1.1","version":"1.1.0","meta":{},"refs)");
    EXPECT_FALSE(FromText<TSimRoot>(R"({"refs":null})")->FRefs);
}

TEST(PatternDocument, SchemaAndNameAloneGiveTheCompleteSinusPattern) {
    auto p = FromText<TPatternRoot>(R"({"schema":"wq-pat-1.0","name":"Mine"})");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->FName, "Mine");
    auto sinus = TPatternRoot::CreateDefaultSinus();
    EXPECT_EQ(TJsonBase::ToJsonText(*p->FPattern), TJsonBase::ToJsonText(*sinus->FPattern));
    EXPECT_EQ(TJsonBase::ToJsonText(*p->FUnits), R"({"current":"A","voltage":"V","time":"s"})");

    // A part given in the file starts from that part's own defaults.
    auto q = FromText<TPatternRoot>(R"({"units":{"time":"ms"},"pattern":{"baseProfile":{"ccCurrentA":80}}})");
    EXPECT_EQ(TJsonBase::ToJsonText(*q->FUnits), R"({"time":"ms"})");
    EXPECT_EQ(q->pattern()->base_profile()->mode(), "CC_to_CVlite");
    EXPECT_EQ(q->pattern()->base_profile()->cc_current_a(), 80.0);

    auto sq = TPatternRoot::CreateDefaultRampedSquare();
    EXPECT_EQ(sq->FName, "Ramped Square Formation 51m");
    EXPECT_EQ(sq->FPattern->FType, "ramped_square");
    EXPECT_TRUE(sq->FPattern->FZeroBased);
}

TEST(CompanionDocuments, EdgeCasesOfLoading) {
    auto chem = FromText<TChemRoot>(R"({"schema":"wq-chem-1.0","chemistry":"NMC","cell":{"nominalV":3.7}})");
    ASSERT_TRUE(chem);
    EXPECT_EQ(TJsonBase::ToJsonText(*chem->FSeiModel),
              R"({"rateBase":0.0,"activationEnergy_eV":0.0,"scaleToNm":0.0,"alphaOver":0.0,"gammaCurrent":0.0,"refArea_cm2":0.0,"platingThresh_V":0.0})");
    EXPECT_EQ(chem->cell()->nominal_v(), 3.7);

    auto cal = FromText<TCalRoot>(R"({"schema":"wq-cal-1.0","compensation":{"lineDrop_mOhm":2,"freqPreemphasis":{"ownsObjects":true}}})");
    ASSERT_TRUE(cal);
    EXPECT_EQ(cal->FCompensation->FFreqPreemphasis->Count(), 0);
    EXPECT_EQ(cal->FCompensation->FLineDrop_mOhm, 2.0);

    auto def = TJsonBase::LoadFromFile<TDefaultsRoot>(Fixture("lab_rig_v1.wqdef"));
    ASSERT_TRUE(def);
    EXPECT_EQ(def->logging()->out_dir(), "./logs/");
    EXPECT_EQ(def->io_stack()->update_period_ms(), 10);

    try {
        FromText<TDefaultsRoot>(R"({"iOStack":{"updatePeriod_ms":10.5}})");
        FAIL() << "no error";
    } catch (const EConvertError& e) {
        EXPECT_STREQ(e.what(), "'10.5' is not a valid integer value");
    }
}

TEST(CompanionDocuments, CalibrationScaleUsesTheBitsJustSet) {
    auto cal = TCalRoot::CreateLabRigV1();
    EXPECT_EQ(cal->adc()->scale_v_per_count(), 5.0 / 65535.0);
    EXPECT_EQ(cal->dac()->scale_v_per_count(), 10.0 / 4095.0);
    EXPECT_EQ(cal->adc()->bits(), 16);
    EXPECT_EQ(cal->dac()->bits(), 12);
}
