// The decoder of redirected input (dravo's console): the first byte picks pipe or file and the
// read size, the rest is the input, handed over in reads of that size.
#include "dravo/console/RedirectedInput.h"
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include <algorithm>
#include <string>

namespace {

class Chunks : public InputByteSource {
public:
    Chunks(std::string_view bytes, size_t chunk) : m_bytes(bytes), m_chunk(chunk) {}
    DWORD Read(BYTE* buffer, DWORD count) override
    {
        const size_t taken = std::min({m_chunk, static_cast<size_t>(count), m_bytes.size()});
        std::copy_n(m_bytes.data(), taken, buffer);
        m_bytes.remove_prefix(taken);
        return static_cast<DWORD>(taken);
    }

private:
    std::string_view m_bytes;
    size_t m_chunk;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const uint8_t mode = input.TakeByte();
    const std::string_view bytes = input.TakeRest();
    Chunks source(bytes, 1 + (mode >> 1) % 16);
    RedirectedInput decoder;
    size_t characters = 0;
    for (WCHAR character; decoder.NextChar(source, (mode & 1) != 0, character);)
        ++characters;
    // Every byte is taken at most once and gives at most two units (a surrogate pair from four).
    fuzz::Check(characters <= bytes.size(), "more characters than bytes");
    fuzz::Check(decoder.AtEnd(), "the decoder stopped before the end");
    return 0;
}
