/*
 * Encrypts secrets for keeping in memory and opens them again. Protect draws the keys on first use
 * and then encrypts; Reveal and RevealInto decrypt, hand out the plaintext and empty the block's
 * buffer, whereas Decrypt leaves it filled for its caller. Failures collect in an ErrorInfo and
 * surface as CryptBlockError or, through RevealCryptBlock, as strings beside a false result.
 */
#include "clientcfg/ProtectedSecret.h"

namespace {

cpstring ErrorText(std::string_view prefix, ErrorInfo& errors)
{
    std::string text(prefix);
    if (!text.empty())
        text += ": ";
    const DuDarString list = errors.Format(", ");
    text += list.c_str();
    return cpstring(text.data(), static_cast<DWORD>(text.size()), GetACP());
}

} // namespace

CryptBlockError::CryptBlockError(std::string_view prefix, ErrorInfo& errors) : TException(ErrorText(prefix, errors))
{
}

bool RevealCryptBlock(CryptBlock& block, WipedBuffer& plain, std::vector<std::string>& errors)
{
    ErrorInfo info;
    const bool opened = block.SetPlainFromCrypt(info);
    if (opened)
        plain.Append(block.plain.begin(), block.plain.size());
    // Done on both outcomes, so a failed decryption leaves no partial plaintext in the block
    // either.
    block.plain.resize(0);
    if (!opened)
        for (DWORD i = 0; i < info.errors.size(); ++i)
            errors.emplace_back(info.errors[i].c_str());
    return opened;
}

void EncryptIntoBlock(CryptBlock& block, const void* bytes, size_t size, std::string_view prefix)
{
    block.encrypted.resize(0);
    if (size == 0)
        return;
    ErrorInfo errors;
    const bool copied = block.plain.assign(static_cast<const BYTE*>(bytes), static_cast<DWORD>(size)) == 0;
    // The && skips encryption when the copy failed. The plaintext is emptied before the throw
    // below, so the error path does not keep it in the block.
    const bool sealed = copied && block.SetCryptFromPlain(errors);
    block.plain.resize(0);
    if (!copied)
        errors.AddError("Allocation failed");
    if (!sealed)
        throw CryptBlockError(prefix, errors);
}

// m_keysReady has to travel with the copied base: if it stayed false, the copy's next Protect
// would generate keys again.
ProtectedSecret::ProtectedSecret(const ProtectedSecret& other)
    : AllocFailure(), KeyedCryptBlock(other), ProxySecret(), m_keysReady(other.m_keysReady)
{
}

ProtectedSecret& ProtectedSecret::operator=(const ProtectedSecret& other)
{
    KeyedCryptBlock::operator=(other);
    m_keysReady = other.m_keysReady;
    return *this;
}

void ProtectedSecret::CheckGenerateKeys(ProtectedSecret& block, std::string_view prefix)
{
    if (block.m_keysReady)
        return;
    ErrorInfo errors;
    if (!block.GenerateKeys(errors))
        throw CryptBlockError(prefix, errors);
    // Set only after success, so the next Protect tries a failed generation again.
    block.m_keysReady = true;
}

void ProtectedSecret::Decrypt(CryptBlock& block, std::string_view prefix)
{
    ErrorInfo errors;
    if (!block.SetPlainFromCrypt(errors))
        throw CryptBlockError(prefix, errors);
}

void ProtectedSecret::Protect(const void* bytes, size_t size)
{
    // Runs before key generation can throw, so that failure leaves an empty secret and not the
    // previous one. It also means that bytes must not point into this object's own buffers.
    Clear();
    if (size == 0)
        return;
    CheckGenerateKeys(*this, "Protecting secret failed");
    EncryptIntoBlock(*this, bytes, size, "Protecting secret failed");
}

CryptoPP::SecByteBlock ProtectedSecret::Reveal()
{
    if (IsEmpty())
        return CryptoPP::SecByteBlock();
    Decrypt(*this, "Decrypting secret failed");
    CryptoPP::SecByteBlock bytes(plain.begin(), plain.size());
    plain.resize(0);
    return bytes;
}

void ProtectedSecret::Clear()
{
    encrypted.resize(0);
    plain.resize(0);
}

bool ProtectedSecret::RevealInto(WipedBuffer& plainOut, std::vector<std::string>& errors)
{
    return RevealCryptBlock(*this, plainOut, errors);
}
