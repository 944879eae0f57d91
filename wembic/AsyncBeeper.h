// AsyncBeeper: tones played on a worker thread of their own from a first-in, first-out queue, so
// that the blocking beep call never stalls the main loop. One process-wide instance, made by the
// first StartAsyncBeeper and kept until exit; a request stays at the head of the queue while its
// tone plays.
#pragma once

#include "foundation/CriticalSection.h"
#include "foundation/ThreadObject.h"

#include <deque>
#include <utility>

class AsyncBeeper : public ThreadObject {
public:
    // Raises AException "AsyncBeeper: The system function CreateEvent() failed: ..." when an
    // event cannot be made.
    AsyncBeeper();
    ~AsyncBeeper() override;

    void Start() override { StartThreadImpl(this); }

    // Queues a tone (hertz, milliseconds).
    void Beep(DWORD frequency, DWORD duration);
    // A tone is waiting or playing.
    bool IsBusy();
    // Sets the stop event and returns once the thread has ended; queued tones are not played.
    void Stop();

protected:
    void OnStart() override { ResetEvent(m_stopEvent); }
    void Run() override;

private:
    bool StopRequested() const { return WaitForSingleObject(m_stopEvent, 0) == WAIT_OBJECT_0; }

    CriticalSection m_lock; // guards m_queue
    std::deque<std::pair<DWORD, DWORD>> m_queue;
    HANDLE m_requestEvent = nullptr; // auto-reset, set for each queued request
    HANDLE m_stopEvent = nullptr;    // auto-reset
};

// Makes the instance if there is none and starts its thread unless it runs.
void StartAsyncBeeper();
// StartAsyncBeeper, then queues the tone.
void AsyncBeep(DWORD frequency, DWORD duration);
// The instance exists and a tone is waiting or playing.
bool IsAsyncBeepBusy();
// Stops the thread if it runs; the instance stays.
void StopAsyncBeeper();
