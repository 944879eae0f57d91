// Comparison of wide texts with only the letters A to Z folded to lower case: the difference of
// the first pair of folded code units that differ, the end of a text counting as the unit 0.
#pragma once

#include <string>

int CompareFoldedAscii(const std::u16string& a, const std::u16string& b);

inline bool EqualFoldedAscii(const std::u16string& a, const std::u16string& b)
{
    return CompareFoldedAscii(a, b) == 0;
}
