// Reading typed texts back into a record: the conversion by member kind, the validator chain in
// lenient and final mode, the record told after every store, byte members that never keep a number
// that is no byte, and the final check of a whole record with its nested record.
#include "ProbeRecord.h"

#include "ssh2/tallowin/pages/MemberPage.h"
#include "ssh2/tallowin/pages/PageWindows.h"

#include <gtest/gtest.h>

namespace {

using probe::Probe;

std::string HexEncode(const std::string& bytes)
{
    const std::u16string hex =
        HexEncodeBytes(reinterpret_cast<const BYTE*>(bytes.data()), static_cast<DWORD>(bytes.size()));
    return std::string(hex.begin(), hex.end());
}

// The stored value of a member as text, for the tables.
std::string Stored(Probe& record, const std::u16string& name)
{
    MemberInfo& member = record.AccessMemberInfo(name);
    switch (member.m_kind) {
    case KindWord32:
        return std::to_string(*member.m_word32);
    case KindByte:
    case KindByteEnum:
        return std::to_string(*member.m_byte);
    case KindWideString:
        return std::string(member.m_wide->begin(), member.m_wide->end());
    case KindNarrowString:
        return *member.m_narrow;
    case KindBufferString:
        return std::string(member.m_buffer->c_str(), member.m_buffer->size()) + "|" +
               std::to_string(member.m_buffer->c_str()[member.m_buffer->size()]);
    case KindBinaryString:
        return HexEncode(*member.m_narrow);
    default:
        return "?";
    }
}

struct Conversion {
    const char16_t* member;
    const char16_t* typed;
    const char* stored;
};

// Final mode, so each row also passes the member's validators.
const Conversion Conversions[] = {
    {u"port", u"8022", "8022"},
    {u"port", u" 7", "7"},                 // leading blank skipped
    {u"port", u"\t+12abc", "12"},          // sign taken, digits up to the first other character
    {u"bits", u"32", "32"},
    {u"level", u"255", "255"},
    {u"level", u"007", "7"},
    {u"level", u"-0", "0"},
    {u"colour", u"9", "9"},
    {u"name", u"x y", "x y"},
    {u"label", u"caf\u00e9", "caf\xc3\xa9"},                   // UTF-8 member
    {u"comment", u"note", "note|0"},                            // with its terminating zero
    {u"comment", u"", "|0"},
    {u"blob", u"0a:1B", "0A1B"},                                // separators skipped, either case
    {u"blob", u"abc", "AB"},                                    // a last unpaired digit dropped
    {u"blob", u"", ""},
    {u"keyFile", u"", ""},                                      // no validator: empty accepted
};

TEST(ReadBack, TypedTextsBecomeStoredValuesByKind)
{
    for (const Conversion& c : Conversions) {
        Probe record;
        MemberPage page(record);
        MemberInfo& member = record.AccessMemberInfo(c.member);
        EXPECT_TRUE(page.StoreControlText(true, member, c.typed, nullptr)) << std::string(c.stored);
        EXPECT_EQ(Stored(record, c.member), c.stored);
    }
}

struct Check {
    const char16_t* member;
    const char16_t* typed;
    bool finalCheck;
    bool stored;
};

// Range and non-empty rules apply only when the control is left; a byte member never keeps a number
// that is no byte (it used to store the low 8 bits: 300 became 44).
const Check Checks[] = {
    {u"port", u"70000", false, true},
    {u"port", u"70000", true, false},
    {u"port", u"", false, true},   // reads as 0 while typing
    {u"port", u"", true, false},
    {u"port", u"-1", true, false}, // 4294967295
    {u"bits", u"33", false, true},
    {u"bits", u"33", true, false},
    {u"name", u"", false, true},
    {u"name", u"", true, false},
    {u"level", u"300", false, false},
    {u"level", u"300", true, false},
    {u"level", u"-1", true, false},
    {u"level", u"99999999999999999999999", true, false},
};

TEST(ReadBack, ValidatorChainByModeAndNoByteOutOfRange)
{
    for (const Check& c : Checks) {
        Probe record;
        MemberPage page(record);
        const std::string before = Stored(record, c.member);
        const bool stored = page.StoreControlText(c.finalCheck, record.AccessMemberInfo(c.member), c.typed, nullptr);
        EXPECT_EQ(stored, c.stored) << std::string(c.typed, c.typed + std::char_traits<char16_t>::length(c.typed))
                                    << (c.finalCheck ? " final" : " lenient");
        if (!stored) {
            EXPECT_EQ(Stored(record, c.member), before);
        }
    }
}

// A validator's alternative is tried when the validator refuses, and the next one must hold too.
TEST(ReadBack, AlternativeAndNextValidators)
{
    struct Row {
        const char16_t* typed;
        bool stored;
    };
    const Row rows[] = {{u"5", true}, {u"150", true}, {u"50", false}, {u"250", false}};
    for (const Row& row : rows) {
        Probe record;
        MemberInfo& port = record.AccessMemberInfo(u"port");
        auto* chain = new RangeValidator(1, 10);               // 1 to 10,
        chain->m_alternative = std::make_unique<RangeValidator>(100, 300); // or 100 to 300,
        chain->m_next = std::make_unique<RangeValidator>(0, 200);          // and at most 200
        port.m_validator = ValidatorRef::Create(chain);
        EXPECT_EQ(MemberPage(record).StoreControlText(true, port, row.typed, nullptr), row.stored)
            << std::string(row.typed, row.typed + 3);
    }
}

TEST(ReadBack, EveryStoreTellsTheRecordAndARefusalDoesNot)
{
    Probe record;
    MemberPage page(record);
    ASSERT_TRUE(page.StoreControlText(false, record.AccessMemberInfo(u"port"), u"8022", nullptr));
    EXPECT_EQ(record.m_changes, 1);
    EXPECT_EQ(record.m_derived, u"8022/probe");
    ASSERT_TRUE(page.StoreControlText(true, record.AccessMemberInfo(u"name"), u"edge", nullptr));
    EXPECT_EQ(record.m_derived, u"8022/edge");
    EXPECT_FALSE(page.StoreControlText(true, record.AccessMemberInfo(u"port"), u"0", nullptr));
    EXPECT_TRUE(page.StoreCheckState(true, record.AccessMemberInfo(u"enabled"), false, nullptr));
    EXPECT_EQ(record.m_changes, 3);
    EXPECT_FALSE(record.m_enabled);
}

TEST(ReadBack, CheckStateFollowsTheBooleanValidator)
{
    Probe record;
    MemberPage page(record);
    EXPECT_TRUE(page.StoreCheckState(false, record.AccessMemberInfo(u"agreed"), false, nullptr));
    EXPECT_FALSE(record.m_agreed);
    EXPECT_FALSE(page.StoreCheckState(true, record.AccessMemberInfo(u"agreed"), false, nullptr));
    // Another kind is left alone.
    EXPECT_TRUE(page.StoreCheckState(true, record.AccessMemberInfo(u"port"), false, nullptr));
    EXPECT_EQ(record.m_port, 22u);
}

// The final check of a record rewrites each value it holds; the first member that fails stops it,
// a nested record's failure included.
TEST(ReadBack, CommitChecksEveryMemberAndNestedRecords)
{
    Probe valid;
    EXPECT_TRUE(MemberPage(valid).CommitControls());
    EXPECT_EQ(valid.m_port, 22u);
    EXPECT_EQ(valid.m_derived, u"22/probe");

    Probe outOfRange;
    outOfRange.m_port = 70000;
    EXPECT_FALSE(MemberPage(outOfRange).CommitControls());

    PageWindowsInstalled pages;  // nested records commit through the page framework
    Probe nestedFails;
    nestedFails.m_child.m_count = 11;
    EXPECT_FALSE(MemberPage(nestedFails).CommitControls());
    nestedFails.m_child.m_count = 10;
    EXPECT_TRUE(MemberPage(nestedFails).CommitControls());

    Probe unchecked;
    unchecked.m_agreed = false;
    EXPECT_FALSE(MemberPage(unchecked).CommitControls());
}

} // namespace
