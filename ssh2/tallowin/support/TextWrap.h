// Folding and word wrapping of the settings command language's answers for a console of fixed width.
// Continuation lines start with the separator and an indent; the first line gets neither, since
// the caller has already written its start.
#pragma once

#include <windows.h>

#include <string>

// Appends folded (already folded) text to out: width 0 only turns every CR and LF into a space;
// otherwise lines hold at most max(width, 63) - indent columns, broken at the last blank or tab
// when it lies close enough behind the overflow, else hard. CR LF and LF CR count as one line end.
void WrapFoldedText(std::u16string& out, const std::u16string& folded, DWORD width, DWORD indent,
                    const std::u16string& separator);

// Folds text (FoldStringW: compatibility zone, precomposed characters, digits) and appends it wrapped as
// WrapFoldedText does. When the text cannot be folded, "[ERROR - unable to fold text to be wrapped]" is
// wrapped in its place. An empty text appends nothing.
void FoldAndWrapText(std::u16string& out, const std::u16string& text, DWORD width, DWORD indent,
                     const std::u16string& separator);
