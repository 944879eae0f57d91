// Reads an SSH public key blob into its algorithm name, key size and two fingerprints.
// ParseKeyBlob walks the blob front to back through BlobFields: the name comes first and picks the
// KeyAlgorithms row, which says how many integers to read next. Anything short, unknown or, in a
// strict check, left over raises CryptoPP::InvalidDataFormat, so a returned result has passed the
// check asked for. The macro must come before md5.h, which then offers MD5 as CryptoPP::Weak::MD5.
#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "foundation/PublicKeyBlob.h"

#include "foundation/BubbleBabble.h"

#include "codec/SpanReader.h"

#include <cryptopp/integer.h>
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

// Matches the whole name, case included; the returned row lives in a static table, so the
// reference stays valid.
const KeyAlgorithm& FindAlgorithm(const std::string& name)
{
    for (const KeyAlgorithm& algorithm : KeyAlgorithms)
        if (name == algorithm.name)
            return algorithm;
    throw CryptoPP::InvalidDataFormat("unsupported public key algorithm");
}

// The fields of a blob in order; every length is checked against the bytes left.
class BlobFields {
public:
    explicit BlobFields(const CryptoPP::SecByteBlock& blob) : m_reader(blob.data(), blob.size()) {}

    bool AnyLeft() const { return !m_reader.AtEnd(); }

    // A string's bytes, inside the blob.
    codec::SpanReader::Bytes ReadString()
    {
        codec::SpanReader::Bytes bytes;
        if (!m_reader.TakeLengthPrefixed(codec::LengthField::BigEndian32, codec::SpanReader::kNoMaximum, bytes))
            Truncated();
        return bytes;
    }

    CryptoPP::Integer ReadMpint()
    {
        const codec::SpanReader::Bytes bytes = ReadString();
        // SIGNED reads two's complement, in which a leading zero byte keeps a number positive: 00
        // 80 is 128, with a bit length of 8.
        return CryptoPP::Integer(bytes.data(), bytes.size(), CryptoPP::Integer::SIGNED);
    }

private:
    [[noreturn]] static void Truncated() { throw CryptoPP::InvalidDataFormat("insufficient data for key blob"); }

    codec::SpanReader m_reader;
};

} // namespace

SshPublicKeyInfo ParseKeyBlob(const CryptoPP::SecByteBlock& blob, KeyBlobCheck check)
{
    SshPublicKeyInfo info;
    BlobFields fields(blob);
    const codec::SpanReader::Bytes name = fields.ReadString();
    info.algorithm.assign(name.begin(), name.end());
    const KeyAlgorithm& algorithm = FindAlgorithm(info.algorithm);
    const int integers = check == KeyBlobCheck::Strict ? algorithm.strictIntegers : algorithm.lenientIntegers;
    for (int i = 0; i < integers; ++i) {
        const CryptoPP::Integer value = fields.ReadMpint();
        // The size comes from the last lenient integer even when a strict check reads on: n at i =
        // 1 for "ssh-rsa", p at i = 0 for "ssh-dss".
        if (i + 1 == algorithm.lenientIntegers)
            info.sizeInBits = static_cast<DWORD>(value.BitCount());
    }
    if (check == KeyBlobCheck::Strict && fields.AnyLeft())
        throw CryptoPP::InvalidDataFormat("unexpected data after key blob");
    info.md5Fingerprint = Md5Fingerprint(blob);
    info.bubbleBabble = BubbleBabbleFingerprint(blob);
    return info;
}

std::string Md5Fingerprint(const CryptoPP::SecByteBlock& bytes)
{
    static constexpr char Digits[] = "0123456789abcdef";
    BYTE digest[CryptoPP::Weak::MD5::DIGESTSIZE];
    CryptoPP::Weak::MD5().CalculateDigest(digest, bytes.data(), bytes.size());
    std::string text;
    for (const BYTE byte : digest) {
        if (!text.empty())
            text += ':';
        // High half first: 0xa7 gives "a7".
        text += Digits[byte >> 4];
        text += Digits[byte & 15];
    }
    return text;
}

std::string BubbleBabbleFingerprint(const CryptoPP::SecByteBlock& bytes)
{
    BYTE digest[CryptoPP::SHA1::DIGESTSIZE];
    CryptoPP::SHA1().CalculateDigest(digest, bytes.data(), bytes.size());
    return BubbleBabbleEncode(digest, sizeof digest);
}
