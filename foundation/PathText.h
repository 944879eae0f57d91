// Value functions on paths and text lists. No function touches the file system: a path is only
// text, and the caller names its separator (the slash for remote paths, the backslash for local
// ones); no other separator is known.
// Positions are 16-bit units of a widestring and bytes of a cpstring; surrogates are not looked at.
#pragma once

#include "foundation/TextClasses.h"

#include <vector>

// The two sides of the separator SplitPath split at.
struct PathParts {
    widestring parent; // everything before the separator
    widestring name;   // everything after it
};

// first and second with exactly one separator between them when both are non-empty: a separator
// is added when neither side has one and one is dropped from second when both have one. An empty
// part leaves the other unchanged.
widestring JoinPath(const widestring& first, const widestring& second, WCHAR separator);
// The same on bytes; the last byte of first counts as a separator only when it is not the trail
// byte of a double-byte character of first's code page. The result is in the system's ANSI code
// page, whatever the code pages of the parts.
cpstring JoinPath(const cpstring& first, const cpstring& second, char separator);

// Splits at the last separator that has something after it (trailing separators are dropped one
// by one, except one at position 0). No separator: (path, empty).
PathParts SplitPath(const widestring& path, WCHAR separator);

// The pieces between separators: consecutive separators give empty pieces, a leading one an empty
// first piece, a single trailing one no last piece; an empty text gives no piece.
std::vector<widestring> SplitList(const widestring& text, WCHAR separator);
// The pieces with one separator between each two neighbours.
widestring JoinList(const std::vector<widestring>& pieces, WCHAR separator);
