// Waits: WaitForSingleObject and WaitForMultipleObjects.
#include "foundation/KvLibWait.h"

namespace KvLib {

template <class Policy>
void BasicWait<Policy>::WaitForSingle(HANDLE handle, DWORD timeoutMs, DWORD& result)
{
    const DWORD outcome = WaitForSingleObject(handle, timeoutMs);
    // Conclude also returns true when WAIT_FAILED comes with a last error of 0, so the outcome is
    // tested again; otherwise result would become 0, as if the handle were signalled.
    if (this->template Conclude<EventException>(outcome == WAIT_FAILED, u"WaitForSingleObject()") &&
        outcome != WAIT_FAILED)
        result = outcome == WAIT_TIMEOUT ? 1 : 0;
}

template <class Policy>
void BasicWait<Policy>::WaitForMultiple(const std::vector<HANDLE>& handles, DWORD timeoutMs, bool waitAll,
                                        DWORD& result)
{
    const DWORD count = static_cast<DWORD>(handles.size());
    const DWORD outcome = WaitForMultipleObjects(count, handles.data(), waitAll, timeoutMs);
    // Windows takes at most 64 handles, so the count cannot be mistaken for a signalled index (0
    // to 63) or an abandoned one (from 128). With three handles a time-out gives 3.
    if (this->template Conclude<EventException>(outcome == WAIT_FAILED, u"WaitForMultipleObject()") &&
        outcome != WAIT_FAILED)
        result = outcome == WAIT_TIMEOUT ? count : outcome;
}

template <class Policy>
void BasicWait<Policy>::Wait(HANDLE handle)
{
    DWORD ignored = 0;
    WaitForSingle(handle, INFINITE, ignored);
}

template <class Policy>
void BasicWait<Policy>::Wait(HANDLE handle1, HANDLE handle2, bool waitAll, DWORD& index)
{
    WaitForMultiple({handle1, handle2}, INFINITE, waitAll, index);
}

template <class Policy>
void BasicWait<Policy>::Wait(HANDLE handle1, HANDLE handle2, HANDLE handle3, bool waitAll, DWORD& index)
{
    WaitForMultiple({handle1, handle2, handle3}, INFINITE, waitAll, index);
}

// The member bodies are defined only here and the header declares these two instantiations extern,
// so another policy needs its own line.
template class BasicWait<StatusBase>;
template class BasicWait<FileStatusBase>;

} // namespace KvLib
