// Character formats of the rich edit: CHARFORMATA and CHARFORMAT2A applied to the whole text, the
// selection or the text typed next, and read back with the mask of the attributes that are the same
// throughout the selection. The automatic colour is a format without a colour of its own.
#include "window/control_richedit_widget.h"

#include "window/control_notify.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cstring>
#include <functional>

namespace platform::window {
namespace {

// A twip is a twentieth of a point, so the largest accepted height is 1638 points, or 32760 twips.
constexpr LONG kMaxTwips = 1638 * 20;
// CFM_WEIGHT is left out because only CHARFORMAT2A has a weight field. GetCharFormat adds it and
// WriteTraits takes it out again for the smaller structure.
constexpr DWORD kReadMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_LINK | CFM_COLOR | CFM_SIZE |
                            CFM_FACE;

using FormatChange = std::function<void(QTextCharFormat&)>;

QColor QtColour(COLORREF colour)
{
    return QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour));
}

// The caller's cbSize tells which of the two structures was passed. Other sizes are refused before
// any further field is read or written.
bool HasSize(const CHARFORMATA& format)
{
    return format.cbSize == sizeof(CHARFORMATA) || format.cbSize == sizeof(CHARFORMAT2A);
}

bool IsSecondForm(const CHARFORMATA& format)
{
    return format.cbSize == sizeof(CHARFORMAT2A);
}

// Changes only the attributes named in the mask, so the target keeps its other ones. This lets one
// change run over pieces with different formats without making them alike.
void ApplyEffects(QTextCharFormat& target, const CHARFORMATA& format)
{
    const DWORD mask = format.dwMask;
    const DWORD effects = format.dwEffects;
    if (mask & CFM_BOLD)
        target.setFontWeight((effects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
    if (mask & CFM_ITALIC)
        target.setFontItalic(effects & CFE_ITALIC);
    if (mask & CFM_UNDERLINE)
        target.setFontUnderline(effects & CFE_UNDERLINE);
    if (mask & CFM_STRIKEOUT)
        target.setFontStrikeOut(effects & CFE_STRIKEOUT);
    // Automatic is stored as the absence of a foreground, which TraitsOf reads back as no colour.
    // CFE_AUTOCOLOR wins over crTextColor when both are given.
    if ((mask & CFM_COLOR) && (effects & CFE_AUTOCOLOR))
        target.clearForeground();
    else if (mask & CFM_COLOR)
        target.setForeground(QtColour(format.crTextColor));
    // 240 twips become 12 points. A zero, negative or too large height leaves the size as it was,
    // while the rest of the format still applies.
    if ((mask & CFM_SIZE) && format.yHeight > 0 && format.yHeight <= kMaxTwips)
        target.setFontPointSize(format.yHeight / 20.0);
    // A face name may fill the whole array without a terminator, so its length is bounded by the
    // array and passed on explicitly.
    const std::size_t faceLength = strnlen(format.szFaceName, LF_FACESIZE);
    if ((mask & CFM_FACE) && faceLength > 0)
        target.setFontFamilies(QStringList{QtText(std::string(format.szFaceName, faceLength))});
    // The fields below exist only in the larger structure; reading them from a CHARFORMATA would
    // run past its end.
    if (!IsSecondForm(format))
        return;
    const auto& second = reinterpret_cast<const CHARFORMAT2A&>(format);
    // This comes after the bold effect, so an explicit weight wins when the mask names both.
    if ((mask & CFM_WEIGHT) && second.wWeight > 0 && second.wWeight <= 1000)
        target.setFontWeight(second.wWeight);
    if ((mask & CFM_BACKCOLOR) && (effects & CFE_AUTOBACKCOLOR))
        target.clearBackground();
    else if (mask & CFM_BACKCOLOR)
        target.setBackground(QtColour(second.crBackColor));
}

// Covers start up to but not including end. The format is a copy that can be changed without
// touching the document.
struct Piece {
    int start;
    int end;
    QTextCharFormat format;
};

// The stretches of uniform format between two positions.
std::vector<Piece> PiecesOf(const QTextDocument& document, int from, int to)
{
    std::vector<Piece> pieces;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to; block = block.next())
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextFragment part = fragment.fragment();
            // A fragment is clamped to the requested range: for 3 to 8, a fragment at 0 of length
            // 5 gives the piece 3 to 5. Empty paragraphs have no fragments and add nothing.
            const int start = std::max(from, part.position());
            const int end = std::min(to, part.position() + part.length());
            if (start < end)
                pieces.push_back({start, end, part.charFormat()});
        }
    return pieces;
}

// Applies the change to each uniform piece separately, so that text of mixed formats keeps what
// the mask does not name. The pieces are collected before the first edit, because setting a format
// can split or merge the document's fragments.
void ChangeRange(RichEditWidget& edit, int from, int to, const FormatChange& change)
{
    QTextCursor cursor(edit.document());
    // The edit block makes the whole change a single undo step, however many pieces it touches.
    cursor.beginEditBlock();
    for (Piece& piece : PiecesOf(*edit.document(), from, to)) {
        change(piece.format);
        cursor.setPosition(piece.start);
        cursor.setPosition(piece.end, QTextCursor::KeepAnchor);
        // This replaces the complete format of the piece, which is why the change was made on a
        // copy of its existing format and not on an empty one.
        cursor.setCharFormat(piece.format);
    }
    cursor.endEditBlock();
}

// The format of text typed or inserted next at the caret.
void ChangeInsertion(RichEditWidget& edit, const FormatChange& change)
{
    // textCursor() returns a copy, so the new format counts for typing only after the cursor is
    // handed back below.
    QTextCursor cursor = edit.textCursor();
    QTextCharFormat format = cursor.charFormat();
    change(format);
    cursor.setCharFormat(format);
    edit.setTextCursor(cursor);
}

// Starts from the document's default font, so attributes outside the mask survive. Only the font
// and the text colour are taken back from the scratch format.
void ChangeDefault(RichEditWidget& edit, const FormatChange& change)
{
    QTextCharFormat format;
    format.setFont(edit.document()->defaultFont());
    change(format);
    edit.document()->setDefaultFont(format.font());
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        // A default font has no colour, so the default text colour is kept in the widget's
        // palette.
        QPalette palette = edit.palette();
        palette.setColor(QPalette::Text, format.foreground().color());
        edit.setPalette(palette);
    }
}

// What CHARFORMAT2A can say of a format.
struct Traits {
    DWORD effects;
    std::optional<COLORREF> colour;  // none: automatic
    LONG twips;
    std::string face;
    WORD weight;

    // The mask bits of the attributes both have alike.
    DWORD Alike(const Traits& other) const
    {
        // The effect bits start set and are dropped where they differ; colour, size and face start
        // clear and are added where they match. Bold 12 point against plain 12 point in the same
        // face loses CFM_BOLD and keeps CFM_SIZE and CFM_FACE.
        DWORD mask = kReadMask & ~(CFM_COLOR | CFM_SIZE | CFM_FACE);
        // One constant serves as mask and effect here because the CFM_ and CFE_ bits of these five
        // attributes have the same values.
        for (DWORD bit : {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE, CFM_STRIKEOUT, CFM_LINK})
            if ((effects & bit) != (other.effects & bit))
                mask &= ~bit;
        if (colour == other.colour)
            mask |= CFM_COLOR;
        if (twips == other.twips)
            mask |= CFM_SIZE;
        if (face == other.face)
            mask |= CFM_FACE;
        return mask | (weight == other.weight ? CFM_WEIGHT : 0);
    }
};

Traits TraitsOf(const RichEditWidget& edit, const QTextCharFormat& format, bool inLink)
{
    // Attributes the format leaves open are taken from the default font, so runs that set them
    // explicitly and runs that inherit them compare by what is shown.
    const QFont font = format.font().resolve(edit.document()->defaultFont());
    Traits traits{};
    traits.weight = static_cast<WORD>(font.weight());
    // Weights from DemiBold up count as bold; the exact weight is reported apart from this.
    traits.effects = (font.weight() >= QFont::DemiBold ? CFE_BOLD : 0) | (font.italic() ? CFE_ITALIC : 0) |
                     (font.underline() ? CFE_UNDERLINE : 0) | (font.strikeOut() ? CFE_STRIKEOUT : 0) |
                     (inLink ? CFE_LINK : 0);
    if (format.hasProperty(QTextFormat::ForegroundBrush)) {
        const QColor colour = format.foreground().color();
        traits.colour = RGB(colour.red(), colour.green(), colour.blue());
    }
    // Adding a half rounds to the nearest twip: 10.5 points give 210.
    traits.twips = static_cast<LONG>(font.pointSizeF() * 20 + 0.5);
    traits.face = AnsiText(font.family());
    return traits;
}

// The pieces cut where links begin and end, so that each lies wholly inside or outside a link.
std::vector<Piece> SplitAtLinks(const std::vector<Piece>& pieces, const std::vector<TextSpan>& links)
{
    // Relies on the links being in ascending order without overlap, as FindLinks delivers them. A
    // piece 0 to 20 with a link 5 to 12 becomes 0 to 5, 5 to 12 and 12 to 20, all with the same
    // format.
    std::vector<Piece> split;
    for (const Piece& piece : pieces) {
        int start = piece.start;
        for (const TextSpan& link : links)
            for (const int edge : {link.start, link.end})
                if (edge > start && edge < piece.end) {
                    split.push_back({start, edge, piece.format});
                    start = edge;
                }
        // The remainder is never empty, because a cut is made only strictly before the end of the
        // piece.
        split.push_back({start, piece.end, piece.format});
    }
    return split;
}

// The whole range must lie in one link. A range that straddles an edge counts as outside, so
// selections go through SplitAtLinks first.
bool InLink(const RichEditWidget& edit, int from, int to)
{
    return std::any_of(edit.links.begin(), edit.links.end(),
                       [&](const TextSpan& link) { return link.start <= from && to <= link.end; });
}

void WriteTraits(const Traits& traits, DWORD mask, CHARFORMATA& format)
{
    // The size is kept across the clearing because it tells which structure the caller passed. It
    // also sets how many bytes are cleared, so HasSize must have accepted it before.
    const UINT size = format.cbSize;
    std::memset(&format, 0, size);
    format.cbSize = size;
    format.dwMask = IsSecondForm(format) ? mask : mask & ~CFM_WEIGHT;
    // Effects that vary within the selection are reported as off, with their mask bit missing.
    // CFE_AUTOCOLOR depends only on the given traits having no colour, whatever the mask says.
    format.dwEffects = (traits.effects & mask) | (traits.colour ? 0 : CFE_AUTOCOLOR);
    format.yHeight = traits.twips;
    format.crTextColor = traits.colour.value_or(GetSysColor(COLOR_WINDOWTEXT));
    // At most LF_FACESIZE - 1 bytes are copied, so the zeros written above still end the name.
    std::memcpy(format.szFaceName, traits.face.data(), std::min<std::size_t>(traits.face.size(), LF_FACESIZE - 1));
    if (IsSecondForm(format))
        reinterpret_cast<CHARFORMAT2A&>(format).wWeight = traits.weight;
}

} // namespace

QTextCharFormat CharFormatOfRun(const RichTextFormat& format)
{
    QTextCharFormat result;
    // The four effects are set explicitly both ways, while colour and size are set only when the
    // run has them and otherwise come from the control's defaults. Sizes are halved: 24
    // half-points are 12 points.
    result.setFontWeight(format.bold ? QFont::Bold : QFont::Normal);
    result.setFontItalic(format.italic);
    result.setFontUnderline(format.underline);
    result.setFontStrikeOut(format.strike);
    if (format.colour)
        result.setForeground(QtColour(*format.colour));
    if (format.halfPoints > 0)
        result.setFontPointSize(format.halfPoints / 2.0);
    return result;
}

LRESULT SetCharFormat(RichEditWidget& edit, WPARAM scope, const CHARFORMATA* format)
{
    if (!format || !HasSize(*format))
        return 0;
    // The lambda holds the caller's pointer, which is sound because each change is applied before
    // this method returns.
    const FormatChange change = [format](QTextCharFormat& target) { ApplyEffects(target, *format); };
    const QTextCursor cursor = edit.textCursor();
    // SCF_ALL is tested first and so wins over SCF_SELECTION. It also changes the insertion
    // format, so that text typed next matches the rest. With neither flag the default format
    // changes.
    if (scope & SCF_ALL) {
        ChangeRange(edit, 0, edit.Length(), change);
        ChangeInsertion(edit, change);
    } else if ((scope & SCF_SELECTION) && cursor.hasSelection()) {
        ChangeRange(edit, cursor.selectionStart(), cursor.selectionEnd(), change);
    } else if (scope & SCF_SELECTION) {
        ChangeInsertion(edit, change);
    } else {
        ChangeDefault(edit, change);
    }
    return TRUE;
}

LRESULT GetCharFormat(const RichEditWidget& edit, WPARAM scope, CHARFORMATA* format)
{
    if (!format || !HasSize(*format))
        return 0;
    const QTextCursor cursor = edit.textCursor();
    std::vector<Traits> traits;
    if ((scope & SCF_SELECTION) && cursor.hasSelection()) {
        const std::vector<Piece> pieces = PiecesOf(*edit.document(), cursor.selectionStart(), cursor.selectionEnd());
        for (const Piece& piece : SplitAtLinks(pieces, edit.links))
            traits.push_back(TraitsOf(edit, piece.format, InLink(edit, piece.start, piece.end)));
    } else if (scope & SCF_SELECTION) {
        // The caret takes its link state from the character before it. For a link 5 to 12, a caret
        // at 12 tests 11 to 12 and is inside, while one at 5 tests 4 to 5 and is outside.
        const int at = cursor.position();
        traits.push_back(TraitsOf(edit, cursor.charFormat(), at > 0 && InLink(edit, at - 1, at)));
    }
    // Reached when the default format is asked for, and for a selection without any fragment, such
    // as one over empty paragraphs. The code below needs at least one entry.
    if (traits.empty())
        traits.push_back(TraitsOf(edit, QTextCharFormat(), false));
    // Starts with every attribute and keeps those in which each piece equals the first. Comparing
    // with the first is enough, since pieces equal to it are equal to each other; a single piece
    // keeps the full mask.
    DWORD mask = kReadMask | CFM_WEIGHT;
    for (const Traits& other : traits)
        mask &= traits.front().Alike(other);
    // Values come from the first piece; the mask tells the caller which of them hold for the whole
    // selection.
    WriteTraits(traits.front(), mask, *format);
    return format->dwMask;
}

LRESULT SetBackground(RichEditWidget& edit, WPARAM useSystem, LPARAM colour)
{
    // The previous colour is the message's answer, so it is read before the new one is stored.
    const COLORREF previous = edit.background;
    edit.background = useSystem ? GetSysColor(COLOR_WINDOW) : static_cast<COLORREF>(colour);
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, QtColour(edit.background));
    edit.setPalette(palette);
    return previous;
}

} // namespace platform::window
