// KvLib::Event: a Win32 event created unnamed or wrapped without owning it, with Set, Reset and
// IsSignaled. Event raises KvLib::EventException; RecordingEvent is the recording form, used on
// handles shared with a KvLib::FileHandle. The operations make their call whatever state the
// object is in.
#pragma once

#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibHandle.h"

#include <new>

namespace KvLib {

template <class Policy>
class BasicEvent : public BasicHandle<Policy> {
public:
    // A new unnamed event (CreateEventA); a failure leaves the null handle, owned.
    BasicEvent(bool initialState, bool manualReset, LPSECURITY_ATTRIBUTES attributes = nullptr);
    // Wraps an existing event without owning it.
    explicit BasicEvent(HANDLE handle) : BasicHandle<Policy>(handle, false) {}
    // Wraps an existing event without owning it, then Set(state).
    BasicEvent(HANDLE handle, bool state);
    // Shares the handle of another holder (a clean result state, as every copy).
    explicit BasicEvent(const BasicHandle<Policy>& shared) : BasicHandle<Policy>(shared) {}

    // SetEvent for true, ResetEvent for false.
    void Set(bool state);
    // As Set, but a failure is only recorded in this object, whatever its policy: for control
    // handlers, which no exception may leave.
    void Set(bool state, std::nothrow_t);
    void Reset();
    // A wait of no time: signalled is false on time-out, true when signalled (or abandoned); left
    // unset when the wait fails. Like any wait, it consumes the signal of an auto-reset event.
    void IsSignaled(bool& signalled);
};

using Event = BasicEvent<StatusBase>;
using RecordingEvent = BasicEvent<FileStatusBase>;

extern template class BasicEvent<StatusBase>;
extern template class BasicEvent<FileStatusBase>;

} // namespace KvLib
