// The parser in the process: what the client parameters hold after a command line, with a profile
// file and a key file made for the test, and the argument strings wiped.
#include "clientcfg/KeypairStore.h"
#include "clientcfg/UserAuthMethods.h"
#include "testsupport/clientcfg/ClientKeys.h"
#include "testsupport/clientcfg/ProfileWriter.h"
#include "dravo/startup/ClientParameterParser.h"
#include "dravo/startup/ProgramParameters.h"
#include "testsupport/Files.h"
#include "testsupport/Processes.h"
#include "foundation/CmdLine.h"
#include "foundation/TextConversion.h"
#include "testsupport/RandomSourceForTests.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using namespace testsupport;

// Arguments in buffers of their own, as the system hands them to main.
class Arguments {
public:
    explicit Arguments(std::vector<std::string> texts) : m_texts(std::move(texts))
    {
        m_texts.insert(m_texts.begin(), "dravo");
        for (std::string& text : m_texts)
            m_pointers.push_back(text.data());
    }
    int Count() const { return static_cast<int>(m_pointers.size()); }
    char** Vector() { return m_pointers.data(); }
    bool Wiped(size_t i) const { return std::all_of(m_texts[i].begin(), m_texts[i].end(), [](char c) { return c == 0; }); }

private:
    std::vector<std::string> m_texts;
    std::vector<char*> m_pointers;
};

struct Parsed {
    ProgramParameters params;
    ParameterMessages messages;
    bool ok = false;
};

void Parse(Arguments& arguments, Parsed& parsed)
{
    CmdLine commandLine(arguments.Count(), arguments.Vector(), true);
    widestring program;
    commandLine.GetParam(0, program, true);
    parsed.ok = ParseClientParameters(parsed.params, commandLine, parsed.messages, ParseOptions{});
}

std::string FirstError(const Parsed& parsed)
{
    return parsed.messages.Errors().empty() ? std::string() : std::string(ToUtf8String(parsed.messages.Errors().begin()->second));
}

std::vector<std::string> MethodNames(const ProgramParameters& params)
{
    std::vector<std::string> names;
    for (const auto& method : params.methods)
        names.push_back(method->MethodName());
    return names;
}

class ParserTest : public testing::Test {
protected:
    void SetUp() override { setenv("SUITE_REGISTRY_FILE", m_dir.File("registry").c_str(), 1); }
    TempDir m_dir;
};

TEST_F(ParserTest, TargetMethodsAndSwitches)
{
    Arguments arguments({"bob@example.org:2022", "-gka", "-gma", "-krb", "-pw=secret pass", "-kbdi", "-sub=pam",
                         "-encr=aes128-ctr", "-ka=n", "-proxy=y", "-proxyType=HTTP", "-proxyServer=proxy.lan",
                         "-proxyPort=3128", "-proxyUsername=u", "-proxyPassword=proxy pass", "-hostKeyMD5=aa:bb",
                         "-cmd=cd \"/a;b\"; ls", "-ce", "-bg"});
    Parsed parsed;
    Parse(arguments, parsed);
    ASSERT_TRUE(parsed.ok) << FirstError(parsed);
    const ProgramParameters& p = parsed.params;
    EXPECT_EQ(std::string(p.userName), "bob");
    EXPECT_EQ(std::string(p.host), "example.org");
    EXPECT_EQ(p.port, 2022u);
    EXPECT_EQ(MethodNames(p),
              (std::vector<std::string>{"gssapi-keyex", "gssapi-with-mic", "password", "keyboard-interactive"}));
    // Both GSS-API methods ask with an empty user name; the server takes the user from the ticket.
    EXPECT_TRUE(static_cast<const UserAuthMethodGssApiKeyex&>(*p.methods[0]).emptyUserName);
    EXPECT_TRUE(static_cast<const UserAuthMethodGssApiWithMic&>(*p.methods[1]).emptyUserName);
    EXPECT_EQ(std::string(p.cipherList), "aes128-ctr");
    EXPECT_TRUE(p.keepAliveGiven);
    EXPECT_FALSE(p.keepAlive);
    EXPECT_TRUE(p.proxy.commandLineProxy);
    EXPECT_EQ(p.proxy.proxyType, static_cast<DWORD>(ProxyTypeHttp));
    EXPECT_EQ(std::string(p.proxy.proxyServer), "proxy.lan");
    EXPECT_EQ(p.proxy.proxyPort, 3128u);
    EXPECT_FALSE(p.proxy.proxyPassword.IsEmpty());
    EXPECT_EQ(p.hostKeyAccept.md5Fingerprints.size(), 1u);
    ASSERT_EQ(p.commands.size(), 2u);
    EXPECT_EQ(ToUtf8String(p.commands[0]), std::string("cd \"/a;b\"")); // the quoted semicolon stays
    EXPECT_TRUE(p.unattended) << "a command list runs unattended";
    EXPECT_TRUE(p.hostKeyAccept.unattended);
    EXPECT_TRUE(p.continueOnError);
    EXPECT_TRUE(p.backgroundDefault);
    EXPECT_TRUE(parsed.messages.Warnings().empty());
    for (size_t i = 1; i < static_cast<size_t>(arguments.Count()); ++i)
        EXPECT_TRUE(arguments.Wiped(i)) << "argument " << i << " stays readable";
}

TEST_F(ParserTest, CommandListWithUnattendedNo)
{
    Arguments arguments({"host", "-cmd=ls", "-unat=n"});
    Parsed parsed;
    Parse(arguments, parsed);
    ASSERT_TRUE(parsed.ok);
    EXPECT_FALSE(parsed.params.unattended);
    EXPECT_FALSE(parsed.params.hostKeyAccept.unattended);
}

TEST_F(ParserTest, ProfileGivesTargetAndMethodsUnlessOverridden)
{
    ProfileFixture fixture;
    const std::string profile = m_dir.File("site.profile");
    WriteFile(profile, ProfileImage(fixture).bytes);
    {
        Arguments arguments({"-profile=" + profile});
        Parsed parsed;
        Parse(arguments, parsed);
        ASSERT_TRUE(parsed.ok) << FirstError(parsed);
        EXPECT_TRUE(parsed.params.profileLoaded);
        EXPECT_EQ(std::string(parsed.params.host), fixture.host);
        EXPECT_EQ(parsed.params.port, fixture.port);
        EXPECT_EQ(std::string(parsed.params.userName), fixture.userName);
        EXPECT_FALSE(parsed.params.methods.empty()) << "the profile's initial method";
    }
    {
        Arguments arguments({"carol@other:22", "-profile=" + profile, "-pw=x"});
        Parsed parsed;
        Parse(arguments, parsed);
        ASSERT_TRUE(parsed.ok);
        EXPECT_EQ(std::string(parsed.params.host), "other");
        EXPECT_EQ(parsed.params.port, 22u);
        EXPECT_EQ(MethodNames(parsed.params), std::vector<std::string>{"password"});
    }
    {
        WriteFile(m_dir.File("broken.profile"), "Corrindel 9");
        Arguments arguments({"-profile=" + m_dir.File("broken.profile")});
        Parsed parsed;
        Parse(arguments, parsed);
        EXPECT_FALSE(parsed.ok);
        ASSERT_FALSE(parsed.messages.Errors().empty());
        EXPECT_EQ(parsed.messages.Errors().begin()->first, 100);
        EXPECT_EQ(ToUtf8String(parsed.messages.Errors().begin()->second).rfind(
                      "Loading profile specified with -profile parameter failed: ", 0),
                  0u);
    }
}

TEST_F(ParserTest, KeypairFileBecomesTheFirstPublicKeyMethod)
{
    const std::string key = m_dir.File("id_rsa");
    int status = -1;
    Shell("ssh-keygen -q -t rsa -b 2048 -m PEM -N '' -f " + key + " 2>&1", &status);
    ASSERT_EQ(status, 0) << "ssh-keygen";
    {
        Arguments arguments({"host", "-keypairFile=" + key, "-pw=x", "-pk=3"});
        Parsed parsed;
        Parse(arguments, parsed);
        ASSERT_TRUE(parsed.ok);
        EXPECT_EQ(MethodNames(parsed.params), (std::vector<std::string>{"publickey", "password"}));
        EXPECT_EQ(parsed.params.ownKeypairs.keypairs.count(1), 1u);
        ASSERT_EQ(parsed.messages.Warnings().size(), 1u) << "-pk cannot be used with -keypairFile";
        EXPECT_EQ(ToUtf8String(parsed.messages.Warnings().begin()->second).rfind("Ineffective -pk parameter", 0), 0u);
    }
    {
        WriteFile(m_dir.File("not_a_key"), "-----BEGIN RSA PRIVATE KEY-----\nbroken\n");
        Arguments arguments({"host", "-keypairFile=" + m_dir.File("not_a_key"), "-keypairPassphrase=x"});
        Parsed parsed;
        Parse(arguments, parsed);
        EXPECT_TRUE(parsed.ok) << "a key that does not import is a warning";
        EXPECT_TRUE(parsed.params.methods.empty());
        ASSERT_EQ(parsed.messages.Warnings().size(), 1u);
        EXPECT_EQ(parsed.messages.Warnings().begin()->first, 800);
    }
}

// -pp is handed to the slot's keypair as it is: a passphrase that does not fit shows at the login,
// not here. A slot that cannot be read gives its warning and no method.
TEST_F(ParserTest, SlotKeypairTakesThePassphraseWithoutTryingIt)
{
    const std::string key = m_dir.File("id_rsa");
    int status = -1;
    Shell("ssh-keygen -q -t rsa -b 2048 -m PEM -N '' -f " + key + " 2>&1", &status);
    ASSERT_EQ(status, 0) << "ssh-keygen";
    keytest::SetRegistryValue(KeypairStorePath, KeypairStore::GetValueName(2),
                              keytest::PlainKeypairRecord("store key", testsupport::OneLineBlob(ReadFile(key + ".pub")),
                                                          testsupport::PemBody(ReadFile(key))));
    {
        Arguments arguments({"host", "-pk=2", "-pp=not the passphrase"});
        Parsed parsed;
        Parse(arguments, parsed);
        ASSERT_TRUE(parsed.ok) << FirstError(parsed);
        EXPECT_EQ(MethodNames(parsed.params), std::vector<std::string>{"publickey"});
        EXPECT_TRUE(parsed.messages.Warnings().empty());
    }
    {
        Arguments arguments({"host", "-pk=3", "-pp=x"});
        Parsed parsed;
        Parse(arguments, parsed);
        ASSERT_TRUE(parsed.ok) << FirstError(parsed);
        EXPECT_TRUE(parsed.params.methods.empty());
        ASSERT_EQ(parsed.messages.Warnings().size(), 1u);
        EXPECT_EQ(ToUtf8String(parsed.messages.Warnings().begin()->second)
                      .rfind("Getting keypair at slot 3 specified with -pk parameter failed: ", 0),
                  0u);
    }
}

TEST(SplitCommandListTest, Table)
{
    const std::pair<const char16_t*, std::vector<std::string>> cases[] = {
        {u";;", {}},
        {u" ls ;\tpwd\r\n", {"ls", "pwd"}},
        {u"get \"a;b\" x; cd y", {"get \"a;b\" x", "cd y"}},
        {u"put \"unclosed; quote", {"put \"unclosed; quote"}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<widestring> commands;
        SplitCommandList(widestring(text), commands);
        std::vector<std::string> narrow;
        for (const widestring& command : commands)
            narrow.push_back(ToUtf8String(command));
        EXPECT_EQ(narrow, expected);
    }
}

} // namespace
