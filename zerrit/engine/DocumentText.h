// A fetched or opened document as the engine reads it: bytes of code page 1252.
#pragma once

#include <string>
#include <string_view>

namespace zerrit {

// The document in 1252, decoded by the platform's conversions from the code page that the first of these
// declares: a byte-order mark (UTF-8, UTF-16 in either order, not part of the document), the charset of the
// HTTP Content-Type (empty for a local file), the document's own META declaration (MetaCharset). Character
// sets the table does not know count as undeclared; an undeclared document is UTF-8 when it is valid UTF-8,
// else 1252. A 1252 document, and so an ISO-8859-1 one, is kept as it is; characters 1252 lacks, and
// malformed bytes, become "?". The document ends at its first NUL character.
std::string DocumentIn1252(std::string_view bytes, std::string_view contentType);

} // namespace zerrit
