// Enumeration infos, singletons, member descriptors and validator chains.
#include "TestTree.h"

#include "foundation/DnsNameChecker.h"

using namespace testtree;

namespace {

// An enumeration in which values 1 and 2 have two names each, so tests can tell primary names from
// alternate ones. The singleton base allows one living instance, so each test builds its own and
// lets it go.
class DefaultYesNo : public EnumInfo, public virtual Singleton<DefaultYesNo> {
public:
    DefaultYesNo() : EnumInfo(u"DefaultYesNo")
    {
        for (auto [name, value] : {std::pair{u"default", 0u}, std::pair{u"yes", 1u}, std::pair{u"no", 2u}}) {
            AddValue(name, value, u"");
            // Names added without this step stay alternates, as true and false do below.
            SetPrimaryName(value, name);
        }
        AddValue(u"true", 1, u"");
        AddValue(u"false", 2, u"");
    }
};

TEST(EnumInfos, DescribeTypeListsPrimaryThenAlternateNames)
{
    DefaultYesNo info;
    // true was added before false but is listed after it, so alternate names do not keep the order
    // in which they were added.
    EXPECT_EQ(ToUtf8(info.DescribeType()), "DefaultYesNo enumeration type:\r\n"
                                       "  default (0), yes (1), no (2)\r\n"
                                       "  Alternate names: false (2), true (1)\r\n");
    EXPECT_EQ(ToUtf8(BooleanEnumInfo::Instance().DescribeType()), "Boolean enumeration type:\r\n  false (0), true (1)\r\n");
}

TEST(EnumInfos, LookupsAreCaseSensitiveAndNeedPrimaryNames)
{
    const EnumInfo& boolean = BooleanEnumInfo::Instance();
    DWORD value = 0;
    std::u16string name;
    EXPECT_FALSE(boolean.FindName(u"True", value));
    EXPECT_FALSE(boolean.FindByValue(2, name));
    EXPECT_TRUE(boolean.FindByValue(1, name));
    EXPECT_EQ(name, u"true");
    std::u16string caption;
    // red has no separate caption and gives its own name, while the alternate name crimson carries
    // one of its own.
    EXPECT_TRUE(ColourEnumInfo::Instance().FindCaption(u"red", caption));
    EXPECT_EQ(caption, u"red");
    EXPECT_TRUE(ColourEnumInfo::Instance().FindCaption(u"crimson", caption));
    EXPECT_EQ(caption, u"Crimson red");
    // The entry already in the vector must disappear: GetPrimaryNames replaces the contents
    // instead of appending to them.
    std::vector<std::u16string> primary{u"old"};
    ColourEnumInfo::Instance().GetPrimaryNames(primary);
    EXPECT_EQ(primary, (std::vector<std::u16string>{u"red", u"green", u"blue"}));
}

TEST(EnumInfos, DescribeValuesRefusesUnknownNames)
{
    try {
        BooleanEnumInfo::Instance().DescribeValues({u"maybe"});
        // Reached only when nothing was thrown; without it a silent return would pass the test.
        FAIL();
    } catch (const EvaluationErr& error) {
        EXPECT_EQ(ToUtf8(error.Text()), "EnumInfo::DescribeValues() - unrecognized value name");
    }
}

TEST(EnumInfos, EmptyTypesSayTheyHaveNoNames)
{
    struct Bare : EnumInfo, virtual Singleton<Bare> {
        Bare() : EnumInfo(u"Bare") {}
    } bare;
    EXPECT_EQ(ToUtf8(bare.DescribeType()), "Bare enumeration type:\r\n  (no primary names or alternate names)\r\n");
}

TEST(EnumInfos, OneInstanceAtATime)
{
    {
        DefaultYesNo first;
        // first is still alive here, so a second construction has to throw. After the block ends,
        // the same construction must succeed, which shows that the destructor gives up the claim.
        EXPECT_THROW(DefaultYesNo(), Singleton<DefaultYesNo>::AlreadyExists);
    }
    EXPECT_NO_THROW(DefaultYesNo());
}

TEST(EnumInfos, ByteFromResult)
{
    const ColourEnumInfo& info = ColourEnumInfo::Instance();
    ExpressionResult result;
    // 99 is not a Colour value, so a successful conversion visibly overwrites it.
    BYTE value = 99;
    result.SetNumber(2);
    EXPECT_TRUE(EnumByteFromResult(result, value, info));
    EXPECT_EQ(value, 2);
    result.SetLiteral(u"crimson");
    EXPECT_TRUE(EnumByteFromResult(result, value, info));
    EXPECT_EQ(value, 0);
    result.SetNumber(7);  // only an alternate name
    EXPECT_FALSE(EnumByteFromResult(result, value, info));
    // The text matches a primary name, but a String is refused where a Literal is accepted. The
    // value stays at the 0 that crimson stored.
    result.SetString(u"red");
    EXPECT_FALSE(EnumByteFromResult(result, value, info));
    EXPECT_EQ(value, 0);
}

TEST(Validators, RangeMessagesNameTheLimits)
{
    MemberInfo member;
    std::u16string error;
    RangeValidator small(0, 32);
    // With the second argument false, 33 passes although it is outside 0 to 32; the same value is
    // refused once the argument is true.
    EXPECT_TRUE(small.CheckWord32(member, false, 33, error));
    EXPECT_FALSE(small.CheckWord32(member, true, 33, error));
    EXPECT_EQ(ToUtf8(error), "The value must be between 0 and 32.");
    RangeValidator wide(1, 4294967295u);
    EXPECT_FALSE(wide.CheckWord32(member, true, 0, error));
    EXPECT_EQ(ToUtf8(error), "The value must be between 1 and 0xffffffff.");
    // Limits up to 999999 print in decimal and larger ones as eight hexadecimal digits, so 1000000
    // becomes 0x000f4240.
    EXPECT_EQ(ToUtf8(RangeValidator::RangeMessage(0, 999999)), "The value must be between 0 and 999999.");
    EXPECT_EQ(ToUtf8(RangeValidator::RangeMessage(0, 1000000)), "The value must be between 0 and 0x000f4240.");
}

TEST(Validators, ConditionalChainRequiresTextOnlyWhileTheConditionHolds)
{
    DWORD mode = 0;
    std::u16string text;
    MemberInfo member(u"text", &text, u"");
    // The condition watches mode through its address, so assigning mode below switches the
    // requirement on without touching the member again.
    member.SetCondition(new FieldEqualsCondition<DWORD>(&mode, 1));
    auto chain = std::make_unique<ConditionalValidator>();
    // The alternative chain is consulted while the condition holds; with mode at 0 the empty text
    // passes.
    chain->m_alternative = std::make_unique<NonEmptyValidator>();
    std::u16string error;
    EXPECT_TRUE(chain->ChainCheckWideString(member, true, u"", error));
    mode = 1;
    EXPECT_FALSE(chain->ChainCheckWideString(member, true, u"", error));
    EXPECT_EQ(ToUtf8(error), "This field cannot be left empty");
    EXPECT_TRUE(chain->ChainCheckWideString(member, true, u"x", error));
    member.SetCondition(nullptr); // a builder that ran out of memory
    EXPECT_TRUE(chain->ChainCheckWideString(member, true, u"", error));
}

TEST(Validators, NextChainMustHoldToo)
{
    MemberInfo member;
    auto chain = std::make_unique<RangeValidator>(0, 100);
    chain->m_next = std::make_unique<RangeValidator>(10, 20);
    std::u16string error;
    EXPECT_TRUE(chain->ChainCheckWord32(member, true, 15, error));
    // 50 satisfies the first link, 0 to 100, and fails the second, 10 to 20. The message comes
    // from the link that refused.
    EXPECT_FALSE(chain->ChainCheckWord32(member, true, 50, error));
    EXPECT_EQ(ToUtf8(error), "The value must be between 10 and 20.");
}

TEST(Validators, DnsNamesAreCheckedWhenFinal)
{
    MemberInfo member;
    DnsNameValidator dns(DnsAllowWildcard);
    std::u16string error;
    EXPECT_TRUE(dns.CheckWideString(member, true, u"*.example.com", error));
    // A trailing dot passes while the input is not final.
    EXPECT_TRUE(dns.CheckWideString(member, false, u"host.", error));
    EXPECT_FALSE(dns.CheckWideString(member, true, u"bad name", error));
    EXPECT_EQ(ToUtf8(error), "Data consists of unacceptable characters or is in an invalid format for a DNS name.");
}

TEST(MemberDescriptors, CopiesShareTheirValidatorUntilTheLastGoes)
{
    // Counts living validators through a reference to the test's own counter, so the count can
    // still be read after the last validator is gone.
    struct Counted : FieldValidator {
        explicit Counted(int& alive) : alive(alive) { ++alive; }
        ~Counted() override { --alive; }
        int& alive;
    };
    int alive = 0;
    {
        DWORD field = 0;
        MemberInfo original(u"n", &field, 0);
        original.m_validator = ValidatorRef::Create(new Counted(alive));
        {
            MemberInfo copy = original;
            MemberInfo second = copy;
        }
        // Both copies have been destroyed by now, yet the validator lives on because original
        // still refers to it.
        EXPECT_EQ(alive, 1);
    }
    EXPECT_EQ(alive, 0);
}

TEST(MemberDescriptors, DefaultsOfTextKinds)
{
    DuDarString buffer("abc");
    MemberInfo member(u"b", &buffer, DuDarString("abc"), 65001);
    EXPECT_TRUE(member.IsDefault());
    buffer = DuDarString("abd");
    EXPECT_FALSE(member.IsDefault());
    EXPECT_FALSE(MemberInfo().IsDefault());
    MemberMap map;
    map.InsertSeparator();
    map.Insert(member);
    // A second descriptor under the same name joins Order, making three entries with the
    // separator, but Index keeps the first one. Find therefore still returns the default "abc".
    map.Insert(MemberInfo(u"b", &buffer, DuDarString("other"), 65001));
    EXPECT_EQ(map.Index().size(), 1u);
    EXPECT_EQ(map.Order().size(), 3u);
    EXPECT_STREQ(map.Find(u"b")->m_bufferDefault.c_str(), "abc");
}

} // namespace
