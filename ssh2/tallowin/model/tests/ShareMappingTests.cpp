// Share mappings: order and refusals of the share list, enable conditions, the drive list, and
// the protected password through copies.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/ShareMapping.h"
#include "foundation/DuDarRandom.h"

using namespace modeltest;

namespace {

// Builds share records and lists, directly and through a console, to check the sort order, the
// refusal of equal keys, the enable conditions, the offered drive names and the way of a password
// through copies. Share fills the two members that the sort order compares, and CommitShare takes
// such a record through the steps of adding it to a list. Copy failures are brought about by
// writing a code into the source, which must then show up in the target.
ShareMapping Share(const char16_t* drive, const char16_t* remote)
{
    ShareMapping share;
    share.m_localDrive = drive;
    share.m_remoteDir = remote;
    return share;
}

// Fills the pending entry of the list, commits it and returns the insert result. DiscardNew runs
// whatever the result was, so a refused entry is not left pending for the next call.
DWORD CommitShare(ShareList& list, const ShareMapping& share)
{
    *list.CreateNew() = share;
    const DWORD result = list.CommitNew();
    list.DiscardNew();
    return result;
}

struct OrderCase {
    const char16_t* firstDrive;
    const char16_t* firstRemote;
    const char16_t* secondDrive;
    const char16_t* secondRemote;
    int sign;  // of CompareSortOrder(first, second)
};

// Only the first character of the drive counts, without regard to case: "C:" equals "Cx" and "E:"
// equals "e:". Equal drives are ordered by the remote directory with case kept, so A (0x41) comes
// before a (0x61), and a text comes before a longer one that begins with it. The empty drive sorts
// first.
const OrderCase OrderCases[] = {
    {u"", u"\\\\s\\x", u"C:", u"\\\\s\\x", -1},     {u"C:", u"\\\\s\\x", u"d:", u"\\\\s\\x", -1},
    {u"E:", u"\\\\s\\x", u"e:", u"\\\\s\\x", 0},    {u"E:", u"\\\\s\\A", u"E:", u"\\\\s\\a", -1},
    {u"E:", u"\\\\s\\a", u"E:", u"\\\\s\\ab", -1},  {u"C:", u"\\\\s\\x", u"Cx", u"\\\\s\\x", 0},
    {u"e:", u"\\\\s\\x", u"1:", u"\\\\s\\x", 1},
};

// Reduces a comparison to -1, 0 or 1, as only its sign matters: 7 gives 1 - 0 = 1 and -32 gives 0
// - 1 = -1.
int Sign(int value)
{
    return (value > 0) - (value < 0);
}

TEST(ShareMappingTest, SortOrderFoldsTheDriveLetterOnlyAndKeepsRemoteCase)
{
    for (const OrderCase& c : OrderCases) {
        const ShareMapping first = Share(c.firstDrive, c.firstRemote);
        const ShareMapping second = Share(c.secondDrive, c.secondRemote);
        EXPECT_EQ(Sign(ShareMapping::CompareSortOrder(first, second)), c.sign)
            << ToUtf8(c.firstDrive) << ToUtf8(c.firstRemote) << " / " << ToUtf8(c.secondDrive) << ToUtf8(c.secondRemote);
        // Swapping the arguments must flip the sign, or the place of an entry would depend on
        // which side it was compared from.
        EXPECT_EQ(Sign(ShareMapping::CompareSortOrder(second, first)), -c.sign);

        ShareList list;
        EXPECT_EQ(CommitShare(list, first), InsertDone);
        // A comparison of 0 means the same key to the list, so "Cx" is refused after "C:" although
        // the texts differ.
        EXPECT_EQ(CommitShare(list, second), c.sign == 0 ? InsertEqualKey : InsertDone);
    }
}

TEST(ShareMappingTest, TheListKeepsSortOrderAndIsEmptyByDefault)
{
    ShareList list;
    EXPECT_EQ(list.EntryCount(), 0u);
    // Added out of order, so that the positions checked below can only come from the sorting of
    // the list.
    for (const char16_t* drive : {u"d:", u"", u"C:"})
        ASSERT_EQ(CommitShare(list, Share(drive, u"\\\\s\\x")), InsertDone);
    EXPECT_EQ(list.ElementAt(0)->m_localDrive, u"");
    EXPECT_EQ(list.ElementAt(1)->m_localDrive, u"C:");
    EXPECT_EQ(list.ElementAt(2)->m_localDrive, u"d:");
    list.SetDefaults(true);
    EXPECT_EQ(list.EntryCount(), 0u);
}

TEST(ShareMappingTest, ConditionsFollowTheDriveAndTheCredentialsSwitch)
{
    ShareMapping share;
    Console console(share);
    ASSERT_EQ(console.Run(u"mustUseThisDrive true"), "");
    EXPECT_FALSE(InUse(share, u"mustUseThisDrive"));
    EXPECT_FALSE(InUse(share, u"username"));
    // Unlike the username, the password is in use even while specifyCredentials is off.
    EXPECT_TRUE(InUse(share, u"password"));
    ASSERT_EQ(console.Run(u"localDrive \"F:\""), "");
    ASSERT_EQ(console.Run(u"specifyCredentials true"), "");
    EXPECT_TRUE(InUse(share, u"mustUseThisDrive"));
    EXPECT_TRUE(InUse(share, u"username"));
}

TEST(ShareMappingTest, TheDriveListOffersEmptyAndCToZ)
{
    ShareMapping share;
    const std::u16string& values = share.AccessMemberInfo(u"localDrive").m_restrictedValues;
    // The stored list is itself an escaped text, in which quotes and line ends are backslash
    // sequences. Its first 19 characters are the opening quote, the empty drive with its line end
    // (8) and C: with its line end (10).
    EXPECT_EQ(values.substr(0, 19), u"\"\\\"\\\"\\r\\n\\\"C:\\\"\\r\\n");
    // The text sought is 11 characters long and the search starts 12 before the end, so Z: has to
    // be the last entry.
    EXPECT_NE(values.find(u"\\\"Z:\\\"\\r\\n\"", values.size() - 12), std::u16string::npos);
    EXPECT_EQ(values.find(u"B:"), std::u16string::npos);
    // The list only offers names: the drive takes any text, as its page control does.
    Console console(share);
    EXPECT_EQ(console.Run(u"localDrive \"Z:\""), "");
    EXPECT_EQ(share.m_localDrive, u"Z:");
    EXPECT_EQ(console.Run(u"localDrive \"b:x\""), "");
    EXPECT_EQ(share.m_localDrive, u"b:x");
    EXPECT_EQ(values, share.AccessMemberInfo(u"localDrive").m_restrictedValues);
}

// Decrypts into plain, takes the bytes as text and empties plain again, so that the password goes
// back to holding only its encrypted form.
std::string Decrypted(SharePasswordEvaluator& password)
{
    ErrorInfo errors;
    if (!password.SetPlainFromCrypt(errors))
        return "<failed>";
    std::string text(reinterpret_cast<const char*>(password.plain.begin()), password.plain.size());
    password.plain.resize(0);
    return text;
}

TEST(ShareMappingTest, APasswordIsKeptEncryptedAndSurvivesCopies)
{
    ErrorInfo init;
    ASSERT_TRUE(DuDarRandom::Init(init));
    ShareMapping share;
    Console console(share);
    ASSERT_EQ(console.Run(u"password.Set \"s\u00e9cret\""), "");
    EXPECT_EQ(share.m_password.plain.size(), 0u);
    EXPECT_GE(share.m_password.encrypted.size(), CryptBlock::HeaderSize + 8);
    // The accented letter is C3 A9 in UTF-8. The literal is split after it because the c of "cret"
    // is a hex digit and would be read as part of the escape.
    EXPECT_EQ(console.Query(u"password").find("s\xc3\xa9" "cret"), std::string::npos);

    ShareMapping copy(share);
    ShareMapping assigned;
    assigned = share;
    EXPECT_EQ(Decrypted(copy.m_password), "s\xc3\xa9" "cret");
    EXPECT_EQ(Decrypted(assigned.m_password), "s\xc3\xa9" "cret");
    EXPECT_EQ(copy.m_allocFailure, 0u);
    share.SetDefaults(true);
    EXPECT_EQ(share.m_password.encrypted.size(), 0u);
}

TEST(ShareMappingTest, AFailedPasswordCopyIsReportedByTheRecordAndTheList)
{
    ShareMapping source = Share(u"C:", u"\\\\s\\x");
    source.m_password.m_allocFailure = 64;
    ShareMapping target;
    target = source;
    // The code must climb from the password to the record, since a caller who copies records looks
    // at the record.
    EXPECT_EQ(target.m_allocFailure, 64u);

    ShareList from;
    *from.CreateNew() = Share(u"C:", u"\\\\s\\x");
    ASSERT_EQ(from.CommitNew(), InsertDone);
    // Marked only after the commit, so that the copy of the list is the step that meets the
    // failure.
    from.ElementAt(0)->m_password.m_allocFailure = 64;
    ShareList to;
    to = from;
    EXPECT_NE(to.af_, 0u);
}

} // namespace
