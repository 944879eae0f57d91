// A test binary runs one shard of its tests (GTEST_TOTAL_SHARDS, GTEST_SHARD_INDEX). Tests that start
// the binary again to run one named test must not pass the shard on: once the shard is chosen, the
// variables are taken out of the environment that child processes inherit.
#include <gtest/gtest.h>

#include <cstdlib>

namespace {

class UnshardedChildren : public testing::Environment {
public:
    void SetUp() override
    {
        unsetenv("GTEST_TOTAL_SHARDS");
        unsetenv("GTEST_SHARD_INDEX");
    }
};

const testing::Environment* const registered = testing::AddGlobalTestEnvironment(new UnshardedChildren);

} // namespace
