/*
 * Converts bytes to console text and lays out coloured headings and long banners. Server text
 * passes two filters, the library's on the bytes and a second one on the decoded characters.
 */
#include "dravo/session/SessionText.h"

#include "foundation/TextConversion.h"
#include "foundation/UInt64ToString.h"
#include "ssh2/sshlib/SessionAuthenticator.h"

#include <windows.h>

widestring WideFromUtf8(const std::string& bytes)
{
    utf8string text;
    text.assign(bytes);
    widestring wide;
    Utf8ToWide(text, wide, "?");
    return wide;
}

widestring WideFromAnsi(const std::string& bytes)
{
    return ToWideString(cpstring(bytes.data(), static_cast<DWORD>(bytes.size()), GetACP()));
}

widestring ServerText(const std::string& bytes)
{
    widestring wide = WideFromUtf8(SSH::PrintableServerText(bytes));
    widestring safe;
    // Runs after decoding because the controls 0x80 to 0x9F are single characters only then. A
    // carriage return goes too, so "\r\n" becomes "\n".
    for (char16_t c : wide)
        if (c == u'\t' || c == u'\n' || (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)))
            safe.push_back(c);
    return safe;
}

widestring WideNumber(uint64_t value)
{
    return UInt64ToWideString(value, 10, 0);
}

void AppendColoured(ColoredText& out, int32_t colour, const widestring& text)
{
    // The offset is taken before the append. For the title "AB", AppendHeading sets colours at 0,
    // 1, 3, 4 and 6.
    out.colours[static_cast<uint32_t>(out.text.size())] = colour;
    out.text.append(text);
}

void AppendHeading(ColoredText& out, const widestring& title)
{
    AppendColoured(out, 0, u"\n");
    AppendColoured(out, 2, title);
    AppendColoured(out, 0, u"\n");
    AppendColoured(out, 2, widestring(std::u16string(title.size(), u'=').c_str()));
    AppendColoured(out, 0, u"\n\n");
}

std::vector<widestring> BannerPieces(const widestring& text)
{
    constexpr size_t pieceLimit = 2000;
    std::vector<widestring> pieces;
    for (size_t at = 0; at < text.size();) {
        const size_t lineEnd = text.find(u'\n', at);
        // Each piece takes at least one character, so the loop ends. A line of 4500 characters
        // gives pieces of 2000, 2000 and 500.
        const size_t end = std::min(lineEnd == widestring::npos ? text.size() : lineEnd + 1, at + pieceLimit);
        pieces.emplace_back(text, at, end - at);
        at = end;
    }
    return pieces;
}
