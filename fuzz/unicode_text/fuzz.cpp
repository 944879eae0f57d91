// The text decoders of the codec: the first byte picks the UTF-16 byte order, the rule for an odd
// byte and the UTF-8 framing; the rest is read as UTF-16 bytes, as UTF-8 and for a byte-order mark.
#include "codec/ByteOrderMark.h"
#include "codec/Utf16.h"
#include "codec/Utf8.h"
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include <algorithm>
#include <string>

namespace {

using codec::ByteOrder;
using codec::OddUtf16Byte;
using codec::Utf8Decoder;
using codec::Utf8Sequences;

// Three checks run in turn: the decoder accepts or refuses as the odd-byte rule says, whole units
// encode back to their bytes, and a walk by character covers every unit. Lone surrogates count as
// accepted text and are only looked at in the walk.
void CheckUtf16(std::string_view text, ByteOrder order, OddUtf16Byte odd)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::u16string units;
    units.reserve(text.size() / 2 + 1);
    const bool accepted = codec::DecodeUtf16Bytes(bytes, text.size(), order, odd, units);
    const bool oddByte = text.size() % 2 != 0;
    fuzz::Check(accepted == !(oddByte && odd == OddUtf16Byte::Refuse), "an odd byte against its rule");
    if (!accepted) {
        // A refusal must leave the output as it was passed in, that is empty, with no units from
        // the bytes before the odd one.
        fuzz::Check(units.empty(), "refused bytes gave units");
        return;
    }
    const size_t whole = text.size() / 2;
    // The comparison adds 1 for a replaced odd byte: 5 bytes under Replace must give 2 + 1 = 3
    // units, and 2 under the remaining rule.
    fuzz::Check(units.size() == whole + (oddByte && odd == OddUtf16Byte::Replace), "units for the bytes");
    std::string again;
    // Only units made from two bytes can be compared. With 5 bytes that is the first 2 units
    // against the first 4 bytes; a replacement unit has no byte pair to return to.
    codec::EncodeUtf16Bytes(std::u16string_view(units).substr(0, whole), order, again);
    fuzz::Check(again == text.substr(0, 2 * whole), "units do not encode to their bytes");

    for (size_t at = 0; at < units.size();) {
        const codec::Utf16Char read = codec::ReadUtf16(units.data() + at, units.size() - at);
        // The lower bound also makes the loop end, since the position moves on by this length; the
        // upper bound keeps the later substr and step inside the units.
        fuzz::Check(read.length >= 1 && read.length <= units.size() - at, "a character beyond the units");
        fuzz::Check(!read.lone || (read.length == 1 && codec::IsSurrogate(read.codePoint)), "a lone non-surrogate");
        char16_t encoded[2];
        const size_t length = codec::EncodeUtf16(read.codePoint, encoded);
        fuzz::Check(std::u16string_view(encoded, length) == std::u16string_view(units).substr(at, read.length),
                    "a character does not encode to its units");
        at += read.length;
    }
}

void CheckMark(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    const codec::ByteOrderMark mark = codec::MatchByteOrderMark(text);
    fuzz::Check((mark.encoding == codec::MarkedEncoding::None) == (mark.length == 0) && mark.length <= text.size(),
                "a mark's length");
    // Each prefix of 1 to 3 bytes is tested as if the rest had not arrived yet. A prefix shorter
    // than the matched mark must be reported as a possible start, and a possible start must not
    // itself match, or a reader could not tell whether to wait or to stop.
    for (size_t count = 1; count <= std::min<size_t>(text.size(), 3); ++count) {
        const bool couldBe = codec::CouldBeByteOrderMarkStart(bytes, count);
        if (count < mark.length)
            fuzz::Check(couldBe, "the start of a mark not seen as one");
        if (couldBe)
            fuzz::Check(codec::MatchByteOrderMark(bytes, count).length == 0, "a mark's start is a mark already");
    }
}

// The incremental decoder with the whole-text rule of one U+FFFD a malformed part: the refused byte
// inside a sequence is fed again.
std::u32string DecodeByBytes(std::string_view text, Utf8Sequences sequences)
{
    std::u32string out;
    out.reserve(text.size());
    Utf8Decoder decoder(sequences);
    for (size_t at = 0; at < text.size();) {
        char32_t codePoint = 0;
        // Read before the byte is fed, because AcceptByte changes the state and the Refused case
        // needs to know where the byte stood.
        const bool inSequence = decoder.InSequence();
        switch (decoder.AcceptByte(static_cast<unsigned char>(text[at]), codePoint)) {
        case Utf8Decoder::Result::Complete: out += codePoint; break;
        case Utf8Decoder::Result::Malformed: out += codec::kUtf8Replacement; break;
        case Utf8Decoder::Result::Refused:
            out += codec::kUtf8Replacement;
            // Skips the increment, so the same byte is read again outside the sequence. For E2 82
            // 41 the byte 41 is refused, one U+FFFD stands for E2 82, and the second reading gives
            // the letter A. A byte refused outside a sequence is passed over instead, as feeding
            // it again would loop forever.
            if (inSequence)
                continue; // the byte starts the next character
            break;
        case Utf8Decoder::Result::Incomplete: break;
        }
        ++at;
    }
    // Text that ends inside a sequence gives one last replacement, since no further byte comes to
    // refuse it.
    if (decoder.InSequence())
        out += codec::kUtf8Replacement;
    return out;
}

// Decodes the text twice: first replacing malformed parts, to compare with DecodeByBytes and check
// count and range, then refusing them, to test the round trip.
void CheckUtf8(std::string_view text, Utf8Sequences sequences)
{
    std::u32string whole;
    whole.reserve(text.size());
    codec::DecodeUtf8(text, sequences, codec::MalformedUtf8::ReplaceSubpart, [&whole](char32_t c) { whole += c; });
    fuzz::Check(whole == DecodeByBytes(text, sequences), "the incremental decoder disagrees with the whole text");
    fuzz::Check(whole.size() <= text.size(), "more characters than bytes");
    // 0x1FFFFF is 21 bits, the most a four-byte sequence can carry (3 + 6 + 6 + 6).
    const char32_t largest = sequences == Utf8Sequences::Lenient ? 0x1FFFFF : codec::kLastCodePoint;
    fuzz::Check(std::all_of(whole.begin(), whole.end(), [largest](char32_t c) { return c <= largest; }),
                "a character beyond the framing's range");

    std::string again;
    again.reserve(text.size());
    const bool wellFormed = codec::DecodeUtf8(text, sequences, codec::MalformedUtf8::Refuse,
                                              [&again](char32_t c) { codec::AppendUtf8(c, again); });
    // After a refusal there is no complete text to compare, so only a full decode under the other
    // two framings must give back the same bytes.
    if (wellFormed && sequences != Utf8Sequences::Lenient)
        fuzz::Check(again == text, "well-formed text does not encode to its bytes");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const uint8_t choice = input.TakeByte();
    const std::string_view text = input.TakeRest();
    // One byte gives all three settings. For 13 the low bit picks Big, 13 >> 1 = 6 gives odd rule
    // 0, and 13 >> 3 = 1 gives framing 1. Empty input reads as 0, and the checks still run on
    // empty text.
    const ByteOrder order = choice & 1 ? ByteOrder::Big : ByteOrder::Little;
    const OddUtf16Byte odd = static_cast<OddUtf16Byte>((choice >> 1) % 3);
    const Utf8Sequences sequences = static_cast<Utf8Sequences>((choice >> 3) % 3);
    CheckUtf16(text, order, odd);
    CheckMark(text);
    CheckUtf8(text, sequences);
    return 0;
}
