// widestring and ascstring operations that are not inline.
#include "foundation/TextClasses.h"

#include <algorithm>
#include <new>

void widestring::Construct(void* address, const widestring& source)
{
    if (address != nullptr)
        new (address) widestring(source);
}

bool ascstring::IsValid() const
{
    return std::none_of(begin(), end(), [](char unit) { return (static_cast<unsigned char>(unit) & 0x80) != 0; });
}
