// The invariant checks are live in this build: a format the table does not
// hold and a band of row groups that does not start on a group's first row
// end the program with the check's text.
#include <gtest/gtest.h>

#include <vector>

#include "base/check.h"
#include "composer/console/formats.h"
#include "composer/console/print.h"

TEST(InvariantChecks, AnUnknownOutputFormatEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(OutputFormatOf(12345), "check failed: .*output format of the table");
}

TEST(InvariantChecks, ABandOfRowGroupsOffItsFirstRowEndsTheProgram)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int width = 8, height = 6;
    std::vector<unsigned> source(16 * 6, 0x123456), out(width * height);
    ComposeSettings s = {};
    s.width = width;
    s.height = height;
    s.picNum = 2;
    s.viewNum = 2;
    s.pitch = 3;
    PrintPlan plan;
    ASSERT_EQ(PreparePrint(source.data(), 16, 6, s, 1, &plan), 0);
    ComposePrintRows(plan, 0, 3, out.data(), width);   // a whole group: fine
    EXPECT_DEATH(ComposePrintRows(plan, 1, 3, out.data(), width), "check failed: s.print \\|\\| first % 3 == 0");
    FreePrintPlan(&plan);
}

TEST(InvariantChecks, AFaultIsCountedAndTheProgramGoesOn)
{
    const int before = FaultsReported.load();
    ReportFault("test fault", 7);
    EXPECT_EQ(FaultsReported.load(), before + 1);
}
