/*
 * Checks how the collector ErrorInfo joins its three lists into one text, what Clear resets, and
 * how a nonzero af_ blocks further entries. Some tests write af_ directly to put the collector or
 * a text into the failed state, so no allocation has to fail for them.
 */
#include "DuDarLib/ErrorInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string InfoText(const DuDarString& s) { return std::string(s.c_str(), s.size()); }

TEST(ErrorInfo, FormatPutsSeparatorsOnlyInsideAGroup)
{
    ErrorInfo info;
    info.AddError("a");
    info.AddError("b");
    info.AddWarning("c");
    info.AddError("d", info.infos);
    // The separator stands between the two errors only; the warning follows "b" directly, because
    // groups are joined back to back.
    EXPECT_EQ(InfoText(info.Format("\n")), "[Error] a\n[Error] b[Warning] c[Info] d");
    EXPECT_EQ(InfoText(info.Join(info.errors, "- ", ", ")), "- a, - b");
}

TEST(ErrorInfo, EmptyCollectorFormatsToEmptyText)
{
    ErrorInfo info;
    EXPECT_EQ(info.Format("\n").size(), 0u);
    EXPECT_FALSE(info.HasErrors());
}

TEST(ErrorInfo, ClearEmptiesEveryListAndTheMarker)
{
    ErrorInfo info;
    info.AddError("a");
    info.AddWarning("b");
    info.af_ = 7;
    info.Clear();
    EXPECT_EQ(info.af_, 0u);
    EXPECT_EQ(info.errors.size() + info.warnings.size() + info.infos.size(), 0u);
    info.AddError("after");
    EXPECT_EQ(InfoText(info.Format("|")), "[Error] after");
}

TEST(ErrorInfo, FailedCollectorAcceptsNothingAndFormatsEmpty)
{
    ErrorInfo info;
    info.AddError("kept");
    info.af_ = 48;
    // The result is af_ itself. The entry added earlier stays, so HasErrors still reports it
    // although Format gives nothing.
    EXPECT_EQ(info.AddError("dropped"), 48u);
    EXPECT_EQ(info.errors.size(), 1u);
    EXPECT_EQ(info.Format("\n").size(), 0u);
    EXPECT_TRUE(info.HasErrors());
}

TEST(ErrorInfo, TextCarryingAFailureFailsTheCollector)
{
    ErrorInfo info;
    DuDarString failed;
    failed.af_ = 33;
    EXPECT_EQ(info.Add(failed, info.errors), 33u);
    EXPECT_EQ(info.af_, 33u);
    EXPECT_EQ(info.errors.size(), 0u);
}

} // namespace
