// Secrets held encrypted in memory: CryptBlockError, the failure of protecting or recovering
// one; ProtectedSecret, a password, passphrase or response encrypted under two random keys of its
// own. A ProtectedSecret can also be handed to the connecting socket as the proxy password. The
// random source must be started (DuDarRandomScope) while secrets are protected.
#pragma once

#include "foundation/Exceptions.h"
#include "ssh2/sshlib/ProxySecret.h"
#include "foundation/KeyedCryptBlock.h"

#include <cryptopp/secblock.h>

#include <string>
#include <string_view>

// Text: prefix + ": " (when the prefix is not empty), then the block's errors joined by ", ".
class CryptBlockError : public TException {
public:
    CryptBlockError(std::string_view prefix, ErrorInfo& errors);
};

// The CryptBlock's secret appended to plain; false, with the reasons, when the stored form does
// not open. The block's plaintext buffer is empty afterwards.
bool RevealCryptBlock(CryptBlock& block, WipedBuffer& plain, std::vector<std::string>& errors);

// The block's stored form := the encryption of the bytes (none: an empty stored form); the
// plaintext buffer is wiped. Raises CryptBlockError with the prefix on failure.
void EncryptIntoBlock(CryptBlock& block, const void* bytes, size_t size, std::string_view prefix);

class ProtectedSecret : public KeyedCryptBlock, public ProxySecret {
public:
    ProtectedSecret() = default;
    ProtectedSecret(const ProtectedSecret& other);
    ProtectedSecret& operator=(const ProtectedSecret& other);

    // Draws the two keys, once; raises CryptBlockError with the prefix on failure.
    static void CheckGenerateKeys(ProtectedSecret& block, std::string_view prefix);
    // plain := the secret of the block; raises CryptBlockError with the prefix on failure.
    static void Decrypt(CryptBlock& block, std::string_view prefix);

    // Replaces the secret by the bytes given (an empty text gives an empty secret), encrypting
    // them at once; the plaintext buffer is wiped. Raises CryptBlockError on failure.
    void Protect(const void* bytes, size_t size);
    void Protect(std::string_view text) { Protect(text.data(), text.size()); }
    // The secret as a block that is zeroed when freed; raises CryptBlockError on failure.
    CryptoPP::SecByteBlock Reveal();
    bool IsEmpty() const { return encrypted.empty(); }
    // Empties the secret (both buffers wiped); the keys stay.
    void Clear();

    bool RevealInto(WipedBuffer& plain, std::vector<std::string>& errors) override;

private:
    bool m_keysReady = false;
};
