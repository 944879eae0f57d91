// Events: CreateEventA, SetEvent, ResetEvent and a zero-time wait.
#include "foundation/KvLibEvent.h"

namespace KvLib {

// Each call here hands its failure test and function name to Conclude, which raises EventException
// or keeps the failure, as the policy decides. The Set that takes std::nothrow_t goes to Record
// instead, so its failures stay in the object under either policy. The constructor that wraps a
// handle with a state ends in the ordinary Set, so it can raise.
template <class Policy>
BasicEvent<Policy>::BasicEvent(bool initialState, bool manualReset, LPSECURITY_ATTRIBUTES attributes)
    : BasicHandle<Policy>(CreateEventA(attributes, manualReset, initialState, nullptr), true)
{
    this->template Conclude<EventException>(this->Get() == nullptr, u"CreateEventA");
}

template <class Policy>
BasicEvent<Policy>::BasicEvent(HANDLE handle, bool state) : BasicHandle<Policy>(handle, false)
{
    Set(state);
}

template <class Policy>
void BasicEvent<Policy>::Set(bool state)
{
    if (state)
        this->template Conclude<EventException>(!SetEvent(this->Get()), u"SetEvent()");
    else
        Reset();
}

template <class Policy>
void BasicEvent<Policy>::Set(bool state, std::nothrow_t)
{
    if (state ? SetEvent(this->Get()) : ResetEvent(this->Get()))
        return;
    this->Record(state ? u"SetEvent()" : u"ResetEvent()", GetLastError());
}

template <class Policy>
void BasicEvent<Policy>::Reset()
{
    this->template Conclude<EventException>(!ResetEvent(this->Get()), u"ResetEvent()");
}

template <class Policy>
void BasicEvent<Policy>::IsSignaled(bool& signalled)
{
    const DWORD result = WaitForSingleObject(this->Get(), 0);
    // The result is tested again so that a failed wait leaves signalled alone whatever Conclude
    // answers.
    if (this->template Conclude<EventException>(result == WAIT_FAILED, u"WaitForSingleObject()") &&
        result != WAIT_FAILED)
        signalled = result != WAIT_TIMEOUT;
}

template class BasicEvent<StatusBase>;
template class BasicEvent<FileStatusBase>;

} // namespace KvLib
