// A page's bytes decoded by their declared character set into 1252: DocumentIn1252 on the bytes after a
// first byte that picks the reply's Content-Type. Decoding never lengthens a page and stops at its first
// NUL; a page of ASCII bytes comes out as it is unless the header declares UTF-16.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "zerrit/engine/DocumentText.h"

#include <algorithm>
#include <string>

namespace {

constexpr const char* kContentTypes[] = {
    "",
    "text/html",
    "text/html; charset=utf-8",
    "text/html; charset=ISO-8859-1",
    "text/html; charset=\"Shift_JIS\"",
    "text/html; charset=koi8-r",
    "text/html; charset=utf-16le",
    "text/html; charset=UTF-16BE",
    "text/html; charset=big5",
    "text/html; charset=unknown",
};
constexpr size_t kContentTypeCount = sizeof(kContentTypes) / sizeof(kContentTypes[0]);

bool IsUtf16Header(size_t choice) { return choice == 6 || choice == 7; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const size_t choice = input.TakeChoice(kContentTypeCount);
    const std::string_view bytes = input.TakeRest();
    const zerrit::Document1252 decoded = zerrit::DocumentIn1252(bytes, kContentTypes[choice]);
    const std::string_view document = decoded.Text();
    fuzz::Check(document.size() <= bytes.size(), "the document is no longer than its bytes");
    fuzz::Check(document.find('\0') == std::string_view::npos, "the document ends at its first NUL");
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return c > 0 && static_cast<unsigned char>(c) < 0x80; });
    if (ascii && !IsUtf16Header(choice))
        fuzz::Check(document == bytes, "ASCII comes out as it is");
    return 0;
}
