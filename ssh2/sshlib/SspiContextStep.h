// One InitializeSecurityContextA step, as the GSS-API key exchange and user authentication both
// take it: the peer's token in (none starts a new context), the token to send out.
#pragma once

#include "mulib/Secur32Dll.h"

#include <cryptopp/secblock.h>

namespace SSH {

// The package's status; output holds the token it wrote (possibly none). target may be null for
// packages that take no target name.
SECURITY_STATUS InitializeSspiContextStep(SspiCredentials& credentials, SspiContext& context, char* target,
                                          ULONG request, const CryptoPP::SecByteBlock* input,
                                          CryptoPP::SecByteBlock& output);

} // namespace SSH
