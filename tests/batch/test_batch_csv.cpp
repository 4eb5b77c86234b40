// The CSV lines of wqsim-batch: one physical line per case, as many fields as the header.
#include <gtest/gtest.h>

#include <algorithm>

#include "batch/BatchProcess.h"
#include "batch/CaseResult.h"

TEST(BatchCsv, FieldsAreQuotedOnlyWhenNeededAndNeverBreakTheLine) {
    EXPECT_EQ(CsvField("Model 3"), "Model 3");
    EXPECT_EQ(CsvField("a,b"), "\"a,b\"");
    EXPECT_EQ(CsvField("say \"hi\""), "\"say \"\"hi\"\"\"");
    EXPECT_EQ(CsvField("two\r\nlines"), "two  lines");
}

TEST(BatchCsv, RowsOfRunAndFailedCasesMatchTheHeader) {
    TBatchCase c;
    c.Id = 7;
    c.Pack = {"id,1", "Ma\"ke", "Mo", "V  2024  60 kWh", "NMC"};
    c.Soc = {20, 80};
    c.Minutes = 0;
    TCaseResult ok;
    ok.Case = c;
    ok.End = TCaseEnd::TargetReached;
    ok.Pattern = "Custom LUT";
    ok.CRate = 1.6;
    ok.SimMin = 12.3456;
    ok.PsiMC = 1.23456;
    const TCaseResult bad = FailedCase(c, "pack, gone\nfor good");

    const size_t columns = CsvFields(CsvHeader()).size();
    for (const TCaseResult* r : {static_cast<const TCaseResult*>(&ok), &bad}) {
        const std::string row = CsvRow(*r);
        EXPECT_EQ(row.find('\n'), std::string::npos);
        const auto fields = CsvFields(row);
        ASSERT_EQ(fields.size(), columns) << row;
        EXPECT_EQ(fields[0], "7");
        EXPECT_EQ(fields[1], "id,1");
        EXPECT_EQ(fields[2], "Ma\"ke");
        EXPECT_EQ(fields[11], "auto");
    }
    const auto okFields = CsvFields(CsvRow(ok));
    EXPECT_EQ(okFields[13], "target_reached");
    EXPECT_EQ(okFields[14], "12.346");
    EXPECT_EQ(okFields[17], "1.2346");
    EXPECT_EQ(okFields.back(), "");
    const auto badFields = CsvFields(CsvRow(bad));
    EXPECT_EQ(badFields[13], "error");
    EXPECT_EQ(badFields[14], "");
    EXPECT_EQ(badFields.back(), "pack, gone for good");
}

TEST(BatchCsv, CurveColumnsFollowThePeakTemperature) {
    const auto header = CsvFields(CsvHeader());
    const auto at = [&](const char* name) { return size_t(std::find(header.begin(), header.end(), name) - header.begin()); };
    ASSERT_LT(at("peak_temp_c"), header.size());
    EXPECT_EQ(at("curve_min"), at("peak_temp_c") + 1);
    EXPECT_EQ(at("curve_avg_kw"), at("peak_temp_c") + 2);
    EXPECT_EQ(at("curve_source"), at("peak_temp_c") + 3);
    EXPECT_EQ(at("saved_vs_curve_min"), at("peak_temp_c") + 4);
    EXPECT_EQ(at("message"), at("peak_temp_c") + 5);

    TCaseResult r;
    r.End = TCaseEnd::TargetReached;
    r.SimMin = 20.25;
    r.CurveMin = 27.5;
    r.CurveAvgKW = 124.44;
    r.CurvePublished = true;
    struct Case {
        TCaseEnd end;
        bool published, curveKnown;
        std::vector<std::string> fields;  // curve_min .. saved_vs_curve_min
    } cases[] = {
        {TCaseEnd::TargetReached, true, true, {"27.50", "124.4", "published", "7.25"}},
        {TCaseEnd::SessionTime, false, true, {"27.50", "124.4", "model", ""}},  // no time to set against it
        {TCaseEnd::TargetReached, false, false, {"", "", "model", ""}},         // a curve with no power in the window
    };
    for (const Case& c : cases) {
        r.End = c.end;
        r.CurvePublished = c.published;
        if (!c.curveKnown) r.CurveMin = r.CurveAvgKW = std::nullopt;
        const auto f = CsvFields(CsvRow(r));
        EXPECT_EQ(std::vector<std::string>(f.begin() + long(at("curve_min")), f.begin() + long(at("message"))), c.fields);
    }
}
