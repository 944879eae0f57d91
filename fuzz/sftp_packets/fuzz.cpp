// The SFTP client's packet parser (SFTP::DravoManager::ParsePacket) over the server's bytes: the
// first byte picks the version asked for (1 to 4), the second the size of the deliveries; then a
// few requests of every reply kind are registered and the rest of the input arrives as the
// server's stream. Protocol errors end the session inside the parser, each with its reason; nothing
// may escape it.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "sftp/DravoManager3.h"
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/UserAuthHandler.h"

#include <cryptopp/filters.h>
#include <cryptopp/osrng.h>

namespace {

class NoAuthentication : public SSH::UserAuthHandler {
public:
    NoAuthentication() { m_authenticated = true; }
    void Start() override {}
    bool HandleMessage(CryptoPP::BufferedTransformation&) override { return false; }
};

class Connection : public SSH::Manager {
public:
    Connection(SSH::Transport& transport, SSH::UserAuthHandler& auth)
        : SSH::Manager(transport, auth, new CryptoPP::Redirector())
    {
    }
    unsigned int GetMaxWaitObjects() const override { return 4032; }
};

class Session : public SFTP::DravoManager3 {
public:
    Session(SSH::Manager& manager, uint32_t version) : SFTP::DravoManager3(manager, version) {}
    void OnSessionReady() override {}
    void OnDataException(const std::string& text) override { fuzz::CheckReason(text, "a data exception"); }
    void OnProtocolError(const std::string& text) override { fuzz::CheckReason(text, "a protocol error"); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const uint32_t version = 1 + static_cast<uint32_t>(input.TakeChoice(4));
    const size_t chunk = 1 + input.TakeByte() * 17;
    static CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
    NoAuthentication auth;
    Connection manager(transport, auth);
    Session session(manager, version);
    SFTP::PendingRequest requests[8];
    const widestring path(u"p");
    session.IssueRealpath(path, requests[0]);
    session.IssueStat(path, 0x1FF, requests[1]);
    session.IssueOpen(path, SFTP::FXF_READ, SFTP::FileAttributes(), requests[2]);
    session.IssueRead("h", 0, 32768, requests[3]);
    session.IssueOpendir(path, requests[4]);
    session.IssueReaddir("h", requests[5]);
    session.IssueLstat(path, 0, requests[6]);
    session.IssueClose("h", requests[7]);
    const std::string_view stream = input.TakeRest();
    for (size_t at = 0; at < stream.size(); at += chunk) {
        const std::string_view piece = stream.substr(at, chunk);
        session.GetReceiveTarget().Put(reinterpret_cast<const CryptoPP::byte*>(piece.data()), piece.size());
        session.ParsePacket();
    }
    return 0;
}
