// The upload's read-ahead over real files: whatever is prefetched, the blocks taken are the
// consecutive slices that direct reads of the same sizes give, a peek shows the block taken next
// or nothing, and a failed read is reported when its block is taken.
#include "sftp/ReadAhead.h"
#include "sftp/tests/TestSession.h"

#include <gtest/gtest.h>

#include <vector>

using namespace SftpTest;

namespace {

struct Step {
    uint32_t prefetch; // 0: no prefetch before the take
    uint32_t take;
};

struct ReadAheadCase {
    const char* name;
    size_t fileSize;
    std::vector<Step> steps;
};

class ReadAheadBlocks : public testing::TestWithParam<ReadAheadCase> {};

TEST_P(ReadAheadBlocks, AreTheSlicesDirectReadsWouldGive)
{
    const ReadAheadCase& c = GetParam();
    TempDir dir;
    const std::string bytes = Pattern(c.fileSize, 3);
    WriteFile(dir.File("f"), bytes);
    KvLib::FileHandle file(W(dir.File("f")), GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ);
    ASSERT_FALSE(file.Failed());
    SFTP::ReadAhead source(file);
    size_t offset = 0;
    for (const Step& step : c.steps) {
        if (step.prefetch != 0)
            source.Prefetch(step.prefetch);
        const std::string peeked(source.Peek(step.take));
        std::string block = "stale";
        ASSERT_TRUE(source.Take(step.take, block));
        const std::string expected = bytes.substr(std::min(offset, bytes.size()), step.take);
        ASSERT_EQ(block.size(), expected.size()) << "at offset " << offset;
        EXPECT_TRUE(block == expected) << "at offset " << offset;
        EXPECT_TRUE(peeked.empty() || peeked == expected) << "peeked at offset " << offset;
        offset += block.size();
    }
    EXPECT_EQ(offset, bytes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ReadAheadBlocks,
    testing::Values(
        // the steady state: the block read while waiting is the one sent next, then the end
        ReadAheadCase{"SameSize", 10000, {{4000, 4000}, {4000, 4000}, {4000, 4000}, {4000, 4000}}},
        // the block size grew after the prefetch: the take tops it up
        ReadAheadCase{"Grown", 9000, {{1000, 3000}, {2000, 5000}, {0, 5000}, {0, 5000}}},
        // it shrank: the rest stays for the next blocks, a prefetch adds nothing meanwhile
        ReadAheadCase{"Shrunk", 9000, {{6000, 1000}, {6000, 2000}, {6000, 2500}, {6000, 4000}, {6000, 10}}},
        // no prefetch at all, and an empty file
        ReadAheadCase{"NoPrefetch", 2500, {{0, 1000}, {0, 1000}, {0, 1000}, {0, 1000}}},
        ReadAheadCase{"EmptyFile", 0, {{1000, 1000}, {0, 1000}}}),
    [](const testing::TestParamInfo<ReadAheadCase>& info) { return std::string(info.param.name); });

TEST(ReadAheadFailure, AFailedPrefetchIsReportedWhenItsBlockIsTaken)
{
    TempDir dir;
    WriteFile(dir.File("f"), Pattern(5000));
    // opened for writing only, so every read fails
    KvLib::FileHandle file(W(dir.File("f")), GENERIC_WRITE, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ);
    ASSERT_FALSE(file.Failed());
    SFTP::ReadAhead source(file);
    source.Prefetch(1000);
    std::string block = "kept";
    EXPECT_FALSE(source.Take(1000, block));
    EXPECT_EQ(block, "kept");
    EXPECT_TRUE(file.Failed());
    EXPECT_NE(file.ErrorCode(), 0u);
}

} // namespace
