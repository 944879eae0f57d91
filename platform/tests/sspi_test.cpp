// The security packages against a Kerberos realm of the test's own: a KDC started on 127.0.0.1 with a free
// port in a temporary directory, a user with a ticket, and a service "host/localhost" whose acceptor side
// the test plays itself with the service's keytab.
#include <sspi.h>

#include <gtest/gtest.h>

#include <gssapi/gssapi.h>

#include <arpa/inet.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The NTLM mechanism fetches its digests from the system's crypto library once and never releases them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcrypto.so\n"; }

namespace {

int FreePort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

bool Listening(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// The realm TEST.REALM with principals "user" (password "pw") and "host/localhost" (in DIR/krb5.keytab),
// started once for the Kerberos tests.
class SspiKerberosTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_NO_FATAL_FAILURE(StartRealm()); }
    static void TearDownTestSuite() { StopRealm(); }
    void SetUp() override
    {
        if (m_kdc <= 0)
            FAIL() << "the test KDC did not start";
    }

    static void StartRealm()
    {
        char pattern[] = "/tmp/sspi_test.XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        const std::string port = std::to_string(FreePort());
        WriteFile(dir + "/krb5.conf", "[libdefaults]\n default_realm = TEST.REALM\n dns_lookup_kdc = false\n"
                                      " dns_lookup_realm = false\n rdns = false\n dns_canonicalize_hostname = false\n"
                                      " udp_preference_limit = 1\n"
                                      "[realms]\n TEST.REALM = {\n  kdc = 127.0.0.1:" + port + "\n }\n"
                                      "[domain_realm]\n localhost = TEST.REALM\n");
        WriteFile(dir + "/kdc.conf", "[kdcdefaults]\n kdc_ports = " + port + "\n kdc_tcp_ports = " + port + "\n"
                                     "[realms]\n TEST.REALM = {\n  database_name = " + dir + "/principal\n"
                                     "  key_stash_file = " + dir + "/stash\n  acl_file = " + dir + "/kadm5.acl\n"
                                     "  kdc_ports = " + port + "\n  kdc_tcp_ports = " + port + "\n }\n"
                                     "[logging]\n kdc = FILE:" + dir + "/kdc.log\n");
        ::setenv("KRB5_CONFIG", (dir + "/krb5.conf").c_str(), 1);
        ::setenv("KRB5_KDC_PROFILE", (dir + "/kdc.conf").c_str(), 1);
        ::setenv("KRB5_KTNAME", ("FILE:" + dir + "/krb5.keytab").c_str(), 1);
        ::setenv("KRB5CCNAME", ("FILE:" + dir + "/ccache").c_str(), 1);
        const std::string quiet = " >>" + dir + "/setup.log 2>&1";
        ASSERT_EQ(std::system(("/usr/sbin/kdb5_util create -s -P masterpw -r TEST.REALM" + quiet).c_str()), 0);
        ASSERT_EQ(std::system(("/usr/sbin/kadmin.local -q 'addprinc -pw pw user'" + quiet).c_str()), 0);
        ASSERT_EQ(std::system(("/usr/sbin/kadmin.local -q 'addprinc -randkey host/localhost'" + quiet).c_str()), 0);
        ASSERT_EQ(std::system(("/usr/sbin/kadmin.local -q 'ktadd -k " + dir + "/krb5.keytab host/localhost'" + quiet)
                                  .c_str()),
                  0);
        m_kdc = ::fork();
        if (m_kdc == 0) {
            ::execl("/usr/sbin/krb5kdc", "krb5kdc", "-n", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        for (int i = 0; i < 100 && !Listening(std::stoi(port)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(Listening(std::stoi(port)));
    }

    static void StopRealm()
    {
        if (m_kdc > 0) {
            ::kill(m_kdc, SIGTERM);
            ::waitpid(m_kdc, nullptr, 0);
        }
        std::filesystem::remove_all(dir);
    }

    static bool Kinit() { return std::system(("echo pw | /usr/bin/kinit user >/dev/null 2>&1")) == 0; }
    static void Kdestroy() { std::system("/usr/bin/kdestroy >/dev/null 2>&1"); }

    static inline std::string dir;
    static inline pid_t m_kdc = -1;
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

TEST(SspiPackagesTest, KerberosAndNtlmAreListedAndQueried)
{
    ULONG count = 0;
    PSecPkgInfoA packages = nullptr;
    ASSERT_EQ(EnumerateSecurityPackagesA(&count, &packages), SEC_E_OK);
    std::vector<std::string> names;
    for (ULONG i = 0; i < count; ++i)
        names.emplace_back(packages[i].Name);
    EXPECT_EQ(names, (std::vector<std::string>{"Kerberos", "NTLM"}));
    EXPECT_EQ(FreeContextBuffer(packages), SEC_E_OK);

    PSecPkgInfoA info = nullptr;
    ASSERT_EQ(QuerySecurityPackageInfoA(kKerberos, &info), SEC_E_OK);
    EXPECT_STREQ(info->Name, "Kerberos");
    EXPECT_TRUE(info->fCapabilities & SECPKG_FLAG_MUTUAL_AUTH);
    FreeContextBuffer(info);
    char lower[] = "kerberos"; // names are exact
    EXPECT_EQ(QuerySecurityPackageInfoA(lower, &info), SEC_E_SECPKG_NOT_FOUND);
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

TEST_F(SspiKerberosTest, ContextWithMutualAuthenticationAndMics)
{
    ASSERT_TRUE(Kinit());
    CredHandle credential{};
    TimeStamp expiry{};
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, kKerberos, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, &expiry),
              SEC_E_OK);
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
    std::vector<unsigned char> reply = server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    ASSERT_EQ(major, GSS_S_COMPLETE);
    SecBuffer in{static_cast<ULONG>(reply.size()), SECBUFFER_TOKEN, reply.data()};
    SecBufferDesc inList{SECBUFFER_VERSION, 1, &in};
    out.Reset();
    ASSERT_EQ(InitializeSecurityContextA(&credential, &context, kTarget, kRequest, 0, SECURITY_NATIVE_DREP, &inList,
                                         0, &context, &out.list, &attributes, &expiry),
              SEC_E_OK);
    EXPECT_EQ(out.buffer.cbBuffer, 0u);
    EXPECT_EQ(attributes & (ISC_RET_MUTUAL_AUTH | ISC_RET_INTEGRITY), ISC_RET_MUTUAL_AUTH | ISC_RET_INTEGRITY);

    // The client's MIC verifies on the server, the server's on the client; a changed message fails.
    char data[] = "exchange hash";
    SecBuffer message[2] = {{sizeof data, SECBUFFER_DATA, data}, {65536, SECBUFFER_TOKEN, out.bytes.data()}};
    SecBufferDesc messageList{SECBUFFER_VERSION, 2, message};
    ASSERT_EQ(MakeSignature(&context, 0, &messageList, 0), SEC_E_OK);
    OM_uint32 minor = 0;
    gss_buffer_desc text{sizeof data, data}, mic{message[1].cbBuffer, out.bytes.data()};
    EXPECT_EQ(gss_verify_mic(&minor, server.Context(), &text, &mic, nullptr), GSS_S_COMPLETE);

    gss_buffer_desc serverMic{0, nullptr};
    ASSERT_EQ(gss_get_mic(&minor, server.Context(), GSS_C_QOP_DEFAULT, &text, &serverMic), GSS_S_COMPLETE);
    SecBuffer check[2] = {{sizeof data, SECBUFFER_DATA, data},
                          {static_cast<ULONG>(serverMic.length), SECBUFFER_TOKEN | SECBUFFER_READONLY, serverMic.value}};
    SecBufferDesc checkList{SECBUFFER_VERSION, 2, check};
    EXPECT_EQ(VerifySignature(&context, &checkList, 0, nullptr), SEC_E_OK);
    data[0] = 'X';
    EXPECT_EQ(VerifySignature(&context, &checkList, 0, nullptr), SEC_E_MESSAGE_ALTERED);
    gss_release_buffer(&minor, &serverMic);

    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_INVALID_HANDLE);
    EXPECT_EQ(FreeCredentialsHandle(&credential), SEC_E_OK);
    EXPECT_EQ(FreeCredentialsHandle(&credential), SEC_E_INVALID_HANDLE);
}

TEST_F(SspiKerberosTest, UnknownServiceIsRefused)
{
    ASSERT_TRUE(Kinit());
    CredHandle credential{};
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, kKerberos, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_OK);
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
    EXPECT_EQ(AcquireCredentialsHandleA(nullptr, kKerberos, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_NO_CREDENTIALS);
    char missing[] = "Missing";
    EXPECT_EQ(AcquireCredentialsHandleA(nullptr, missing, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_SECPKG_NOT_FOUND);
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

TEST_F(SspiNtlmTest, ContextWithTheAcceptorAndMics)
{
    CredHandle credential{};
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, kNtlm, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_OK);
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
    std::vector<unsigned char> challenge = server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    ASSERT_EQ(major, GSS_S_CONTINUE_NEEDED);
    SecBuffer in{static_cast<ULONG>(challenge.size()), SECBUFFER_TOKEN, challenge.data()};
    SecBufferDesc inList{SECBUFFER_VERSION, 1, &in};
    out.Reset();
    ASSERT_EQ(InitializeSecurityContextA(&credential, &context, kTarget, request, 0, SECURITY_NATIVE_DREP, &inList, 0,
                                         &context, &out.list, &attributes, nullptr),
              SEC_E_OK);
    ASSERT_GT(out.buffer.cbBuffer, 0u);
    server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    ASSERT_EQ(major, GSS_S_COMPLETE);
    EXPECT_TRUE(attributes & ISC_RET_INTEGRITY);

    char data[] = "exchange hash";
    SecBuffer message[2] = {{sizeof data, SECBUFFER_DATA, data}, {65536, SECBUFFER_TOKEN, out.bytes.data()}};
    SecBufferDesc messageList{SECBUFFER_VERSION, 2, message};
    ASSERT_EQ(MakeSignature(&context, 0, &messageList, 0), SEC_E_OK);
    OM_uint32 minor = 0;
    gss_buffer_desc text{sizeof data, data}, mic{message[1].cbBuffer, out.bytes.data()};
    EXPECT_EQ(gss_verify_mic(&minor, server.Context(), &text, &mic, nullptr), GSS_S_COMPLETE);

    EXPECT_EQ(DeleteSecurityContext(&context), SEC_E_OK);
    EXPECT_EQ(FreeCredentialsHandle(&credential), SEC_E_OK);
}

TEST_F(SspiNtlmTest, WrongPasswordIsRefusedByTheAcceptor)
{
    CredHandle credential{};
    ASSERT_EQ(AcquireCredentialsHandleA(nullptr, kNtlm, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_OK);
    CtxtHandle context{};
    TokenBuffer out;
    ASSERT_EQ(InitializeSecurityContextA(&credential, nullptr, kTarget, ISC_REQ_INTEGRITY, 0, SECURITY_NATIVE_DREP,
                                         nullptr, 0, &context, &out.list, nullptr, nullptr),
              SEC_I_CONTINUE_NEEDED);
    Acceptor server;
    OM_uint32 major = 0;
    std::vector<unsigned char> challenge = server.Accept(out.bytes.data(), out.buffer.cbBuffer, major);
    ASSERT_EQ(major, GSS_S_CONTINUE_NEEDED);
    SecBuffer in{static_cast<ULONG>(challenge.size()), SECBUFFER_TOKEN, challenge.data()};
    SecBufferDesc inList{SECBUFFER_VERSION, 1, &in};
    out.Reset();
    ASSERT_EQ(InitializeSecurityContextA(&credential, &context, kTarget, ISC_REQ_INTEGRITY, 0, SECURITY_NATIVE_DREP,
                                         &inList, 0, &context, &out.list, nullptr, nullptr),
              SEC_E_OK);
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
    EXPECT_EQ(AcquireCredentialsHandleA(nullptr, kNtlm, SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                                        &credential, nullptr),
              SEC_E_NO_CREDENTIALS);
}

} // namespace
