// A Kerberos realm of a test's own: a KDC started on 127.0.0.1 with a free port in a temporary directory, the
// realm TEST.REALM with a user "user" (password "pw") and a service "host/localhost" whose key is in the
// keytab the environment names, so a test can play the acceptor. The environment points the GSS-API at it.
#pragma once

#include "testsupport/Files.h"
#include "testsupport/ListeningProcess.h"
#include "testsupport/Processes.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kerberos_test {

inline int FreePort()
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

// The suite's realm, started once for a test suite (SetUpTestSuite) and stopped after it. A realm that
// does not start is no test failure of the suite's setup (gtest would report its cases as skipped):
// Running() is false and Failure() says why, for each case to fail with.
class Realm {
public:
    static void Start()
    {
        using testsupport::WriteFile;
        failure.clear();
        char pattern[] = "/tmp/kerberos_realm.XXXXXX";
        if (::mkdtemp(pattern) == nullptr) {
            failure = "cannot create a directory for the realm";
            return;
        }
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
        const std::string steps[] = {"/usr/sbin/kdb5_util create -s -P masterpw -r TEST.REALM",
                                     "/usr/sbin/kadmin.local -q 'addprinc -pw pw user'",
                                     "/usr/sbin/kadmin.local -q 'addprinc -randkey host/localhost'",
                                     "/usr/sbin/kadmin.local -q 'ktadd -k " + dir + "/krb5.keytab host/localhost'"};
        for (const std::string& step : steps) {
            const int status = std::system((step + " >>" + dir + "/setup.log 2>&1").c_str());
            if (status != 0) {
                failure = step + " exited with status " + std::to_string(WEXITSTATUS(status)) + "; the end of its log:\n" +
                          LogTail("setup.log");
                return;
            }
        }
        // The KDC is this process's child and ends with it, also when the test process is killed or aborts.
        const pid_t starter = ::getpid();
        kdc = ::fork();
        if (kdc == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (::getppid() == starter)
                ::execl("/usr/sbin/krb5kdc", "krb5kdc", "-n", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // The KDC's own listener, while it runs: one that cannot bind the port ends.
        bool listens = false;
        for (int i = 0; i < 2400 && !listens; ++i) {
            if (::waitpid(kdc, nullptr, WNOHANG) == kdc) {
                kdc = -1;
                break;
            }
            listens = testsupport::ProcessListens(kdc, std::stoi(port));
            if (!listens)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (!listens)
            failure = "krb5kdc did not listen on port " + port + "; the end of its log:\n" + LogTail("kdc.log");
    }

    static void Stop()
    {
        if (kdc > 0) {
            ::kill(kdc, SIGTERM);
            ::waitpid(kdc, nullptr, 0);
            kdc = -1;
        }
        std::filesystem::remove_all(dir);
    }

    static bool Running() { return kdc > 0 && failure.empty(); }
    static const std::string& Failure() { return failure; }
    // A ticket for "user" in the realm's credential cache, for the lifetime when given (kinit's "-l"
    // form, "2s"); false when the KDC refuses.
    static bool Kinit(const std::string& lifetime = "")
    {
        const std::string life = lifetime.empty() ? "" : "-l " + lifetime + " ";
        return std::system(("echo pw | /usr/bin/kinit " + life + "user >/dev/null 2>&1").c_str()) == 0;
    }
    // Whether the credential cache holds a ticket that has not expired.
    static bool TicketValid() { return std::system("/usr/bin/klist -s") == 0; }
    static void Kdestroy() { std::system("/usr/bin/kdestroy >/dev/null 2>&1"); }

private:
    // The last ten lines of one of the realm's logs.
    static std::string LogTail(const std::string& name)
    {
        return testsupport::Shell("tail -n 10 " + dir + "/" + name + " 2>&1");
    }

    static inline std::string failure;
    static inline std::string dir;
    static inline pid_t kdc = -1;
};

} // namespace kerberos_test
