// Text output and measurement with the context's font. Texts are ANSI; a count of -1 means up to the
// terminating zero.
#include "window/control_notify.h"
#include "window/gdi_dc.h"

#include "kernel/fail.h"

#include <QFontMetrics>

#include <cstring>

namespace platform::window {
namespace {

// Draws ANSI text and measures it through Qt font metrics, using the font, colours and background
// mode held in the context. Each call turns its bytes into a QString here and gets its font from
// FontOf, so measuring and drawing agree on both. Drawing opens a DcPainter, fills the background
// where asked, and then draws the text over it. If the painter is not active, the call skips the
// drawing and still reports success or the measured height. DrawTextA also translates its format
// bits to Qt flags and measures before it draws.
QString TextOf(LPCSTR text, int count)
{
    if (!text)
        return QString();
    const std::size_t length = count < 0 ? std::strlen(text) : static_cast<std::size_t>(count);
    return QtText(std::string(text, length));
}

int QtFlags(UINT format)
{
    // Right wins over centre when both bits are set; left has no bit of its own and is what
    // remains.
    int flags = (format & DT_RIGHT) ? Qt::AlignRight : (format & DT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    if (format & DT_SINGLELINE) {
        flags |= Qt::TextSingleLine;
        // Bottom and centre alignment count only for single-line text; other text starts at the
        // top. Word wrap is likewise looked at only when the text is not single-line.
        flags |= (format & DT_BOTTOM) ? Qt::AlignBottom : (format & DT_VCENTER) ? Qt::AlignVCenter : Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
        if (format & DT_WORDBREAK)
            flags |= Qt::TextWordWrap;
    }
    if (format & DT_EXPANDTABS)
        flags |= Qt::TextExpandTabs;
    // The flag is negative: prefixes are handled unless the program turns them off.
    if (!(format & DT_NOPREFIX))
        flags |= Qt::TextShowMnemonic;
    return flags;
}

// The text as shown: '&' marks the next character, "&&" is one ampersand.
QString WithoutMnemonics(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // Skips the marker and takes the next character unseen, so "&File" gives "File" and "A&&B"
        // gives "A&B". An '&' at the very end has nothing to mark and is kept.
        if (text[i] == u'&' && i + 1 < text.size())
            ++i;
        shown += text[i];
    }
    return shown;
}

// The rectangle the text takes when laid out in `box`; the box's top-left stays where it is.
QRect Measure(const QFontMetrics& metrics, const QRect& box, int flags, const QString& text, UINT format)
{
    // Empty text has no width, but a single-line layout still reports the height of one line.
    if (text.isEmpty())
        return QRect(box.topLeft(), QSize(0, (format & DT_SINGLELINE) ? metrics.height() : 0));
    // Alignment is left out, because only the size is wanted and the result is anchored at the
    // box's corner.
    const int layout = flags & (Qt::TextSingleLine | Qt::TextWordWrap | Qt::TextExpandTabs | Qt::TextShowMnemonic);
    if (!(layout & Qt::TextWordWrap)) {
        const QString shown = (layout & Qt::TextShowMnemonic) ? WithoutMnemonics(text) : text;
        // A single-line layout counts a line break as part of its one line. Otherwise "ab\ncd"
        // gives two entries, and so twice the line height.
        const QStringList lines = (layout & Qt::TextSingleLine) ? QStringList{shown} : shown.split(u'\n');
        int width = 0;
        for (const QString& line : lines)
            width = std::max(width, metrics.horizontalAdvance(line));
        return QRect(box.topLeft(), QSize(width, metrics.height() * static_cast<int>(lines.size())));
    }
    // The width decides where lines break, so at least 1 is passed. The very tall box keeps the
    // given height from limiting the measured text.
    const QRect laid = metrics.boundingRect(QRect(box.left(), box.top(), std::max(box.width(), 1), 1 << 20),
                                            layout | Qt::AlignLeft | Qt::AlignTop, text);
    return QRect(box.topLeft(), laid.size());
}

void FillBehindText(DcPainter& painter, const DeviceContext& context, const QRect& area)
{
    if (context.state.backMode == OPAQUE)
        painter.Painter().fillRect(area, QtColour(context.state.back));
}

} // namespace
} // namespace platform::window

using namespace platform::window;

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE psizl)
{
    DeviceContext* context = FindDeviceContext(hdc);
    // A count of 0 may come with a null text: the width is then 0 and the height is still that of
    // the font. A negative count is refused here and does not mean "to the terminator".
    if (!context || !psizl || c < 0 || (c > 0 && !lpString))
        return platform::Fail(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    const QFontMetrics metrics(FontOf(context->state.font));
    // Every character counts, '&' included, as ExtTextOutA draws it too.
    psizl->cx = metrics.horizontalAdvance(TextOf(lpString, c));
    psizl->cy = metrics.height();
    return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context || !lptm)
        return platform::Fail(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE);
    const QFont font = FontOf(context->state.font);
    const QFontMetrics metrics(font);
    *lptm = TEXTMETRICA{};
    lptm->tmHeight = metrics.height();
    lptm->tmAscent = metrics.ascent();
    lptm->tmDescent = metrics.descent();
    // The part of the line height beyond the font's pixel size: height 16 with a 13-pixel font
    // gives 3. Clamped, since some fonts are no taller than their pixel size.
    lptm->tmInternalLeading = std::max(0, metrics.height() - font.pixelSize());
    lptm->tmExternalLeading = std::max(0, metrics.leading());
    lptm->tmAveCharWidth = metrics.averageCharWidth();
    lptm->tmMaxCharWidth = metrics.maxWidth();
    lptm->tmWeight = font.bold() ? FW_BOLD : FW_NORMAL;
    lptm->tmDigitizedAspectX = 96;
    lptm->tmDigitizedAspectY = 96;
    lptm->tmFirstChar = 0x20;
    lptm->tmLastChar = 0xFF;
    lptm->tmDefaultChar = '?';
    lptm->tmBreakChar = ' ';
    lptm->tmItalic = font.italic() ? 1 : 0;
    lptm->tmUnderlined = font.underline() ? 1 : 0;
    lptm->tmCharSet = DEFAULT_CHARSET;
    return TRUE;
}

BOOL WINAPI ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* lprect, LPCSTR lpString, UINT c,
                        const INT*)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context)
        return platform::Fail(ERROR_INVALID_HANDLE);
    if (c > 0 && !lpString)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    DcPainter painter(*context);
    if (!painter.IsActive())
        return TRUE;
    QPainter& paint = painter.Painter();
    const QRect box = lprect ? QRect(QPoint(lprect->left, lprect->top), QPoint(lprect->right - 1, lprect->bottom - 1))
                             : QRect();
    // Comes before the check for empty text, so a call with no characters can be used just to fill
    // a rectangle. It does not depend on the background mode.
    if ((options & ETO_OPAQUE) && lprect)
        paint.fillRect(box, QtColour(context->state.back));
    const QString text = TextOf(lpString, static_cast<int>(c));
    if (text.isEmpty())
        return TRUE;
    // Intersecting keeps the clip the painter already has. Set after the opaque fill, it limits
    // the text and the background drawn behind it.
    if ((options & ETO_CLIPPED) && lprect)
        paint.setClipRect(box, Qt::IntersectClip);
    const QFont font = FontOf(context->state.font);
    const QFontMetrics metrics(font);
    FillBehindText(painter, *context, QRect(x, y, metrics.horizontalAdvance(text), metrics.height()));
    paint.setFont(font);
    paint.setPen(QtColour(context->state.text));
    // Qt places text by its baseline while x and y name the top-left corner, so the ascent is
    // added.
    paint.drawText(QPoint(x, y + metrics.ascent()), text);
    return TRUE;
}

BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c)
{
    // Checked before the cast, which would turn a negative count into a huge one.
    if (c < 0)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    return ExtTextOutA(hdc, x, y, 0, nullptr, lpString, static_cast<UINT>(c), nullptr);
}

int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format)
{
    DeviceContext* context = FindDeviceContext(hdc);
    if (!context || !lprc || (cchText != 0 && !lpchText))
        return platform::Fail(context ? ERROR_INVALID_PARAMETER : ERROR_INVALID_HANDLE, 0);
    const QString text = TextOf(lpchText, cchText);
    const QFont font = FontOf(context->state.font);
    const QFontMetrics metrics(font);
    const int flags = QtFlags(format);
    // RECT's right and bottom lie outside while QRect's second corner lies inside, hence the - 1:
    // left 10 and right 20 cover pixels 10 to 19.
    const QRect box(QPoint(lprc->left, lprc->top), QPoint(lprc->right - 1, lprc->bottom - 1));
    const QRect measured = Measure(metrics, box, flags, text, format);
    // Changes only the right and bottom edges and draws nothing. A rectangle at (10, 10) with text
    // 30 wide and 16 high ends at (40, 26).
    if (format & DT_CALCRECT) {
        lprc->right = lprc->left + measured.width();
        lprc->bottom = lprc->top + measured.height();
        return measured.height();
    }
    DcPainter painter(*context);
    if (!painter.IsActive())
        return measured.height();
    QPainter& paint = painter.Painter();
    if (!(format & DT_NOCLIP))
        paint.setClipRect(box, Qt::IntersectClip);
    paint.setFont(font);
    QRect drawn;
    // Unlike the measured rectangle, this one is found with the alignment flags, so the fill lies
    // where the text will land. It has to precede drawText, or it would cover the text.
    if (context->state.backMode == OPAQUE)
        FillBehindText(painter, *context, metrics.boundingRect(box, flags, text));
    paint.setPen(QtColour(context->state.text));
    paint.drawText(box, flags, text, &drawn);
    return measured.height();
}
