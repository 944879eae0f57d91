// Link detection of the rich edit: addresses that begin a word with one of the known prefixes run to the
// next white space or delimiter, without trailing punctuation. Links are drawn underlined in the link
// colour over the text (the document itself is unchanged), and a mouse message over one is offered to
// the parent as EN_LINK.
#include "window/control_richedit_widget.h"

#include "window/control_notify.h"
#include "window/window_table.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace platform::window {
namespace {

// No entry is the beginning of another, since "http:" and "https:" already differ at the colon, so
// their order does not affect which one matches.
const QString kLinkPrefixes[] = {
    QStringLiteral("http:"),   QStringLiteral("https:"), QStringLiteral("ftp:"),    QStringLiteral("file:"),
    QStringLiteral("mailto:"), QStringLiteral("news:"),  QStringLiteral("nntp:"),   QStringLiteral("telnet:"),
    QStringLiteral("gopher:"), QStringLiteral("wais:"),  QStringLiteral("prospero:"), QStringLiteral("notes:"),
    QStringLiteral("www."),
};

const QString kDelimiters = QStringLiteral("<>\"{}|\\^`");
// These may stand inside a link but not at its end, so a full stop or closing bracket of the
// surrounding sentence stays outside.
const QString kTrailing = QStringLiteral(".,;:!?'\")]");

bool EndsLink(QChar c)
{
    return c.isSpace() || c == QChar::LineSeparator || c == QChar::ParagraphSeparator || kDelimiters.contains(c);
}

// The length of the link that starts at `at`, or 0.
int LinkLengthAt(const QString& text, int at)
{
    // A prefix inside a word does not count: "awww.x" holds no link.
    if (at > 0 && text[at - 1].isLetterOrNumber())
        return 0;
    for (const QString& prefix : kLinkPrefixes) {
        // Near the end of the text the view is simply shorter than the prefix and the comparison
        // fails, so no bounds check is needed.
        if (QStringView(text).mid(at, prefix.size()).compare(prefix, Qt::CaseInsensitive) != 0)
            continue;
        int end = at + static_cast<int>(prefix.size());
        while (end < text.size() && !EndsLink(text[end]))
            ++end;
        while (end > at + prefix.size() && kTrailing.contains(text[end - 1]))
            --end;
        return end > at + prefix.size() ? end - at : 0;
    }
    return 0;
}

std::vector<TextSpan> FindLinks(const QString& text)
{
    std::vector<TextSpan> links;
    for (int at = 0; at < text.size();) {
        const int length = LinkLengthAt(text, at);
        if (length > 0)
            links.push_back({at, at + length});
        // Jumping past a found link keeps the spans ascending and free of overlap, which
        // SplitAtLinks depends on. The step of at least 1 keeps the loop moving.
        at += std::max(length, 1);
    }
    return links;
}

void ShowLinks(RichEditWidget& edit)
{
    QList<QTextEdit::ExtraSelection> shown;
    for (const TextSpan& link : edit.links) {
        QTextEdit::ExtraSelection selection;
        selection.cursor = QTextCursor(edit.document());
        selection.cursor.setPosition(link.start);
        selection.cursor.setPosition(link.end, QTextCursor::KeepAnchor);
        selection.format.setFontUnderline(true);
        selection.format.setForeground(QColor(0, 0, 255));
        shown.append(selection);
    }
    // This replaces the selections set earlier, so an empty list of links also removes the old
    // underlines.
    edit.setExtraSelections(shown);
}

} // namespace

void DetectLinks(RichEditWidget& edit)
{
    // The plain text has one unit per position, paragraph ends included.
    edit.links = FindLinks(edit.document()->toPlainText());
    ShowLinks(edit);
}

LRESULT SetLinkDetection(RichEditWidget& edit, WPARAM enable)
{
    // Switching on scans the existing text at once, since the document's change signal covers only
    // later edits.
    edit.detectLinks = enable != 0;
    if (edit.detectLinks)
        DetectLinks(edit);
    else {
        edit.links.clear();
        ShowLinks(edit);
    }
    return 0;
}

namespace {

// The result points into edit.links and is valid only until the next detection or clearing
// replaces them.
const TextSpan* LinkAt(RichEditWidget& edit, QPoint client)
{
    if (edit.links.empty())
        return nullptr;
    const int at = CharacterAt(edit, client);
    const auto link = std::find_if(edit.links.begin(), edit.links.end(),
                                   [at](const TextSpan& span) { return span.start <= at && at < span.end; });
    return at >= 0 && link != edit.links.end() ? &*link : nullptr;
}

} // namespace

bool LinkTakenByParent(RichEditWidget& edit, UINT message, WPARAM wParam, LPARAM lParam, QPoint client)
{
    // Without ENM_LINK in the event mask the parent has not asked for these notices, and the hit
    // test is skipped.
    const TextSpan* link = (edit.eventMask & ENM_LINK) ? LinkAt(edit, client) : nullptr;
    const WindowObject* window = PeekWindowObject(edit.handle);
    if (!link || !window)
        return false;
    ENLINK notice{};
    notice.msg = message;
    notice.wParam = wParam;
    notice.lParam = lParam;
    // The span is copied before the parent is called: a handler that changes the text makes
    // detection replace the links, and the pointer must not be used after that.
    notice.chrg = CHARRANGE{link->start, link->end};
    return SendNotify(*window, EN_LINK, notice.nmhdr) != 0;
}

bool SetLinkCursor(RichEditWidget& edit, WPARAM wParam, LPARAM lParam)
{
    POINT at{};
    // WM_SETCURSOR carries a hit-test code and a window but no position, so the pointer's place is
    // asked for and converted to client coordinates.
    if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != edit.handle || !GetCursorPos(&at) ||
        !ScreenToClient(edit.handle, &at))
        return false;
    const QPoint client(at.x, at.y);
    if (!LinkAt(edit, client))
        return false;
    // The parent gets the first chance to set a cursor, and the hand appears only if it declines.
    // Either way the result is true, so that the default handling does not change the cursor
    // again.
    if (!LinkTakenByParent(edit, WM_SETCURSOR, wParam, lParam, client))
        SetCursor(LoadCursorA(nullptr, IDC_HAND));
    return true;
}

} // namespace platform::window
