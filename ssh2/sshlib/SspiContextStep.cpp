/*
 * Runs one SSPI handshake step by wrapping the tokens in the buffer descriptors the API expects,
 * and leaves it to the caller to act on the returned status.
 */
#include "ssh2/sshlib/SspiContextStep.h"

namespace SSH {

namespace {

constexpr ULONG kTokenBufferSize = 65536;

} // namespace

SECURITY_STATUS InitializeSspiContextStep(SspiCredentials& credentials, SspiContext& context, char* target,
                                          ULONG request, const CryptoPP::SecByteBlock* input,
                                          CryptoPP::SecByteBlock& output)
{
    CryptoPP::SecByteBlock inputCopy;
    SecBuffer inBuffer{0, SECBUFFER_TOKEN | SECBUFFER_READONLY, nullptr};
    SecBufferDesc inDesc{SECBUFFER_VERSION, 1, &inBuffer};
    if (input) {
        // The copy gives the API a writable pointer, and since it is taken before output is
        // reallocated, input and output may be the same block.
        inputCopy = *input;
        inBuffer.cbBuffer = static_cast<ULONG>(inputCopy.size());
        inBuffer.pvBuffer = inputCopy.data();
    }
    output.CleanNew(kTokenBufferSize);
    SecBuffer outBuffer{kTokenBufferSize, SECBUFFER_TOKEN, output.data()};
    SecBufferDesc outDesc{SECBUFFER_VERSION, 1, &outBuffer};
    const auto initialize = Secur32Dll::Proc<decltype(InitializeSecurityContextA)>("InitializeSecurityContextA");
    const SECURITY_STATUS status =
        initialize(credentials.Handle(), input ? context.Handle() : nullptr, target, request, 0,
                   SECURITY_NATIVE_DREP, input ? &inDesc : nullptr, 0, context.Handle(), &outDesc,
                   context.Attributes(), context.Expiry());
    // The call replaces the capacity in cbBuffer with the length written, so this trims output to
    // the token itself.
    output.resize(outBuffer.cbBuffer);
    return status;
}

} // namespace SSH
