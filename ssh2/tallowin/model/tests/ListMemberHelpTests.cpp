// The help texts of the list members and of the members of their elements, byte for byte: the page
// shows them in its help boxes and the list pages in their headers.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/RuleEntryVariants.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

namespace {

using modeltest::ToUtf8;

// One record of each kind whose members carry the texts.
struct HelpRecords {
    // The group and forwarding rows read inside this object, so the references they yield last
    // only as long as it does.
    SettingsRoot root;
    // Stands alone, outside the root. It serves the account's shares row and, after the loop, the
    // listening-rules text, which has no row of its own.
    Account account;
    SrvSideS2CRule s2c;
    SrvSideC2SRule c2s;
    ShareMapping share;
    // This rule and the next are separate types because the same key, proxyProfile, looked up in
    // their m_instr part, gives a different text for each.
    IpConnectRule plainRule;
    OpenIpConnectRule groupRule;

    // Relies on a newly built SettingsRoot already holding an element at index 0 of m_winGroups;
    // nothing here adds one. The result refers into the root's own list, so changing that list
    // could leave it dangling.
    Group& group() { return *root.m_access.m_winGroups.ElementAt(0); }
};

// A row holds no record, only the way to reach one. That lets the table be a constant built once,
// while the test supplies the records when it runs.
struct ListHelpRow {
    // Serves failure messages alone; the lookup goes through the function below, so a wrong label
    // would not change the result.
    const char* record;
    // A plain function pointer, so the lambdas in the table must capture nothing and get their
    // record from the argument.
    MemberMapEvaluator& (*of)(HelpRecords&);
    const char16_t* key;
    const char* help;
};

// Kept as a named constant because it is used twice: as the whole text of the group's listenRules
// and as the first part of the account's.
constexpr char GroupListenHelp[] =
    "For client-initiated server-2-client port forwarding, these settings control what interfaces and ports the "
    "client can request listening on, as well as what origin addresses connections will be accepted from.";

// Adjacent literals join with nothing between them, so the space that ends a piece is part of the
// expected text, and dropping it fails the row. Backslashes are doubled for C++: the remoteDir
// text really reads \\Server\Share. A key may appear in several rows, as proxyProfile does in
// three, because the text belongs to the record and key together.
const ListHelpRow ListHelpRows[] = {
    {"root", [](HelpRecords& r) -> MemberMapEvaluator& { return r.root; }, u"proxyProfiles",
     "When users use client-to-server tunneling, Pellmar can forward these outbound connections through a proxy. "
     "If one or more forwarding destinations must be accessed through a proxy, configure the proxy settings here. "
     "Proxy profiles are referenced from within IP and DNS connect rules in Pellmar group and account settings "
     "entries."},
    {"group", [](HelpRecords& r) -> MemberMapEvaluator& { return r.group(); }, u"listenRules", GroupListenHelp},
    {"group", [](HelpRecords& r) -> MemberMapEvaluator& { return r.group(); }, u"shares",
     "A list of remote shared directories that should be mapped to local drives for members of this group on "
     "login."},
    {"account", [](HelpRecords& r) -> MemberMapEvaluator& { return r.account; }, u"shares",
     "A list of remote shared directories that should be mapped to local drives for this user on login."},
    {"forwarding", [](HelpRecords& r) -> MemberMapEvaluator& { return r.group().m_srvSideFwding; }, u"c2s",
     "Defines port forwarding rules for connections established in the direction from the SSH client to the "
     "server."},
    {"forwarding", [](HelpRecords& r) -> MemberMapEvaluator& { return r.group().m_srvSideFwding; }, u"s2c",
     "Defines port forwarding rules for connections established in the direction from the SSH server to the "
     "client."},
    {"s2c rule", [](HelpRecords& r) -> MemberMapEvaluator& { return r.s2c; }, u"acceptRules",
     "Additional rules mandating from which servers forwarded connections should be accepted."},
    {"c2s rule", [](HelpRecords& r) -> MemberMapEvaluator& { return r.c2s; }, u"proxyProfile",
     "The proxy profile through which the server makes the connection. A profile of type None, such as the default "
     "profile \"Default\", means a direct connection."},
    {"share", [](HelpRecords& r) -> MemberMapEvaluator& { return r.share; }, u"localDrive",
     "The local drive letter (C:, D:, E:, etc) that should be used to map the network resource. If empty, one of "
     "the free drive letters will be used."},
    {"share", [](HelpRecords& r) -> MemberMapEvaluator& { return r.share; }, u"mustUseThisDrive",
     "Whether mapping the network resource should fail if the preferred local drive letter is already used. If not "
     "set, Pellmar will use another free drive letter if the configured one is unavailable."},
    {"share", [](HelpRecords& r) -> MemberMapEvaluator& { return r.share; }, u"remoteDir",
     "The full UNC path to the network resource, e.g. '\\\\Server\\Share'."},
    {"share", [](HelpRecords& r) -> MemberMapEvaluator& { return r.share; }, u"specifyCredentials",
     "If enabled, connect to the network resource using the specified account and password. If disabled, use the "
     "logged on user's credentials. Credentials need to be specified here for users logged in via SSPI/GSSAPI."},
    {"share", [](HelpRecords& r) -> MemberMapEvaluator& { return r.share; }, u"username",
     "The user name to supply to the remote server when connecting to the network resource. This may be in any "
     "format recognized by the server hosting the resource, including <user> or <domain\\user>."},
    {"share", [](HelpRecords& r) -> MemberMapEvaluator& { return r.share; }, u"password",
     "The password that should be supplied to the remote server when connecting to the network resource."},
    {"plain connect rule", [](HelpRecords& r) -> MemberMapEvaluator& { return r.plainRule.m_instr; }, u"proxyProfile",
     "The name of the configured proxy profile to use."},
    {"group connect rule", [](HelpRecords& r) -> MemberMapEvaluator& { return r.groupRule.m_instr; },
     u"proxyProfile",
     "The name of the proxy profile to use; must match the name of one of the profiles enumerated in the "
     "proxyProfiles portion of the setup."},
};

// Looks up each row's member by key in its record and compares the help, converted to UTF-8, with
// the expected bytes.
TEST(ListMemberHelp, EachMemberCarriesItsText)
{
    // One set of records serves all the rows, which works because the rows only read from it.
    HelpRecords records;
    // An expectation rather than an assertion, so one wrong text does not hide later ones. The
    // record label is printed with the key because the key alone can be ambiguous.
    for (const ListHelpRow& row : ListHelpRows)
        EXPECT_EQ(ToUtf8(row.of(records).AccessMemberInfo(row.key).m_help), row.help) << row.record << " " << ToUtf8(row.key);

    // An account's listening rules continue the group's text after a blank line.
    EXPECT_EQ(ToUtf8(records.account.AccessMemberInfo(u"listenRules").m_help),
              std::string(GroupListenHelp) + "\n\nPellmar will look for a match in account listening rules first. "
                                             "If no match is found, Pellmar will look for a match in group settings.");
}

} // namespace
