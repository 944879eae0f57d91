// The share password's byte vectors overwrite every block they give up with random bytes, also in
// copies of it.
#include "ssh2/tallowin/model/SharePasswordEvaluator.h"
#include "foundation/DuDarRandom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace {

// True when the vector's free callback leaves a filled block neither as it was nor all zero.
bool RandomisesWhatItFrees(const datavect<BYTE>& bytes)
{
    const DuDarFreeCallback wipe = bytes.free_callback();
    if (wipe == nullptr)
        return false;
    BYTE block[40];
    std::memset(block, 0xA5, sizeof(block));
    wipe(block, sizeof(block));
    const auto all = [&block](BYTE value) {
        return std::all_of(std::begin(block), std::end(block), [value](BYTE b) { return b == value; });
    };
    return !all(0xA5) && !all(0);
}

TEST(SharePassword, FreshCopiedAndAssignedPasswordsWipeWithRandomBytes)
{
    ErrorInfo init;
    ASSERT_TRUE(DuDarRandom::Init(init));
    SharePasswordEvaluator set;
    const BYTE secret[] = {'s', 'e', 'c', 'r', 'e', 't'};
    set.SetPlaintext(secret, sizeof(secret));
    ASSERT_FALSE(set.IsDefault());
    const SharePasswordEvaluator fresh;
    const SharePasswordEvaluator copyOfSet(set);
    const SharePasswordEvaluator copyOfFresh(fresh);
    SharePasswordEvaluator assigned;
    assigned = set;
    SharePasswordEvaluator cleared(set);
    cleared = fresh;

    const struct {
        const char* name;
        const SharePasswordEvaluator& password;
    } cases[] = {
        {"set", set},
        {"fresh", fresh},
        {"copy of a set password", copyOfSet},
        {"copy of a fresh password", copyOfFresh},
        {"assigned a set password", assigned},
        {"set, then assigned a fresh password", cleared},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(RandomisesWhatItFrees(c.password.encrypted)) << c.name;
        EXPECT_TRUE(RandomisesWhatItFrees(c.password.plain)) << c.name;
    }
}

} // namespace
