// The proxy password of the per-user proxy settings: a CryptBlock under the two 16-byte proxy
// password keys of the build, so that every program with those keys can recover it. The record
// holds only the encrypted form; the connecting socket decrypts it when it authenticates to the
// proxy.
#pragma once

#include "ssh2/sshlib/ProxySecret.h"
#include "foundation/CryptBlock.h"

#include <string_view>

class ReversiblePassword : public CryptBlock, public ProxySecret {
public:
    ReversiblePassword() = default;
    ReversiblePassword(const ReversiblePassword& other) : AllocFailure(), CryptBlock(other), ProxySecret() {}
    ReversiblePassword& operator=(const ReversiblePassword& other)
    {
        CryptBlock::operator=(other);
        return *this;
    }

    const BYTE* CipherKey() const override;
    const BYTE* MacKey() const override;

    // Replaces the stored form by the encryption of password (empty: no password); raises
    // CryptBlockError on failure. Used by writers of the record.
    void SetPassword(std::string_view password);
    // Decrypts the stored form once to check it; raises CryptBlockError with the check's reasons.
    void Check();

    bool RevealInto(WipedBuffer& plain, std::vector<std::string>& errors) override;
};
