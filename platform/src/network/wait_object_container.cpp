// The wait container over the layer's waits: any number of handles up to the limit, polled together.
#include "cryptopp_network/wait.h"

#include "kernel/waitable.h"

#include <algorithm>
#include <cmath>
#include <thread>

namespace CryptoPP {

std::string CallStack::Entry() const
{
    std::string text = m_info ? m_info : "";
    if (m_numbered)
        text.append(" / nr: ").append(std::to_string(m_nr));
    return text;
}

std::string CallStack::Format() const
{
    std::string text = Entry();
    // Goes from the innermost call outwards, so an entry b called from a reads "b / a".
    for (const CallStack* caller = m_prev; caller; caller = caller->m_prev)
        text.append(" / ").append(caller->Entry());
    return text;
}

void WaitObjectContainer::Clear()
{
    m_handles.clear();
    m_labels.clear();
    m_noWait.reset();
    m_scheduled.reset();
    m_scheduledLabel.clear();
}

void WaitObjectContainer::SetNoWait(CallStack const& callStack)
{
    // The first reason is kept, as it is the one that Wait reports.
    if (!m_noWait)
        m_noWait = callStack.Format();
}

void WaitObjectContainer::ScheduleEvent(double milliseconds, CallStack const& callStack)
{
    // Going through microseconds keeps fractions: 1.5 ms becomes 1500 microseconds. A negative
    // delay is due at once.
    auto due = Clock::now() + std::chrono::microseconds(static_cast<long long>(std::max(0.0, milliseconds) * 1000));
    // One event is held, the earliest: one due in 200 ms replaces one due in 500, not the other
    // way round.
    if (!m_scheduled || due < *m_scheduled) {
        m_scheduled = due;
        m_scheduledLabel = callStack.Format();
    }
}

void WaitObjectContainer::AddHandle(HANDLE handle, CallStack const& callStack)
{
    if (m_handles.size() >= MaxWaitObjects())
        throw Err("too many wait objects, at " + callStack.Format());
    // Both lists grow together, since Wait finds the label of a handle by its index.
    m_handles.push_back(handle);
    m_labels.push_back(callStack.Format());
}

// An empty label stands for a timeout and gives false.
bool WaitObjectContainer::Ended(std::string label)
{
    m_lastFired = std::move(label);
    if (m_tracer)
        m_tracer->Trace(m_lastFired.empty() ? "wait timed out" : "wait ended by " + m_lastFired);
    return !m_lastFired.empty();
}

bool WaitObjectContainer::Wait(unsigned long milliseconds)
{
    if (m_noWait)
        return Ended(*m_noWait);
    // Both the crypto library's INFINITE_TIME and the 32-bit INFINITE mean no limit.
    unsigned long limit = milliseconds == INFINITE ? INFINITE_TIME : milliseconds;
    if (m_scheduled) {
        // Rounded up, so that the wait does not end before the event is due: 0.4 ms left becomes 1
        // ms.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_scheduled - Clock::now()).count();
        limit = std::min<unsigned long>(limit, static_cast<unsigned long>(std::max<long long>(left, 0)));
    }
    // True when the event shortened the caller's limit: with 500 ms allowed and 200 left the event
    // ends the wait, with 800 left it is a plain timeout.
    const bool untilScheduled = m_scheduled && limit != (milliseconds == INFINITE ? INFINITE_TIME : milliseconds);
    if (m_handles.empty()) {
        if (limit == INFINITE_TIME)
            throw Err("nothing to wait for");
        std::this_thread::sleep_for(std::chrono::milliseconds(limit));
        return Ended(untilScheduled ? m_scheduledLabel : std::string());
    }
    // The shared pointers keep the objects alive during the wait even if another thread closes a
    // handle.
    std::vector<std::shared_ptr<platform::Waitable>> objects;
    for (std::size_t i = 0; i < m_handles.size(); ++i) {
        auto object = platform::ResolveHandleAs<platform::Waitable>(m_handles[i]);
        if (!object)
            throw Err("cannot wait on the handle added at " + m_labels[i]);
        objects.push_back(std::move(object));
    }
    // unsigned long may be wider than DWORD, so large limits become INFINITE instead of being cut
    // off.
    const DWORD layerLimit = limit >= INFINITE ? INFINITE : static_cast<DWORD>(limit);
    platform::WaitOutcome outcome = platform::WaitForObjects(objects, false, layerLimit);
    switch (outcome.kind) {
    case platform::WaitOutcome::Taken:
    case platform::WaitOutcome::Abandoned:
        return Ended(m_labels[outcome.index]);
    case platform::WaitOutcome::TimedOut:
        return Ended(untilScheduled ? m_scheduledLabel : std::string());
    case platform::WaitOutcome::Failed:
        break;
    }
    throw Err("the wait failed with error " + std::to_string(GetLastError()));
}

} // namespace CryptoPP
