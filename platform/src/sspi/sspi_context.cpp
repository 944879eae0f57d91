// InitializeSecurityContext and DeleteSecurityContext: client contexts through gss_init_sec_context.
#include <sspi.h>

#include "sspi/sspi_buffers.h"
#include "sspi/sspi_names.h"
#include "sspi/sspi_objects.h"
#include "sspi/sspi_status.h"

namespace platform::sspi {
namespace {

// Runs the client side of a security handshake, one token exchange per call, over
// gss_init_sec_context. The A and W entry points turn the target into one text form and meet in
// Initialize, which finds or makes the context, feeds it the peer's token and puts the reply in
// the caller's token buffer. The flag table serves both directions: requests to GSS flags, and
// granted GSS flags back to attributes. A new context gets its handle only after its first step
// succeeds, and later calls pass that handle back until the context is complete.
struct FlagPair {
    ULONG sspi;
    OM_uint32 gss;
};

// ISC_REQ_* and ISC_RET_* share their values.
const FlagPair kFlags[] = {
    {ISC_REQ_DELEGATE, GSS_C_DELEG_FLAG},
    {ISC_REQ_MUTUAL_AUTH, GSS_C_MUTUAL_FLAG},
    {ISC_REQ_REPLAY_DETECT, GSS_C_REPLAY_FLAG},
    {ISC_REQ_SEQUENCE_DETECT, GSS_C_SEQUENCE_FLAG},
    {ISC_REQ_CONFIDENTIALITY, GSS_C_CONF_FLAG},
    {ISC_REQ_INTEGRITY, GSS_C_INTEG_FLAG},
};

// Request bits outside the table are dropped: mutual authentication plus allocated memory yields
// GSS_C_MUTUAL_FLAG alone.
OM_uint32 GssFlags(ULONG request)
{
    OM_uint32 flags = 0;
    for (const auto& pair : kFlags)
        if (request & pair.sspi)
            flags |= pair.gss;
    return flags;
}

ULONG SspiFlags(OM_uint32 flags, ULONG request)
{
    // Memory allocation has no GSS counterpart, so this bit is echoed from the request; the others
    // report what GSS granted, which may differ from what was asked.
    ULONG attributes = request & ISC_REQ_ALLOCATE_MEMORY;
    for (const auto& pair : kFlags)
        if (flags & pair.gss)
            attributes |= pair.sspi;
    return attributes;
}

// Owns the GSS objects of one call, so every return from Initialize frees them. Releasing the
// output is fine after success too, as FillToken has copied the token by then.
struct Step {
    gss_name_t target = GSS_C_NO_NAME;
    gss_buffer_desc output{0, nullptr};
    ~Step()
    {
        OM_uint32 minor = 0;
        if (target != GSS_C_NO_NAME)
            gss_release_name(&minor, &target);
        gss_release_buffer(&minor, &output);
    }
};

// The caller's target, or the package's stand-in when the caller names none (null or empty);
// GSS_C_NO_NAME when there is neither.
gss_name_t TargetName(const Package& package, bool hasTarget, const std::string& text)
{
    if (hasTarget && !text.empty())
        return ImportTarget(text);
    return package.noTarget ? ImportName(package.noTarget, GSS_C_NT_HOSTBASED_SERVICE) : GSS_C_NO_NAME;
}

SECURITY_STATUS Initialize(PCredHandle credentialHandle, PCtxtHandle contextHandle, bool hasTarget,
                           const std::string& targetText, ULONG request, PSecBufferDesc input, PCtxtHandle newContext,
                           PSecBufferDesc output, ULONG* attributes, PTimeStamp expiry)
{
    std::shared_ptr<Context> context;
    if (contextHandle) {
        // A completed context takes no further steps. When continuing, credentialHandle is not
        // read, because the context holds the credential and package it was started with.
        if (!(context = FindContext(contextHandle)) || context->complete)
            return SEC_E_INVALID_HANDLE;
    } else {
        auto credential = FindCredential(credentialHandle);
        // A first call needs somewhere to put the new handle, so a null newContext is refused
        // before any GSS work.
        if (!credential || !newContext)
            return SEC_E_INVALID_HANDLE;
        context = std::make_shared<Context>(credential->package, credential);
    }
    // Looked up before the GSS call, so a call without a token buffer fails without advancing the
    // handshake.
    SecBuffer* outToken = FindBuffer(output, SECBUFFER_TOKEN);
    if (!outToken)
        return SEC_E_BUFFER_TOO_SMALL;
    Step step;
    if ((step.target = TargetName(*context->package, hasTarget, targetText)) == GSS_C_NO_NAME)
        return SEC_E_TARGET_UNKNOWN;
    const SecBuffer* inToken = FindBuffer(input, SECBUFFER_TOKEN);
    // On the first call there is usually no peer token; GSS_C_NO_BUFFER is then passed below
    // instead of this empty descriptor.
    gss_buffer_desc inputToken{inToken ? inToken->cbBuffer : 0, inToken ? inToken->pvBuffer : nullptr};
    OM_uint32 minor = 0, flags = 0, lifetime = 0;
    // The context is passed by address: GSS creates it in the first step and carries its state
    // from step to step.
    const OM_uint32 major = gss_init_sec_context(
        &minor, context->credential->credential, &context->context, step.target,
        const_cast<gss_OID>(&context->package->mechanism), GssFlags(request), GSS_C_INDEFINITE,
        GSS_C_NO_CHANNEL_BINDINGS, inToken ? &inputToken : GSS_C_NO_BUFFER, nullptr, &step.output, &flags, &lifetime);
    const SECURITY_STATUS status = StatusOf(major, minor);
    // Needing another round is not an error: its output token must still reach the caller to be
    // sent to the peer.
    if (status != SEC_E_OK && status != SEC_I_CONTINUE_NEEDED)
        return status; // a new context that failed is dropped with its holder
    if (const SECURITY_STATUS filled = FillToken(*outToken, step.output, request & ISC_REQ_ALLOCATE_MEMORY);
        filled != SEC_E_OK)
        return filled;
    // Set only when no further round is needed; from then on the check at the top turns away calls
    // with this handle.
    context->complete = status == SEC_E_OK;
    // Only a new context is registered. When continuing, the caller may pass one handle for both
    // arguments, or a second one that then receives a copy naming the same context.
    if (!contextHandle)
        StoreContext(context, newContext);
    else if (newContext && newContext != contextHandle)
        *newContext = *contextHandle;
    if (attributes)
        *attributes = SspiFlags(flags, request);
    if (expiry)
        *expiry = ExpiryOf(lifetime);
    return status;
}

// Unit is deduced as the narrow or wide character type, so both entry points share one body.
// hasTarget is kept apart from the text, as the text alone cannot tell a null target from an empty
// one.
template <class Unit>
SECURITY_STATUS InitializeWith(PCredHandle credential, PCtxtHandle context, const Unit* target, ULONG request,
                               PSecBufferDesc input, PCtxtHandle newContext, PSecBufferDesc output, ULONG* attributes,
                               PTimeStamp expiry)
{
    std::string targetText;
    const bool hasTarget = TextArgument(target, targetText);
    return Initialize(credential, context, hasTarget, targetText, request, input, newContext, output, attributes,
                      expiry);
}

} // namespace
} // namespace platform::sspi

SECURITY_STATUS WINAPI InitializeSecurityContextA(PCredHandle phCredential, PCtxtHandle phContext,
                                                  SEC_CHAR* pszTargetName, ULONG fContextReq, ULONG, ULONG,
                                                  PSecBufferDesc pInput, ULONG, PCtxtHandle phNewContext,
                                                  PSecBufferDesc pOutput, ULONG* pfContextAttr, PTimeStamp ptsExpiry)
{
    return platform::sspi::InitializeWith(phCredential, phContext, pszTargetName, fContextReq, pInput, phNewContext,
                                          pOutput, pfContextAttr, ptsExpiry);
}

SECURITY_STATUS WINAPI InitializeSecurityContextW(PCredHandle phCredential, PCtxtHandle phContext,
                                                  SEC_WCHAR* pszTargetName, ULONG fContextReq, ULONG, ULONG,
                                                  PSecBufferDesc pInput, ULONG, PCtxtHandle phNewContext,
                                                  PSecBufferDesc pOutput, ULONG* pfContextAttr, PTimeStamp ptsExpiry)
{
    return platform::sspi::InitializeWith(phCredential, phContext, pszTargetName, fContextReq, pInput, phNewContext,
                                          pOutput, pfContextAttr, ptsExpiry);
}

SECURITY_STATUS WINAPI DeleteSecurityContext(PCtxtHandle phContext)
{
    // A handle that names no context, such as one already deleted, gives SEC_E_INVALID_HANDLE.
    return platform::sspi::RemoveContext(phContext) ? SEC_E_OK : SEC_E_INVALID_HANDLE;
}
