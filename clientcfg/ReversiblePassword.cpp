/*
 * Binds the CryptBlock routines to the two proxy password keys, which they get through the
 * CipherKey and MacKey overrides of the object handed to them.
 */
#include "clientcfg/ReversiblePassword.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/ProtectedSecret.h"

const BYTE* ReversiblePassword::CipherKey() const { return ProxyPasswordCipherKey().data(); }

const BYTE* ReversiblePassword::MacKey() const { return ProxyPasswordMacKey().data(); }

void ReversiblePassword::SetPassword(std::string_view password)
{
    EncryptIntoBlock(*this, password.data(), password.size(), "Protecting proxy password failed");
}

void ReversiblePassword::Check()
{
    ProtectedSecret::Decrypt(*this, "");
    // Only the verdict matters here, so the decrypted text is dropped at once.
    plain.resize(0);
}

bool ReversiblePassword::RevealInto(WipedBuffer& plainOut, std::vector<std::string>& errors)
{
    return RevealCryptBlock(*this, plainOut, errors);
}
