/*
 * Turns a host-key list into entries, line by line: the text before the first blank or tab is
 * split at commas into host names, and the rest goes to the shared one-line key reader. One bad
 * line fails the whole list.
 */
#include "clientcfg/KeyFiles.h"

namespace {

[[noreturn]] void Fail(const char* text)
{
    throw CryptoPP::InvalidDataFormat(text);
}

CryptoPP::SecByteBlock BlockOf(const std::string& text)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
}

} // namespace

std::vector<HostKeyLine> ReadHostKeyList(const CryptoPP::SecByteBlock& content)
{
    if (content.empty())
        Fail("premature end of data");
    std::vector<HostKeyLine> entries;
    LineReader lines(content);
    while (!lines.AtEnd()) {
        const std::string line = lines.ReadLine(false);
        if (line.empty())
            continue;
        const size_t separator = line.find_first_of(" \t");
        if (separator == std::string::npos || separator == 0 || separator + 1 == line.size())
            Fail("unrecognized file format");
        HostKeyLine entry;
        size_t start = 0;
        while (start <= separator) {
            // For "a,,b KEY" the separator is at 4: start 0 gives "a", start 2 an empty name that
            // is skipped, start 3 gives "b", and start 5 ends the loop.
            const size_t comma = std::min(line.find(',', start), separator);
            if (comma > start) {
                utf8string host;
                host.assign(line, start, comma - start);
                entry.hostNames.push_back(host);
            }
            start = comma + 1;
        }
        static_cast<CommentedKeyBlob&>(entry) = ReadOneLinePublicKey(BlockOf(line.substr(separator + 1)), KeyBlobCheck::Lenient);
        entries.push_back(std::move(entry));
    }
    if (entries.empty())
        Fail("premature end of data");
    return entries;
}
