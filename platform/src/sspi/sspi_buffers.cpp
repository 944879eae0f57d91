// Buffer lists of the security-package calls.
#include "sspi/sspi_buffers.h"

#include <cstdlib>
#include <cstring>

namespace platform::sspi {

// Finds, gathers and fills the entries of a caller's buffer list. Types are compared with the
// attribute bits masked off, and a null list or null array counts as empty.
SecBuffer* FindBuffer(PSecBufferDesc list, ULONG type)
{
    if (!list || !list->pBuffers)
        return nullptr;
    for (ULONG i = 0; i < list->cBuffers; ++i)
        if ((list->pBuffers[i].BufferType & ~static_cast<ULONG>(SECBUFFER_ATTRMASK)) == type)
            return &list->pBuffers[i];
    return nullptr;
}

std::string JoinedData(PSecBufferDesc list)
{
    std::string data;
    for (ULONG i = 0; list && list->pBuffers && i < list->cBuffers; ++i) {
        const SecBuffer& buffer = list->pBuffers[i];
        if ((buffer.BufferType & ~static_cast<ULONG>(SECBUFFER_ATTRMASK)) == SECBUFFER_DATA && buffer.pvBuffer)
            data.append(static_cast<const char*>(buffer.pvBuffer), buffer.cbBuffer);
    }
    return data;
}

SECURITY_STATUS FillToken(SecBuffer& buffer, const gss_buffer_desc& token, bool allocate)
{
    if (allocate) {
        // An empty token still asks for one byte, since malloc(0) may return null and would look
        // like exhausted memory.
        buffer.pvBuffer = std::malloc(token.length ? token.length : 1);
        if (!buffer.pvBuffer)
            return SEC_E_INSUFFICIENT_MEMORY;
    } else if (!buffer.pvBuffer || buffer.cbBuffer < token.length) {
        // Refused before anything is written, so the caller's buffer and its size stay as they
        // were.
        return SEC_E_BUFFER_TOO_SMALL;
    }
    // An empty token may have a null value pointer, which memcpy must not be given even for zero
    // bytes.
    if (token.length)
        std::memcpy(buffer.pvBuffer, token.value, token.length);
    buffer.cbBuffer = static_cast<ULONG>(token.length);
    return SEC_E_OK;
}

} // namespace platform::sspi
