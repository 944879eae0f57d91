#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "ssh2/tallowin/codec/SshPublicKey.h"

#include "ssh2/tallowin/codec/BubbleBabble.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/filters.h>
#include <cryptopp/md5.h>
#include <cryptopp/sha.h>

namespace {

struct KeyAlgorithm {
    const char* name;
    int lenientIntegers;  // read to find the size, which is the bit length of the last one
    int strictIntegers;   // every integer of the key
};

constexpr KeyAlgorithm KeyAlgorithms[] = {
    {"ssh-rsa", 2, 2},  // e, n
    {"ssh-dss", 1, 4},  // p, q, g, y
};

const KeyAlgorithm& FindAlgorithm(const std::string& name)
{
    for (const KeyAlgorithm& algorithm : KeyAlgorithms)
        if (name == algorithm.name)
            return algorithm;
    throw CryptoPP::InvalidDataFormat("unsupported public key algorithm");
}

std::string Md5Fingerprint(const CryptoPP::SecByteBlock& blob)
{
    static constexpr char Digits[] = "0123456789abcdef";
    BYTE digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    CryptoPP::Weak::MD5().CalculateDigest(digest, blob.data(), blob.size());
    std::string text;
    for (const BYTE byte : digest) {
        if (!text.empty())
            text += ':';
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

std::string BubbleBabbleOf(const CryptoPP::SecByteBlock& blob)
{
    BYTE digest[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(digest, blob.data(), blob.size());
    return BubbleBabbleEncode(digest, sizeof digest);
}

} // namespace

SshPublicKeyInfo ParseKeyBlob(const CryptoPP::SecByteBlock& blob, KeyBlobCheck check)
{
    SshPublicKeyInfo info;
    CryptoPP::StringStore in(blob.data(), blob.size());
    try {
        CfgEncDec::ReadString(in, info.algorithm);
        const KeyAlgorithm& algorithm = FindAlgorithm(info.algorithm);
        const int integers = check == KeyBlobCheck::Strict ? algorithm.strictIntegers : algorithm.lenientIntegers;
        CryptoPP::Integer value;
        for (int i = 0; i < integers; ++i) {
            CfgEncDec::ReadMpint(in, value);
            if (i + 1 == algorithm.lenientIntegers)
                info.sizeInBits = static_cast<DWORD>(value.BitCount());
        }
    } catch (const CfgEncDec::CEncodeDecodeException&) {
        throw CryptoPP::InvalidDataFormat("insufficient data for key blob");
    }
    if (check == KeyBlobCheck::Strict && in.AnyRetrievable())
        throw CryptoPP::InvalidDataFormat("unexpected data after key blob");
    info.md5Fingerprint = Md5Fingerprint(blob);
    info.bubbleBabble = BubbleBabbleOf(blob);
    return info;
}

SshPublicKeyInfo SshPublicKey::GetInfo(KeyBlobCheck check) const
{
    return ParseKeyBlob(GetKeyBlob(), check);
}

std::string SshPublicKey::GetAlgorithm(KeyBlobCheck check) const { return GetInfo(check).algorithm; }
DWORD SshPublicKey::GetSizeInBits() const { return GetInfo().sizeInBits; }
std::string SshPublicKey::GetMd5Fingerprint() const { return GetInfo().md5Fingerprint; }
std::string SshPublicKey::GetBubbleBabble() const { return GetInfo().bubbleBabble; }
