// The caller's buffer lists: finding buffers by type, joining data buffers, and filling a token buffer.
#pragma once

#include <sspi.h>

#include <gssapi/gssapi.h>

#include <string>

namespace platform::sspi {

// The first buffer of that type (attribute bits ignored), or nullptr.
SecBuffer* FindBuffer(PSecBufferDesc list, ULONG type);

// The SECBUFFER_DATA buffers joined in order.
std::string JoinedData(PSecBufferDesc list);

// Copies token into the buffer (allocate: a new buffer for FreeContextBuffer). SEC_E_BUFFER_TOO_SMALL when
// it does not fit; the buffer's cbBuffer becomes the token's length.
SECURITY_STATUS FillToken(SecBuffer& buffer, const gss_buffer_desc& token, bool allocate);

} // namespace platform::sspi
