/*
 * Guesses the newline of a text sample and rewrites blocks from one newline to another.
 * DetectNewline first rules out binary data, then counts the four newline forms and names one only
 * if it clearly outweighs the rest. ConvertBlock works on consecutive blocks of one stream, and
 * the carry string its caller keeps is the only state between calls. After the last block the
 * carry may still hold bytes that belong to the output.
 */
#include "sftp/Newline.h"

#include "foundation/TextConversion.h"

#include "codec/Utf8.h"

#include <string_view>

namespace SFTP {

namespace {

bool IsTextControl(unsigned char byte)
{
    return byte == 0x07 || byte == 0x08 || byte == 0x09 || byte == 0x0A || byte == 0x0C || byte == 0x0D ||
           byte == 0x1B;
}

bool IsWellFormedUtf8(std::string_view text)
{
    return codec::DecodeUtf8(text, codec::MalformedUtf8::Refuse, [](char32_t) {});
}

// Continuation bytes at the start and a character cut at the end are allowed: the sample is a
// slice of the file. False when what is left is not valid UTF-8.
bool IsUtf8Slice(std::string_view sample)
{
    // Up to four continuation bytes are skipped, the tail of a character that began before the
    // sample; a fifth refuses it.
    size_t leading = 0;
    while (leading < sample.size() && codec::IsUtf8Continuation(static_cast<unsigned char>(sample[leading]))) {
        if (++leading > 4)
            return false;
    }
    std::string_view text = sample.substr(leading);
    if (text.empty())
        return false;
    // Up to six bytes that may belong to a sequence are dropped from the end, whatever they spell.
    for (int dropped = 0; !IsWellFormedUtf8(text); ++dropped) {
        if (dropped == 6 || text.empty())
            return false;
        const auto last = static_cast<unsigned char>(text.back());
        // Only a byte that can be part of a multi-byte sequence may be dropped. An ASCII byte at
        // the end means the malformed bytes lie further inside, so cutting more would not help.
        if (!codec::IsUtf8Continuation(last) && codec::Utf8AnnouncedTrails(last) == 0)
            return false;
        text.remove_suffix(1);
    }
    return !text.empty();
}

} // namespace

std::string DetectNewline(const std::string& sample)
{
    uint32_t high = 0, crlf = 0, lfcr = 0, cr = 0, lf = 0;
    for (size_t i = 0; i < sample.size(); ++i) {
        const unsigned char byte = static_cast<unsigned char>(sample[i]);
        const bool hasNext = i + 1 < sample.size();
        if (byte >= 0x80) {
            ++high;
        } else if (byte < 0x20 && !IsTextControl(byte)) {
            return std::string();
        } else if (byte == 0x7F) {
            return std::string();
        } else if (byte == '\r') {
            if (hasNext && sample[i + 1] == '\n') {
                ++crlf;
                // Steps over the second byte so that it is not counted again as a lone LF or as
                // the start of LF CR.
                ++i;
            } else {
                ++cr;
            }
        } else if (byte == '\n') {
            if (hasNext && sample[i + 1] == '\r') {
                ++lfcr;
                ++i;
            } else {
                ++lf;
            }
        }
    }
    // Integer division: of 1000 bytes, 209 high ones give 20 and pass, while 210 give 21 and the
    // sample must then be UTF-8.
    if (!sample.empty() && high * 100 / sample.size() > 20 && !IsUtf8Slice(sample))
        return std::string();
    // The winner needs about twice the count of all others together: 5 CR LF give 2, which
    // tolerates two other newlines but not three. The test against 0 keeps a sample without
    // newlines from matching.
    if (crlf / 2 >= lf + cr + lfcr && crlf != 0)
        return "\r\n";
    if (lf / 2 >= cr + crlf + lfcr && lf != 0)
        return "\n";
    if (lfcr / 2 >= lf + cr + crlf && lfcr != 0)
        return "\n\r";
    if (cr / 2 >= lf + crlf + lfcr && cr != 0)
        return "\r";
    return std::string();
}

int64_t ConvertBlock(std::string& carry, std::string& block, const std::string& source, const std::string& target)
{
    block.insert(0, carry);
    carry.clear();
    if (source.empty() || block.empty() || source == target)
        return 0;
    std::string out;
    out.reserve(block.size() + block.size() / 8);
    int64_t replacements = 0;
    size_t i = 0;
    while (i < block.size()) {
        // Near the end of the block only the bytes left are compared, which is how a newline cut
        // by the border is found.
        const size_t n = std::min(source.size(), block.size() - i);
        if (block.compare(i, n, source, 0, n) != 0) {
            out += block[i++];
        } else if (n == source.size()) {
            out += target;
            i += n;
            ++replacements;
        } else {
            carry.assign(block, i, n); // the block ends inside a newline
            break;
        }
    }
    block.swap(out);
    // Signed, since a shorter target gives a negative change. Carried bytes are not counted: for
    // CR LF to LF, "a\r" becomes "a" with a result of 0, and the next block "\nb" is read as
    // "\r\nb", becomes "\nb" and returns -1.
    return replacements * (static_cast<int64_t>(target.size()) - static_cast<int64_t>(source.size()));
}

widestring ResumeReasonText(uint32_t reason)
{
    const char* text = "Resume is unavailable.";
    switch (reason) {
    case ResumeAvailable:
        text = "Resume is available.";
        break;
    case ResumeTextMode:
        text = "Files opened in text mode cannot be resumed.";
        break;
    case ResumeTargetLarger:
        text = "Target file is already larger than source file.";
        break;
    case ResumeNeedsConversion:
        text = "Text files for which conversion is required cannot be resumed.";
        break;
    case ResumeFilesDiffer:
        text = "Target and source files differ.";
        break;
    }
    return ToWideString(ascstring(text));
}

} // namespace SFTP
