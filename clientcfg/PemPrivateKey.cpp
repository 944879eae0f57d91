#define CRYPTOPP_ENABLE_NAMESPACE_WEAK 1

#include "clientcfg/KeyFiles.h"

#include "clientcfg/KeyImport.h"
#include "clientcfg/PrivateKeyDer.h"

#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/hex.h>
#include <cryptopp/md5.h>
#include <cryptopp/modes.h>

namespace {

using CryptoPP::SecByteBlock;

constexpr char BeginOpening[] = "-----BEGIN ";
constexpr char EndOpening[] = "-----END";
constexpr char ProcTypeHeader[] = "Proc-Type: ";
constexpr char DekInfoHeader[] = "DEK-Info: ";
constexpr char EncryptedType[] = "4,ENCRYPTED";
constexpr char TripleDesPrefix[] = "DES-EDE3-CBC,";
constexpr size_t IvDigits = 16;

[[noreturn]] void Fail(const char* text)
{
    throw CryptoPP::InvalidDataFormat(text);
}

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

// A line of key text, zeroed when it goes.
struct WipedLine : std::string {
    explicit WipedLine(std::string&& text) : std::string(std::move(text)) {}
    ~WipedLine() { std::fill(begin(), end(), '\0'); }
};

struct PemHeaders {
    std::string procType;
    std::string dekInfo;
};

std::string AlgorithmOfLabel(const std::string& beginLine)
{
    const std::string rest = beginLine.substr(std::char_traits<char>::length(BeginOpening));
    const std::string label = rest.substr(0, rest.find(' '));
    if (label == "RSA")
        return "ssh-rsa";
    if (label == "DSA")
        return "ssh-dss";
    Fail("unrecognized algorithm id");
}

// Header lines up to the first line without ": ", which is returned.
std::string ReadHeaders(LineReader& lines, PemHeaders& headers)
{
    for (;;) {
        std::string line = lines.ReadLine(true);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t'))
            continue;  // continuation lines are not joined to their header
        if (line.find(": ") == std::string::npos)
            return line;
        if (StartsWith(line, ProcTypeHeader))
            headers.procType = line.substr(std::char_traits<char>::length(ProcTypeHeader));
        else if (StartsWith(line, DekInfoHeader))
            headers.dekInfo = line.substr(std::char_traits<char>::length(DekInfoHeader));
    }
}

SecByteBlock DecodeBody(LineReader& lines, std::string firstLine)
{
    CryptoPP::Base64Decoder decoder;
    for (WipedLine line(std::move(firstLine)); !StartsWith(line, EndOpening); line = WipedLine(lines.ReadLine(true)))
        decoder.Put(reinterpret_cast<const CryptoPP::byte*>(line.data()), line.size());
    decoder.MessageEnd();
    SecByteBlock bytes(static_cast<size_t>(decoder.MaxRetrievable()));
    decoder.Get(bytes, bytes.size());
    return bytes;
}

// The 8-byte IV of a DEK-Info value "DES-EDE3-CBC,<16 hex digits>".
SecByteBlock ReadIv(const PemHeaders& headers)
{
    if (headers.procType != EncryptedType)
        Fail("unsupported processing type");
    if (!StartsWith(headers.dekInfo, TripleDesPrefix))
        Fail("unsupported encryption algorithm");
    const std::string digits = headers.dekInfo.substr(std::char_traits<char>::length(TripleDesPrefix));
    if (digits.size() != IvDigits)
        Fail("invalid initialization vector");
    if (digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
        Fail("non-hexadecimal initialization vector");
    SecByteBlock iv(CryptoPP::DES_EDE3::BLOCKSIZE);
    CryptoPP::HexDecoder decoder;
    decoder.Put(reinterpret_cast<const CryptoPP::byte*>(digits.data()), digits.size());
    decoder.MessageEnd();
    decoder.Get(iv, iv.size());
    return iv;
}

// The DER key under one passphrase, or false when the passphrase is rejected: the decryption refused
// the padding or length, or what came out is not key data of the algorithm.
bool TryDecrypt(const SecByteBlock& encrypted, const SecByteBlock& iv, const SecByteBlock& passphrase,
                DerPrivateKey& key)
{
    SecByteBlock derived(CryptoPP::DES_EDE3::DEFAULT_KEYLENGTH);
    DerivePemKey(passphrase, iv, derived);
    CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Decryption cipher(derived, derived.size(), iv);
    CryptoPP::ByteQueue clear;
    try {
        CryptoPP::StreamTransformationFilter filter(cipher, new CryptoPP::Redirector(clear));
        filter.Put(encrypted, encrypted.size());
        filter.MessageEnd();
    } catch (const CryptoPP::InvalidDataFormat&) {
        return false;
    }
    key.der.New(static_cast<size_t>(clear.CurrentSize()));
    clear.Get(key.der, key.der.size());
    try {
        return CheckDerPrivateKey(key);
    } catch (const CryptoPP::BERDecodeErr&) {
        return false;
    }
}

} // namespace

void DerivePemKey(const SecByteBlock& passphrase, const CryptoPP::byte* salt, CryptoPP::byte* key)
{
    constexpr size_t SaltSize = 8;
    CryptoPP::Weak::MD5 md5;
    SecByteBlock first(CryptoPP::Weak::MD5::DIGESTSIZE);
    md5.Update(passphrase, passphrase.size());
    md5.Update(salt, SaltSize);
    md5.Final(first);
    SecByteBlock second(CryptoPP::Weak::MD5::DIGESTSIZE);
    md5.Update(first, first.size());
    md5.Update(passphrase, passphrase.size());
    md5.Update(salt, SaltSize);
    md5.Final(second);
    std::memcpy(key, first, first.size());
    std::memcpy(key + first.size(), second, CryptoPP::DES_EDE3::DEFAULT_KEYLENGTH - first.size());
}

bool CheckDerPrivateKey(const DerPrivateKey& key)
{
    try {
        if (key.algorithm == "ssh-rsa")
            LoadRsaPrivateKey(key.der);
        else if (key.algorithm == "ssh-dss")
            LoadDsaPrivateKey(key.der);
        else
            return false;
        return true;
    } catch (const CryptoPP::InvalidDataFormat&) {
        return false;
    }
}

DerPrivateKey ReadPemPrivateKey(const SecByteBlock& content, KeypairImportHandler& handler)
{
    if (content.size() > PemFileSizeLimit)
        Fail("unexpected data size");
    LineReader lines(content);
    std::string beginLine = lines.ReadLine(false);
    while (!StartsWith(beginLine, BeginOpening))
        beginLine = lines.ReadLine(false);
    DerPrivateKey key;
    key.algorithm = AlgorithmOfLabel(beginLine);
    PemHeaders headers;
    std::string firstBodyLine = ReadHeaders(lines, headers);
    const bool encrypted = !headers.procType.empty();
    const SecByteBlock iv = encrypted ? ReadIv(headers) : SecByteBlock();
    const SecByteBlock body = DecodeBody(lines, std::move(firstBodyLine));

    if (!encrypted) {
        key.der = body;
        if (!CheckDerPrivateKey(key))
            Fail("invalid private key data");
        return key;
    }
    for (int retries = 0;; ++retries) {
        if (TryDecrypt(body, iv, handler.GetPassphraseBytes(), key))
            return key;
        if (retries == MaxPassphraseRetries || !handler.RetryOnInvalidPassphrase())
            throw CryptoPP::InvalidArgument("invalid passphrase");
    }
}
