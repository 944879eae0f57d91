// Folding and word wrapping of the settings command language's answers for a console of fixed
// width. Continuation lines start with the separator and an indent; the first line gets neither,
// since the caller has already written its start.
#pragma once

#include "foundation/TextClasses.h"

#include <windows.h>

#include <string>

// Folds text (compatibility zone, precomposed forms, digits) and appends it to out, wrapped:
// width 0 only turns every CR and LF into a space; otherwise lines hold at most
// max(width, 63) - indent columns. A text that cannot be folded is replaced by an error text.
void FoldAndWrapText(widestring& out, const widestring& text, DWORD width, DWORD indent, const widestring& separator);

// The wrapping step alone, over text that is already folded.
void WrapFoldedText(std::u16string& out, const std::u16string& folded, DWORD width, DWORD indent,
                    const std::u16string& separator);
