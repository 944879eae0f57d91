// IP rule parts: masks of every width, the masking decoder, the descending order by masked
// address, validity and the stored form.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/IpRule.h"

using namespace ruletest;

namespace {

// Checks how an IpRule turns a width into a mask and applies it when decoding and comparing.
// MakeIpRule writes both fields directly, so tests can hold addresses with host bits and widths
// above 32, which the console limits wouldn't accept. Encoded and DecodeHex carry such rules
// through the five-byte stored form.
IpRule MakeIpRule(DWORD ip, BYTE sigBits)
{
    IpRule rule;
    rule.m_ip = ip;
    rule.m_sigBits = sigBits;
    return rule;
}

TEST(IpRule, MaskOfEveryWidthFrom0To32)
{
    // Width 0 is an edge of its own: in C++ a shift of a 32-bit value by 32 is undefined.
    EXPECT_EQ(IpRule::Mask(0), 0u);
    EXPECT_EQ(IpRule::Mask(1), 0x80000000u);
    EXPECT_EQ(IpRule::Mask(8), 0xFF000000u);
    EXPECT_EQ(IpRule::Mask(24), 0xFFFFFF00u);
    EXPECT_EQ(IpRule::Mask(31), 0xFFFFFFFEu);
    EXPECT_EQ(IpRule::Mask(32), 0xFFFFFFFFu);
    for (int bits = 1; bits <= 32; ++bits) {
        // Worked out in 64 bits and cut to 32: for 24 bits, 0xFFFFFFFF shifted by 8 is
        // 0xFFFFFFFF00, which leaves 0xFFFFFF00.
        const unsigned long long expected = (0xFFFFFFFFull << (32 - bits)) & 0xFFFFFFFFull;
        EXPECT_EQ(IpRule::Mask(static_cast<BYTE>(bits)), expected) << bits;
    }
    // Widths above 32 (only a decoded file holds them) still give a defined mask.
    EXPECT_EQ(IpRule::Mask(33), 0x80000000u);
}

struct DecodeCase {
    DWORD stored;
    BYTE sigBits;
    DWORD held;
};

TEST(IpRule, DecodeMasksTheAddressAndKeepsTheBits)
{
    const DecodeCase cases[] = {
        {Ip(10, 1, 2, 3), 8, Ip(10, 0, 0, 0)},
        {Ip(10, 1, 2, 3), 32, Ip(10, 1, 2, 3)},
        {Ip(10, 1, 2, 3), 0, 0},
        {Ip(192, 168, 1, 77), 24, Ip(192, 168, 1, 0)},
        {Ip(10, 1, 2, 3), 33, Ip(0, 0, 0, 0)},
    };
    for (const DecodeCase& c : cases) {
        IpRule rule;
        const std::string hex = Encoded(MakeIpRule(c.stored, c.sigBits));
        // Four address bytes and one for the width.
        ASSERT_EQ(DecodeHex(rule, hex).read, 5u);
        EXPECT_EQ(rule.m_ip, c.held) << hex;
        EXPECT_EQ(rule.m_sigBits, c.sigBits) << hex;
    }
}

TEST(IpRule, StoredFormAndTruncation)
{
    // The address is stored highest byte first, followed by the width: 16 is 0x10.
    EXPECT_EQ(Encoded(MakeIpRule(Ip(192, 168, 0, 0), 16)), "c0a8000010");
    ExpectPrefixesRefusedWith<IpRule>("c0a8000010", [](DWORD length) {
        return length < 4 ? "called from IpRule::Decode() at m_ip" : "called from IpRule::Decode() at m_sigBits";
    });
    IpRule rule;
    EXPECT_EQ(DecodeHex(rule, "c0a800").errors,
              "DecodeWord32(): premature end of input data|called from IpRule::Decode() at m_ip");
    // The buffer has room for the address only. Encode then reports 0 and not the four bytes that
    // did fit.
    BufferEncodeContext full(4);
    EXPECT_EQ(MakeIpRule(0, 0).Encode(full), 0u);
    EXPECT_EQ(modeltest::Errors(full), "EncodeByte(): out of space|called from IpRule::Encode() at m_sigBits");
}

TEST(IpRule, OrderIsDescendingByMaskedAddress)
{
    EXPECT_EQ(IpRule::CompareMasked(MakeIpRule(Ip(10, 0, 0, 0), 8), MakeIpRule(Ip(10, 0, 0, 0), 16)), 0);
    EXPECT_EQ(IpRule::CompareMasked(MakeIpRule(Ip(10, 1, 2, 3), 8), MakeIpRule(Ip(10, 9, 9, 9), 8)), 0);
    EXPECT_LT(IpRule::CompareMasked(MakeIpRule(Ip(10, 1, 0, 0), 16), MakeIpRule(Ip(10, 0, 0, 0), 8)), 0);
    // Since higher addresses come first, the rule for every address (0 under 0 bits) sorts behind
    // all narrower ones with a nonzero masked address.
    EXPECT_GT(IpRule::CompareMasked(MakeIpRule(0, 0), MakeIpRule(Ip(0, 0, 0, 1), 32)), 0);
    // Unsigned: the first octet 192 is above 10.
    EXPECT_LT(IpRule::CompareMasked(MakeIpRule(Ip(192, 168, 1, 0), 24), MakeIpRule(Ip(10, 0, 0, 0), 8)), 0);
    // Any address under 0 bits masks to 0.
    EXPECT_EQ(IpRule::CompareMasked(MakeIpRule(Ip(200, 1, 1, 1), 0), MakeIpRule(0, 0)), 0);
}

TEST(IpRule, ValidityAndMemberLimits)
{
    ErrorInfo errors;
    EXPECT_TRUE(MakeIpRule(0, 0).IsValid(errors));
    EXPECT_TRUE(MakeIpRule(0, 32).IsValid(errors));
    EXPECT_FALSE(errors.HasErrors());
    // The two valid widths before this left the error list empty, so the single error found below
    // comes from 33.
    EXPECT_FALSE(MakeIpRule(0, 33).IsValid(errors));
    ASSERT_EQ(errors.errors.size(), 1u);
    EXPECT_STREQ(errors.errors[0].c_str(), "IpRule::IsValid(): invalid significant bits value");

    IpRule rule;
    modeltest::ExpectRange(rule, {u"sigBits", 0, 32});
    modeltest::Console console(rule);
    EXPECT_EQ(console.Run(u"ip 10.1.2.3"), "");
    EXPECT_EQ(rule.m_ip, Ip(10, 1, 2, 3));
    EXPECT_NE(console.Query(u"?").find(" >  ip, IP address, default=0.0.0.0\r\n"), std::string::npos)
        << console.Query(u"?");
}

TEST(IpRule, AssignmentCopiesTheFailureWordAndFields)
{
    IpRule source = MakeIpRule(Ip(1, 2, 3, 4), 9);
    // A failure word in the source doesn't stop the assignment; it travels to the target along
    // with both fields.
    source.m_allocFailure = 12;
    IpRule target;
    target = source;
    EXPECT_EQ(target.m_ip, source.m_ip);
    EXPECT_EQ(target.m_sigBits, 9);
    EXPECT_EQ(target.m_allocFailure, 12u);
}

} // namespace
