// The packet parser fed by hand: one stream of replies, cut at every position, gives the same
// records to the same requests; packets are parsed once complete and several in one delivery.
#include "sftp/tests/TestSession.h"

#include "ssh2/sshlib/Wire.h"

#include <cryptopp/filters.h>

#include <gtest/gtest.h>

using namespace SftpTest;
using SFTP::PendingRequest;

namespace {

// The body is built first because the length in front counts it alone, without its own four bytes:
// a STATUS of just type, id and code is 9 bytes and gives a packet of 13.
std::string Packet(const std::function<void(CryptoPP::ByteQueue&)>& fields)
{
    CryptoPP::ByteQueue body;
    fields(body);
    CryptoPP::ByteQueue framed;
    SSH::WriteUint32(framed, static_cast<uint32_t>(body.CurrentSize()));
    body.TransferAllTo(framed);
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    framed.TransferAllTo(sink);
    return bytes;
}

// VERSION 3, then replies to ids 0 to 4: NAME, ATTRS, HANDLE, DATA, STATUS.
std::string ReplyStream()
{
    // VERSION has the protocol number where the replies below have a request id; an extension
    // follows as a pair of name and value.
    std::string stream = Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_VERSION);
        SSH::WriteUint32(p, 3);
        SSH::WriteString(p, "posix-rename@openssh.com");
        SSH::WriteString(p, "1");
    });
    stream += Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_NAME);
        SSH::WriteUint32(p, 0);
        SSH::WriteUint32(p, 1);
        SSH::WriteString(p, "/home");
        SSH::WriteString(p, "drwxr-xr-x 1 a b 0 /home");
        // No attribute flags are set, so only the long name can tell that the entry is a
        // directory.
        SSH::WriteUint32(p, 0);
    });
    stream += Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_ATTRS);
        SSH::WriteUint32(p, 1);
        SSH::WriteUint32(p, SFTP::ATTR_SIZE);
        SSH::WriteUint64(p, 77);
    });
    stream += Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_HANDLE);
        SSH::WriteUint32(p, 2);
        SSH::WriteString(p, "hh");
    });
    stream += Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_DATA);
        SSH::WriteUint32(p, 3);
        SSH::WriteString(p, "abc");
    });
    stream += Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_STATUS);
        SSH::WriteUint32(p, 4);
        // Code 2 yields the words "No such file" that CheckStream expects; the message and
        // language below are added behind them.
        SSH::WriteUint32(p, 2);
        SSH::WriteString(p, "nope");
        SSH::WriteString(p, "en");
    });
    return stream;
}

// The order of the members matters: the session is given the connection's manager, so it must be
// built after the connection and destroyed before it.
struct Offline {
    Offline() : log(std::make_shared<EventLog>()), session(connection.manager, log) {}
    void Feed(const std::string& bytes)
    {
        // One ParsePacket call has to take all packets that are complete by now, six when the
        // stream comes whole, and leave a partial one for the next Feed.
        session.GetReceiveTarget().Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
        session.ParsePacket();
    }
    OfflineConnection connection;
    std::shared_ptr<EventLog> log;
    TestSession session;
};

// Issues the five requests, feeds the stream in the given pieces and checks every record.
void CheckStream(const std::vector<std::string>& pieces, const std::string& what)
{
    Offline o;
    // Ids are given in the order of issue, so the calls below get 0 to 4. ReplyStream answers by
    // these numbers: a request added or moved here needs the same change there.
    PendingRequest realpath, stat, open, read, missing;
    o.session.IssueRealpath(W("x"), realpath);
    o.session.IssueStat(W("x"), 0, stat);
    o.session.IssueOpen(W("x"), SFTP::FXF_READ, SFTP::FileAttributes(), open);
    o.session.IssueRead("hh", 0, 3, read);
    o.session.IssueStat(W("y"), 0, missing);
    for (const std::string& piece : pieces)
        o.Feed(piece);
    // A failed ASSERT leaves only this function, so the test still tries the remaining cuts; those
    // below also keep a null reply from being read.
    ASSERT_TRUE(o.log->Saw("ready")) << what;
    EXPECT_EQ(o.session.Version(), 3u) << what;
    EXPECT_FALSE(o.session.IsOpenSsh()) << what; // an "@openssh.com" extension does not name the server
    ASSERT_NE(realpath.Name(), nullptr) << what;
    EXPECT_EQ(realpath.Name()->entries.at(0).filename, W("/home")) << what;
    EXPECT_EQ(realpath.Name()->entries.at(0).attrs.type, SFTP::TYPE_DIRECTORY) << what; // from the long name
    ASSERT_NE(stat.Attrs(), nullptr) << what;
    EXPECT_EQ(stat.Attrs()->attributes.size, 77u) << what;
    ASSERT_NE(open.Handle(), nullptr) << what;
    EXPECT_EQ(open.Handle()->handle, "hh") << what;
    ASSERT_NE(read.Data(), nullptr) << what;
    EXPECT_EQ(read.Data()->data.size(), 3u) << what;
    ASSERT_NE(missing.Status(), nullptr) << what;
    EXPECT_EQ(missing.Status()->status.Text(), W("No such file. Extended information (lang: en): nope")) << what;
}

TEST(PacketFraming, TheSameStreamInEverySplitGivesTheSameReplies)
{
    const std::string stream = ReplyStream();
    CheckStream({stream}, "whole");
    // Both pieces are non-empty here; cuts also fall inside the four length bytes and inside
    // strings, where the parser must wait for more.
    for (size_t cut = 1; cut < stream.size(); ++cut)
        CheckStream({stream.substr(0, cut), stream.substr(cut)}, "cut at " + std::to_string(cut));
    std::vector<std::string> bytes;
    for (char c : stream)
        bytes.emplace_back(1, c);
    CheckStream(bytes, "byte by byte");
}

TEST(PacketFraming, IdsRiseAndWrapAndAreReleasedWhenTheVersionRefusesTheRequest)
{
    Offline o;
    o.Feed(Packet([](CryptoPP::ByteQueue& p) {
        SSH::WriteByte(p, SFTP::FXP_VERSION);
        SSH::WriteUint32(p, 1);
    }));
    ASSERT_EQ(o.session.Version(), 1u);
    // Starting at the highest id makes the second request show the wrap to 0.
    o.session.SetNextRequestId(0xFFFFFFFF);
    PendingRequest first, second, rename, third;
    o.session.IssueStat(W("a"), 0, first);                        // 0xFFFFFFFF
    o.session.IssueStat(W("b"), 0, second);                       // 0
    EXPECT_FALSE(o.session.IssueRename(W("a"), W("b"), rename));  // 1, given back unsent
    o.session.IssueStat(W("c"), 0, third);                        // 2
    const auto status = [](uint32_t id) {
        return Packet([id](CryptoPP::ByteQueue& p) {
            SSH::WriteByte(p, SFTP::FXP_STATUS);
            SSH::WriteUint32(p, id);
            SSH::WriteUint32(p, 4);
        });
    };
    // The replies come in another order than the requests, so they can be matched only by id. Had
    // the third request been given id 1 again, the reply to 2 would have no owner.
    o.Feed(status(0) + status(2) + status(0xFFFFFFFF)); // version 1: no message or language
    ASSERT_NE(first.Status(), nullptr);
    ASSERT_NE(second.Status(), nullptr);
    ASSERT_NE(third.Status(), nullptr);
    EXPECT_EQ(rename.GetReply(), nullptr);
    EXPECT_EQ(first.Status()->status.code, 4u);
    EXPECT_TRUE(first.Status()->status.message.empty());
    EXPECT_FALSE(o.log->Saw("protocol error: Invalid packet id."));
}

} // namespace
