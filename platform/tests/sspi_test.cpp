// The security packages against a Kerberos realm of the test's own (testsupport/KerberosRealm.h),
// whose service's acceptor side the test plays itself with the service's keytab, and NTLM in one
// process.
#include <sspi.h>

#include "testsupport/KerberosRealm.h"

#include <gtest/gtest.h>

#include <gssapi/gssapi.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// The NTLM mechanism fetches digests from the system's crypto library at each credential acquisition and
// never releases them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }

namespace {

using kerberos_test::Realm;
using testsupport::WriteFile;

// The Kerberos tests share one realm.
class SspiKerberosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(Realm::Start()); }
    static void TearDownTestSuite() { Realm::Stop(); }
    void SetUp() override
    {
        if (!Realm::Running())
            FAIL() << "the test KDC did not start";
    }
    static bool Kinit(const std::string& lifetime = "") { return Realm::Kinit(lifetime); }
    static void Kdestroy() { Realm::Kdestroy(); }
};

char kKerberos[] = "Kerberos";
char kTarget[] = "host/localhost";
constexpr ULONG kRequest = ISC_REQ_MUTUAL_AUTH | ISC_REQ_CONFIDENTIALITY | ISC_REQ_INTEGRITY;

struct TokenBuffer {
    std::vector<unsigned char> bytes = std::vector<unsigned char>(65536);
    SecBuffer buffer{65536, SECBUFFER_TOKEN, bytes.data()};
    SecBufferDesc list{SECBUFFER_VERSION, 1, &buffer};
    void Reset() { buffer.cbBuffer = static_cast<ULONG>(bytes.size()); }
};

// The names of the packages EnumerateSecurityPackagesA lists.
std::vector<std::string> ListedPackages()
{
    ULONG count = 0;
    PSecPkgInfoA packages = nullptr;
    EXPECT_EQ(EnumerateSecurityPackagesA(&count, &packages), SEC_E_OK);
    std::vector<std::string> names;
    for (ULONG i = 0; i < count; ++i)
        names.emplace_back(packages[i].Name);
    EXPECT_EQ(FreeContextBuffer(packages), SEC_E_OK);
    return names;
}

// A package is listed and queried only while the user has its credentials: for Kerberos a ticket that
// has not expired, for NTLM the mechanism's user file. Its credentials are still asked for by name.
TEST_F(SspiKerberosTest, PackagesAreListedWhileTheUserHasTheirCredentials)
{
    const std::string users = testing::TempDir() + "sspi_ntlm_users_" + std::to_string(::getpid());
    WriteFile(users, "TESTDOM:ntlmuser:ntlm password\n");
    enum class Ticket { None, Valid, Expired };
    const struct {
        const char* what;
        Ticket ticket;
        bool ntlmUsers;
        std::vector<std::string> listed;
    } rows[] = {
        {"no credentials", Ticket::None, false, {}},
        {"a ticket", Ticket::Valid, false, {"Kerberos"}},
        {"the NTLM user file", Ticket::None, true, {"NTLM"}},
        {"both", Ticket::Valid, true, {"Kerberos", "NTLM"}},
        {"an expired ticket", Ticket::Expired, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        Kdestroy();
        if (row.ticket == Ticket::Valid) {
            ASSERT_TRUE(Kinit());
        }
        if (row.ticket == Ticket::Expired) {
            ASSERT_TRUE(Kinit("1s"));
            for (int i = 0; i < 600 && Realm::TicketValid(); ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            ASSERT_FALSE(Realm::TicketValid()) << "the ticket did not expire";
        }
        if (row.ntlmUsers)
            ::setenv("NTLM_USER_FILE", users.c_str(), 1);
        else
            ::unsetenv("NTLM_USER_FILE");
        EXPECT_EQ(ListedPackages(), row.listed);
        for (const char* name : {"Kerberos", "NTLM"}) {
            const bool listed = std::find(row.listed.begin(), row.listed.end(), name) != row.listed.end();
            std::string text(name);
            PSecPkgInfoA info = nullptr;
            ASSERT_EQ(QuerySecurityPackageInfoA(text.data(), &info), listed ? SEC_E_OK : SEC_E_SECPKG_NOT_FOUND) << name;
            if (!listed)
                continue;
            EXPECT_STREQ(info->Name, name);
            EXPECT_EQ((info->fCapabilities & SECPKG_FLAG_MUTUAL_AUTH) != 0, text == "Kerberos");
            FreeContextBuffer(info);
        }
    }
    char lower[] = "kerberos"; // names are exact
    PSecPkgInfoA info = nullptr;
    EXPECT_EQ(QuerySecurityPackageInfoA(lower, &info), SEC_E_SECPKG_NOT_FOUND);
    ::unsetenv("NTLM_USER_FILE");
    std::remove(users.c_str());
}

TEST(SspiPackagesTest, TheModulesExportThePackageFunctions)
{
    for (const char* name : {"Secur32.dll", "Security.dll"}) {
        const HMODULE module = LoadLibraryA(name);
        ASSERT_NE(module, nullptr) << name;
        for (const char* function : {"EnumerateSecurityPackagesA", "InitializeSecurityContextA", "MakeSignature"})
            EXPECT_NE(GetProcAddress(module, function), nullptr) << function;
        FreeLibrary(module);
    }
}

// The acceptor's half of the exchange, over the service keytab.
class Acceptor {
public:
    ~Acceptor()
    {
        OM_uint32 minor = 0;
        if (m_context != GSS_C_NO_CONTEXT)
            gss_delete_sec_context(&minor, &m_context, GSS_C_NO_BUFFER);
    }
    // Takes a client token; returns the answer token.
    std::vector<unsigned char> Accept(const void* token, std::size_t length, OM_uint32& major)
    {
        OM_uint32 minor = 0;
        gss_buffer_desc input{length, const_cast<void*>(token)}, output{0, nullptr};
        major = gss_accept_sec_context(&minor, &m_context, GSS_C_NO_CREDENTIAL, &input, GSS_C_NO_CHANNEL_BINDINGS,
                                       nullptr, nullptr, &output, nullptr, nullptr, nullptr);
        std::vector<unsigned char> answer(static_cast<unsigned char*>(output.value),
                                          static_cast<unsigned char*>(output.value) + output.length);
        gss_release_buffer(&minor, &output);
        return answer;
    }
    gss_ctx_id_t Context() const { return m_context; }

private:
    gss_ctx_id_t m_context = GSS_C_NO_CONTEXT;
};

// Outbound credentials of a package for the user.
SECURITY_STATUS AcquireOutbound(char* package, CredHandle& credential, TimeStamp* expiry = nullptr)
{
    return AcquireCredentialsHandleA(nullptr, package, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                     &credential, expiry);
}

// One round trip: the acceptor takes the client's token in `out` and leaves its status in `major`; the client
// takes the acceptor's answer and leaves its next token in `out`. Returns the client's status.
SECURITY_STATUS AnswerClient(Acceptor& server, OM_uint32& major, CredHandle& credential, CtxtHandle& context,
                             ULONG request, TokenBuffer& out, ULONG* attributes = nullptr, TimeStamp* expiry = nullptr,
                             SEC_CHAR* target = kTarget)
{
    std::vector<unsigned char> answer = server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    SecBuffer in{static_cast<ULONG>(answer.size()), SECBUFFER_TOKEN, answer.data()};
    SecBufferDesc inList{SECBUFFER_VERSION, 1, &in};
    out.Reset();
    return InitializeSecurityContextA(&credential, &context, target, request, 0, SECURITY_NATIVE_DREP, &inList, 0,
                                      &context, &out.list, attributes, expiry);
}

// The client's MIC of a message, made into `out`'s bytes, verifies on the acceptor.
void ExpectClientMicVerifies(CtxtHandle& context, Acceptor& server, TokenBuffer& out)
{
    char data[] = "exchange hash";
    SecBuffer message[2] = {{sizeof data, SECBUFFER_DATA, data}, {65536, SECBUFFER_TOKEN, out.bytes.data()}};
    SecBufferDesc messageList{SECBUFFER_VERSION, 2, message};
    ASSERT_EQ(MakeSignature(&context, 0, &messageList, 0), SEC_E_OK);
    OM_uint32 minor = 0;
    gss_buffer_desc text{sizeof data, data}, mic{message[1].cbBuffer, out.bytes.data()};
    EXPECT_EQ(gss_verify_mic(&minor, server.Context(), &text, &mic, nullptr), GSS_S_COMPLETE);
}

// The acceptor's MIC of a message verifies on the client; once the message is changed it does not.
void ExpectServerMicVerifies(CtxtHandle& context, Acceptor& server)
{
    char data[] = "exchange hash";
    OM_uint32 minor = 0;
    gss_buffer_desc text{sizeof data, data}, serverMic{0, nullptr};
    ASSERT_EQ(gss_get_mic(&minor, server.Context(), GSS_C_QOP_DEFAULT, &text, &serverMic), GSS_S_COMPLETE);
    SecBuffer check[2] = {{sizeof data, SECBUFFER_DATA, data},
                          {static_cast<ULONG>(serverMic.length), SECBUFFER_TOKEN | SECBUFFER_READONLY, serverMic.value}};
    SecBufferDesc checkList{SECBUFFER_VERSION, 2, check};
    EXPECT_EQ(VerifySignature(&context, &checkList, 0, nullptr), SEC_E_OK);
    data[0] = 'X';
    EXPECT_EQ(VerifySignature(&context, &checkList, 0, nullptr), SEC_E_MESSAGE_ALTERED);
    gss_release_buffer(&minor, &serverMic);
}

TEST_F(SspiKerberosTest, ContextWithMutualAuthenticationAndMics)
{
    ASSERT_TRUE(Kinit());
    CredHandle credential{};
    TimeStamp expiry{};
    ASSERT_EQ(AcquireOutbound(kKerberos, credential, &expiry), SEC_E_OK);
    EXPECT_GT(expiry.QuadPart, 0);

    CtxtHandle context{};
    TokenBuffer out;
    ULONG attributes = 0;
    ASSERT_EQ(InitializeSecurityContextA(&credential, nullptr, kTarget, kRequest, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                                         &context, &out.list, &attributes, &expiry),
              SEC_I_CONTINUE_NEEDED);
    ASSERT_GT(out.buffer.cbBuffer, 0u);

    Acceptor server;
    OM_uint32 major = 0;
    const SECURITY_STATUS status =
        AnswerClient(server, major, credential, context, kRequest, out, &attributes, &expiry);
    ASSERT_EQ(major, GSS_S_COMPLETE);
    ASSERT_EQ(status, SEC_E_OK);
    EXPECT_EQ(out.buffer.cbBuffer, 0u);
    EXPECT_EQ(attributes & (ISC_RET_MUTUAL_AUTH | ISC_RET_INTEGRITY), ISC_RET_MUTUAL_AUTH | ISC_RET_INTEGRITY);

    // The client's MIC verifies on the server, the server's on the client; a changed message fails.
    ASSERT_NO_FATAL_FAILURE(ExpectClientMicVerifies(context, server, out));
    ASSERT_NO_FATAL_FAILURE(ExpectServerMicVerifies(context, server));

    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_INVALID_HANDLE);
    EXPECT_EQ(FreeCredentialsHandle(&credential), SEC_E_OK);
    EXPECT_EQ(FreeCredentialsHandle(&credential), SEC_E_INVALID_HANDLE);
}

// The forms of a Kerberos target: a computer's name alone reaches its host service as "host/name"
// does (the acceptor's keytab holds that service only); a name the realm does not know, an empty
// name and none are refused. Without mutual authentication the first token completes the context.
TEST_F(SspiKerberosTest, TargetFormsWithoutMutualAuthentication)
{
    struct Case {
        const char* target; // null: none
        SECURITY_STATUS status;
    };
    const Case cases[] = {
        {"host/localhost", SEC_E_OK},
        {"localhost", SEC_E_OK},
        {"nowhere.invalid", SEC_E_TARGET_UNKNOWN},
        {"", SEC_E_TARGET_UNKNOWN},
        {nullptr, SEC_E_TARGET_UNKNOWN},
    };
    ASSERT_TRUE(Kinit());
    CredHandle credential{};
    ASSERT_EQ(AcquireOutbound(kKerberos, credential), SEC_E_OK);
    const ULONG request = ISC_REQ_CONFIDENTIALITY | ISC_REQ_INTEGRITY;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target ? c.target : "(none)");
        std::string target = c.target ? c.target : "";
        CtxtHandle context{};
        TokenBuffer out;
        ULONG attributes = 0;
        ASSERT_EQ(InitializeSecurityContextA(&credential, nullptr, c.target ? target.data() : nullptr, request, 0,
                                             SECURITY_NATIVE_DREP, nullptr, 0, &context, &out.list, &attributes,
                                             nullptr),
                  c.status);
        if (c.status != SEC_E_OK)
            continue;
        EXPECT_EQ(attributes & (ISC_RET_MUTUAL_AUTH | ISC_RET_INTEGRITY), static_cast<ULONG>(ISC_RET_INTEGRITY));
        Acceptor server;
        OM_uint32 major = 0;
        EXPECT_TRUE(server.Accept(out.bytes.data(), out.buffer.cbBuffer, major).empty());
        EXPECT_EQ(major, GSS_S_COMPLETE);
        ASSERT_NO_FATAL_FAILURE(ExpectClientMicVerifies(context, server, out));
        EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    }
    FreeCredentialsHandle(&credential);
}

TEST_F(SspiKerberosTest, UnknownServiceIsRefused)
{
    ASSERT_TRUE(Kinit());
    CredHandle credential{};
    ASSERT_EQ(AcquireOutbound(kKerberos, credential), SEC_E_OK);
    CtxtHandle context{~ULONG_PTR{0}, ~ULONG_PTR{0}};
    TokenBuffer out;
    char unknown[] = "host/nowhere.invalid";
    EXPECT_EQ(InitializeSecurityContextA(&credential, nullptr, unknown, kRequest, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                                         &context, &out.list, nullptr, nullptr),
              SEC_E_TARGET_UNKNOWN);
    EXPECT_EQ(context.dwLower, ~ULONG_PTR{0}); // no context was made
    FreeCredentialsHandle(&credential);
}

TEST_F(SspiKerberosTest, NoTicketIsRefusedAtAcquisition)
{
    Kdestroy();
    CredHandle credential{};
    EXPECT_EQ(AcquireOutbound(kKerberos, credential), SEC_E_NO_CREDENTIALS);
    char missing[] = "Missing";
    EXPECT_EQ(AcquireOutbound(missing, credential), SEC_E_SECPKG_NOT_FOUND);
    EXPECT_EQ(AcquireCredentialsHandleA(nullptr, kKerberos, SECPKG_CRED_INBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_UNSUPPORTED_FUNCTION);
}

// NTLM in one process: the user's password is in a file of the NTLM mechanism (DOMAIN:USER:PASSWORD), which
// gives the client its credentials and lets the acceptor check the answer to its challenge.
class SspiNtlmTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/sspi_ntlm.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        WriteFile(m_dir + "/users", "TESTDOM:ntlmuser:ntlm password\n");
        ::setenv("NTLM_USER_FILE", (m_dir + "/users").c_str(), 1);
    }
    void TearDown() override
    {
        ::unsetenv("NTLM_USER_FILE");
        std::filesystem::remove_all(m_dir);
    }

    std::string m_dir;
};

char kNtlm[] = "NTLM";

// The target name an NTLM authenticate message tells the server (the MsvAvTargetName pair of its NTLMv2
// response); empty when it names none, "(malformed)" when the message cannot be read that far.
std::u16string NamedTarget(const TokenBuffer& authenticate)
{
    const unsigned char* bytes = authenticate.bytes.data();
    const std::size_t size = authenticate.buffer.cbBuffer;
    const auto u16 = [&](std::size_t at) { return static_cast<std::size_t>(bytes[at] | bytes[at + 1] << 8); };
    const std::u16string malformed = u"(malformed)";
    if (size < 28 || bytes[8] != 3)
        return malformed;
    const std::size_t length = u16(20), offset = u16(24) | u16(26) << 16;
    if (offset > size || length > size - offset)
        return malformed;
    // NTProofStr (16 bytes) and the client blob's fixed part (28 bytes), then the pairs: id, length, value.
    for (std::size_t at = 44; at + 4 <= length;) {
        const std::size_t id = u16(offset + at), pairLength = u16(offset + at + 2);
        at += 4;
        if (id == 0 || pairLength > length - at)
            return id == 0 ? u"" : malformed;
        if (id == 9) {
            std::u16string name;
            for (std::size_t i = 0; i + 1 < pairLength; i += 2)
                name += static_cast<char16_t>(u16(offset + at + i));
            return name;
        }
        at += pairLength;
    }
    return malformed;
}

TEST_F(SspiNtlmTest, ContextWithTheAcceptorAndMics)
{
    CredHandle credential{};
    ASSERT_EQ(AcquireOutbound(kNtlm, credential), SEC_E_OK);
    CtxtHandle context{};
    TokenBuffer out;
    ULONG attributes = 0;
    const ULONG request = ISC_REQ_INTEGRITY | ISC_REQ_CONFIDENTIALITY;
    ASSERT_EQ(InitializeSecurityContextA(&credential, nullptr, kTarget, request, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                                         &context, &out.list, &attributes, nullptr),
              SEC_I_CONTINUE_NEEDED);
    ASSERT_GT(out.buffer.cbBuffer, 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes.data()), 8), std::string("NTLMSSP\0", 8));

    // negotiate, challenge, authenticate
    Acceptor server;
    OM_uint32 major = 0;
    const SECURITY_STATUS status = AnswerClient(server, major, credential, context, request, out, &attributes);
    ASSERT_EQ(major, GSS_S_CONTINUE_NEEDED);
    ASSERT_EQ(status, SEC_E_OK);
    ASSERT_GT(out.buffer.cbBuffer, 0u);
    EXPECT_EQ(NamedTarget(out), u"host/localhost");
    server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    ASSERT_EQ(major, GSS_S_COMPLETE);
    EXPECT_TRUE(attributes & ISC_RET_INTEGRITY);

    ASSERT_NO_FATAL_FAILURE(ExpectClientMicVerifies(context, server, out));

    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    EXPECT_EQ(FreeCredentialsHandle(&credential), SEC_E_OK);
}

// NTLM does not authenticate the server, so it needs no target: with none, or an empty one, the client
// starts with its negotiate message, the acceptor completes the exchange, the server is told of no
// target name, and the MICs of both sides verify over the context.
TEST_F(SspiNtlmTest, NoTargetCompletesTheExchangeWithMics)
{
    CredHandle credential{};
    ASSERT_EQ(AcquireOutbound(kNtlm, credential), SEC_E_OK);
    const ULONG request = ISC_REQ_INTEGRITY | ISC_REQ_CONFIDENTIALITY;
    std::string empty;
    for (SEC_CHAR* target : {static_cast<SEC_CHAR*>(nullptr), empty.data()}) {
        SCOPED_TRACE(target ? "an empty target" : "no target");
        CtxtHandle context{};
        TokenBuffer out;
        ULONG attributes = 0;
        ASSERT_EQ(InitializeSecurityContextA(&credential, nullptr, target, request, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                                             &context, &out.list, &attributes, nullptr),
                  SEC_I_CONTINUE_NEEDED);
        ASSERT_GT(out.buffer.cbBuffer, 12u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(out.bytes.data()), 12),
                  std::string("NTLMSSP\0\1\0\0\0", 12)); // a negotiate message

        Acceptor server;
        OM_uint32 major = 0;
        ASSERT_EQ(AnswerClient(server, major, credential, context, request, out, &attributes, nullptr, target),
                  SEC_E_OK);
        ASSERT_EQ(major, GSS_S_CONTINUE_NEEDED);
        EXPECT_EQ(NamedTarget(out), u"");
        EXPECT_TRUE(server.Accept(out.bytes.data(), out.buffer.cbBuffer, major).empty());
        ASSERT_EQ(major, GSS_S_COMPLETE);
        EXPECT_EQ(attributes & (ISC_RET_INTEGRITY | ISC_RET_CONFIDENTIALITY), ISC_RET_INTEGRITY | ISC_RET_CONFIDENTIALITY);

        ASSERT_NO_FATAL_FAILURE(ExpectClientMicVerifies(context, server, out));
        ASSERT_NO_FATAL_FAILURE(ExpectServerMicVerifies(context, server));
        EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    }
    FreeCredentialsHandle(&credential);
}

TEST_F(SspiNtlmTest, WrongPasswordIsRefusedByTheAcceptor)
{
    CredHandle credential{};
    ASSERT_EQ(AcquireOutbound(kNtlm, credential), SEC_E_OK);
    CtxtHandle context{};
    TokenBuffer out;
    ASSERT_EQ(InitializeSecurityContextA(&credential, nullptr, kTarget, ISC_REQ_INTEGRITY, 0, SECURITY_NATIVE_DREP,
                                         nullptr, 0, &context, &out.list, nullptr, nullptr),
              SEC_I_CONTINUE_NEEDED);
    Acceptor server;
    OM_uint32 major = 0;
    const SECURITY_STATUS status = AnswerClient(server, major, credential, context, ISC_REQ_INTEGRITY, out);
    ASSERT_EQ(major, GSS_S_CONTINUE_NEEDED);
    ASSERT_EQ(status, SEC_E_OK);
    // The acceptor now knows another password for the user.
    WriteFile(m_dir + "/users", "TESTDOM:ntlmuser:another password\n");
    server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    EXPECT_TRUE(GSS_ERROR(major));
    DeleteSecurityContext(&context);
    FreeCredentialsHandle(&credential);
}

TEST_F(SspiNtlmTest, NoPasswordFileGivesNoCredentials)
{
    ::unsetenv("NTLM_USER_FILE");
    CredHandle credential{};
    EXPECT_EQ(AcquireOutbound(kNtlm, credential), SEC_E_NO_CREDENTIALS);
}

} // namespace
