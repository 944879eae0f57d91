// Proxy profiles: the default profile and its stored form, validity in check order, the order by
// name and the look-ups byte for byte, and the password kept in protected form only.
#include "RuleTestSupport.h"

#include "ssh2/tallowin/model/ProxyProfileList.h"
#include "ssh2/tallowin/model/SettingsEnums.h"
#include "ssh2/tallowin/model/SettingsRoot.h"
#include "foundation/DuDarRandom.h"

#include <cstring>

using namespace ruletest;

namespace {

// Profiles are checked here alone, in their sorted list and inside the settings root, mostly by
// comparing coded bytes as hex text. A list starts with one entry named Default, keeps its names
// unique and refuses a second entry of equal name, both on insertion and when decoding. Profiles
// reach a list through AddEntry or through CreateNew followed by CommitNew. The password travels
// through coding and assignment in its encrypted form, and plain text appears only after
// SetPlainFromCrypt.
const std::string DefaultProfileHex =
    "00000007" + BytesToHex("Default") + "00" "00000000" "00000438" "00" "00000000" "00000000";

// The caller owns the profile until AddEntry returns InsertDone; after InsertEqualKey it still has
// to delete it.
ProxyProfile* NewProfile(const char* name)
{
    ProxyProfile* profile = new ProxyProfile();
    profile->m_profileName = DuDarString(name);
    return profile;
}

std::string Names(const ProxyProfileList& list)
{
    // Names are put in quotes so that an empty one stays visible, as in "'' 'A'".
    std::string text;
    for (DWORD i = 0; i < list.EntryCount(); ++i)
        text += std::string(i ? " " : "") + "'" + list.ElementAt(i)->m_profileName.c_str() + "'";
    return text;
}

TEST(ProxyProfileList, NewListHoldsTheDefaultProfileStoredIn29Bytes)
{
    ProxyProfileList list;
    ASSERT_EQ(list.EntryCount(), 1u);
    EXPECT_EQ(list.EntryIdAt(0), 1u);
    EXPECT_EQ(Encoded(*list.ElementAt(0)), DefaultProfileHex);
    // 4 + 7 bytes of name, 1 of type, 4 of empty host, 4 of port (0x438 is 1080), 1 of the resolve
    // flag, 4 of empty user name and 4 of empty password make 29.
    EXPECT_EQ(HexToByteVector(DefaultProfileHex).size(), 29u);
    EXPECT_TRUE(list.IsDefault());
    // The pending entry is itself named Default, so committing it unchanged collides with the
    // entry the list already holds. A profile made outside the list has an empty name.
    EXPECT_STREQ(list.CreateNew()->m_profileName.c_str(), "Default");
    EXPECT_EQ(list.CommitNew(), InsertEqualKey);
    EXPECT_STREQ(ProxyProfile().m_profileName.c_str(), "");
}

TEST(ProxyProfileList, TheRootHoldsOneAndCopiesItDeeply)
{
    SettingsRoot root;
    ASSERT_EQ(root.m_proxyProfiles.EntryCount(), 1u);
    EXPECT_STREQ(root.m_proxyProfiles.ElementAt(0)->m_profileName.c_str(), "Default");
    root.m_proxyProfiles.AddEntry(NewProfile("socks"));
    SettingsRoot copy;
    ASSERT_TRUE(copy.Assign(root));
    EXPECT_EQ(Names(copy.m_proxyProfiles), "'Default' 'socks'");
    EXPECT_EQ(copy.m_proxyProfiles.EntryIdAt(1), 2u);
    // FindByName gives the entry's address, so different pointers show that the copy has entries
    // of its own.
    EXPECT_NE(copy.m_proxyProfiles.FindByName(DuDarString("socks")), root.m_proxyProfiles.FindByName(DuDarString("socks")));
}

TEST(ProxyProfile, Validity)
{
    // Without a proxy an empty host is fine, but the port is still checked. The SOCKS5 case breaks
    // two rules, empty host and port 0, and the host is reported because it is tested first. Ports
    // run from 1 to 65535.
    struct Case {
        BYTE type;
        const char* host;
        DWORD port;
        const char* error;
    } cases[] = {
        {ProxyNone, "", 1080, ""},
        {ProxyNone, "", 0, "ProxyProfile::IsValid(): invalid proxy port value"},
        {4, "proxy", 1080, "ProxyProfile::IsValid(): invalid proxy type value"},
        {ProxySocks5, "", 0, "ProxyProfile::IsValid(): empty proxy host value"},
        {ProxyHttp, "proxy", 65536, "ProxyProfile::IsValid(): invalid proxy port value"},
        {ProxySocks4, "proxy", 65535, ""},
    };
    for (const Case& c : cases) {
        ProxyProfile profile;
        profile.m_proxyType = c.type;
        profile.m_proxyHost = DuDarString(c.host);
        profile.m_proxyPort = c.port;
        ErrorInfo errors;
        EXPECT_EQ(profile.IsValid(errors), *c.error == 0) << c.error;
        // An empty expected text stands for a valid profile, which must leave no error behind.
        EXPECT_EQ(errors.errors.size() ? std::string(errors.errors[0].c_str()) : "", c.error);
    }
}

TEST(ProxyProfileList, OrderByBytesAndLookUpByName)
{
    ProxyProfileList list;
    // Takes out the Default entry, so that the names below are the whole content.
    list.DeleteAll();
    for (const char* name : {"b", "A", "a", "", "ab"})
        ASSERT_EQ(list.AddEntry(NewProfile(name)), InsertDone) << name;
    // Plain byte order: the empty name comes first, 'A' (0x41) before 'a' (0x61), and 'a' before
    // the longer 'ab'.
    EXPECT_EQ(Names(list), "'' 'A' 'a' 'ab' 'b'");
    ProxyProfile* twin = NewProfile("a");
    EXPECT_EQ(list.AddEntry(twin), InsertEqualKey);
    // The refused profile never became the list's, so it is freed here.
    delete twin;

    EXPECT_EQ(list.FindByName(DuDarString("a")), list.ElementAt(2));
    EXPECT_EQ(list.FindByName(DuDarString("B")), nullptr);
    EXPECT_EQ(list.FindByName(DuDarString("a\0", 2)), nullptr);  // the length counts
    // Neither a search that finds nothing nor a real erasure may move the id counter.
    const DWORD nextId = list.nextId_;
    list.EraseByName(DuDarString("missing"));
    EXPECT_EQ(Names(list), "'' 'A' 'a' 'ab' 'b'");
    list.EraseByName(DuDarString("A"));
    EXPECT_EQ(Names(list), "'' 'a' 'ab' 'b'");
    EXPECT_EQ(list.nextId_, nextId);
}

TEST(ProxyProfileList, DecodeDropsASecondProfileOfTheSameName)
{
    ProxyProfileList list;
    // Name "o", type 2, host "proxy", port 1080, local resolving on, user "u" and three password
    // bytes: 32 bytes in all.
    const std::string other = "00000001" + BytesToHex("o") + "02" "00000005" + BytesToHex("proxy") + "00000438" "01" +
                              "00000001" + BytesToHex("u") + "00000003" "aabbcc";
    // The leading word is the record count, 3. The third record repeats the name of the first and
    // is dropped with a warning, while decoding as a whole succeeds.
    const DecodeOutcome outcome = DecodeHex(list, "00000003" + DefaultProfileHex + other + DefaultProfileHex);
    EXPECT_EQ(outcome.errors, "");
    EXPECT_EQ(outcome.warnings,
              "RuleList::Decode() - dropping decoded record - is equal in order to a previously decoded record");
    EXPECT_EQ(Names(list), "'Default' 'o'");
    const ProxyProfile& decoded = *list.ElementAt(1);
    EXPECT_TRUE(decoded.m_resolveLocally);
    EXPECT_EQ(decoded.m_proxyPassword.encrypted.size(), 3u);  // taken as stored, tested only when decrypted
    EXPECT_EQ(Encoded(decoded), other);
    // Each prefix ends inside one field: the field's trail is the last text.
    ExpectPrefixesRefusedWith<ProxyProfile>(other, [](DWORD length) {
        // Each number is the offset just past the field: the name ends at 4 + 1 = 5, the host at 6
        // + 4 + 5 = 15, the user name at 20 + 4 + 1 = 25. The first end above the prefix length
        // names the field that was cut, so a prefix of 5 bytes holds the whole name and fails at
        // m_proxyType.
        const std::pair<DWORD, const char*> fields[] = {{5, "m_profileName"}, {6, "m_proxyType"},
                                                        {15, "m_proxyHost"},  {19, "m_proxyPort"},
                                                        {20, "m_resolveLocally"}, {25, "m_proxyUsername"},
                                                        {32, "m_proxyPassword"}};
        const char* field = "";
        for (auto [end, name] : fields) {
            if (length < end) {
                field = name;
                break;
            }
        }
        return std::string("called from ProxyProfile::Decode() at ") + field;
    });
}

TEST(ProxyProfile, TruncatedRecordsNameTheirField)
{
    const std::string stored = Encoded(ProxyProfile());
    ProxyProfile profile;
    // Two hex digits are one byte, so the cut falls in the length word of the empty password, the
    // last field. The errors are listed from the innermost call outwards.
    EXPECT_EQ(DecodeHex(profile, stored.substr(0, stored.size() - 2)).errors,
              "DecodeWord32(): premature end of input data|DecodeString(): failed at DecodeWord32()|"
              "called from ProxyProfile::Decode() at m_proxyPassword");
    // Four zero bytes are a complete empty name, so the first thing lacking is the type byte.
    EXPECT_EQ(DecodeHex(profile, "00000000").errors,
              "DecodeByte(): premature end of input data|called from ProxyProfile::Decode() at m_proxyType");
}

TEST(ProxyProfile, PasswordIsCopiedAndStoredOnlyProtected)
{
    ErrorInfo init;
    ASSERT_TRUE(DuDarRandom::Init(init));
    ProxyProfile source;
    const char secret[] = "s3cret-proxy-pass";
    // The terminating null is not part of the password, hence the - 1.
    source.m_proxyPassword.SetPlaintext(reinterpret_cast<const BYTE*>(secret), sizeof secret - 1);
    EXPECT_EQ(source.m_proxyPassword.plain.size(), 0u);
    ASSERT_GT(source.m_proxyPassword.encrypted.size(), 0u);

    ProxyProfile copy;
    copy = source;
    EXPECT_EQ(copy.m_allocFailure, 0u);
    const std::string stored = Encoded(source);
    EXPECT_EQ(Encoded(copy), stored);
    // The stored form is hex text, so the password has to be looked for in hex as well.
    EXPECT_EQ(stored.find(BytesToHex(secret)), std::string::npos);

    // Queries and dumps show no plain text.
    modeltest::Console console(copy);
    // These queries run before SetPlainFromCrypt below, while the copy holds the password in
    // encrypted form only.
    for (const char16_t* query : {u"*", u"%", u"proxyPassword"})
        EXPECT_EQ(console.Query(query).find(secret), std::string::npos) << modeltest::ToUtf8(query);

    // The copy decrypts to the same secret under the shared keys.
    ErrorInfo errors;
    ASSERT_TRUE(copy.m_proxyPassword.SetPlainFromCrypt(errors));
    EXPECT_EQ(std::string(copy.m_proxyPassword.plain.begin(), copy.m_proxyPassword.plain.end()), secret);
}

TEST(ProxyProfile, AssignmentStopsAtARecordedFailure)
{
    ProxyProfile source;
    source.m_profileName = DuDarString("new");
    ProxyProfile target;
    target.m_profileName = DuDarString("old");
    // The failure is on the target, not on the source: assignment then copies nothing and leaves
    // the earlier mark as it was.
    target.m_allocFailure = 16;
    target = source;
    EXPECT_STREQ(target.m_profileName.c_str(), "old");
    EXPECT_EQ(target.m_allocFailure, 16u);
}

} // namespace
