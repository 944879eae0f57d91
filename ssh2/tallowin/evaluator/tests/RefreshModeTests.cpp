// Load Defaults through RefreshControls: mode 0 keeps every value, mode 1 resets the record, its inline
// records and what it reaches through windows of their own (passwords), mode 2 resets everything below.
#include "TestTree.h"

#include <vector>

using namespace testtree;

namespace {

// A record that notes the modes it is refreshed with.
class Leaf : public MemberMapEvaluator {
public:
    Leaf() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override { map.Insert(MemberInfo(u"count", &count, 5)); }
    void RefreshControls(INT mode) override
    {
        modes.push_back(mode);
        MemberMapEvaluator::RefreshControls(mode);
    }
    DWORD count = 0;
    std::vector<INT> modes;
};

// An inline record that holds a record with a page of its own.
class Inner : public MemberMapEvaluator {
public:
    Inner() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(MemberInfo(u"count", &count, 6));
        map.Insert(MemberInfo(u"deep", &deep));
    }
    DWORD count = 0;
    Leaf deep;
};

class Shown : public MemberMapEvaluator {
public:
    Shown() { SetDefaults(false); }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(MemberInfo(u"count", &count, 7));
        map.Insert(MemberInfo(u"inner", &inner).UpdateInlineFlag());
        map.Insert(MemberInfo(u"own", &own));
        map.Insert(MemberInfo(u"password", &password));
    }
    DWORD count = 0;
    Inner inner;
    Leaf own;
    TestReversiblePassword password;
};

struct Values {
    DWORD shown, inner, deep, own;
    bool passwordSet;
    bool operator==(const Values&) const = default;
};

Values Changed(Shown& record)
{
    record.count = 70;
    record.inner.count = 60;
    record.inner.deep.count = 50;
    record.own.count = 40;
    record.password.SetPlaintext(reinterpret_cast<const BYTE*>("secret"), 6);
    return {70, 60, 50, 40, true};
}

Values Read(const Shown& record)
{
    return {record.count, record.inner.count, record.inner.deep.count, record.own.count,
            !record.password.IsDefault()};
}

TEST_F(TreeFixture, RefreshModesResetWhatTheirModeNames)
{
    struct Case {
        INT mode;
        Values expected;  // after the refresh of a record whose every value was changed
        std::vector<INT> ownModes;  // the modes the records with pages of their own are refreshed with
    };
    const Values changed{70, 60, 50, 40, true};
    const Case cases[] = {
        {0, changed, {}},
        {1, {7, 6, 50, 40, false}, {}},
        {2, {7, 6, 5, 5, false}, {2}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.mode);
        Shown record;
        ASSERT_EQ(Changed(record), changed);
        ASSERT_EQ(Read(record), changed);
        record.RefreshControls(test.mode);
        EXPECT_EQ(Read(record), test.expected);
        EXPECT_EQ(record.own.modes, test.ownModes);
        EXPECT_EQ(record.inner.deep.modes, test.ownModes);
    }
}

} // namespace
