// The RTF subset reader: one pass over the bytes with a bounded stack of groups. Each group carries the
// character format and the destination its text goes to; raw bytes and \'hh bytes collect until the next
// control, then decode in the document's code page. Control words outside the subset are ignored.
#include "window/control_richedit_reader.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform::window {
namespace {

constexpr std::size_t kMaxControlWordLetters = 32;
// Ten digits are enough for any 32-bit value, such as 2147483647.
constexpr std::size_t kMaxParameterDigits = 10;
constexpr std::size_t kMaxColourEntries = 256;
constexpr std::int64_t kMaxUnicodeSkip = 16;
// 3276 half-points are 1638 points, the same upper limit as the character format messages use.
constexpr std::int64_t kMaxHalfPoints = 3276;
constexpr char16_t kLineBreak = u'\u2028';

enum class Destination {
    Text,         // shown
    Skipped,      // an ignorable or unsupported destination: read for structure only
    ColourTable,  // \colortbl: ';' ends an entry
};

// Opening a group copies the enclosing one and closing it drops the copy, so changes to these
// fields end with the group that made them.
struct Group {
    RichTextFormat format;
    Destination destination = Destination::Text;
    std::int64_t unicodeSkip = 1;  // \uc: fallback characters after each \u
};

enum class WordKind { Toggle, ToggleOff, Plain, ColourIndex, Size, Character, Unicode, UnicodeSkip, CodePage,
                      Binary, SkippedDestination, ColourTable, ColourComponent };

// Rules of kind Toggle and ToggleOff must have a flag, because Apply dereferences it without a
// check.
struct WordRule {
    std::string_view name;
    WordKind kind;
    bool RichTextFormat::* flag = nullptr;
    char16_t character = 0;  // of Character; the bit shift of ColourComponent
};

// Names are matched exactly, including case. A control word without an entry here has no effect,
// though its parameter and delimiting space are still consumed.
const WordRule kWordRules[] = {
    {"b", WordKind::Toggle, &RichTextFormat::bold},
    {"i", WordKind::Toggle, &RichTextFormat::italic},
    {"ul", WordKind::Toggle, &RichTextFormat::underline},
    {"ulnone", WordKind::ToggleOff, &RichTextFormat::underline},
    {"strike", WordKind::Toggle, &RichTextFormat::strike},
    {"plain", WordKind::Plain},
    {"cf", WordKind::ColourIndex},
    {"fs", WordKind::Size},
    {"par", WordKind::Character, nullptr, u'\n'},
    {"line", WordKind::Character, nullptr, kLineBreak},
    {"tab", WordKind::Character, nullptr, u'\t'},
    {"emdash", WordKind::Character, nullptr, u'\u2014'},
    {"endash", WordKind::Character, nullptr, u'\u2013'},
    {"bullet", WordKind::Character, nullptr, u'\u2022'},
    {"lquote", WordKind::Character, nullptr, u'\u2018'},
    {"rquote", WordKind::Character, nullptr, u'\u2019'},
    {"ldblquote", WordKind::Character, nullptr, u'\u201C'},
    {"rdblquote", WordKind::Character, nullptr, u'\u201D'},
    {"u", WordKind::Unicode},
    {"uc", WordKind::UnicodeSkip},
    {"ansicpg", WordKind::CodePage},
    {"bin", WordKind::Binary},
    {"colortbl", WordKind::ColourTable},
    {"red", WordKind::ColourComponent, nullptr, 0},
    {"green", WordKind::ColourComponent, nullptr, 8},
    {"blue", WordKind::ColourComponent, nullptr, 16},
    {"fonttbl", WordKind::SkippedDestination},
    {"stylesheet", WordKind::SkippedDestination},
    {"info", WordKind::SkippedDestination},
    {"pict", WordKind::SkippedDestination},
    {"object", WordKind::SkippedDestination},
    {"fldinst", WordKind::SkippedDestination},
    {"header", WordKind::SkippedDestination},
    {"footer", WordKind::SkippedDestination},
    {"footnote", WordKind::SkippedDestination},
    {"listtable", WordKind::SkippedDestination},
    {"listoverridetable", WordKind::SkippedDestination},
};

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

int HexValue(char c)
{
    if (IsDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The first call measures and the second converts. If the document's code page yields nothing, the
// system's ANSI code page is tried, and if that fails as well the result is empty.
std::u16string DecodeBytes(std::string_view bytes, UINT codePage)
{
    const int length = static_cast<int>(bytes.size());
    int units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    if (units <= 0) {
        codePage = CP_ACP;
        units = MultiByteToWideChar(codePage, 0, bytes.data(), length, nullptr, 0);
    }
    std::u16string text(static_cast<std::size_t>(std::max(units, 0)), u'\0');
    if (units > 0)
        MultiByteToWideChar(codePage, 0, bytes.data(), length, text.data(), units);
    return text;
}

// Walks the bytes once, with a position that only moves forward, and gathers runs of equally
// formatted text. Any method may set failed_, which ends the loop and discards the runs. The bytes
// are only viewed, so they must outlive the reader, and an instance serves for one Read.
class RtfReader {
public:
    explicit RtfReader(std::string_view bytes) : bytes_(bytes) {}

    std::optional<std::vector<RichTextRun>> Read()
    {
        // Besides recognising the format, this ensures that the first byte read opens a group.
        // Together with the return on the last closing brace, it keeps the stack non-empty
        // whenever Current() is called.
        if (bytes_.substr(0, 5) != "{\\rtf")
            return std::nullopt;
        while (at_ < bytes_.size() && !failed_) {
            const char c = bytes_[at_++];
            switch (c) {
            case '{':
                OpenGroup();
                break;
            case '}':
                // Pending bytes belong to the group that is closing, so they must be stored while
                // its format is still on the stack.
                FlushBytes();
                groups_.pop_back();
                skipPending_ = 0;
                // The outermost group has closed; whatever follows it is ignored.
                if (groups_.empty())
                    return runs_;
                break;
            case '\\':
                ReadControl();
                break;
            // Line breaks and zero bytes in the source are not text and do not use up a fallback
            // character. Paragraphs come from control words.
            case '\r':
            case '\n':
            case '\0':
                break;
            default:
                Literal(c);
            }
        }
        if (failed_)
            return std::nullopt;
        // Input that ends with groups still open is accepted, and the text read so far is
        // returned.
        FlushBytes();
        return runs_;
    }

private:
    Group& Current() { return groups_.back(); }

    void OpenGroup()
    {
        FlushBytes();
        // Bounds the memory that nested braces can take; deeper input fails as a whole.
        if (groups_.size() >= kMaxRtfGroupDepth) {
            failed_ = true;
            return;
        }
        // The copy also passes on the destination, so groups nested in a skipped one are skipped
        // too.
        groups_.push_back(groups_.empty() ? Group{} : groups_.back());
        skipPending_ = 0;
    }

    // A fallback character of the last \u, consumed instead of shown.
    bool TakeSkipped()
    {
        if (skipPending_ == 0)
            return false;
        --skipPending_;
        return true;
    }

    void Literal(char c)
    {
        if (TakeSkipped())
            return;
        // In the colour table only the semicolon matters and other literal characters are dropped,
        // as are all of them in a skipped destination.
        if (Current().destination == Destination::ColourTable && c == ';')
            EndColourEntry();
        else if (Current().destination == Destination::Text)
            pendingBytes_ += c;
    }

    void ReadControl()
    {
        // A backslash as the very last byte is ignored and does not count as a failure.
        if (at_ >= bytes_.size())
            return;
        const char c = bytes_[at_];
        if (IsLetter(c)) {
            ReadControlWord();
            return;
        }
        ++at_;
        // Handled before the flush below on purpose: the two halves of a double-byte character may
        // come as separate \'hh codes or as one code and a raw byte, and must be decoded together.
        if (c == '\'') {
            ReadHexByte();
            return;
        }
        FlushBytes();
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Literal(c);
            return;
        case '*':
            // The rest of the group is skipped, even when the control word that follows is a known
            // one.
            Current().destination = Destination::Skipped;
            return;
        case '~':
            Symbol(u'\u00A0');
            return;
        case '_':
            Symbol(u'\u2011');
            return;
        case '\r':
        case '\n':
            // A backslash before a line break in the source means a paragraph end, like \par.
            Symbol(u'\n');
            return;
        default:  // \- optional hyphen and unknown symbols
            // Such a symbol shows nothing but still counts as one fallback character.
            TakeSkipped();
        }
    }

    void ReadHexByte()
    {
        // Fewer than two hexadecimal digits fail the whole document. The subtraction cannot wrap,
        // since the position never passes the end.
        if (bytes_.size() - at_ < 2 || HexValue(bytes_[at_]) < 0 || HexValue(bytes_[at_ + 1]) < 0) {
            failed_ = true;
            return;
        }
        // For \'e9 this is 14 * 16 + 9 = 233.
        const char byte = static_cast<char>(HexValue(bytes_[at_]) * 16 + HexValue(bytes_[at_ + 1]));
        at_ += 2;
        if (!TakeSkipped() && Current().destination == Destination::Text)
            pendingBytes_ += byte;
    }

    void ReadControlWord()
    {
        const std::size_t start = at_;
        while (at_ < bytes_.size() && IsLetter(bytes_[at_]))
            ++at_;
        if (at_ - start > kMaxControlWordLetters) {
            failed_ = true;
            return;
        }
        const std::string_view name = bytes_.substr(start, at_ - start);
        std::optional<std::int64_t> parameter;
        if (at_ < bytes_.size() && (bytes_[at_] == '-' || IsDigit(bytes_[at_]))) {
            parameter = ReadParameter();
            if (!parameter)
                return;
        }
        // One space after a control word ends it and is not text; a second space would be shown.
        if (at_ < bytes_.size() && bytes_[at_] == ' ')
            ++at_;
        // Bytes collected so far must be decoded before the word applies, since it may change the
        // code page or the format they belong to.
        FlushBytes();
        Apply(name, parameter);
    }

    std::optional<std::int64_t> ReadParameter()
    {
        const bool negative = bytes_[at_] == '-';
        if (negative)
            ++at_;
        const std::size_t start = at_;
        std::int64_t value = 0;
        // Reads at most one digit more than allowed: that is enough to notice a number that is too
        // long, and eleven digits cannot overflow 64 bits.
        while (at_ < bytes_.size() && IsDigit(bytes_[at_]) && at_ - start < kMaxParameterDigits + 1)
            value = value * 10 + (bytes_[at_++] - '0');
        const std::size_t digits = at_ - start;
        value = negative ? -value : value;
        // A minus sign without digits fails, as does any value outside the signed 32-bit range.
        if (digits == 0 || digits > kMaxParameterDigits || value < std::numeric_limits<std::int32_t>::min() ||
            value > std::numeric_limits<std::int32_t>::max()) {
            failed_ = true;
            return std::nullopt;
        }
        return value;
    }

    void Apply(std::string_view name, std::optional<std::int64_t> parameter)
    {
        const auto rule = std::find_if(std::begin(kWordRules), std::end(kWordRules),
                                       [name](const WordRule& r) { return r.name == name; });
        if (rule == std::end(kWordRules))
            return;
        // Comes before the destination checks because the raw data must be jumped over even in a
        // skipped group; it may contain braces and backslashes that would otherwise be read as
        // structure.
        if (rule->kind == WordKind::Binary) {
            SkipBinary(parameter.value_or(0));
            return;
        }
        // The reference stays valid through the switch, since no case opens or closes a group.
        Group& group = Current();
        if (group.destination == Destination::Skipped)
            return;
        if (group.destination == Destination::ColourTable) {
            if (rule->kind == WordKind::ColourComponent)
                SetColourComponent(rule->character, parameter.value_or(0));
            return;
        }
        RichTextFormat& format = group.format;
        switch (rule->kind) {
        case WordKind::Toggle:
            // "\b" and "\b1" switch the attribute on, "\b0" switches it off.
            format.*rule->flag = parameter.value_or(1) != 0;
            break;
        case WordKind::ToggleOff:
            format.*rule->flag = false;
            break;
        case WordKind::Plain:
            format = RichTextFormat{};
            break;
        case WordKind::ColourIndex: {
            const std::int64_t index = parameter.value_or(0);
            // An index outside the table gives no colour, which means automatic, just as an entry
            // without components does.
            format.colour = index >= 0 && index < static_cast<std::int64_t>(colours_.size())
                                ? colours_[static_cast<std::size_t>(index)]
                                : std::nullopt;
            break;
        }
        case WordKind::Size: {
            // Without a parameter the size is 24 half-points, or 12 points. A value out of range
            // is stored as 0, which CharFormatOfRun treats as no size given.
            const std::int64_t size = parameter.value_or(24);
            format.halfPoints = size > 0 && size <= kMaxHalfPoints ? static_cast<int>(size) : 0;
            break;
        }
        case WordKind::Character:
            Append(std::u16string(1, rule->character));
            break;
        case WordKind::Unicode:
            // Parameters above 32767 are commonly written as negative numbers, and the mask
            // restores the unit: -4051 becomes 61485. A character outside the basic plane comes as
            // two such words, one for each surrogate.
            Append(std::u16string(1, static_cast<char16_t>(parameter.value_or(0) & 0xFFFF)));
            skipPending_ = group.unicodeSkip;
            break;
        case WordKind::UnicodeSkip:
            group.unicodeSkip = std::clamp<std::int64_t>(parameter.value_or(1), 0, kMaxUnicodeSkip);
            break;
        case WordKind::CodePage:
            // An unknown or missing code page leaves the current one in force.
            if (parameter && *parameter > 0 && IsValidCodePage(static_cast<UINT>(*parameter)))
                codePage_ = static_cast<UINT>(*parameter);
            break;
        case WordKind::SkippedDestination:
            group.destination = Destination::Skipped;
            break;
        case WordKind::ColourTable:
            group.destination = Destination::ColourTable;
            colourGiven_ = false;
            colour_ = 0;
            break;
        default:
            break;
        }
    }

    void SkipBinary(std::int64_t count)
    {
        // Negative counts are ruled out first, because the conversion to unsigned would make them
        // huge. Comparing with the bytes left avoids an addition that could overflow.
        if (count < 0 || static_cast<std::uint64_t>(count) > bytes_.size() - at_) {
            failed_ = true;
            return;
        }
        at_ += static_cast<std::size_t>(count);
    }

    void SetColourComponent(char16_t shift, std::int64_t value)
    {
        const COLORREF component = static_cast<COLORREF>(std::clamp<std::int64_t>(value, 0, 255));
        // Clears the component's byte and then sets it, so a repeated component replaces the
        // earlier one. With red at 255, a green of 128 and shift 8 turns 0x0000FF into 0x0080FF.
        colour_ = (colour_ & ~(COLORREF{0xFF} << shift)) | (component << shift);
        colourGiven_ = true;
    }

    void EndColourEntry()
    {
        // An entry without components, such as a lone semicolon at the start, is stored as
        // automatic and still takes up an index. Entries past the limit are dropped, which leaves
        // the earlier indexes unchanged.
        if (colours_.size() < kMaxColourEntries)
            colours_.push_back(colourGiven_ ? std::optional<COLORREF>(colour_) : std::nullopt);
        colourGiven_ = false;
        colour_ = 0;
    }

    void Symbol(char16_t character)
    {
        if (!TakeSkipped() && Current().destination == Destination::Text)
            Append(std::u16string(1, character));
    }

    void FlushBytes()
    {
        if (pendingBytes_.empty())
            return;
        // The buffer must be empty before Append runs, because Append calls this method again;
        // otherwise the two would call each other without end.
        const std::string bytes = std::move(pendingBytes_);
        pendingBytes_.clear();
        Append(DecodeBytes(bytes, codePage_));
    }

    void Append(const std::u16string& text)
    {
        // Bytes still waiting come earlier in the document than this text, so they are stored
        // first to keep the order.
        FlushBytes();
        if (text.empty())
            return;
        const RichTextFormat& format = Current().format;
        // Text continues the last run while the format is equal, so control words that change
        // nothing in the end do not split it.
        if (runs_.empty() || !(runs_.back().format == format))
            runs_.push_back({format, {}});
        runs_.back().text += text;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
    std::vector<Group> groups_;
    std::vector<std::optional<COLORREF>> colours_;
    COLORREF colour_ = 0;  // the colour table entry being read
    bool colourGiven_ = false;
    std::string pendingBytes_;
    UINT codePage_ = CP_ACP;
    std::int64_t skipPending_ = 0;
    std::vector<RichTextRun> runs_;
};

} // namespace

std::optional<std::vector<RichTextRun>> ReadRtf(std::string_view bytes)
{
    return RtfReader(bytes).Read();
}

std::u16string ReadPlainText(std::u16string_view text)
{
    std::u16string model;
    model.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char16_t unit = text[i];
        // The carriage return of a pair is dropped and the line feed after it writes the break:
        // "a\r\nb" becomes three units. A carriage return on its own is turned into a break below.
        // The result is never longer than the input, so the space reserved above is enough.
        if (unit == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
            continue;
        if (unit == u'\r' || unit == u'\n')
            model += u'\n';
        else if (unit == u'\v')
            model += kLineBreak;
        else if (unit != u'\0')
            model += unit;
    }
    return model;
}

} // namespace platform::window
