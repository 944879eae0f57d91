// Readers of what EM_STREAMIN and WM_SETTEXT give a rich edit: plain text and the RTF subset described in
// richedit.h. The readers know nothing of widgets; they turn bytes into runs of formatted UTF-16 text in
// which u'\n' ends a paragraph and u'\u2028' breaks a line.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::window {

struct RichTextFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    std::optional<COLORREF> colour;  // none: the automatic text colour
    int halfPoints = 0;              // font size in half points; 0: the control's own size

    bool operator==(const RichTextFormat&) const = default;
};

struct RichTextRun {
    RichTextFormat format;
    std::u16string text;
};

// The nesting depth of RTF groups beyond which a document is refused.
inline constexpr std::size_t kMaxRtfGroupDepth = 32;

// Runs of an RTF document, raw bytes decoded in its \ansicpg code page (else CP_ACP); nullopt when the
// document is malformed (see richedit.h). Nothing after the outermost group is read, and a document
// that ends inside open groups keeps what it has.
std::optional<std::vector<RichTextRun>> ReadRtf(std::string_view bytes);

// Plain text with "\r\n", "\r" and "\n" as paragraph ends and "\v" as a line break, in the model's form.
std::u16string ReadPlainText(std::u16string_view text);

} // namespace platform::window
