// The platform tests' Kerberos realm for the session tests, behind a header free of the POSIX
// socket declarations its starter needs (they clash with the Windows socket layer's).
#pragma once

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

} // namespace SshTest
