// The platform tests' Kerberos realm for the session tests, behind a header free of the POSIX
// socket declarations its starter needs (they clash with the Windows socket layer's).
#pragma once

#include <string>

namespace SshTest {

// Starts the realm (a fatal test failure when it cannot) and points the environment at it.
void StartTestRealm();
void StopTestRealm();
bool TestRealmRunning();
// Adds the principal (password "pw") and gets a ticket for it; false when either fails.
bool TestRealmKinitAs(const std::string& principal);
void TestRealmKdestroy();

} // namespace SshTest
