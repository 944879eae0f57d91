/*
 * Each getter fetches the key blob and parses it anew, so several values cost one parse each,
 * while a single GetInfo result holds them all.
 */
#include "ssh2/tallowin/codec/SshPublicKey.h"

SshPublicKeyInfo SshPublicKey::GetInfo(KeyBlobCheck check) const
{
    return ParseKeyBlob(GetKeyBlob(), check);
}

std::string SshPublicKey::GetAlgorithm(KeyBlobCheck check) const { return GetInfo(check).algorithm; }
DWORD SshPublicKey::GetSizeInBits() const { return GetInfo().sizeInBits; }
std::string SshPublicKey::GetMd5Fingerprint() const { return GetInfo().md5Fingerprint; }
std::string SshPublicKey::GetBubbleBabble() const { return GetInfo().bubbleBabble; }
