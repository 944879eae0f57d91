// Builders of texts from code-unit values, for the text tests.
#pragma once

#include "foundation/TextClasses.h"

#include <initializer_list>

namespace TextTest {

template <class Text>
Text Units(std::initializer_list<unsigned> units)
{
    Text text;
    for (const unsigned unit : units)
        text.push_back(static_cast<typename Text::value_type>(unit));
    return text;
}

inline cpstring CodePageBytes(UINT codePage, std::initializer_list<unsigned> bytes)
{
    cpstring text(codePage);
    for (const unsigned byte : bytes)
        text.push_back(static_cast<char>(byte));
    return text;
}

} // namespace TextTest
