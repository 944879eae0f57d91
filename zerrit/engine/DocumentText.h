// A fetched or opened document as the engine reads it: bytes of code page 1252.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace zerrit {

// A document in 1252: its own bytes when they need no conversion (the document reads them in place, and
// they must outlive it), else a converted copy.
class Document1252 {
public:
    explicit Document1252(std::string_view bytes) : m_bytes(bytes) {}
    explicit Document1252(std::string converted) : m_converted(std::move(converted)) {}

    std::string_view Text() const { return m_converted ? std::string_view(*m_converted) : m_bytes; }

private:
    std::string_view m_bytes;
    std::optional<std::string> m_converted;
};

// The document in 1252, decoded by the platform's conversions from the code page that the first of these
// declares: a byte-order mark (UTF-8, UTF-16 in either order, not part of the document), the charset of the
// HTTP Content-Type (empty for a local file), the document's own META declaration (MetaCharset). Character
// sets the table does not know count as undeclared; an undeclared document is UTF-8 when it is valid UTF-8,
// else 1252. A 1252 document, and so an ISO-8859-1 one, is kept as it is and read in place, and so is an
// ASCII one; characters 1252 lacks, and malformed bytes, become "?". The document ends at its first NUL
// character.
Document1252 DocumentIn1252(std::string_view bytes, std::string_view contentType);

} // namespace zerrit
