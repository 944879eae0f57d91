// AsyncBeeper: the worker thread and the process-wide instance.
#include "wembic/AsyncBeeper.h"

#include "foundation/Exceptions.h"

#include <string>

namespace {

HANDLE CreateAutoResetEvent()
{
    HANDLE event = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (!event) {
        // The error code is read first, before building the message can call something that
        // changes it.
        const DWORD error = GetLastError();
        const std::string text = std::string("AsyncBeeper: ") +
                                 TException::NarrowMessage(SystemError(cpstring("CreateEvent()", cpstring::UpToZero, GetACP()), error)).Text();
        throw AException(cpstring(text.c_str(), DWORD(text.size()), GetACP()));
    }
    return event;
}

// The instance and the one reference that keeps it until exit.
struct BeeperInstance {
    AsyncBeeper* beeper = nullptr;
    ~BeeperInstance()
    {
        if (beeper)
            beeper->Release();
    }
};

// The local static is built on first use and destroyed at exit, when its destructor drops the
// reference taken in StartAsyncBeeper.
BeeperInstance& Instance()
{
    static BeeperInstance instance;
    return instance;
}

} // namespace

AsyncBeeper::AsyncBeeper() : m_requestEvent(CreateAutoResetEvent())
{
    // The destructor does not run when the constructor throws, so the first event must be closed
    // here.
    try {
        m_stopEvent = CreateAutoResetEvent();
    } catch (...) {
        CloseHandle(m_requestEvent);
        throw;
    }
}

AsyncBeeper::~AsyncBeeper()
{
    CloseHandle(m_requestEvent);
    CloseHandle(m_stopEvent);
}

void AsyncBeeper::Beep(DWORD frequency, DWORD duration)
{
    CriticalSection::Guard guard(m_lock);
    m_queue.emplace_back(frequency, duration);
    // Several calls may merge into one signal of the auto-reset event; no tone is lost, because
    // Run empties the queue after each wake.
    SetEvent(m_requestEvent);
}

bool AsyncBeeper::IsBusy()
{
    CriticalSection::Guard guard(m_lock);
    return !m_queue.empty();
}

void AsyncBeeper::Stop()
{
    if (!IsRunning())
        return;
    SetEvent(m_stopEvent);
    // A tone that is already sounding plays to its end first, so this can block for as long as
    // that tone lasts.
    WaitForSingleObject(StoppedEvent(), INFINITE);
}

void AsyncBeeper::Run()
{
    const HANDLE handles[] = {m_stopEvent, m_requestEvent}; // the stop event wins when both are set
    // WAIT_OBJECT_0 + 1 is the request event; the stop event or a failed wait ends the loop.
    while (WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1) {
        for (;;) {
            std::pair<DWORD, DWORD> tone;
            {
                CriticalSection::Guard guard(m_lock);
                if (m_queue.empty())
                    break;
                // The tone is copied under the lock and played without it, so that Beep and IsBusy
                // do not wait for it.
                tone = m_queue.front();
            }
            ::Beep(tone.first, tone.second);
            // This test consumes the auto-reset stop event, so it must return at once: going back
            // to the outer wait would find the event cleared and Stop would hang.
            if (StopRequested())
                return;
            CriticalSection::Guard guard(m_lock);
            m_queue.pop_front();
        }
    }
}

void StartAsyncBeeper()
{
    BeeperInstance& instance = Instance();
    if (!instance.beeper) {
        instance.beeper = new AsyncBeeper;
        instance.beeper->AddRef();
    }
    if (!instance.beeper->IsRunning())
        instance.beeper->Start();
}

void AsyncBeep(DWORD frequency, DWORD duration)
{
    StartAsyncBeeper();
    Instance().beeper->Beep(frequency, duration);
}

bool IsAsyncBeepBusy() { return Instance().beeper && Instance().beeper->IsBusy(); }

void StopAsyncBeeper()
{
    if (Instance().beeper)
        Instance().beeper->Stop();
}
