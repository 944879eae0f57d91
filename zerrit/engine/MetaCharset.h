// The character set a document declares in its own markup.
#pragma once

#include <windows.h>

#include <optional>
#include <string_view>

namespace zerrit {

// The code page of the first META tag that declares a known character set, by its charset attribute
// (<meta charset="utf-8">) or by the charset of the content of an http-equiv="Content-Type" tag. The
// tags are read as a browser's first look at a document reads them: comments and the contents of SCRIPT
// and STYLE elements are passed over, attribute values may be quoted, names are compared ignoring case.
// Unlike that look, the whole document is read, not only its first KiB. A declared UTF-16 counts as
// UTF-8 (a document whose tags read as single bytes is not UTF-16).
std::optional<UINT> MetaCharset(std::string_view document);

} // namespace zerrit
