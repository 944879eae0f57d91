// The manager's channel table, its wait objects and the channel pass of each loop turn: opens
// completed, input delivered, windows topped up, channels closed and removed, and one channel
// chosen by priority to send at most one budget of data; and the send half of a pass for a lone
// channel, run by the thread that gave it output while the loop waits.
#include "ssh2/sshlib/Channel.h"
#include "ssh2/sshlib/Manager.h"

#include "ssh2/sshlib/Wire.h"

#include "cryptopp_network/network.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace SSH {

namespace {

// Data moves in passes over a table in which a channel's local id is its slot index.
// ServiceChannels first services the occupied slots, then lets the channel with the highest
// priority send. GetChannelWaitObjects sets m_sendBudget before the wait, and the pass after it
// works with that value. SendFromOtherThread does the sending half under m_loopLock while the loop
// waits, and leaves an exception in m_otherThreadFailure for the loop to rethrow.
constexpr size_t kSinkBacklogLimit = 1024;
constexpr uint32_t kBudgetWithoutSink = 8206;
constexpr uint32_t kBudgetGranule = 1024;
constexpr uint32_t kMinBudget = 2048;
constexpr uint32_t kMaxBudget = 16128;
constexpr uint32_t kBudgetOverhead = 14;
// A lone channel's budget fills the largest data packet peers commonly accept (32 KiB): a server's
// cost per packet grows with the data it holds for the channel, so half-size packets take it twice
// as long.
constexpr uint32_t kLoneChannelBudget = 32768;
constexpr double kSharedSpeedFactor = 0.1;

} // namespace

uint32_t Manager::AddChannel(std::unique_ptr<Channel> channel)
{
    // The check comes before the table changes, so a refused channel is simply destroyed with its
    // pointer. Reaching the limit exactly is allowed.
    if (GetMaxWaitObjectCount() + channel->GetMaxWaitObjectCount() > GetMaxWaitObjects())
        throw TooManyWaitObjects();
    // The lowest empty slot is reused: with slots 0 and 2 taken the new id is 1. With no gap, find
    // returns end() and the id is the table's size.
    const auto freeSlot = std::find(m_channels.begin(), m_channels.end(), nullptr);
    const uint32_t id = static_cast<uint32_t>(freeSlot - m_channels.begin());
    channel->SetLocalId(id);
    if (freeSlot == m_channels.end())
        m_channels.push_back(std::move(channel));
    else
        *freeSlot = std::move(channel);
    ++m_channelCount;
    return id;
}

// The first field is the peer's own channel number, by which it recognises the open that was
// refused.
void Manager::SendOpenFailure(uint32_t peerChannel, const ChannelOpenFailure& refusal)
{
    WriteByte(Output(), 92);
    WriteUint32(Output(), peerChannel);
    WriteUint32(Output(), refusal.ReasonCode());
    WriteString(Output(), refusal.Description());
    WriteString(Output(), refusal.Language());
    Output().MessageEnd();
}

void Manager::OpenChannel(Channel& channel)
{
    channel.SendOpen(Output());
}

Channel* Manager::FindChannel(uint32_t id) const
{
    // An id past the table and an emptied slot both give null, so callers need only one test.
    return id < m_channels.size() ? m_channels[id].get() : nullptr;
}

void Manager::RemoveChannel(uint32_t id)
{
    if (id >= m_channels.size() || !m_channels[id])
        return;
    // The slot is emptied, not erased, because erasing would shift later channels away from their
    // ids.
    m_channels[id].reset();
    --m_channelCount;
}

unsigned int Manager::GetMaxWaitObjectCount() const
{
    unsigned int count = GetMaxConnectionWaitObjectCount();
    if (const CryptoPP::BufferedTransformation* attachment = AttachedTransformation())
        count += attachment->GetMaxWaitObjectCount();
    for (const auto& channel : m_channels)
        if (channel)
            count += channel->GetMaxWaitObjectCount();
    return count;
}

void Manager::GetWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack)
{
    GetConnectionWaitObjects(container, CryptoPP::CallStack("Manager::GetWaitObjects() - connection", &callStack));
    if (CryptoPP::BufferedTransformation* attachment = AttachedTransformation())
        attachment->GetWaitObjects(container, CryptoPP::CallStack("Manager::GetWaitObjects() - attachment", &callStack));
    // Outside this state ServiceChannels leaves the channels alone, so one with work pending would
    // end every wait at once and make the loop spin.
    if (m_transport.m_sendState == 4)
        GetChannelWaitObjects(container, callStack);
}

void Manager::CheckWaitObjects()
{
    CheckConnectionWaitObjects();
    for (const auto& channel : m_channels)
        if (channel)
            channel->CheckWaitObjects();
}

bool Manager::CanSendChannelData() const
{
    return !m_sinkInfo || m_sinkInfo->GetCurrentBufferSize() < kSinkBacklogLimit;
}

uint32_t Manager::LiveChannels() const
{
    uint32_t live = 0;
    // Counting stops at two, as callers only ask whether the number is exactly one.
    for (const auto& channel : m_channels)
        if (channel && ++live == 2)
            break;
    return live;
}

// A lone channel gets a full packet whatever the speed: the sink takes channel data only while
// nearly empty, so a slow link delays no one else, and the sink's speed counts idle seconds (a
// login), which would hold a bulk transfer to 2 KiB packets. Any other number of channels shares a
// tenth of the best observed speed, in whole KiB, between 2 KiB and 16,128 bytes.
void Manager::ComputeSendBudget()
{
    if (!m_sinkInfo) {
        m_sendBudget = kBudgetWithoutSink;
        return;
    }
    if (LiveChannels() == 1) {
        m_sendBudget = kLoneChannelBudget;
        return;
    }
    const double share = std::min<double>(m_sinkInfo->GetMaxObservedSpeed() * kSharedSpeedFactor, kMaxBudget);
    uint32_t budget = share > 0 ? static_cast<uint32_t>(share) : 0;
    // A best speed of 50,000 gives a share of 5,000, rounded up to 5,120 and sent as 5,134 with
    // the overhead. The clamp must follow the rounding, which would lift a share of 16,128 to
    // 16,384.
    budget = (budget + kBudgetGranule - 1) / kBudgetGranule * kBudgetGranule;
    m_sendBudget = std::clamp(budget, kMinBudget, kMaxBudget) + kBudgetOverhead;
}

void Manager::GetChannelWaitObjects(CryptoPP::WaitObjectContainer& container, const CryptoPP::CallStack& callStack)
{
    ComputeSendBudget();
    const bool canSend = CanSendChannelData();
    for (const auto& channel : m_channels) {
        if (!channel)
            continue;
        const uint32_t id = channel->LocalId();
        // Once one channel needs no wait, the wait ends immediately and the remaining channels
        // need not be collected.
        if (channel->DeliveryPending()) {
            container.SetNoWait(CryptoPP::CallStackWithNr("Manager::GetWaitObjects() - channel no wait", id, &callStack));
            return;
        }
        // This is the same test by which ServiceChannels picks a sender, with the same budget.
        if (canSend && channel->SendPriority(m_sendBudget) > 0) {
            container.SetNoWait(CryptoPP::CallStackWithNr("Manager::GetWaitObjects() - channel priority", id, &callStack));
            return;
        }
        // In these cases ProduceChannelOutput asks for nothing more. With a window of 10,000 and
        // 10,000 bytes queued, for example, the channel is full however large the budget is.
        const bool outputFull = channel->EofQueued() || channel->CloseQueued() ||
                                std::min(m_sendBudget, channel->RemoteWindow()) <= channel->QueuedOutput();
        channel->GetWaitObjects(container, outputFull,
                                CryptoPP::CallStackWithNr("Manager::GetWaitObjects() - channel collect", id, &callStack));
    }
}

void Manager::CloseAfterEofIfDone(Channel& channel)
{
    // The close waits for the peer's EOF too, unless the channel discards its input. The CloseSent
    // test keeps a second call in the same pass from closing again.
    if (channel.CloseAfterEof() && !channel.CloseSent() && channel.EofSent() &&
        (channel.EofReceived() || channel.DiscardsInput()))
        channel.Close();
}

void Manager::ServiceChannel(uint32_t id)
{
    Channel& channel = *m_channels[id];
    if (channel.GetState() == Channel::OpenedByPeer) {
        try {
            CryptoPP::ByteQueue confirmation;
            // On false nothing is sent, and the question is put again on the next pass while the
            // channel is still in this state.
            if (channel.AcceptOpenLater(*this, confirmation))
                channel.SendConfirmation(confirmation);
        } catch (const ChannelOpenFailure& refusal) {
            // The refusal goes out first because it needs the channel's remote id, and
            // RemoveChannel destroys the channel.
            SendOpenFailure(channel.RemoteId(), refusal);
            RemoveChannel(id);
        }
        return;
    }
    if (channel.GetState() != Channel::Open)
        return;
    if (channel.CloseReceived() && !channel.CloseSent())
        channel.Close();
    channel.DeliverInput();
    const bool keep = channel.ParsePacket();
    // The window is not topped up once input has ended, a close has passed either way, or the
    // input is discarded.
    if (!channel.EofReceived() && !channel.CloseReceived() && !channel.CloseSent() && !channel.DiscardsInput())
        channel.AdjustWindow();
    ProduceChannelOutput(channel);
    CloseAfterEofIfDone(channel);
    // Both closes are not enough: input still waiting, or a true result from ParsePacket, keeps
    // the channel for a later pass. The reference is dangling after the removal, so this step
    // stays last.
    if (channel.CloseSent() && channel.CloseReceived() && !channel.InputWaiting() && !keep)
        RemoveChannel(id);
}

void Manager::ProduceChannelOutput(Channel& channel)
{
    if (channel.EofQueued() || channel.CloseQueued())
        return;
    const uint64_t room = std::min(m_sendBudget, channel.RemoteWindow());
    // With a budget of 32,768, a window of 20,000 and 5,000 bytes queued, 15,000 more are asked
    // for. Comparing before subtracting avoids an unsigned wrap when more is queued than may be
    // sent.
    channel.ProduceOutput(room > channel.QueuedOutput() ? static_cast<uint32_t>(room - channel.QueuedOutput()) : 0);
}

void Manager::SendOneBudget(Channel& channel)
{
    channel.SendQueued(std::min(m_sendBudget, channel.RemoteWindow()));
    // Sending may have let a queued EOF out, which can make the close due now.
    CloseAfterEofIfDone(channel);
    Output().Flush(false, -1, false);
    OnActivity();
}

bool Manager::SendChannelOutput(Channel& channel)
{
    ProduceChannelOutput(channel);
    if (!CanSendChannelData() || channel.SendPriority(m_sendBudget) <= 0)
        return false;
    SendOneBudget(channel);
    return true;
}

bool Manager::SendFromOtherThread(Channel& channel)
{
    // The loop's thread already holds m_loopLock outside its wait, and a std::mutex must not be
    // tried again by its owner.
    if (std::this_thread::get_id() == m_loopThread.load())
        return false;
    // The caller does not block: if the lock is taken, false leaves the output to the loop.
    std::unique_lock<std::mutex> lock(m_loopLock, std::try_to_lock);
    // With a second live channel the choice by priority is needed, and only ServiceChannels makes
    // it.
    if (!lock.owns_lock() || !m_loopRunning || m_otherThreadFailure || m_transport.m_sendState != 4 ||
        !m_authenticator.m_authenticated || channel.GetState() != Channel::Open || channel.CloseReceived() ||
        channel.EofQueued() || channel.CloseQueued() || LiveChannels() != 1)
        return false;
    try {
        ComputeSendBudget();
        return SendOnLoopsBehalf(channel);
    } catch (...) {
        // The exception is kept for the loop's thread, which rethrows it after its wait; until
        // then further sends from other threads are turned away.
        m_otherThreadFailure = std::current_exception();
        return false;
    }
}

void Manager::EncryptAheadFromOtherThread(const Channel& channel, const std::function<std::string()>& payload)
{
    if (std::this_thread::get_id() == m_loopThread.load())
        return;
    std::unique_ptr<PacketAhead> packet;
    {
        std::lock_guard<std::mutex> lock(m_loopLock);
        if (!m_loopRunning || m_otherThreadFailure || channel.QueuedOutput() != 0)
            return;
        packet = PrepareAhead(payload);
    }
    if (!packet)
        return;
    // Encryption runs without the lock, so the loop can carry on meanwhile. It may also have
    // stopped by then, hence the second look at m_loopRunning before the packet is handed over.
    packet->Encrypt();
    std::lock_guard<std::mutex> lock(m_loopLock);
    if (m_loopRunning)
        OfferAhead(std::move(packet));
}

void Manager::RethrowOtherThreadFailure()
{
    // The exchange empties the slot, so a failure is thrown once.
    if (std::exception_ptr failure = std::exchange(m_otherThreadFailure, nullptr))
        std::rethrow_exception(failure);
}

bool Manager::ServiceChannels()
{
    if (m_transport.m_sendState != 4 || !m_authenticator.m_authenticated) {
        Output().Flush(false, -1, false);
        return false;
    }
    OnSessionReady();
    // The size is fixed beforehand and slots are reached by index, because a channel appended
    // during the pass may reallocate the table; it gets its first turn in the next pass.
    const uint32_t tableSize = static_cast<uint32_t>(m_channels.size());
    for (uint32_t id = 0; id < tableSize; ++id)
        if (m_channels[id])
            ServiceChannel(id);
    Output().Flush(false, -1, false);
    if (!CanSendChannelData())
        return false;

    Channel* chosen = nullptr;
    double best = 0;
    for (const auto& channel : m_channels)
        if (channel) {
            const double score = channel->SendPriority(m_sendBudget);
            // The strict comparison gives a tie to the lower id and passes over priorities of zero
            // or less.
            if (score > best) {
                best = score;
                chosen = channel.get();
            }
        }
    if (!chosen)
        return false;
    SendOneBudget(*chosen);
    return true;
}

} // namespace SSH
