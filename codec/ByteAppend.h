// Appending a fixed-size field to a container of bytes (std::string, std::vector<unsigned char>, ...)
// through the store function that writes it.
#pragma once

#include <cstddef>

namespace codec {

template <std::size_t Size, class Bytes, class Value>
void AppendStored(Bytes& out, void (*store)(unsigned char*, Value), Value value)
{
    unsigned char bytes[Size];
    store(bytes, value);
    out.insert(out.end(), bytes, bytes + Size);
}

} // namespace codec
