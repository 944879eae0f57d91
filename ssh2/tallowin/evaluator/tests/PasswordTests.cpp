// Password members: Set and Crypt in both forms, the hexadecimal forms Crypt accepts, refused
// forms that keep the previous password, the queries and copying.
#include "TestTree.h"

#include "ssh2/tallowin/evaluator/ValueSyntax.h"

using namespace testtree;

namespace {

// Types instructions and queries at the two password members of the test tree, password
// (reversible) and account (irreversible), and watches the stored form through the Crypt query.
// That query gives the stored bytes as hexadecimal text, so a test can save it, type it into
// another tree or compare it after a refused instruction. The later tests work on the objects
// directly to check decryption, assignment and copying. PW opens the expected error texts and is
// joined to the literal that follows it.
#define PW u"PasswordEvaluator: Input '"

class Passwords : public TreeFixture {
protected:
    std::u16string Crypt(const std::u16string& member) { return Query(member + u".Crypt"); }
};

// An empty password differs from an unset one: it is encoded like any other and fills 36 bytes,
// which are 72 hexadecimal digits, while an unset password answers with an empty string.
TEST_F(Passwords, EmptyPlaintextIsAStoredPasswordInBothForms)
{
    for (const char16_t* member : {u"password", u"account"}) {
        EXPECT_EQ(Run(std::u16string(member) + u".Set \"\""), u"");
        EXPECT_EQ(Crypt(member).size(), 72u) << ToUtf8(member);
    }
    EXPECT_FALSE(m_tree.password.IsDefault());
    EXPECT_EQ(m_tree.password.Summary(), u"set");
    EXPECT_EQ(m_tree.account.Summary(), u"set");
}

TEST_F(Passwords, InstructionFailuresCarryTheirTexts)
{
    EXPECT_EQ(ToUtf8(Run(u"password.Set")), "RootEvaluator: expression is empty");
    EXPECT_EQ(ToUtf8(Run(u"password.Set pw")), ToUtf8(PW u"Set pw': Invalid argument type"));
    EXPECT_EQ(ToUtf8(Run(u"password.Set 5")), ToUtf8(PW u"Set 5': Invalid argument type"));
    EXPECT_EQ(ToUtf8(Run(u"password.Crypt 10.0.0.1")), ToUtf8(PW u"Crypt 10.0.0.1': Invalid argument type"));
    EXPECT_EQ(ToUtf8(Run(u"password.Reset")), ToUtf8(PW u"Reset': Could not be interpreted"));
    EXPECT_TRUE(m_tree.password.IsDefault());
}

TEST_F(Passwords, CryptAcceptsItsStarAnswerInAnyHexForm)
{
    ASSERT_EQ(Run(u"password.Set \"secret\""), u"");
    const std::u16string hex = Crypt(u"password");
    EXPECT_EQ(ToUtf8(Query(u"password.*")), ToUtf8(u"Crypt \"" + hex + u"\"\r\n"));
    EXPECT_EQ(ToUtf8(Query(u"password.%")), ToUtf8(u"Crypt \"" + hex + u"\"\r\n"));

    std::u16string spaced;
    // Writes the digits as lower-case pairs with a blank after each one, so "01AB" would become
    // "01 ab ".
    for (size_t i = 0; i < hex.size(); i += 2)
        spaced += ToLowerAscii(hex.substr(i, 2)) + u" ";
    // The last form ends in a single "f" that has no partner. It adds no byte, so the 36 bytes
    // before it are still accepted.
    for (const std::u16string& form : {hex, ToLowerAscii(hex), spaced + u"f"}) {
        Settings other;
        RootEvaluator otherRoot(other);
        EXPECT_EQ(Run(otherRoot, u"password.Crypt \"" + form + u"\""), u"");
        // Whichever form was typed, the query writes the bytes in one uniform way, so the texts
        // can be compared directly.
        EXPECT_EQ(Crypt(u"password"), Query(otherRoot, u"password.Crypt"));
    }
}

TEST_F(Passwords, RefusedCryptKeepsThePreviousPassword)
{
    ASSERT_EQ(Run(u"password.Set \"first\""), u"");
    const std::u16string before = Crypt(u"password");

    // a block made under another MAC key fails the integrity check
    TestReversiblePassword foreign(OtherKeyBytes);
    // The password itself is the root here, so its instructions are typed without a member name in
    // front.
    RootEvaluator foreignRoot(foreign);
    ASSERT_EQ(Run(foreignRoot, u"Set \"x\""), u"");
    const std::u16string foreignHex = Query(foreignRoot, u"Crypt");
    EXPECT_EQ(ToUtf8(Run(u"password.Crypt \"" + foreignHex + u"\"")),
              ToUtf8(PW u"Crypt \"" + foreignHex + u"\"': Ciphertext validation failed"));
    EXPECT_EQ(Crypt(u"password"), before);

    ASSERT_EQ(Run(u"account.Set \"first\""), u"");
    const std::u16string accountBefore = Crypt(u"account");
    // 70 digits make 35 bytes, one short of the 36 that the irreversible form needs. All of them
    // are valid digits, so the length alone causes the refusal.
    const std::u16string short35(70, u'A');
    EXPECT_EQ(ToUtf8(Run(u"account.Crypt \"" + short35 + u"\"")),
              ToUtf8(PW u"Crypt \"" + short35 + u"\"': Ciphertext validation failed"));
    EXPECT_EQ(Crypt(u"account"), accountBefore);
}

// The irreversible form carries nothing that Crypt could verify, so the length decides: 36 bytes
// are stored as they are, and an empty string returns the member to its unset state.
TEST_F(Passwords, IrreversibleFormTakesAny36BytesAndAnEmptyOne)
{
    const std::u16string any36(72, u'5');
    EXPECT_EQ(Run(u"account.Crypt \"" + any36 + u"\""), u"");
    EXPECT_EQ(Crypt(u"account"), any36);
    EXPECT_EQ(Run(u"account.Crypt \"\""), u"");
    EXPECT_TRUE(m_tree.account.IsDefault());
}

// Something fresh goes into the stored form on every Set, so two equal passwords cannot be
// recognised by comparing their Crypt answers.
TEST_F(Passwords, SamePasswordTwiceGivesTwoOneWayForms)
{
    ASSERT_EQ(Run(u"account.Set \"same\""), u"");
    const std::u16string first = Crypt(u"account");
    ASSERT_EQ(Run(u"account.Set \"same\""), u"");
    EXPECT_NE(Crypt(u"account"), first);
}

TEST_F(Passwords, QueriesOfAnUnsetPassword)
{
    EXPECT_EQ(ToUtf8(Query(u"password.*")), "Crypt \"\"\r\n");
    EXPECT_EQ(ToUtf8(Query(u"password.%")), "SetDefaults\r\n");
    ExpressionResult result;
    // Called directly, "%" adds no line for an unset password, while the same query through the
    // root answers with SetDefaults. The last text argument is the indentation, as the "*" answer
    // below shows.
    m_tree.password.ProcessQuery(u"%", m_root, u"", u"  ", result);
    EXPECT_EQ(result.text, u"");
    m_tree.password.ProcessQuery(u"*", m_root, u"", u"  ", result);
    EXPECT_EQ(ToUtf8(result.text), "  Crypt \"\"\r\n");
    EXPECT_EQ(m_tree.password.Summary(), u"not set");
    EXPECT_EQ(ToUtf8(Run(u"password.SetDefaults now")), "");
}

TEST_F(Passwords, SetPlaintextOfTheReversibleFormDecryptsBack)
{
    // The evaluator's \x escape takes four digits, so the "t" after 00e9 is a letter of its own.
    // The three characters become five bytes in UTF-8, two for each accented letter.
    ASSERT_EQ(Run(u"password.Set \"\\x00e9t\\x00e9\""), u"");
    ErrorInfo errors;
    ASSERT_TRUE(m_tree.password.SetPlainFromCrypt(errors));
    EXPECT_EQ(std::string(m_tree.password.plain.begin(), m_tree.password.plain.end()), "\xc3\xa9t\xc3\xa9");
    // SetPlainFromCrypt leaves the decrypted text in plain, so the test empties it once it has
    // been compared.
    m_tree.password.plain.resize(0);
}

class OtherCodePagePassword : public ReversiblePasswordEvaluator {
public:
    OtherCodePagePassword() : ReversiblePasswordEvaluator(1252) {}
    const BYTE* CipherKey() const override { return CipherKeyBytes; }
    const BYTE* MacKey() const override { return MacKeyBytes; }
};

// Assignment carries the encrypted bytes over without encoding them anew, so they would decrypt to
// wrong characters under another code page. The casts select the assignment of the common base
// class, where that check is made.
TEST_F(Passwords, CopyNeedsTheSameCodePage)
{
    ASSERT_EQ(Run(u"password.Set \"pw\""), u"");
    TestReversiblePassword copy;
    static_cast<ReversiblePasswordEvaluator&>(copy) = m_tree.password;
    EXPECT_EQ(HexEncodeBytes(copy.CiphertextData(), copy.CiphertextSize()), Crypt(u"password"));
    OtherCodePagePassword other;
    EXPECT_THROW(static_cast<ReversiblePasswordEvaluator&>(other) = m_tree.password, WException);
}

TEST_F(Passwords, CopiesCarryTheStoredFormAndStillWipe)
{
    ASSERT_EQ(Run(u"password.Set \"pw\""), u"");
    ASSERT_EQ(Run(u"account.Set \"pw\""), u"");
    TestReversiblePassword reversible(m_tree.password);
    TestIrreversiblePassword oneWay(m_tree.account);
    EXPECT_EQ(HexEncodeBytes(reversible.CiphertextData(), reversible.CiphertextSize()), Crypt(u"password"));
    EXPECT_EQ(HexEncodeBytes(oneWay.CiphertextData(), oneWay.CiphertextSize()), Crypt(u"account"));
    EXPECT_TRUE(reversible.m_headerText.empty());
    TestIrreversiblePassword empty;
    TestIrreversiblePassword emptyCopy(empty);
    // Even a copy of an empty password must keep the wiping callback, or a password set in the
    // copy later would be released without being overwritten.
    EXPECT_EQ(emptyCopy.buffer.free_callback(), &WipeWithRandom);
    EXPECT_TRUE(emptyCopy.IsDefault());
}

} // namespace
