// Zero-fills memory through a volatile pointer, so the stores survive optimisation.
#pragma once

#include <cstddef>

inline void SecureZero(void* data, std::size_t length)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (length--)
        *p++ = 0;
}
