// The transfer tests' second server: sshd with the scripted SFTP peer as its SFTP subsystem,
// serving a fresh root (as "/") that holds t.txt and logging the requests it gets.
#pragma once

#include "dravo/interpreter/tests/InterpreterSupport.h"

namespace interpretertest {

class ScriptedPeerRun : public DravoRun {
protected:
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override {}
    void TearDown() override
    {
        delete peer;
        peer = nullptr;
    }
    void StartPeer(const std::string& peerArguments)
    {
        root = serverSide.File("root");
        log = serverSide.File("requests.log");
        Shell("mkdir " + root + " && printf 'one\\ntwo\\n' > " + root + "/t.txt && touch " + log + " && chown -R " +
              SshTest::kSshdUser + " " + serverSide.Path());
        peer = new SshTest::SshdPeer("Subsystem sftp /usr/bin/python3 " SFTP_PEER_SCRIPT " --root " + root +
                                     " --log " + log + " " + peerArguments + "\n");
        ASSERT_TRUE(peer->Available()) << peer->Failure();
    }

    TempDir serverSide;
    std::string root;
    std::string log;
};

} // namespace interpretertest
