/*
 * Serves key details from a parse cached by blob. GetInfo compares the virtual GetBlob with
 * m_infoSource, so setters and assignment need not reset the cache.
 */
#include "clientcfg/SshPublicKey.h"

std::unique_ptr<SshPublicKeyInfo> ParsePublicKeyBlob(const CryptoPP::SecByteBlock& blob)
{
    return std::make_unique<SshPublicKeyInfo>(ParseKeyBlob(blob, KeyBlobCheck::Lenient));
}

SshPublicKey::SshPublicKey(const SshPublicKey& other) : m_keyBlob(other.m_keyBlob), m_comment(other.m_comment) {}

SshPublicKey& SshPublicKey::operator=(const SshPublicKey& other)
{
    // Without this test, self-assignment would wipe the comment before copying it.
    if (this != &other) {
        m_keyBlob = other.m_keyBlob;
        m_comment.Wipe();
        m_comment = other.m_comment;
    }
    return *this;
}

utf8string SshPublicKey::GetComment() const
{
    return m_comment;
}

CryptoPP::SecByteBlock SshPublicKey::GetBlob() const
{
    return m_keyBlob;
}

const SshPublicKeyInfo* SshPublicKey::GetInfo() const
{
    CryptoPP::SecByteBlock blob = GetBlob();
    if (!m_info || blob != m_infoSource) {
        // Parsing comes before both updates, so a throw leaves m_info and m_infoSource still
        // matching.
        m_info = ParsePublicKeyBlob(blob);
        m_infoSource.swap(blob);
    }
    return m_info.get();
}

bool SshPublicKey::IsValid() const
{
    try {
        GetInfo();
        return true;
    } catch (const CryptoPP::InvalidDataFormat&) {
        return false;
    }
}
