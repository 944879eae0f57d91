// The SFTP protocol client on one SSH "session" channel: opens the "sftp" subsystem, negotiates
// the version, frames requests into a send queue that the connection's main thread drains (or the
// queueing thread itself while the main thread waits), cuts the server's bytes into packets for
// the reply handlers, encodes texts by version, and reports the session's life through ten events.
// Requests may be queued from any thread; everything else runs on the main thread. DravoManager2
// adds request ids and replies, DravoManager3 the engine.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/Exceptions.h"
#include "foundation/KvLibEvent.h"
#include "sftp/ReplyHandler.h"
#include "sftp/RequestSender.h"
#include "ssh2/sshlib/Channel.h"

#include <cryptopp/queue.h>
#include <cryptopp/simple.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace SSH {
class Manager;
}

namespace SFTP {

class DravoManager : public SSH::Channel, public RequestSender, public ReplyHandler {
public:
    class ProtocolError : public TException {
    public:
        explicit ProtocolError(const char* text);
    };

    // The channel's receiver: default-channel data is appended to one contiguous buffer that the
    // parser reads whole packets from in place; named channels (extended data) are appended to the
    // owner's extendedData; the peer's EOF and CLOSE reach the owner.
    class ReceiveQueue : public CryptoPP::Bufferless<CryptoPP::Sink> {
    public:
        explicit ReceiveQueue(DravoManager& owner) : m_owner(owner) {}
        size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool blocking) override;
        size_t ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length, int messageEnd,
                           bool blocking) override;
        bool IsolatedMessageSeriesEnd(bool blocking) override;

        // The bytes not parsed yet; valid until the next Put2, Consume or Clear.
        const CryptoPP::byte* Data() const { return m_bytes.data() + m_head; }
        size_t Size() const { return m_bytes.size() - m_head; }
        // Drops the first count bytes (count <= Size()).
        void Consume(size_t count);
        void Clear();

    private:
        DravoManager& m_owner;
        std::vector<CryptoPP::byte> m_bytes;
        size_t m_head = 0; // the bytes before it are parsed
    };

    // While one lives on a thread, the requests that thread queues on the manager wait in the send
    // queue; when the outermost batch of the manager ends they leave together, as one channel
    // message where they fit. For a burst of requests issued back to back (a window filled).
    class RequestBatch {
    public:
        explicit RequestBatch(DravoManager& manager);
        ~RequestBatch();
        RequestBatch(const RequestBatch&) = delete;
        RequestBatch& operator=(const RequestBatch&) = delete;

    private:
        DravoManager& m_manager;
        const DravoManager* m_outer; // the batch this one is inside of, if any
    };

    DravoManager(SSH::Manager& manager, uint32_t requestedVersion);
    ~DravoManager() override;

    // Channel hooks.
    void OnChannelOpened(SSH::Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&) override;
    void OnChannelOpenFailed(SSH::Manager&, uint32_t reason, const std::string& description,
                             const std::string& language) override;
    void OnRequestReply(SSH::Manager&, bool success) override;
    CryptoPP::BufferedTransformation& GetReceiveTarget() override { return receiveQueue; }
    void OnReceiveException(const std::exception* e) override;
    bool ParsePacket() override;
    void ProduceOutput(uint32_t room) override { PumpSendQueue(room); }
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool outputFull,
                        const CryptoPP::CallStack& callStack) override;
    void CheckWaitObjects() override;
    unsigned int GetMaxWaitObjectCount() const override { return 2; }

    // Wire encoding of texts: the ANSI code page below version 4, UTF-8 from 4 (read at each call).
    virtual std::string ToRemoteString(const widestring& text) const;
    virtual widestring FromRemoteString(const std::string& bytes) const;
    virtual void HandleProtocolError(const std::string& text);

    // The ten session events, raised on the main thread.
    virtual void OnSessionReady() = 0;
    virtual void OnSessionOpening() {}
    virtual void OnOpenFailure(const std::string&) {}
    virtual void OnServerEof() {}
    virtual void OnChannelClosed() {}
    virtual void OnSubsystemAccepted() {}
    virtual void OnSubsystemRejected() {}
    virtual void OnVersionChosen(uint32_t) {}
    virtual void OnDataException(const std::string&) {}
    virtual void OnProtocolError(const std::string&) {}

    void OnVersion(uint32_t version, const ExtensionPairs& extensions) override;

    // The request packets (RequestPackets.cpp).
    bool SendInit(uint32_t version) override;
    bool SendOpen(uint32_t id, const std::string& filename, uint32_t pflags, const FileAttributes& attrs) override;
    bool SendClose(uint32_t id, const std::string& handle) override;
    bool SendRead(uint32_t id, const std::string& handle, uint64_t offset, uint32_t length) override;
    bool SendWrite(uint32_t id, const std::string& handle, uint64_t offset, const BYTE* data, uint32_t length) override;
    bool SendRemove(uint32_t id, const std::string& filename) override;
    bool SendRename(uint32_t id, const std::string& oldPath, const std::string& newPath) override;
    bool SendMkdir(uint32_t id, const std::string& path, const FileAttributes& attrs) override;
    bool SendRmdir(uint32_t id, const std::string& path) override;
    bool SendOpendir(uint32_t id, const std::string& path) override;
    bool SendReaddir(uint32_t id, const std::string& handle) override;
    bool SendStat(uint32_t id, const std::string& path, uint32_t flags) override;
    bool SendLstat(uint32_t id, const std::string& path, uint32_t flags) override;
    bool SendFstat(uint32_t id, const std::string& handle, uint32_t flags) override;
    bool SendSetstat(uint32_t id, const std::string& path, const FileAttributes& attrs) override;
    bool SendFsetstat(uint32_t id, const std::string& handle, const FileAttributes& attrs) override;
    bool SendReadlink(uint32_t id, const std::string& path) override;
    bool SendSymlink(uint32_t id, const std::string& linkPath, const std::string& targetPath) override;
    bool SendRealpath(uint32_t id, const std::string& path) override;
    bool SendExtended(uint32_t id, const std::string& request, const std::string& data) override;

    std::string GetNewline() const;
    std::string GetServerSoftware() const { return serverSoftware; }
    uint32_t Version() const { return requestedVersion; }
    bool IsOpenSsh() const { return isOpenSsh; }
    // What the server sent on extended-data channels; main thread only.
    const std::string& ExtendedData() const { return extendedData; }
    // Set from any thread: the main thread then closes the channel.
    void RequestChannelClose() { closeChannelEvent.Set(true); }

protected:
    // Marks the channel closing: input is no longer delivered, EOF and CLOSE are queued.
    void MarkClosing();
    // For a thread other than the main one, holding no lock of this session: when nothing is
    // queued to send, the packet that SendWrite(id, ...) would send first is encrypted ahead
    // (SSH::Channel::EncryptAheadFromOtherThread), so that sent, it leaves at once.
    void EncryptWriteAhead(uint32_t id, const std::string& handle, uint64_t offset, const BYTE* data,
                           uint32_t length);

private:
    // A WRITE request's type, id and fields, without its data.
    static CryptoPP::ByteQueue WriteRequestFields(uint32_t id, const std::string& handle, uint64_t offset,
                                                  uint32_t length);
    // A packet's length, counting tailLength bytes to follow, then the packet, moved to target.
    static void FrameHead(CryptoPP::BufferedTransformation& target, CryptoPP::ByteQueue& packet, uint32_t tailLength);
    // One whole packet (type byte, id, fields, then tailLength bytes of tail) framed into the send
    // queue; the tail is copied once, straight into the queue.
    void QueuePacket(CryptoPP::ByteQueue& packet, const BYTE* tail = nullptr, uint32_t tailLength = 0);
    // What is queued leaves from this thread while the main thread waits; else the main thread is
    // woken for it. Never throws.
    void SendQueuedPackets();
    void PumpSendQueue(uint32_t room);
    // Decodes one packet (its bytes after the length) and calls its handler; ProtocolError for a
    // malformed one.
    void DispatchPacket(const CryptoPP::byte* packet, uint32_t length);

    std::string extendedData;
    ReceiveQueue receiveQueue;
    mutable CriticalSection sendLock; // guards sendQueue and newline
    CryptoPP::ByteQueue sendQueue;
    KvLib::Event sendBufferEvent{true, true};
    KvLib::Event closeChannelEvent{false, true};
    std::atomic<uint32_t> requestedVersion;
    std::string newline = "\r\n";
    std::string serverSoftware;
    const bool isOpenSsh; // the software text holds "OpenSSH"
    bool m_versionAccepted = false; // main thread
    bool m_broken = false;          // main thread: a protocol error ended parsing
};

} // namespace SFTP
