// The layout of the console's coloured writes: word wrap to the console width and the console
// attribute of each colour index.
#pragma once

#include "dravo/console/TextColumns.h"
#include "dravo/console/UiConsole.h"

#include <windows.h>

struct WrappedText {
    widestring text;
    ColourMap colours; // positions in `text`
};

// The text as a console of `width` columns with the cursor in column `x` shows it wrapped, each
// character taking the columns `measure` gives it: a word that does not fit goes whole to the next
// line after `indent` spaces when it is shorter than 40 percent of the line, a longer one is left to
// the console's own wrapping (indent 0) or cut at the right edge (with an indent; a line break
// comes before a wide character that finds a column too few). Colour marks move with the
// characters they mark. An indent outside [0, width) counts as 0.
WrappedText WrapText(const widestring& text, const ColourMap& colours, uint32_t width, uint32_t x, int32_t indent,
                     ColumnMeasure measure);

// The attribute of colour index 0 (and every even index but 2: the base), 1 (and every odd index:
// highlight, base | 0x0D) and 2 (heading, bright blue); only over a black background on the NT
// platform, else the base.
WORD ColourAttribute(int32_t index, WORD base);
