// The wait container behind the crypto library's Waitable interface: objects add the handles they
// wait on (events, threads, socket readiness, console input), each with the call-stack label of the
// code that added it, and one Wait blocks until one of them is signalled, a scheduled time is due
// or the time-out ends. Waitable::Wait itself is not available: callers build a container.
#pragma once

#include <windows.h>

#include <crypto++/cryptlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace CryptoPP {

// A label of the code path that adds wait objects, chained to the caller's label. Labels are not
// copied: they and the chain must outlive the GetWaitObjects call that receives them.
class CallStack {
public:
    CallStack(const char* info, const CallStack* prev) : m_info(info), m_prev(prev) {}
    const char* Info() const { return m_info; }
    const CallStack* Prev() const { return m_prev; }
    // This entry, then each caller's, joined by " / "; a numbered entry is its label, " / nr: " and
    // its number.
    std::string Format() const;

protected:
    CallStack(const char* info, word32 nr, const CallStack* prev)
        : m_info(info), m_prev(prev), m_numbered(true), m_nr(nr)
    {
    }

private:
    std::string Entry() const;

    const char* m_info;
    const CallStack* m_prev;
    bool m_numbered = false;
    word32 m_nr = 0;
};

// A label with a number, such as the id of the object that adds the wait objects.
class CallStackWithNr : public CallStack {
public:
    CallStackWithNr(const char* info, word32 nr, const CallStack* prev) : CallStack(info, nr, prev) {}
};

// Receives a line for every wait: what ended it, or that it timed out.
class WaitObjectsTracer {
public:
    virtual ~WaitObjectsTracer() = default;
    virtual void Trace(const std::string& line) = 0;
};

class WaitObjectContainer {
public:
    class Err : public Exception {
    public:
        explicit Err(const std::string& s) : Exception(OTHER_ERROR, "WaitObjectContainer: " + s) {}
    };

    static unsigned int MaxWaitObjects() { return 4032; }

    explicit WaitObjectContainer(WaitObjectsTracer* tracer = nullptr) : m_tracer(tracer) {}
    WaitObjectContainer(const WaitObjectContainer&) = delete;
    WaitObjectContainer& operator=(const WaitObjectContainer&) = delete;

    // Forgets every handle, the no-wait request and the scheduled time.
    void Clear();
    // The next Wait returns true at once.
    void SetNoWait(CallStack const& callStack);
    // The next Wait returns true at the latest this many milliseconds from now.
    void ScheduleEvent(double milliseconds, CallStack const& callStack);
    // Throws Err, naming the label, when the container already holds MaxWaitObjects() handles.
    void AddHandle(HANDLE handle, CallStack const& callStack);
    std::size_t Count() const { return m_handles.size(); }

    // True when an added object was signalled (the wait takes it, as WaitForMultipleObjects does),
    // a no-wait was requested or the scheduled time is due; false when the time ran out. Throws Err
    // for a handle that cannot be waited on and when there is nothing to wait for without a limit.
    bool Wait(unsigned long milliseconds);
    // The label of what ended the last Wait; empty after a time-out.
    const std::string& LastFired() const { return m_lastFired; }

private:
    using Clock = std::chrono::steady_clock;
    bool Ended(std::string label);

    WaitObjectsTracer* m_tracer;
    std::vector<HANDLE> m_handles;
    std::vector<std::string> m_labels;
    std::optional<std::string> m_noWait;
    std::optional<Clock::time_point> m_scheduled;
    std::string m_scheduledLabel;
    std::string m_lastFired;
};

} // namespace CryptoPP
