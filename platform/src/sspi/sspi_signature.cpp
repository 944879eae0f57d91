// MakeSignature and VerifySignature: GSS-API MICs over a complete context.
#include <sspi.h>

#include "sspi/sspi_buffers.h"
#include "sspi/sspi_objects.h"
#include "sspi/sspi_status.h"

namespace platform::sspi {
namespace {

// Signs messages and checks their signatures with an established context. Sign and Verify both get
// the context through CompleteContext, find the token buffer and join the message's data into one
// string for the GSS-API. Sign writes the MIC into the token buffer, and Verify reads it from
// there. The shared pointer each holds keeps the context alive if its handle is removed during the
// call.
std::shared_ptr<Context> CompleteContext(PCtxtHandle handle)
{
    auto context = FindContext(handle);
    return context && context->complete ? context : nullptr;
}

SECURITY_STATUS Sign(PCtxtHandle handle, ULONG quality, PSecBufferDesc message, ULONG sequence)
{
    const auto context = CompleteContext(handle);
    if (!context)
        return SEC_E_INVALID_HANDLE;
    // gss_get_mic takes no sequence number, so a number from the caller could not be honoured and
    // is refused.
    if (quality != 0 || sequence != 0)
        return SEC_E_QOP_NOT_SUPPORTED;
    SecBuffer* token = FindBuffer(message, SECBUFFER_TOKEN);
    if (!token)
        return SEC_E_INVALID_TOKEN;
    std::string data = JoinedData(message);
    gss_buffer_desc input{data.size(), data.data()};
    gss_buffer_desc mic{0, nullptr};
    OM_uint32 minor = 0;
    const OM_uint32 major = gss_get_mic(&minor, context->context, GSS_C_QOP_DEFAULT, &input, &mic);
    SECURITY_STATUS status = StatusOf(major, minor);
    if (status == SEC_E_OK)
        status = FillToken(*token, mic, false);
    // The status is already computed, so overwriting the minor code does no harm. Failed and
    // successful calls both come through here.
    gss_release_buffer(&minor, &mic);
    return status;
}

SECURITY_STATUS Verify(PCtxtHandle handle, PSecBufferDesc message, ULONG sequence, ULONG* quality)
{
    const auto context = CompleteContext(handle);
    if (!context)
        return SEC_E_INVALID_HANDLE;
    if (sequence != 0)
        return SEC_E_QOP_NOT_SUPPORTED;
    const SecBuffer* token = FindBuffer(message, SECBUFFER_TOKEN);
    if (!token)
        return SEC_E_INVALID_TOKEN;
    std::string data = JoinedData(message);
    gss_buffer_desc input{data.size(), data.data()};
    // All cbBuffer bytes count as the MIC, so the caller passes the signature's length.
    gss_buffer_desc mic{token->cbBuffer, token->pvBuffer};
    OM_uint32 minor = 0;
    gss_qop_t qop = 0;
    const OM_uint32 major = gss_verify_mic(&minor, context->context, &input, &mic, &qop);
    // The quality is 0 whatever the outcome, the one value Sign accepts.
    if (quality)
        *quality = 0;
    // A valid MIC can still fail here: a replayed or skipped message sets a supplementary bit that
    // StatusOf turns into SEC_E_OUT_OF_SEQUENCE.
    return StatusOf(major, minor);
}

} // namespace
} // namespace platform::sspi

SECURITY_STATUS WINAPI MakeSignature(PCtxtHandle phContext, ULONG fQOP, PSecBufferDesc pMessage, ULONG MessageSeqNo)
{
    return platform::sspi::Sign(phContext, fQOP, pMessage, MessageSeqNo);
}

SECURITY_STATUS WINAPI VerifySignature(PCtxtHandle phContext, PSecBufferDesc pMessage, ULONG MessageSeqNo,
                                       ULONG* pfQOP)
{
    return platform::sspi::Verify(phContext, pMessage, MessageSeqNo, pfQOP);
}
