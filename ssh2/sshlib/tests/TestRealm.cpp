/*
 * Passes realm calls on to the platform tests' helper; only the ticket request runs the Kerberos
 * command-line tools itself.
 */
#include "ssh2/sshlib/tests/TestRealm.h"

#include "platform/tests/kerberos_realm.h"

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
    // kinit runs only if adding the principal succeeded; both commands discard their output, so
    // the result is the only sign.
    return std::system(add.c_str()) == 0 && std::system(kinit.c_str()) == 0;
}

void TestRealmKdestroy()
{
    kerberos_test::Realm::Kdestroy();
}

} // namespace SshTest
