// KvLib::Wait: waits on one or several handles given as arguments; the object holds only the
// result. Wait raises KvLib::EventException; RecordingWait is the recording form. Outputs are set
// only when the wait succeeds.
#pragma once

#include "foundation/KvLibExceptions.h"

#include <vector>

namespace KvLib {

template <class Policy>
class BasicWait : public WindowsResult<Policy> {
public:
    // result: 0 when the handle is signalled (or an abandoned mutex), 1 on time-out.
    void WaitForSingle(HANDLE handle, DWORD timeoutMs, DWORD& result);
    // result: i for handle i signalled, 128 + i for handle i abandoned, the number of handles on
    // time-out (so a result equal to the handle count means "timed out").
    void WaitForMultiple(const std::vector<HANDLE>& handles, DWORD timeoutMs, bool waitAll, DWORD& result);

    // Waits without a time-out: on one handle, or on two or three in this order (index as above).
    void Wait(HANDLE handle);
    void Wait(HANDLE handle1, HANDLE handle2, bool waitAll, DWORD& index);
    void Wait(HANDLE handle1, HANDLE handle2, HANDLE handle3, bool waitAll, DWORD& index);
};

using Wait = BasicWait<StatusBase>;
using RecordingWait = BasicWait<FileStatusBase>;

extern template class BasicWait<StatusBase>;
extern template class BasicWait<FileStatusBase>;

} // namespace KvLib
