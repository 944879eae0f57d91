/*
 * Keeps trusted host keys as registry values, found by a name computed from host, port and
 * algorithm. Save and Load both build that name through HostKeyReference, so the stored and the
 * looked-up name agree. The name comes from the ANSI form of the host, which can be the same for
 * two hosts; Load therefore also compares the host inside the record.
 */
#include "clientcfg/HostKeyStore.h"

#include "DuDarLib/datavect.h"
#include "foundation/TextConversion.h"

#include "codec/BigEndian.h"

namespace {

constexpr REGSAM StoreAccess = KEY_QUERY_VALUE | KEY_SET_VALUE | KEY_NOTIFY;

[[noreturn]] void InvalidReference()
{
    throw CryptoPP::InvalidArgument("invalid host key reference");
}

} // namespace

utf8string LowerCaseUtf8(const utf8string& text)
{
    widestring wide;
    Utf8ToWide(text, wide);
    // CharLowerBuffW changes the buffer in place and keeps its length. Empty text skips the call
    // and gives an empty result.
    if (!wide.empty())
        CharLowerBuffW(wide.data(), static_cast<DWORD>(wide.size()));
    utf8string lower;
    WideToUtf8(wide, lower);
    return lower;
}

HostKeyReference::HostKeyReference(const HostKeyEntry& entry)
    : m_host(GetACP()), m_port(entry.port), m_algorithm(entry.GetAlgorithm()), m_lowerCaseHost(LowerCaseUtf8(entry.host))
{
    Utf8ToCodePage(entry.host, m_host);
}

std::string HostKeyReference::GetHexName() const
{
    cpstring lower = m_host;
    if (!lower.empty())
        CharLowerBuffA(lower.data(), static_cast<DWORD>(lower.size()));
    utf8string host;
    CodePageToUtf8(lower, host);

    // For host "a", port 22 and "ssh-rsa" the name is 6100000000167373682D72736100. The zero byte
    // after the host marks where it ends and the port begins.
    std::string bytes(host);
    bytes += '\0';
    codec::AppendBigEndian32(bytes, m_port);
    bytes += m_algorithm;
    bytes += '\0';

    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const unsigned char byte : bytes) {
        hex += Digits[byte >> 4];
        hex += Digits[byte & 15];
    }
    return hex;
}

HostKeyStore::HostKeyStore(const std::string& keyPath) : m_key(keyPath)
{
    m_key.Create(StoreAccess, nullptr);
}

std::string HostKeyStore::GetValueName(const HostKeyReference& reference)
{
    return "HostKey_" + reference.GetHexName();
}

void HostKeyStore::Save(const HostKeyEntry& entry)
{
    const CryptoPP::SecByteBlock record = entry.Encode();
    KvLib::RegKey::SetBinaryValue(m_key.Handle(), GetValueName(HostKeyReference(entry)), record.data(),
                                  static_cast<DWORD>(record.size()), REG_BINARY);
}

void HostKeyStore::Load(HostKeyEntry& out, const HostKeyReference& reference)
{
    datavect<BYTE> value;
    try {
        KvLib::RegKey::QueryBinaryValue(m_key.Handle(), GetValueName(reference), value, REG_BINARY);
    } catch (const KvLib::RegException& e) {
        if (e.ErrorCode() == ERROR_FILE_NOT_FOUND)
            InvalidReference();
        throw;
    }
    // Decoding goes into a local entry, so out keeps its old value when the record is rejected.
    HostKeyEntry entry(utf8string(), 0, CryptoPP::SecByteBlock());
    try {
        entry.Decode(CryptoPP::SecByteBlock(value.begin(), value.size()));
    } catch (const CryptoPP::InvalidDataFormat&) {
        InvalidReference();
    }
    if (LowerCaseUtf8(entry.host) != reference.LowerCaseHost())
        InvalidReference();
    out = entry;
}
