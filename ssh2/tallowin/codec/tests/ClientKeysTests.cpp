/*
 * Exercises a list of client keys through its text instructions and queries. Instructions go
 * through a RootEvaluator bound to the list, queries go to the list directly, and the tests then
 * look at the keys, the returned text or the refusal message. Scripts dumped by the list are
 * replayed into another one to show that nothing is lost. The fixture's RSA keys come from
 * ssh-keygen, so most of these tests need that tool, and one of them also reads a key file left in
 * the scratch directory.
 */
#include "testsupport/editor/KeyFixtures.h"

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "foundation/ReadFileLimited.h"
#include "ssh2/tallowin/evaluator/EvaluationErr.h"
#include "ssh2/tallowin/evaluator/ExpressionResult.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"
#include "ssh2/tallowin/evaluator/ValueSyntax.h"

#include <gtest/gtest.h>

namespace {

using namespace keyfixtures;
using CryptoPP::SecByteBlock;

std::u16string WideOf(const std::string& text)
{
    return Widen(text);
}

// The "Add" line of a key blob with a comment and insert time.
std::u16string AddLine(const SecByteBlock& blob, const std::string& comment, int64_t time = 63263939696000000)
{
    // KeyData does not check the blob, so this helper can also build lines for cut or padded keys
    // that the list must refuse. The default time is 2005-10-03T12:34:56Z, which the Info test
    // expects to read back.
    ClientKey::KeyData data(blob);
    data.comment = comment;
    data.insertTime = DateTime(time);
    const SecByteBlock record = data.Encode();
    return u"Add \"" + HexEncodeBytes(record.data(), static_cast<DWORD>(record.size())) + u"\"";
}

// Holds one list and the evaluator that drives it. GoogleTest builds a new fixture for each test,
// so the list starts empty every time.
class ClientKeysTest : public testing::Test {
protected:
    void SetUp() override
    {
        rsa = MakeKey("rsa -b 2048", "list-rsa");
        // A fatal failure in SetUp keeps the test body from running, so no test goes on with an
        // empty RSA key.
        ASSERT_FALSE(rsa.publicKey.empty()) << "ssh-keygen made no key (debian-packages.txt installs it)";
        second = MakeKey("rsa -b 2048", "list-second");
    }

    void Run(const std::u16string& instruction) { root.ProcessInstruction(instruction); }
    std::u16string Query(const std::u16string& query, const std::u16string& indent = u"")
    {
        // The query bypasses the evaluator's own dispatch, but root is still passed in because
        // ProcessQuery asks for it.
        ExpressionResult result;
        keys.ProcessQuery(query, root, u"", indent, result);
        EXPECT_EQ(result.type, ExpressionResult::String);
        return result.text;
    }
    std::u16string Refusal(const std::u16string& instruction)
    {
        // The count is taken first so that a refusal can be shown to have added or removed
        // nothing. It would not notice a key changed in place.
        const size_t before = keys.m_keys.size();
        try {
            Run(instruction);
        } catch (const EvaluationErr& error) {
            EXPECT_EQ(keys.m_keys.size(), before) << "a refused instruction changed the list";
            return error.Text();
        }
        return u"(accepted)";
    }
    // Three keys: RSA, DSA and another RSA.
    void AddThree()
    {
        Run(AddLine(OneLineBlob(rsa.publicKey), "first"));
        Run(AddLine(OneLineBlob(DsaFixture().publicKey), "middle"));
        Run(AddLine(OneLineBlob(second.publicKey), "last"));
    }
    // Comments identify the keys in list order, which makes the effect of an erase readable in a
    // failed comparison.
    std::vector<std::string> Comments() const
    {
        std::vector<std::string> comments;
        for (const ClientKey& key : keys.m_keys)
            comments.push_back(key.GetComment());
        return comments;
    }

    KeyFiles rsa;
    KeyFiles second;
    // The list has to be declared before the evaluator: members are constructed in this order, and
    // root is initialised with keys.
    ClientKeys keys;
    RootEvaluator root{keys};
};

TEST_F(ClientKeysTest, AddRefusesDuplicatesAndBadRecords)
{
    const SecByteBlock blob = OneLineBlob(rsa.publicKey);
    Run(AddLine(blob, "one"));
    EXPECT_EQ(keys.Summary(), u"1 key");
    // Comment and time both differ from the first record, so the refusal shows that the key blob
    // alone decides what counts as identical.
    const std::u16string again = AddLine(blob, "other comment", 1);
    EXPECT_EQ(Refusal(again), u"ClientKeys: Input '" + again + u"': An identical key is already in the list");
    // Four hex digits are two bytes, just enough for the version, so the record ends before its
    // insert time.
    EXPECT_EQ(Refusal(u"Add \"0000\""), u"ClientKeys: Input 'Add \"0000\"': premature end of data");
    const std::u16string trailing = AddLine(OneLineBlob(second.publicKey), "x");
    // Drops the closing quote, adds one zero byte as two hex digits and closes the string again.
    // At version 0 that extra byte is not allowed.
    const std::u16string withExtra = trailing.substr(0, trailing.size() - 1) + u"00\"";
    EXPECT_EQ(Refusal(withExtra), u"ClientKeys: Input '" + withExtra + u"': unexpected data");
    // A DSA key cut after p, or a blob with bytes after its integers, does not enter the list.
    SecByteBlock dsa = OneLineBlob(DsaFixture().publicKey);
    // Twenty bytes off the end break the last integer. The lenient check would let that pass, so
    // the refusal shows that Add uses the strict one.
    dsa.resize(dsa.size() - 20);
    const std::u16string cut = AddLine(dsa, "");
    EXPECT_EQ(Refusal(cut), u"ClientKeys: Input '" + cut + u"': invalid client key");
    SecByteBlock padded = OneLineBlob(DsaFixture().publicKey);
    padded += SecByteBlock(4);
    EXPECT_NE(Refusal(AddLine(padded, "")).find(u"invalid client key"), std::u16string::npos);
    // Instruction names are matched with regard to case, so "add" is unknown and its argument is
    // not looked at.
    EXPECT_EQ(Refusal(u"add \"00\""), u"ClientKeys: Input 'add \"00\"': Could not be interpreted");
    EXPECT_EQ(Refusal(u"SetDefaults"), u"ClientKeys: Input 'SetDefaults': Could not be interpreted");
    EXPECT_EQ(keys.Summary(), u"1 key");
}

TEST_F(ClientKeysTest, EraseByPositionAndSearchText)
{
    AddThree();
    // Positions count from 0, so this removes the second key, "middle".
    Run(u"Erase 1");
    EXPECT_EQ(Comments(), (std::vector<std::string>{"first", "last"}));
    // A position past the end is no error and changes nothing, and the same goes for a search text
    // without a match.
    Run(u"Erase 7");
    EXPECT_EQ(keys.m_keys.size(), 2u);
    Run(u"Erase \"MIDDLE\"");
    EXPECT_EQ(keys.m_keys.size(), 2u);
    Run(AddLine(OneLineBlob(DsaFixture().publicKey), "middle"));
    // The text is found inside "ssh-rsa" regardless of case, and both RSA keys go at once, not
    // just the first match.
    Run(u"Erase \"RSA\"");
    EXPECT_EQ(Comments(), (std::vector<std::string>{"middle"}));
    // Without an argument Erase empties the list.
    Run(u"Erase");
    EXPECT_TRUE(keys.IsDefault());
    EXPECT_EQ(keys.Summary(), u"0 keys");
    AddThree();
    Run(u"Clear whatever follows");
    EXPECT_TRUE(keys.m_keys.empty());
}

TEST_F(ClientKeysTest, InfoListsMatchingKeys)
{
    // An empty list answers before it interprets the argument, so even a senseless one gets "No
    // keys".
    EXPECT_EQ(Query(u"Info no.such.member"), u"No keys");
    AddThree();
    const std::u16string info = Query(u"Info 1");
    EXPECT_EQ(info, u"Key 1, Algorithm: ssh-dss, Size: 1024\r\n  MD5: " + WideOf(DsaFixture().md5Fingerprint) +
                        u"\r\n  B-B: " + WideOf(DsaFixture().bubbleBabble) +
                        u"\r\n  Insert time: 2005-10-03T12:34:56Z\r\n  Comment: middle\r\n");
    // Eleven characters are the first four bytes of the fingerprint with their colons. Calling
    // rfind with position 0 tests whether the text starts with the given string.
    EXPECT_EQ(Query(u"Info \"" + WideOf(rsa.md5Fingerprint.substr(0, 11)) + u"\"").rfind(u"Key 0, Algorithm: ssh-rsa, Size: 2048\r\n", 0), 0u);
    // On a filled list a search without a match gives empty text, unlike the "No keys" of an empty
    // list.
    EXPECT_EQ(Query(u"Info \"nothing like it\""), u"");
    const std::u16string all = Query(u"Info");
    EXPECT_NE(all.find(u"Key 2, "), std::u16string::npos);
    ExpressionResult result;
    EXPECT_THROW(keys.ProcessQuery(u"Summary", root, u"", u"", result), EvaluationErr);
}

TEST_F(ClientKeysTest, DumpsRebuildTheList)
{
    EXPECT_EQ(Query(u"%"), u"SetDefaults\r\n");
    // For a list at its defaults the deviation dump is empty once an indent is given, while the
    // full dump below still writes its Clear line.
    EXPECT_EQ(Query(u"%", u"  "), u"");
    EXPECT_EQ(Query(u"*", u"  "), u"  Clear\r\n");
    AddThree();
    // Gives the middle key a newer version and trailing data, so the replay also proves that data
    // this code does not understand survives the dump.
    ClientKey::KeyData newer = keys.m_keys[1].Data();
    newer.version = 3;
    newer.trailingData = Block("later");
    keys.m_keys[1] = ClientKey(newer);
    const std::u16string script = Query(u"*");
    ASSERT_EQ(script.rfind(u"Clear\r\nAdd \"", 0), 0u);
    ClientKeys rebuilt;
    RootEvaluator rebuiltRoot(rebuilt);
    // The same RSA key is put in beforehand. If the script did not begin with Clear, its first Add
    // would be refused as a duplicate.
    rebuiltRoot.ProcessInstruction(AddLine(OneLineBlob(rsa.publicKey), "stale"));
    // Feeds the script line by line, skipping the two characters of each line end. A last line
    // without a line end would be dropped.
    for (size_t start = 0, end; (end = script.find(u"\r\n", start)) != std::u16string::npos; start = end + 2)
        rebuiltRoot.ProcessInstruction(script.substr(start, end - start));
    ASSERT_EQ(rebuilt.m_keys.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const SecByteBlock a = rebuilt.m_keys[i].Encode();
        const SecByteBlock b = keys.m_keys[i].Encode();
        EXPECT_EQ(std::string(a.begin(), a.end()), std::string(b.begin(), b.end())) << i;
    }
    EXPECT_EQ(Query(u"%").rfind(u"SetDefaults\r\nAdd \"", 0), 0u);
}

TEST_F(ClientKeysTest, ImportFromFiles)
{
    const std::string dsaPath = ScratchDirectory() + "/import.pub";
    WriteFile(dsaPath, DsaFixture().rfc4716);
    Run(u"Import \"" + WideOf(dsaPath) + u"\"");
    ASSERT_EQ(keys.m_keys.size(), 1u);
    // The quotes around the comment in the file are kept as part of it.
    EXPECT_EQ(keys.m_keys[0].GetComment(), "\"1024-bit DSA fixture\"");
    const std::u16string again = u"Import \"" + WideOf(dsaPath) + u"\"";
    EXPECT_EQ(Refusal(again), u"ClientKeys: Input '" + again + u"': Key is already in the list - MD5: " +
                                  WideOf(DsaFixture().md5Fingerprint));
    const std::string big = ScratchDirectory() + "/big.pub";
    // One byte over the limit, the smallest size that has to be refused. The content does not
    // matter, as the size is reported before any format error.
    WriteFile(big, std::string(KeyFileSizeLimit + 1, ' '));
    const std::u16string tooBig = u"Import \"" + WideOf(big) + u"\"";
    EXPECT_EQ(Refusal(tooBig), u"ClientKeys: Input '" + tooBig + u"': the file is too big");
    const std::string junk = ScratchDirectory() + "/junk.pub";
    WriteFile(junk, "not a key");
    const std::u16string notKey = u"Import \"" + WideOf(junk) + u"\"";
    EXPECT_EQ(Refusal(notKey), u"ClientKeys: Input '" + notKey + u"': unrecognized or invalid import format");
    const std::u16string missing = u"Import \"" + WideOf(ScratchDirectory()) + u"/none.pub\"";
    EXPECT_NE(Refusal(missing).find(u"CreateFileA()"), std::u16string::npos);
    // SetUp's MakeKey call left this file behind, so its label "list-rsa" must stay in step with
    // the name used here.
    Run(u"Import \"" + WideOf(ScratchDirectory()) + u"/list-rsa.pub\"");
    EXPECT_EQ(keys.m_keys[1].GetComment(), "list-rsa key");
}

TEST_F(ClientKeysTest, CopiesAndHelp)
{
    AddThree();
    ClientKeys copy;
    copy = keys;
    EXPECT_EQ(copy.m_keys.size(), 3u);
    EXPECT_EQ(copy.FindKey(OneLineBlob(DsaFixture().publicKey)), 1);
    EXPECT_EQ(copy.FindKey(Block("none")), -1);
    // Resetting the copy must leave the source alone, which shows that the two do not share their
    // keys.
    copy.SetDefaults(true);
    EXPECT_EQ(keys.m_keys.size(), 3u);
    EXPECT_EQ(Query(u"?").rfind(u"Instructions:\r\n  Add <hex>, hex = complete hex-encoded client key info\r\n", 0), 0u);
    EXPECT_TRUE(keys.HasOwnWindow());
}

TEST(ClientKeysCopy, ARecordedFailurePassesOnAndAFailedListKeepsItsKeys)
{
    ClientKeys source;
    // Resizing the vector directly avoids the duplicate check of Add, so two default keys can
    // stand side by side.
    source.m_keys.resize(2);
    EXPECT_EQ(ClientKeys(source).m_keys.size(), 2u);
    EXPECT_EQ(ClientKeys(source).m_allocFailure, 0u);
    source.m_allocFailure = 40;
    ClientKeys target;
    target.m_keys.resize(1);
    // A source with a recorded failure hands over the failure code but not its two keys; the
    // target keeps the one it had.
    target = source;
    EXPECT_EQ(target.m_allocFailure, 40u);
    EXPECT_EQ(target.m_keys.size(), 1u);
    // Assigning an intact, empty list neither clears the failure nor replaces the key, so once
    // recorded a failure sticks through assignment.
    target = ClientKeys();
    EXPECT_EQ(target.m_allocFailure, 40u);
    EXPECT_EQ(target.m_keys.size(), 1u);
}

} // namespace
