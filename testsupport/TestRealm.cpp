/*
 * Passes the realm calls straight to the Kerberos starter and plays the accepting side of a GSSAPI
 * context for the tests. Each Accept feeds one client token into the same context and keeps the
 * reply for Answer. The client's flags and name are filled in only by the call that returns true,
 * and VerifyMic works on the context that Accept built.
 */
#include "testsupport/TestRealm.h"

#include "testsupport/KerberosRealm.h"

#include <gssapi/gssapi.h>

namespace SshTest {

void StartTestRealm()
{
    kerberos_test::Realm::Start();
}

void StopTestRealm()
{
    kerberos_test::Realm::Stop();
}

bool TestRealmRunning()
{
    return kerberos_test::Realm::Running();
}

std::string TestRealmFailure()
{
    return kerberos_test::Realm::Failure();
}

bool TestRealmKinitAs(const std::string& principal)
{
    const std::string add = "/usr/sbin/kadmin.local -q 'addprinc -pw pw " + principal + "' >/dev/null 2>&1";
    const std::string kinit = "echo pw | /usr/bin/kinit " + principal + " >/dev/null 2>&1";
    // The ticket is requested only once the principal has been added.
    return std::system(add.c_str()) == 0 && std::system(kinit.c_str()) == 0;
}

void TestRealmKdestroy()
{
    kerberos_test::Realm::Kdestroy();
}

struct TestRealmAcceptor::Context {
    gss_ctx_id_t context = GSS_C_NO_CONTEXT;
    Flags flags;
    std::string clientName;
    std::string answer;
};

TestRealmAcceptor::TestRealmAcceptor() : m_context(std::make_unique<Context>()) {}

TestRealmAcceptor::~TestRealmAcceptor()
{
    OM_uint32 minor = 0;
    // An exchange abandoned halfway has a context to free too.
    if (m_context->context != GSS_C_NO_CONTEXT)
        gss_delete_sec_context(&minor, &m_context->context, GSS_C_NO_BUFFER);
}

bool TestRealmAcceptor::Accept(const std::string& token)
{
    OM_uint32 minor = 0;
    OM_uint32 flags = 0;
    gss_name_t client = GSS_C_NO_NAME;
    gss_buffer_desc input{token.size(), const_cast<char*>(token.data())};
    gss_buffer_desc output{0, nullptr};
    const OM_uint32 major =
        gss_accept_sec_context(&minor, &m_context->context, GSS_C_NO_CREDENTIAL, &input, GSS_C_NO_CHANNEL_BINDINGS,
                               &client, nullptr, &output, &flags, nullptr, nullptr);
    // Both conditions count: a finished context that still yields a token for the client gives
    // false, and flags and name stay unset. A challenge likewise gives false, with its bytes in
    // Answer.
    const bool complete = major == GSS_S_COMPLETE && output.length == 0;
    const char* answer = static_cast<const char*>(output.value);
    // Copied before the buffer is released; with no output this assigns an empty range, which
    // clears the previous answer.
    m_context->answer.assign(answer, answer + output.length);
    gss_release_buffer(&minor, &output);
    if (complete) {
        // The order must match the members of Flags: mutual, integrity, confidentiality,
        // delegation.
        m_context->flags = {(flags & GSS_C_MUTUAL_FLAG) != 0, (flags & GSS_C_INTEG_FLAG) != 0,
                            (flags & GSS_C_CONF_FLAG) != 0, (flags & GSS_C_DELEG_FLAG) != 0};
        gss_buffer_desc name{0, nullptr};
        if (gss_display_name(&minor, client, &name, nullptr) == GSS_S_COMPLETE)
            m_context->clientName.assign(static_cast<const char*>(name.value), name.length);
        gss_release_buffer(&minor, &name);
    }
    if (client != GSS_C_NO_NAME)
        gss_release_name(&minor, &client);
    return complete;
}

const TestRealmAcceptor::Flags& TestRealmAcceptor::ClientFlags() const
{
    return m_context->flags;
}

const std::string& TestRealmAcceptor::Answer() const
{
    return m_context->answer;
}

const std::string& TestRealmAcceptor::ClientName() const
{
    return m_context->clientName;
}

bool TestRealmAcceptor::VerifyMic(const std::string& data, const std::string& mic) const
{
    OM_uint32 minor = 0;
    gss_buffer_desc text{data.size(), const_cast<char*>(data.data())};
    gss_buffer_desc token{mic.size(), const_cast<char*>(mic.data())};
    // Exact comparison, so a MIC reported as valid but duplicate or out of sequence also gives
    // false.
    return gss_verify_mic(&minor, m_context->context, &text, &token, nullptr) == GSS_S_COMPLETE;
}

} // namespace SshTest
