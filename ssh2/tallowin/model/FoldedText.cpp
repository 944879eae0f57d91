/*
 * Folds by arithmetic on code units, independent of any locale.
 */
#include "ssh2/tallowin/model/FoldedText.h"

namespace {
int Folded(char16_t unit)
{
    return unit >= u'A' && unit <= u'Z' ? unit - u'A' + u'a' : unit;
}
} // namespace

int CompareFoldedAscii(const std::u16string& a, const std::u16string& b)
{
    for (size_t i = 0;; ++i) {
        const int first = i < a.size() ? Folded(a[i]) : 0;
        const int second = i < b.size() ? Folded(b[i]) : 0;
        // "AB" against "ab" reaches i = 2 and returns 0; "ab" against "a" returns 98.
        if (first != second || first == 0)
            return first - second;
    }
}
