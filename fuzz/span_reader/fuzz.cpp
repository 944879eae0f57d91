// The span reader (codec): the input's first bytes are a program of takes, each with a byte that
// gives its count, stop byte or maximum; the program runs on the rest of the input.
#include "codec/BigEndian.h"
#include "codec/LittleEndian.h"
#include "codec/SpanReader.h"
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include <algorithm>
#include <cstdint>

namespace {

using codec::LengthField;
using codec::SpanReader;
using Bytes = SpanReader::Bytes;

// What a take gave: whether it succeeded, the bytes it says it took, and whether its output is clear.
struct Outcome {
    bool ok;
    // After a failure this is the size the take would have needed, which the driver compares with
    // what was left. For the two variable-length takes it is meaningful only on success.
    std::size_t taken;
    bool cleared;
};

// Any value that is not clear, so that a failed take must clear it.
constexpr std::uint64_t kSet = 0x5A5A5A5A5A5A5A5Au;

// The value starts as kSet cut to its width, 0x5A5A for 16 bits, so a failed take that leaves its
// output alone is seen as not cleared. The argument byte is unused because the width fixes the
// count.
template <class Value, bool (SpanReader::*take)(Value&)>
Outcome TakeNumber(SpanReader& reader, std::uint8_t)
{
    Value value = static_cast<Value>(kSet);
    const bool ok = (reader.*take)(value);
    return {ok, sizeof(Value), value == Value{}};
}

// The output starts as the whole rest, so on a failed take a span left untouched shows up as not
// cleared.
Outcome TakeBytes(SpanReader& reader, std::uint8_t count)
{
    const Bytes before = reader.Rest();
    Bytes bytes = before;
    const bool ok = reader.TakeBytes(count, bytes);
    if (ok)
        fuzz::Check(bytes.data() == before.data() && bytes.size() == count, "the bytes are not the next ones");
    return {ok, count, bytes.empty()};
}

// There is no output to clear, so cleared is simply true.
Outcome Skip(SpanReader& reader, std::uint8_t count) { return {reader.Skip(count), count, true}; }

// The stop byte is consumed but not returned, hence the one added to the size. With "ab;c" and
// stop ';' the bytes are "ab" and three are taken.
Outcome TakeUntil(SpanReader& reader, std::uint8_t stop)
{
    const Bytes before = reader.Rest();
    Bytes bytes = before;
    const bool ok = reader.TakeUntil(stop, bytes);
    if (ok) {
        // The size must be strictly smaller, which also keeps the index in the next check within
        // the rest.
        fuzz::Check(bytes.data() == before.data() && bytes.size() < before.size(), "the bytes are not the next ones");
        fuzz::Check(before[bytes.size()] == stop, "no stop byte behind the bytes");
        fuzz::Check(std::find(bytes.begin(), bytes.end(), stop) == bytes.end(), "a stop byte among the bytes");
    } else {
        // Failure is right only when the rest holds no stop byte, which includes an empty rest.
        fuzz::Check(std::find(before.begin(), before.end(), stop) == before.end(), "a stop byte left unfound");
    }
    return {ok, bytes.size() + 1, bytes.empty()};
}

// The size must equal the number of bytes load reads, as load itself checks no bounds.
struct FieldForm {
    LengthField field;
    std::size_t size;
    std::uint32_t (*load)(const unsigned char*);
};

const FieldForm kFields[] = {
    {LengthField::Byte, 1, [](const unsigned char* p) { return std::uint32_t{p[0]}; }},
    {LengthField::BigEndian16, 2, [](const unsigned char* p) { return std::uint32_t{codec::LoadBigEndian16(p)}; }},
    {LengthField::BigEndian32, 4, codec::LoadBigEndian32},
    {LengthField::LittleEndian16, 2, [](const unsigned char* p) { return std::uint32_t{codec::LoadLittleEndian16(p)}; }},
    {LengthField::LittleEndian32, 4, codec::LoadLittleEndian32},
};

// The argument picks the field (argument % 5) and the maximum (four times argument / 5, none from 40 on).
Outcome TakeLengthPrefixed(SpanReader& reader, std::uint8_t argument)
{
    // Argument 7 picks BigEndian32 with a maximum of 4, and 199 picks LittleEndian32 with 156.
    // Arguments 0 to 4 give a maximum of 0, so only an empty field passes.
    const FieldForm& form = kFields[argument % 5];
    const std::size_t step = argument / 5u;
    const std::size_t maximum = step >= 40 ? SIZE_MAX : step * 4;
    const Bytes before = reader.Rest();
    Bytes bytes = before;
    const bool ok = reader.TakeLengthPrefixed(form.field, maximum, bytes);
    // The expected result is worked out independently of the reader. The size test comes first
    // because it guards both the load and the subtraction, which would otherwise wrap. For the
    // bytes 00 03 61 62 read as BigEndian16, length 3 exceeds the 2 bytes behind it, so the take
    // must fail.
    const bool fits = before.size() >= form.size && form.load(before.data()) <= maximum &&
                      form.load(before.data()) <= before.size() - form.size;
    fuzz::Check(ok == fits, "a length-prefixed field taken against its checks");
    if (ok)
        fuzz::Check(bytes.data() == before.data() + form.size && bytes.size() == form.load(before.data()),
                    "the field's bytes are not the ones behind its length");
    return {ok, form.size + bytes.size(), bytes.empty()};
}

using Take = Outcome (*)(SpanReader&, std::uint8_t);

// The order matters: the driver exempts index 8 and above from its general failure check, so
// fixed-size takes must stay before TakeUntil.
const Take kTakes[] = {
    TakeNumber<std::uint8_t, &SpanReader::TakeByte>,
    TakeNumber<std::uint16_t, &SpanReader::TakeBigEndian16>,
    TakeNumber<std::uint32_t, &SpanReader::TakeBigEndian32>,
    TakeNumber<std::uint64_t, &SpanReader::TakeBigEndian64>,
    TakeNumber<std::uint16_t, &SpanReader::TakeLittleEndian16>,
    TakeNumber<std::uint32_t, &SpanReader::TakeLittleEndian32>,
    TakeBytes,
    Skip,
    TakeUntil,
    TakeLengthPrefixed,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    // At most 63 steps, so the program uses up to 126 bytes. With zero steps only the final check
    // of the rest runs.
    const size_t steps = input.TakeByte() % 64;
    const std::string_view program = input.Take(2 * steps);
    const std::string_view rest = input.TakeRest();
    SpanReader reader(reinterpret_cast<const unsigned char*>(rest.data()), rest.size());
    // A short input can cut the program off, and a last byte without its argument is ignored.
    for (size_t step = 0; step + 1 < program.size(); step += 2) {
        const size_t choice = static_cast<uint8_t>(program[step]) % std::size(kTakes);
        const Take take = kTakes[choice];
        const size_t before = reader.Offset();
        const Outcome outcome = take(reader, static_cast<uint8_t>(program[step + 1]));
        // Holds after failed takes as well as successful ones.
        fuzz::Check(reader.Offset() + reader.Remaining() == rest.size(), "offset and remaining disagree");
        if (outcome.ok) {
            fuzz::Check(reader.Offset() - before == outcome.taken, "a take moved by other than its bytes");
        } else {
            // A failure must leave no trace and have a cause: at offset 8 of 10 bytes, TakeBytes
            // with 3 may fail because 3 exceeds the 2 left, while a count of 2 may not.
            fuzz::Check(reader.Offset() == before, "a failed take moved the reader");
            fuzz::Check(outcome.cleared, "a failed take left its output");
            // The stop byte and the length-prefixed field check their own failures.
            fuzz::Check(outcome.taken > rest.size() - before || choice >= 8, "a take failed with its bytes there");
        }
    }
    // Read before TakeRest, which moves the reader to the end.
    const size_t left = reader.Remaining();
    fuzz::Check(reader.TakeRest().size() == left && reader.AtEnd(), "the rest is not what was left");
    return 0;
}
