// Group and account records cut at every byte: each strict prefix fails with the codec's own
// exception.
#include "HandWrittenRecords.h"

#include "ssh2/tallowin/codec/CodecExceptions.h"

#include <gtest/gtest.h>

namespace {

using namespace accesstest;

// Each case pairs a function that builds a complete record with one that decodes it, and a single
// parameterised test feeds every shorter prefix of the record to that decoder.
struct RecordCutCase {
    const char* name;
    std::string (*record)();
    void (*decode)(CryptoPP::BufferedTransformation& in);
};

void DecodeWindowsGroup(CryptoPP::BufferedTransformation& in)
{
    Group group;
    DWORD priority = 100;
    DecodeGroup(in, group, &priority, "4.03");
}

void DecodeVirtualAccount(CryptoPP::BufferedTransformation& in)
{
    VirtAccount account;
    DecodeAccount(in, account, "4.03");
}

class RecordCut : public testing::TestWithParam<RecordCutCase> {};

TEST_P(RecordCut, AtAnyByteFails)
{
    const std::string whole = GetParam().record();
    for (size_t length = 0; length < whole.size(); ++length) {
        // Needs a name of its own: StringStore only refers to the string, and a temporary would be
        // gone before the decoder reads it.
        const std::string cut = whole.substr(0, length);
        CryptoPP::StringStore in(cut);
        // An exception of an unrelated type, such as one from Crypto++, fails the test as well.
        EXPECT_THROW(GetParam().decode(in), CfgEncDec::CEncodeDecodeException) << length;
    }
}

// GoogleTest builds the test names from these strings, so they have to be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Records, RecordCut,
                         testing::Values(RecordCutCase{"WindowsGroup", HandWrittenWindowsGroup, DecodeWindowsGroup},
                                         RecordCutCase{"VirtualAccount", HandWrittenVirtualAccount,
                                                       DecodeVirtualAccount}),
                         [](const testing::TestParamInfo<RecordCutCase>& info) { return info.param.name; });

} // namespace
