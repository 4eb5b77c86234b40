// The two chemistry-template readers: what each takes from a template, numbers given as
// text with a decimal comma, and what each does with broken or incomplete files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/Exceptions.h"
#include "common/Locale.h"
#include "support/TempDir.h"
#include "docs/uChemTemplateImport.h"
#include "support/TestPaths.h"

namespace {
const std::string kFixture = FixturesDir() + "/chem/template_five.wqchem";

std::string Template(const std::string& recommended, const std::string& values, const std::string& extra = "") {
    return R"({"schema":"ondrix.chem_template.v0","recommended":)" + recommended + R"(,"lut":{"values":)" + values +
           "}" + extra + "}";
}
}  // namespace

TEST(ChemTemplateImport, NumbersAsTextWithPointOrComma) {
    ScopedDecimalSeparator comma{','};  // the reader does not depend on the user's format
    struct Case {
        const char* text;
        bool ok;
        double value;
    } cases[] = {{"2,5", true, 2.5}, {" 2.5 ", true, 2.5}, {"-0,1", true, -0.1}, {"1e3", true, 1000},
                 {"", false, 0},     {"abc", false, 0},    {"2,5,1", false, 0},  {"nan", false, 0}};
    for (const Case& c : cases) {
        double v = -1;
        EXPECT_EQ(TryParseFloatAny(c.text, v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_DOUBLE_EQ(v, c.value) << c.text;
        }
    }
}

TEST(ChemTemplateImport, ExtrasFromTheFixture) {
    const TChemTemplateExtras t = LoadChemTemplateV0FromFile(kFixture);
    ASSERT_TRUE(t.Ok) << t.Err;
    EXPECT_EQ(t.IminA, 0.5);  // "0,5"
    EXPECT_EQ(t.ImaxA, 2.5);  // "2,5"
    EXPECT_EQ(t.FreqHz, 4);
    EXPECT_EQ(t.NominalV, 3.6);
    EXPECT_EQ(t.CapacityAh, 5);
    EXPECT_EQ(t.ElectrodeAreaCm2, 120);
    EXPECT_EQ(t.DomainId, "lab");
    EXPECT_EQ(t.SubDomain, "NMC");
    EXPECT_EQ(t.ProfileName, "Acme_Cell5_Long");
    EXPECT_EQ(t.PackVoltV, 0);
    EXPECT_EQ(t.SeriesCount, 110);
    EXPECT_EQ(t.ParallelCnt, 2);  // "2"
    EXPECT_EQ(t.ILimitMinA, 1.25);
    EXPECT_EQ(t.ILimitMaxA, 3);
    EXPECT_EQ(t.RampProfile, "S-curve");
    EXPECT_EQ(t.RampUpS, 12.5);
    EXPECT_EQ(t.EstDurS, 900);
    EXPECT_TRUE(t.HasLUT);
    EXPECT_EQ(t.LUT, (std::vector<double>{0, 0.25, 1.2, -0.1, 0.5}));  // as written
}

TEST(ChemTemplateImport, ExtrasRejectionsAndDefaults) {
    EXPECT_EQ(ParseChemTemplateV0("not json").Err, "JSON parse failed");
    EXPECT_EQ(ParseChemTemplateV0("[1]").Err, "JSON parse failed");
    EXPECT_EQ(ParseChemTemplateV0(std::string(100000, '{')).Err, "JSON parse failed");
    EXPECT_EQ(ParseChemTemplateV0(R"({"schema":"wq-chem-1.0"})").Err, "schema mismatch");
    EXPECT_FALSE(ParseChemTemplateV0(R"({})").Ok);

    // Sections that are not objects count as absent; pack and wqsim defaults only with a section.
    const TChemTemplateExtras bare =
        ParseChemTemplateV0(R"({"schema":"ONDRIX.CHEM_TEMPLATE.V0","recommended":[1],"pack":"x","lut":{"values":{}}})");
    ASSERT_TRUE(bare.Ok);
    EXPECT_EQ(bare.ImaxA, 0);
    EXPECT_EQ(bare.ParallelCnt, 0);
    EXPECT_EQ(bare.RampProfile, "");
    EXPECT_FALSE(bare.HasLUT);
    const TChemTemplateExtras withParts =
        ParseChemTemplateV0(R"({"schema":"ondrix.chem_template.v0","pack":{"series_count":2.5},"wqsim":{}})");
    EXPECT_EQ(withParts.ParallelCnt, 1);
    EXPECT_EQ(withParts.SeriesCount, 2);  // rounded half to even
    EXPECT_EQ(withParts.RampProfile, "Linear");

    // A table value that is not a number is an error, not a silent 0.
    EXPECT_THROW(ParseChemTemplateV0(Template("{}", R"([0.5, "0,5"])")), EConvertError);
    EXPECT_THROW(LoadChemTemplateV0FromFile("/nonexistent/wqsim/t.wqchem"), Exception);
}

TEST(ChemTemplateImport, WindowStateClampsTheTableAndReadsEveryPart) {
    const auto s = ReadChemTemplateState(kFixture);
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->LUT, (std::vector<double>{0, 0.25, 1, 0, 0.5}));
    EXPECT_EQ(s->Imin, 0.5);
    EXPECT_EQ(s->Imax, 2.5);
    EXPECT_EQ(s->CycleMs, 250.4);
    EXPECT_EQ(s->CellVNom, 3.6);
    EXPECT_EQ(s->CellCapAh, 5);
    EXPECT_EQ(s->SeriesCount, 110);
    EXPECT_EQ(s->ParallelCnt, 2);
    EXPECT_EQ(s->ILimitMaxA, 3);
    EXPECT_EQ(s->RampDownS, 20);
}

TEST(ChemTemplateImport, WindowStateAcceptsOnlyAPlayableTemplate) {
    TTempDir tmp;
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {Template(R"({"cycle_period_ms":100})", "[0.5, 1]"), true},
        {Template(R"({"cycle_period_ms":"100"})", R"(["0,5", "x", true, null])"), true},
        {Template(R"({"cycle_period_ms":100})", "[0.5]"), false},
        {Template(R"({"cycle_period_ms":0})", "[0, 1]"), false},
        {Template(R"({"cycle_period_ms":-5})", "[0, 1]"), false},
        {Template(R"({})", "[0, 1]"), false},
        {Template("[]", "[0, 1]"), false},
        {R"({"schema":"ondrix.chem_template.v0","recommended":{"cycle_period_ms":100}})", false},
        {R"({"schema":"other","recommended":{"cycle_period_ms":100},"lut":{"values":[0,1]}})", false},
        {"{\"schema\":\"ondrix.chem_template.v0\",\"recommended\":{\"cycle_per", false},
        {std::string(10u << 20, '['), false},
        {"", false},
    };
    for (const Case& c : cases) {
        WriteBytes(tmp.Path("t.wqchem"), c.text);
        EXPECT_EQ(ReadChemTemplateState(tmp.Path("t.wqchem")).has_value(), c.accepted) << c.text.substr(0, 120);
    }
    EXPECT_FALSE(ReadChemTemplateState(tmp.Path("missing.wqchem")).has_value());
    EXPECT_FALSE(ReadChemTemplateState(tmp.Root()).has_value());  // a folder

    // Unreadable table values count as 0; the defaults of the parts the file leaves out.
    WriteBytes(tmp.Path("t.wqchem"), Template(R"({"cycle_period_ms":"100"})", R"(["0,5", "x", true, null])"));
    const auto s = ReadChemTemplateState(tmp.Path("t.wqchem"));
    ASSERT_TRUE(s.has_value());
    EXPECT_EQ(s->LUT, (std::vector<double>{0.5, 0, 0, 0}));
    EXPECT_EQ(s->Imin, 0);
    EXPECT_EQ(s->Imax, 1);
    EXPECT_EQ(s->ParallelCnt, 1);
    EXPECT_EQ(s->RampProfile, "Linear");
}
