// The Kerberos realm (KerberosRealm.h) for the session tests, behind a header free of the POSIX
// socket declarations its starter needs (they clash with the Windows socket layer's).
#pragma once

#include <memory>
#include <string>

namespace SshTest {

// Starts the realm and points the environment at it. A realm that does not start is no failure of the
// caller (a suite's setup): each case asserts TestRealmRunning() and fails with TestRealmFailure().
void StartTestRealm();
void StopTestRealm();
bool TestRealmRunning();
// Why the realm did not start, with the end of its log; empty while it runs.
std::string TestRealmFailure();
// Adds the principal (password "pw") and gets a ticket for it; false when either fails.
bool TestRealmKinitAs(const std::string& principal);
void TestRealmKdestroy();

// The service side of a client's context towards the realm's "host/localhost", whose key is in the
// realm's keytab (and nothing else is), or of an NTLM context for a user of the mechanism's user file
// (NTLM_USER_FILE; no realm needed): takes the client's tokens and checks its MICs.
class TestRealmAcceptor {
public:
    // What the client asked for, as the completed context reports it.
    struct Flags {
        bool mutual = false;
        bool integrity = false;
        bool confidentiality = false;
        bool delegation = false;
    };

    TestRealmAcceptor();
    ~TestRealmAcceptor();
    TestRealmAcceptor(const TestRealmAcceptor&) = delete;
    TestRealmAcceptor& operator=(const TestRealmAcceptor&) = delete;

    // True when the token completes the context with no token for the client.
    bool Accept(const std::string& token);
    // The token the last Accept gave for the client (NTLM's challenge), empty when it gave none.
    const std::string& Answer() const;
    const Flags& ClientFlags() const;
    // The client's name, such as "user@TEST.REALM" or "DOMAIN\user".
    const std::string& ClientName() const;
    bool VerifyMic(const std::string& data, const std::string& mic) const;

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace SshTest
