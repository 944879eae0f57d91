// Instruction lines against the test tree: each row is a line, the error it gives ("" when it
// runs) and the query and answer that show what it stored.
#include "TestTree.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

using namespace testtree;

namespace {

// One line to run, with its expected error and an optional follow-up query. For refused lines the
// query shows that the member still has its earlier value.
struct InstructionCase {
    const char16_t* line;
    const char16_t* error;  // "" for success
    const char16_t* query;  // checked after the line; nullptr for none
    const char16_t* answer;
};

// Start of the messages a member map gives. It is a macro so that the compiler can join it to the
// literal after it. For nested members the quoted input is only what is left of the line, so
// "endpoint.port 0" is reported as "port 0".
#define MM u"MemberMapEvaluator: Input '"

// Each row starts from a fresh tree, so rows do not depend on their order and refused ones query
// the defaults: limit 8, port 22, level 3, colour green. Number rows follow the base 0 reading:
// 0x1F is 31 and 017 is 1 * 8 + 7 = 15. In the string rows \x0041 and \101 both give "A".
const InstructionCase InstructionCases[] = {
    // booleans: words and 0/1 only
    {u"verbose true", u"", u"verbose", u"true"},
    {u"verbose 0", u"", u"verbose", u"false"},
    {u"verbose 1", u"", u"verbose", u"true"},
    {u"verbose True", MM u"verbose True': Expression must be a boolean", u"verbose", u"false"},
    {u"verbose 2", MM u"verbose 2': Expression must be a boolean", nullptr, nullptr},
    {u"verbose \"true\"", MM u"verbose \"true\"': Expression must be a boolean", nullptr, nullptr},
    // word32 with a range validator
    {u"limit 32", u"", u"limit", u"32"},
    {u"limit 0x1F", u"", u"limit", u"31"},
    {u"limit 017", u"", u"limit", u"15"},
    {u"limit +5", u"", u"limit", u"5"},
    {u"limit 33", MM u"limit 33': The value must be between 0 and 32.", u"limit", u"8"},
    {u"limit 1.2.3.4", MM u"limit 1.2.3.4': Expression must be an unsigned integer", nullptr, nullptr},
    {u"limit 08", MM u"limit 08': RootEvaluator: invalid numeric expression '08'", nullptr, nullptr},
    // numbers beyond 32 bits are refused, not clamped
    {u"endpoint.port 4294967296",
     MM u"port 4294967296': RootEvaluator: invalid numeric expression '4294967296'", u"endpoint.port", u"22"},
    {u"endpoint.port 65535", u"", u"endpoint.port", u"65535"},
    {u"endpoint.port 0", MM u"port 0': The value must be between 1 and 65535.", nullptr, nullptr},
    // enumerations by primary and alternate name; numbers need a primary name
    {u"colour blue", u"", u"colour", u"blue"},
    {u"colour crimson", u"", u"colour", u"red"},
    {u"colour 2", u"", u"colour", u"blue"},
    {u"colour 7", MM u"colour 7': Expression must be a valid Colour value ", u"colour", u"green"},
    {u"colour grey", u"", u"colour", u"7"},
    {u"colour Blue", MM u"colour Blue': Expression must be a valid Colour value ", nullptr, nullptr},
    {u"shade red", u"", u"shade", u"red"},
    // IP addresses
    {u"address 10.0.0.1", u"", u"address", u"10.0.0.1"},
    {u"address 010.0.0.1", u"", u"address", u"8.0.0.1"},
    {u"address 5", MM u"address 5': Expression must be an IP address", nullptr, nullptr},
    {u"address 300.1.1.1", MM u"address 300.1.1.1': RootEvaluator: invalid numeric expression '300.1.1.1'",
     nullptr, nullptr},
    {u"address 1.2.3", MM u"address 1.2.3': RootEvaluator: invalid numeric expression or IP address '1.2.3'",
     nullptr, nullptr},
    {u"address 1.2.3.4x",
     MM u"address 1.2.3.4x': RootEvaluator: invalid numeric expression or IP address '1.2.3.4x'", nullptr, nullptr},
    {u"address 1.2.3.256", MM u"address 1.2.3.256': RootEvaluator: invalid IP address '1.2.3.256'", nullptr,
     nullptr},
    // bytes: the whole byte range, nothing beyond
    {u"level 255", u"", u"level", u"255"},
    {u"level 256", MM u"level 256': The value must be between 0 and 255.", u"level", u"3"},
    {u"level 4294967295", MM u"level 4294967295': The value must be between 0 and 255.", nullptr, nullptr},
    // strings
    {u"name \"a\\x0041\\101\"", u"", u"name", u"aAA"},
    {u"name \"say \"hi\"\"", u"", u"name", u"say \"hi\""},
    {u"name plain", MM u"name plain': Expression must be a string", nullptr, nullptr},
    {u"narrow \"\\x00e9t\\x00e9\"", u"", u"narrow", u"\u00e9t\u00e9"},
    {u"buffer \"xyz\"", u"", u"buffer", u"xyz"},
    {u"blob \"0a ff\"", u"", u"blob", u"0AFF"},
    {u"blob 12", MM u"blob 12': Expression must be a hexadecimal string", nullptr, nullptr},
    {u"secret \"other\"",
     MM u"secret \"other\"': Expression must be a string beginning with \"Crypt:\" or \"Plain:\"", nullptr, nullptr},
    {u"secret \"Crypt:00\"", MM u"secret \"Crypt:00\"': Ciphertext validation failed", u"secret", u"Crypt:"},
    // paths and verbs
    {u"limit.x 1", MM u"limit.x 1': Member 'limit' is of a primitive type", nullptr, nullptr},
    {u"endpoint port 1",
     MM u"endpoint port 1': Member 'endpoint' is of a constructed type, must be followed by '.' and sub-member",
     nullptr, nullptr},
    {u"endpoint. port 1",
     MM u"endpoint. port 1': Member 'endpoint' is of a constructed type, must be followed by '.' and sub-member",
     nullptr, nullptr},
    {u"missing 1", MM u"missing 1': No member named 'missing' was found", nullptr, nullptr},
    {u"limit", MM u"limit': Does not contain an expression", nullptr, nullptr},
    {u".limit 1", MM u".limit 1': Missing verb", nullptr, nullptr},
    {u"limit\t5", u"", u"limit", u"5"},
    {u"endpoint.port", MM u"port': Does not contain an expression", nullptr, nullptr},
    {u"limit \"x", MM u"limit \"x': RootEvaluator: unmatched quote in string expression '\"x'", nullptr, nullptr},
    {u"   ", u"RootEvaluator: instruction is empty", nullptr, nullptr},
    {u"limit $endpoint.port", u"", u"limit", u"22"},
    {u"tag.label \"x\"", u"", u"tag.label", u"x"},
};

// TreeFixture is already a test class, so the parameter comes in through WithParamInterface;
// TestWithParam would add a second Test base.
class InstructionTable : public TreeFixture, public ::testing::WithParamInterface<InstructionCase> {};

TEST_P(InstructionTable, GivesItsErrorAndStoresItsValue)
{
    const InstructionCase& c = GetParam();
    // Run returns the error text, or an empty one when the line succeeded.
    EXPECT_EQ(ToUtf8(Run(c.line)), ToUtf8(c.error));
    if (c.query) {
        EXPECT_EQ(ToUtf8(Query(c.query)), ToUtf8(c.answer));
    }
}

INSTANTIATE_TEST_SUITE_P(Lines, InstructionTable, ::testing::ValuesIn(InstructionCases));

TEST_F(TreeFixture, ByteMemberRefusalKeepsValueAndSkipsNotification)
{
    EXPECT_EQ(ToUtf8(Run(u"level 300")), ToUtf8(MM u"level 300': The value must be between 0 and 255."));
    // 300 cut down to a byte would be 44. Finding 3 shows that the range is checked before the
    // value is narrowed.
    EXPECT_EQ(m_tree.level, 3);
}

// Changes a plain member, a member of a nested record and a password, so IsDefault can only turn
// true again if the reset reaches all three. The words after the verb are ignored.
TEST_F(TreeFixture, SetDefaultsWithAnyTailResetsTheWholeRecord)
{
    ASSERT_EQ(Run(u"limit 4"), u"");
    ASSERT_EQ(Run(u"endpoint.port 80"), u"");
    ASSERT_EQ(Run(u"password.Set \"pw\""), u"");
    EXPECT_FALSE(m_tree.IsDefault());
    EXPECT_EQ(Run(u"SetDefaults whatever follows"), u"");
    EXPECT_TRUE(m_tree.IsDefault());
    EXPECT_EQ(m_tree.endpoint.port, 22u);
}

TEST_F(TreeFixture, NestedSetDefaultsResetsOnlyTheNestedRecord)
{
    ASSERT_EQ(Run(u"limit 4"), u"");
    ASSERT_EQ(Run(u"endpoint.port 80"), u"");
    // The path picks the record to reset; limit belongs to the outer record and keeps its 4.
    EXPECT_EQ(Run(u"endpoint.SetDefaults"), u"");
    EXPECT_EQ(m_tree.endpoint.port, 22u);
    EXPECT_EQ(m_tree.limit, 4u);
}

TEST_F(TreeFixture, SetDefaultsNotDeepLeavesNestedRecords)
{
    m_tree.endpoint.port = 80;
    m_tree.limit = 1;
    // Without the deep flag the record resets its own members, limit going back to 8, and leaves
    // the nested port at 80 until the deep call below.
    m_tree.SetDefaults(false);
    EXPECT_EQ(m_tree.limit, 8u);
    EXPECT_EQ(m_tree.endpoint.port, 80u);
    m_tree.SetDefaults(true);
    EXPECT_EQ(m_tree.endpoint.port, 22u);
}

TEST_F(TreeFixture, PlainSecretIsStoredEncryptedAndTypedBackByItsCiphertext)
{
    // Even a "Plain:" with nothing after it is encrypted and stored as 36 bytes, so the record no
    // longer counts as default.
    ASSERT_EQ(Run(u"secret \"Plain:\""), u"");
    EXPECT_EQ(m_tree.secret.encrypted.size(), 36u);
    EXPECT_FALSE(m_tree.IsDefault());
    const std::u16string stored = Query(u"secret");
    ASSERT_EQ(stored.substr(0, 6), u"Crypt:");

    Settings other;
    RootEvaluator otherRoot(other);
    // The digits go in as lower case, but the query answers in upper case as before, so the
    // comparison checks that reading ignores case. It also shows that a second tree accepts the
    // ciphertext of the first.
    EXPECT_EQ(Run(otherRoot, u"secret \"Crypt:" + ToLowerAscii(stored.substr(6)) + u"\""), u"");
    EXPECT_EQ(Query(otherRoot, u"secret"), stored);
}

TEST_F(TreeFixture, RefusedCiphertextKeepsThePreviousSecret)
{
    ASSERT_EQ(Run(u"secret \"Plain:abc\""), u"");
    const std::u16string before = Query(u"secret");
    std::u16string tampered = before;
    // Picks a digit that differs from the last one whatever that was, so the ciphertext is certain
    // to change.
    tampered.back() = tampered.back() == u'0' ? u'1' : u'0';
    EXPECT_EQ(ToUtf8(Run(u"secret \"" + tampered + u"\"")),
              ToUtf8(MM u"secret \"" + tampered + u"\"': Ciphertext validation failed"));
    EXPECT_EQ(Query(u"secret"), before);
}

TEST_F(TreeFixture, RestrictedValuesAcceptOnlyListedStrings)
{
    // The restriction is itself a query: its string result lists the permitted values, and it is
    // evaluated on assignment, so tag.label can be filled in afterwards.
    m_tree.AccessMemberInfo(u"name").m_restrictedValues = u"$tag.label";
    // After the escapes are read, the label holds "one" and "two" in quotes on separate lines, the
    // second one indented. Both are accepted, so the indentation is not part of the value.
    ASSERT_EQ(Run(u"tag.label \"\\\"one\\\"\\r\\n  \\\"two\\\"\\r\\n\""), u"");
    EXPECT_EQ(Run(u"name \"one\""), u"");
    EXPECT_EQ(Run(u"name \"two\""), u"");
    // The comparison respects case, so "One" does not match "one", and the refused line leaves the
    // earlier "two" in place.
    EXPECT_EQ(ToUtf8(Run(u"name \"One\"")),
              ToUtf8(MM u"name \"One\"': Value to be assigned does not match results of values query '$tag.label' for "
                    u"member 'name'"));
    EXPECT_EQ(m_tree.name, u"two");

    // This query gives a number instead of a string, which is reported as a wrong result type, not
    // as a value missing from the list.
    m_tree.AccessMemberInfo(u"name").m_restrictedValues = u"$limit";
    EXPECT_EQ(ToUtf8(Run(u"name \"one\"")),
              ToUtf8(MM u"name \"one\"': Values query '$limit' for member 'name' returned an incorrect result type"));
}

TEST_F(TreeFixture, AccessMemberInfoOfAMissingNameIsAProgrammingError)
{
    // An instruction naming a missing member gives an error text to the user; asking for the
    // descriptor from code throws instead of returning an empty one.
    EXPECT_THROW(m_tree.AccessMemberInfo(u"nothing"), WException);
}

} // namespace
