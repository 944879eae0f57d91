/*
 * Turns imported public key texts into key blobs with an optional comment. The readers of the SSH2
 * file, one-line and hexadecimal forms take lines from a LineReader, join or cut out the encoded
 * text and hand it to DecodeKeyBlob, which decodes it and lets ParseKeyBlob reject a bad blob.
 * LineReader keeps a position in the content and fails when asked for a line at the end, which is
 * what stops the search loops on incomplete files.
 */
#include "foundation/PublicKeyFormats.h"

#include "foundation/PublicKeyBlob.h"

#include <cryptopp/base64.h>
#include <cryptopp/hex.h>

#include <map>

namespace {

constexpr char BeginLine[] = "---- BEGIN SSH2 PUBLIC KEY ----";
constexpr char EndLine[] = "---- END SSH2 PUBLIC KEY ----";

[[noreturn]] void Fail(const char* text)
{
    throw CryptoPP::InvalidDataFormat(text);
}

// A line shorter than the prefix does not match; text after the prefix is ignored.
bool StartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, std::char_traits<char>::length(prefix), prefix) == 0;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

// The decoded bytes of a text, checked as a key blob.
CryptoPP::SecByteBlock DecodeKeyBlob(CryptoPP::BufferedTransformation&& decoder, const std::string& text,
                                     KeyBlobCheck check)
{
    decoder.Put(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
    // MessageEnd flushes what the decoder still buffers, so it has to come before the size is
    // asked.
    decoder.MessageEnd();
    CryptoPP::SecByteBlock blob(static_cast<size_t>(decoder.MaxRetrievable()));
    decoder.Get(blob.data(), blob.size());
    // Called for its exceptions only; the parsed details are dropped.
    ParseKeyBlob(blob, check);
    return blob;
}

// Header lines up to the first line without ":", which is returned.
std::string ReadHeaders(LineReader& lines, std::map<std::string, std::string>& headers)
{
    for (;;) {
        std::string line = lines.ReadLine(false);
        const size_t colon = line.find(':');
        // Base64 has no ":", so the first body line ends the headers; it is already consumed and
        // goes back to the caller.
        if (colon == std::string::npos)
            return line;
        std::string& value = headers[line.substr(0, colon)];
        size_t start = colon + 1;
        if (start < line.size() && line[start] == ' ')
            ++start;
        std::string part = line.substr(start);
        // With "Comment: my \" followed by "key", the first pass adds "my " and the second line
        // completes "my key". A repeated name adds to the value already there.
        while (!part.empty() && part.back() == '\\') {
            part.pop_back();
            value += part;
            part = lines.ReadLine(false);
        }
        value += part;
    }
}

} // namespace

std::string LineReader::ReadLine(bool trim)
{
    if (AtEnd())
        Fail("premature end of data");
    const char* text = reinterpret_cast<const char*>(m_content.data());
    size_t end = m_position;
    while (end < m_content.size() && text[end] != '\n')
        ++end;
    std::string line(text + m_position, end - m_position);
    // Steps over the LF if there is one: in "ab\r\ncd" the first call stops at 3 and moves to 4,
    // the second stops at 6, the end.
    m_position = end < m_content.size() ? end + 1 : end;
    // A CR is dropped only before an LF; on an unterminated last line it stays unless trim is set.
    if (end < m_content.size() && !line.empty() && line.back() == '\r')
        line.pop_back();
    if (trim)
        while (!line.empty() && (line.back() == '\t' || line.back() == '\n' || line.back() == '\r' || line.back() == ' '))
            line.pop_back();
    return line;
}

CommentedKeyBlob ReadSsh2PublicKeyFile(const CryptoPP::SecByteBlock& content, KeyBlobCheck check)
{
    LineReader lines(content);
    while (!StartsWith(lines.ReadLine(false), BeginLine)) {
    }
    std::map<std::string, std::string> headers;
    std::string body;
    for (std::string line = ReadHeaders(lines, headers); !StartsWith(line, EndLine); line = lines.ReadLine(false))
        body += line;
    CommentedKeyBlob key;
    key.keyBlob = DecodeKeyBlob(CryptoPP::Base64Decoder(), body, check);
    if (const auto comment = headers.find("Comment"); comment != headers.end())
        key.comment = comment->second;
    return key;
}

CommentedKeyBlob ReadOneLinePublicKey(const CryptoPP::SecByteBlock& content, KeyBlobCheck check)
{
    constexpr size_t NameLength = 7;
    if (content.size() < NameLength)
        Fail("premature end of data");
    const std::string name(reinterpret_cast<const char*>(content.data()), NameLength);
    if (name != "ssh-rsa" && name != "ssh-dss")
        Fail("unsupported algorithm");
    LineReader lines(content);
    const std::string line = lines.ReadLine(false);
    if (line.size() <= NameLength)
        Fail("premature end of data");
    size_t start = NameLength;
    while (start < line.size() && IsBlank(line[start]))
        ++start;
    if (start == line.size())
        Fail("invalid key blob encoding");
    size_t end = start;
    while (end < line.size() && !IsBlank(line[end]))
        ++end;
    CommentedKeyBlob key;
    key.keyBlob = DecodeKeyBlob(CryptoPP::Base64Decoder(), line.substr(start, end - start), check);
    // In "ssh-rsa AAAA my key" the blob spans 8 to 12 and the comment starts at 13; the test also
    // keeps substr within the line when nothing follows the blob.
    if (end + 1 < line.size())
        key.comment = line.substr(end + 1);
    return key;
}

CommentedKeyBlob ReadHexKeyBlob(const CryptoPP::SecByteBlock& content, KeyBlobCheck check)
{
    LineReader lines(content);
    // The first read is outside the loop so that empty content fails. Joining the lines lets a
    // digit pair split across two lines decode as one byte.
    std::string digits = lines.ReadLine(false);
    while (!lines.AtEnd())
        digits += lines.ReadLine(false);
    CommentedKeyBlob key;
    key.keyBlob = DecodeKeyBlob(CryptoPP::HexDecoder(), digits, check);
    return key;
}

CommentedKeyBlob ReadSsh2PublicKeyFile(const CryptoPP::SecByteBlock& content)
{
    return ReadSsh2PublicKeyFile(content, KeyBlobCheck::Strict);
}

CommentedKeyBlob ReadOneLinePublicKey(const CryptoPP::SecByteBlock& content)
{
    return ReadOneLinePublicKey(content, KeyBlobCheck::Strict);
}

CommentedKeyBlob ReadHexKeyBlob(const CryptoPP::SecByteBlock& content)
{
    return ReadHexKeyBlob(content, KeyBlobCheck::Strict);
}

CommentedKeyBlob ReadRawKeyBlob(const CryptoPP::SecByteBlock& content)
{
    CommentedKeyBlob key;
    key.keyBlob = content;
    return key;
}
