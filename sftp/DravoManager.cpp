/*
 * Runs the session as a chain of channel callbacks: the opened channel asks for the subsystem, its
 * acceptance sends INIT, and the server's version reply makes the session ready. Requests are
 * framed under sendLock into sendQueue, then leave from the queueing thread or, when that is not
 * possible, from the main thread, which sendBufferEvent wakes. Received bytes gather in
 * receiveQueue for the parser. A rejected subsystem, a receive exception, a protocol error and a
 * close request all end in MarkClosing.
 */
#include "sftp/DravoManager.h"

#include "foundation/TextConversion.h"
#include "sftp/SftpConstants.h"
#include "ssh2/sshlib/Manager.h"
#include "ssh2/sshlib/Wire.h"

#include "cryptopp_network/wait.h"

#include <cryptopp/filters.h>

namespace SFTP {

namespace {

constexpr uint32_t kInitialWindow = 16384;
constexpr uint32_t kMaxPacket = 35840;
// Parsed bytes the receive buffer keeps in front before it moves the rest down.
constexpr size_t kCompactAfter = 65536;
// The manager of the innermost request batch open on this thread.
thread_local const DravoManager* t_batching = nullptr;

} // namespace

DravoManager::ProtocolError::ProtocolError(const char* text) : TException(cpstring(text, cpstring::UpToZero, GetACP()))
{
}

size_t DravoManager::ReceiveQueue::Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool)
{
    if (length != 0)
        m_bytes.insert(m_bytes.end(), data, data + length);
    if (messageEnd)
        m_owner.OnServerEof();
    // Zero tells Crypto++ that no input is left over, so the sender does not offer it again.
    return 0;
}

// Moving m_head spares a shift of the buffer for each small packet. With 70,000 bytes held and
// 65,536 parsed, the erase moves the remaining 4,464 to the front and m_head returns to 0.
void DravoManager::ReceiveQueue::Consume(size_t count)
{
    m_head += count;
    if (m_head == m_bytes.size()) {
        Clear();
    } else if (m_head >= kCompactAfter) {
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

void DravoManager::ReceiveQueue::Clear()
{
    m_bytes.clear();
    m_head = 0;
}

size_t DravoManager::ReceiveQueue::ChannelPut2(const std::string& channel, const CryptoPP::byte* data, size_t length,
                                               int messageEnd, bool blocking)
{
    if (channel.empty())
        return Put2(data, length, messageEnd, blocking);
    m_owner.extendedData.append(reinterpret_cast<const char*>(data), length);
    return 0;
}

bool DravoManager::ReceiveQueue::IsolatedMessageSeriesEnd(bool)
{
    m_owner.OnChannelClosed();
    return false;
}

// Members are initialised in declaration order, so serverSoftware must stay declared ahead of
// isOpenSsh, which searches it.
DravoManager::DravoManager(SSH::Manager& manager, uint32_t requestedVersion)
    : SSH::Channel(manager, "session", true, kInitialWindow, kMaxPacket, kMaxPacket, 1.0),
      receiveQueue(*this),
      requestedVersion(requestedVersion),
      serverSoftware(manager.GetTransport().m_serverVersion.softwareVersion),
      isOpenSsh(serverSoftware.find("OpenSSH") != std::string::npos)
{
}

DravoManager::~DravoManager() = default;

void DravoManager::OnChannelOpened(SSH::Manager&, CryptoPP::BufferedTransformation&, CryptoPP::BufferedTransformation&)
{
    SSH::WriteString(BeginRequest("subsystem", true), "sftp");
    ManagerOf().Output().MessageEnd();
    OnSessionOpening();
}

void DravoManager::OnChannelOpenFailed(SSH::Manager&, uint32_t, const std::string& description, const std::string&)
{
    OnOpenFailure(description);
}

void DravoManager::OnRequestReply(SSH::Manager&, bool success)
{
    if (success) {
        // INIT is queued before the event is raised, so a request queued by the event's handler
        // comes after it.
        SendInit(requestedVersion);
        OnSubsystemAccepted();
    } else {
        MarkClosing();
        OnSubsystemRejected();
    }
}

void DravoManager::OnReceiveException(const std::exception* e)
{
    MarkClosing();
    OnDataException(e ? e->what() : "");
}

void DravoManager::HandleProtocolError(const std::string& text)
{
    MarkClosing();
    OnProtocolError(text);
}

void DravoManager::MarkClosing()
{
    m_discardInput = true;
    // Several paths can lead here for one session; the check keeps a later call from queueing the
    // channel's end twice.
    if (!CloseQueued())
        ChannelMessageSeriesEnd("", -1, false);
}

void DravoManager::GetWaitObjects(CryptoPP::WaitObjectContainer& container, bool outputFull,
                                  const CryptoPP::CallStack& callStack)
{
    container.AddHandle(closeChannelEvent.Get(),
                        CryptoPP::CallStack("DravoManager::GetWaitObjects() - close channel", &callStack));
    // With the output full, a set send event would end the wait at once although nothing more
    // could be sent.
    if (!outputFull)
        container.AddHandle(sendBufferEvent.Get(),
                            CryptoPP::CallStack("DravoManager::GetWaitObjects() - send buf", &callStack));
}

void DravoManager::CheckWaitObjects()
{
    // Cleared on each round; PumpSendQueue sets it again when bytes remain queued.
    sendBufferEvent.Set(false);
    bool close = false;
    closeChannelEvent.IsSignaled(close);
    if (close) {
        MarkClosing();
        closeChannelEvent.Set(false);
    }
}

// The length leaves out its own four bytes: a 25-byte packet with a 100-byte tail is announced as
// 125. It must be computed before the transfer empties the packet.
void DravoManager::FrameHead(CryptoPP::BufferedTransformation& target, CryptoPP::ByteQueue& packet,
                             uint32_t tailLength)
{
    SSH::WriteUint32(target, static_cast<uint32_t>(packet.CurrentSize() + tailLength));
    packet.TransferAllTo(target);
}

void DravoManager::QueuePacket(CryptoPP::ByteQueue& packet, const BYTE* tail, uint32_t tailLength)
{
    {
        // Head and tail go in under one lock, or packets queued by two threads could interleave.
        CriticalSection::Guard guard(sendLock);
        FrameHead(sendQueue, packet, tailLength);
        if (tailLength != 0)
            sendQueue.Put(tail, tailLength);
    }
    // After the lock is left: the main thread it may wake goes straight for that lock.
    if (t_batching != this)
        SendQueuedPackets();
}

void DravoManager::EncryptWriteAhead(uint32_t id, const std::string& handle, uint64_t offset, const BYTE* data,
                                     uint32_t length)
{
    {
        CriticalSection::Guard guard(sendLock);
        // Queued bytes would leave ahead of this packet, so it would not be the next one sent.
        if (!sendQueue.IsEmpty())
            return;
    }
    // The data is passed beside the head, not copied into the packet; FrameHead only counts its
    // length.
    CryptoPP::ByteQueue packet = WriteRequestFields(id, handle, offset, length);
    std::string head;
    CryptoPP::StringSink headSink(head);
    FrameHead(headSink, packet, length);
    EncryptAheadFromOtherThread(head, data, length);
}

void DravoManager::SendQueuedPackets()
{
    // The nothrow form matters because a RequestBatch destructor calls this, where an escaping
    // exception would end the program.
    if (!ManagerOf().SendFromOtherThread(*this))
        sendBufferEvent.Set(true, std::nothrow);
}

DravoManager::RequestBatch::RequestBatch(DravoManager& manager) : m_manager(manager), m_outer(t_batching)
{
    t_batching = &manager;
}

DravoManager::RequestBatch::~RequestBatch()
{
    t_batching = m_outer;
    // A batch nested directly in another of the same manager sends nothing; the outer one sends
    // for both.
    if (m_outer != &m_manager)
        m_manager.SendQueuedPackets();
}

void DravoManager::PumpSendQueue(uint32_t room)
{
    CriticalSection::Guard guard(sendLock);
    // Takes at most room bytes, regardless of packet bounds: with 2,500 queued and room for 1,000,
    // the other 1,500 stay and the event asks for another round.
    sendQueue.TransferTo(*this, room);
    if (!sendQueue.IsEmpty())
        sendBufferEvent.Set(true);
}

// The encoding can change once the server answers: if 4 was requested and 3 is agreed, texts go
// from UTF-8 to the ANSI code page.
std::string DravoManager::ToRemoteString(const widestring& text) const
{
    if (requestedVersion >= 4)
        return ToUtf8String(text);
    return ToCodePageString(text, GetACP());
}

widestring DravoManager::FromRemoteString(const std::string& bytes) const
{
    if (requestedVersion >= 4) {
        utf8string text;
        text.assign(bytes);
        return ToWideString(text);
    }
    return ToWideString(cpstring(bytes.data(), static_cast<DWORD>(bytes.size()), GetACP()));
}

// Returns a copy made under the lock, since transfer code may ask while OnVersion replaces the
// text.
std::string DravoManager::GetNewline() const
{
    CriticalSection::Guard guard(sendLock);
    return newline;
}

void DravoManager::OnVersion(uint32_t version, const ExtensionPairs& extensions)
{
    if (m_versionAccepted)
        throw ProtocolError("Unexpected packet type.");
    // The server may lower the version but not raise it: asked for 4, an answer of 3 is taken and
    // 5 is refused.
    if (version > requestedVersion)
        throw ProtocolError("Invalid protocol version.");
    m_versionAccepted = true;
    requestedVersion = version;
    // Stays in force unless a version 4 or later server names its own newline; of repeated entries
    // the last counts.
    std::string chosen = "\r\n";
    for (const auto& [name, data] : extensions) {
        if (version >= 4 && name == "newline")
            chosen = data;
    }
    {
        CriticalSection::Guard guard(sendLock);
        newline = chosen;
    }
    // Version and newline are stored by now, so the handlers of both events can already use them.
    OnVersionChosen(version);
    OnSessionReady();
}

} // namespace SFTP
