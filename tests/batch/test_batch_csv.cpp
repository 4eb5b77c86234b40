// The CSV lines of wqsim-batch: one physical line per case, as many fields as the header.
#include <gtest/gtest.h>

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
