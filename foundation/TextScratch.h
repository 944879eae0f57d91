// Helpers of the conversions: emptying a destination without leaving its old units behind, and
// temporary texts that are zeroed before they are freed.
#pragma once

#include "foundation/TextClasses.h"

// Zeroes every unit of text, then empties it (the storage is kept).
template <class Unit>
void WipeAndClear(encstring<Unit>& text)
{
    text.Wipe();
    text.clear();
}

// A temporary text of a conversion, zeroed unit by unit when it goes out of scope.
template <class Text>
struct ScratchText {
    ScratchText() = default;
    ScratchText(const ScratchText&) = delete;
    ScratchText& operator=(const ScratchText&) = delete;
    ~ScratchText() { text.Wipe(); }

    Text text;
};
