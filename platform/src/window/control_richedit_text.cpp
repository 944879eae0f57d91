// The rich edit's text: streaming in, replacing all or the selection, reading ranges and the window text,
// and the selection. Every insertion is cut to the text limit.
#include "window/control_richedit_widget.h"

#include "window/control_notify.h"

#include "codec/Utf16.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>

namespace platform::window {
namespace {

// Every way in ends in InsertRuns: plain input becomes a single run through PlainRuns, RTF becomes
// many through ReadRtf, and the runs are cut to the limit before they reach the document. Parsing
// is finished before the document is touched, so a failed stream or a malformed RTF text leaves
// the old content in place. Every way out that reads text goes through PlainRange, which gives
// paragraph ends the form its caller needs. The selection functions work on copies of the widget's
// cursor, and a changed copy counts only once it is set back.
constexpr std::size_t kMaxStreamBytes = std::size_t{4} << 20;
constexpr LONG kStreamPiece = 4096;

// The text between two positions with paragraph ends as `paragraphEnd` and line breaks as "\v".
QString PlainRange(const RichEditWidget& edit, int from, int to, const QString& paragraphEnd)
{
    // A cursor of its own leaves the user's selection alone. Qt's selectedText() gives U+2029 for
    // paragraph ends and U+2028 for line breaks, hence the two replacements.
    QTextCursor cursor(edit.document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    QString text = cursor.selectedText();
    text.replace(QChar::ParagraphSeparator, paragraphEnd);
    text.replace(QChar::LineSeparator, QChar(u'\v'));
    return text;
}

// Keeps at most `room` units of the runs, never half of a surrogate pair.
void CutRuns(std::vector<RichTextRun>& runs, std::size_t room)
{
    // With room for 5 units and runs of 3 and 4, the first run is kept, the second is cut to 2 and
    // the rest are erased. A run that fits exactly also takes the cutting branch: it keeps its
    // length and everything after it goes.
    for (auto run = runs.begin(); run != runs.end(); ++run) {
        if (run->text.size() < room) {
            room -= run->text.size();
            continue;
        }
        run->text.resize(room);
        // A cut inside a surrogate pair leaves its high half last. Dropping it makes the result
        // one unit shorter than the room.
        if (!run->text.empty() && QChar::isHighSurrogate(run->text.back()))
            run->text.pop_back();
        runs.erase(run + 1, runs.end());
        return;
    }
}

// Puts the runs in place of the whole text or of the selection; the number of positions inserted.
LRESULT InsertRuns(RichEditWidget& edit, std::vector<RichTextRun> runs, bool formatted, bool atSelection)
{
    // Clearing comes before the cursor is fetched, so in this case the selection is empty and
    // `replaced` is 0.
    if (!atSelection)
        edit.clear();
    QTextCursor cursor = edit.textCursor();
    const int replaced = cursor.selectionEnd() - cursor.selectionStart();
    // The selected positions are about to go, so they count as room: limit 10, length 8 and 3
    // selected leave 5. Text already beyond the limit would make the difference negative, and
    // without the max the conversion to size_t would turn that into an enormous room.
    CutRuns(runs, static_cast<std::size_t>(std::max(0, edit.textLimit - (edit.Length() - replaced))));
    const int start = cursor.selectionStart();
    // The edit block makes the removal and all insertions one undo step.
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    for (const RichTextRun& run : runs) {
        const QString text = QString::fromStdU16String(run.text);
        // RTF runs bring their own formats. Plain text that replaces everything starts from the
        // default format, while plain text at the selection takes the format the cursor has there.
        if (formatted)
            cursor.insertText(text, CharFormatOfRun(run.format));
        else if (!atSelection)
            cursor.insertText(text, QTextCharFormat());
        else
            cursor.insertText(text);
    }
    cursor.endEditBlock();
    // Measured in document positions, and before the cursor may be sent back to 0 below.
    const int inserted = cursor.position() - start;
    if (!atSelection)
        cursor.setPosition(0);
    edit.setTextCursor(cursor);
    return inserted;
}

std::vector<RichTextRun> PlainRuns(std::u16string_view text)
{
    return {RichTextRun{RichTextFormat{}, ReadPlainText(text)}};
}

// Reads the whole stream: 0, the callback's own error, or the layer's.
DWORD ReadStream(EDITSTREAM& stream, std::string& bytes)
{
    BYTE piece[kStreamPiece];
    for (;;) {
        LONG got = 0;
        if (const DWORD error = stream.pfnCallback(stream.dwCookie, piece, kStreamPiece, &got))
            return error;
        // The count comes from the callback and decides how much of `piece` is copied, so it is
        // checked before any use.
        if (got < 0 || got > kStreamPiece)
            return ERROR_INVALID_DATA;
        // A call that succeeds but delivers nothing marks the end of the stream.
        if (got == 0)
            return 0;
        // Exactly 4,194,304 bytes still pass; one more fails the whole stream instead of
        // shortening it.
        if (bytes.size() + static_cast<std::size_t>(got) > kMaxStreamBytes)
            return ERROR_BUFFER_OVERFLOW;
        bytes.append(reinterpret_cast<const char*>(piece), static_cast<std::size_t>(got));
    }
}

// A trailing odd byte is dropped.
std::u16string Utf16Bytes(const std::string& bytes)
{
    std::u16string text;
    text.reserve(bytes.size() / 2);
    codec::DecodeUtf16Bytes(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), codec::ByteOrder::Little,
                            codec::OddUtf16Byte::Drop, text);
    return text;
}

bool IsRtf(std::string_view ansi)
{
    // The test is case-sensitive and allows nothing before the brace. A shorter text just compares
    // unequal.
    return ansi.substr(0, 5) == "{\\rtf";
}

} // namespace

std::string RichEditText(const WindowObject& window)
{
    const auto* edit = dynamic_cast<const RichEditWidget*>(window.widget.data());
    return edit ? AnsiText(PlainRange(*edit, 0, edit->Length(), QStringLiteral("\r\n"))) : std::string();
}

void SetRichEditWindowText(WindowObject& window, const std::string& text)
{
    if (auto* edit = dynamic_cast<RichEditWidget*>(window.widget.data()))
        ReplaceAllText(*edit, text);
}

bool ReplaceAllText(RichEditWidget& edit, const std::string& ansi)
{
    if (!IsRtf(ansi)) {
        InsertRuns(edit, PlainRuns(QtText(ansi).toStdU16String()), false, false);
        return true;
    }
    // False is returned only for malformed RTF, and by then nothing has been cleared.
    std::optional<std::vector<RichTextRun>> runs = ReadRtf(ansi);
    if (!runs)
        return false;
    InsertRuns(edit, std::move(*runs), true, false);
    return true;
}

LRESULT StreamIn(RichEditWidget& edit, WPARAM format, EDITSTREAM* stream)
{
    if (!stream || !stream->pfnCallback)
        return 0;
    stream->dwError = 0;
    // SF_RTFNOOBJS is 3, the bits of SF_TEXT (1) and SF_RTF (2) together, so the mask separates
    // the kind from flags such as SF_UNICODE and SFF_SELECTION. A kind of 1 is read as text, 2 and
    // 3 as RTF.
    const WPARAM kind = format & SF_RTFNOOBJS;
    if (kind == 0) {
        stream->dwError = ERROR_INVALID_PARAMETER;
        return 0;
    }
    std::string bytes;
    if (const DWORD error = ReadStream(*stream, bytes)) {
        stream->dwError = error;
        return 0;
    }
    const bool atSelection = format & SFF_SELECTION;
    if (kind == SF_TEXT) {
        const std::u16string text = (format & SF_UNICODE) ? Utf16Bytes(bytes) : QtText(bytes).toStdU16String();
        return InsertRuns(edit, PlainRuns(text), false, atSelection);
    }
    std::optional<std::vector<RichTextRun>> runs = ReadRtf(bytes);
    if (!runs) {
        stream->dwError = ERROR_INVALID_DATA;
        return 0;
    }
    return InsertRuns(edit, std::move(*runs), true, atSelection);
}

LRESULT ReplaceSelection(RichEditWidget& edit, LPCSTR ansi)
{
    // Null counts as empty text, which still deletes the selection.
    InsertRuns(edit, PlainRuns(QtText(ansi ? ansi : "").toStdU16String()), false, true);
    return 0;
}

LRESULT TextRange(const RichEditWidget& edit, TEXTRANGEA* range)
{
    if (!range || !range->lpstrText)
        return 0;
    const LONG length = edit.Length();
    const LONG first = range->chrg.cpMin;
    const LONG last = range->chrg.cpMax == -1 ? length : range->chrg.cpMax;
    // Terminated before the range is checked, so a refused range reads as an empty string.
    range->lpstrText[0] = '\0';
    if (first < 0 || last < first)
        return 0;
    // Ends beyond the text are pulled back to its length. A paragraph end is one "\r" here,
    // matching the one position it takes in the document.
    const std::string ansi = AnsiText(PlainRange(edit, std::min(first, length), std::min(last, length), QStringLiteral("\r")));
    std::memcpy(range->lpstrText, ansi.data(), ansi.size());
    range->lpstrText[ansi.size()] = '\0';
    return static_cast<LRESULT>(ansi.size());
}

LRESULT GetSelection(const RichEditWidget& edit, CHARRANGE* range)
{
    if (range) {
        const QTextCursor cursor = edit.textCursor();
        *range = CHARRANGE{cursor.selectionStart(), cursor.selectionEnd()};
    }
    return 0;
}

LRESULT SetSelection(RichEditWidget& edit, LONG first, LONG last)
{
    QTextCursor cursor = edit.textCursor();
    const LONG length = edit.Length();
    // 0 and -1 select everything; any other negative start only drops the selection and leaves the
    // caret where it is. Otherwise both ends are clamped: with length 10, 4 to 50 selects 4 to 10,
    // and so does 4 to -1.
    if (first == 0 && last == -1) {
        cursor.select(QTextCursor::Document);
    } else if (first < 0) {
        cursor.clearSelection();
    } else {
        cursor.setPosition(std::min(first, length));
        cursor.setPosition(last < 0 ? length : std::min(last, length), QTextCursor::KeepAnchor);
    }
    edit.setTextCursor(cursor);
    return cursor.selectionEnd();
}

LRESULT GetEditSelection(const RichEditWidget& edit, WPARAM startOut, LPARAM endOut)
{
    const QTextCursor cursor = edit.textCursor();
    const int start = cursor.selectionStart();
    const int end = cursor.selectionEnd();
    if (startOut)
        *reinterpret_cast<DWORD*>(startOut) = static_cast<DWORD>(start);
    if (endOut)
        *reinterpret_cast<DWORD*>(endOut) = static_cast<DWORD>(end);
    // The packed result has 16 bits for each end, so a selection ending beyond 65535 returns -1;
    // the two out values still hold the full positions.
    return end > 0xFFFF ? -1 : MAKELRESULT(start, end);
}

} // namespace platform::window
