// The key decoder: bytes are checked here, where they enter; a sequence longer than any known one,
// or an invalid UTF-8 byte, is dropped.
#include "console/key_decoder.h"

#include "codec/Utf16.h"
#include "codec/Utf8.h"

#include <optional>

namespace platform::console {
namespace {

// Turns raw terminal bytes into key-down and key-up records. Feed appends to m_pending and takes
// whole items off its front: ParseSequence reads the escape sequences, ParseUtf8 the characters,
// and AddKey writes the records. An item that is cut short stays in m_pending for the next Feed,
// or for Expire once the reader's wait runs out. Nothing here locks, so a decoder belongs to one
// thread, as the one in ReadLoop does.
constexpr std::size_t kMaxSequence = 16;
constexpr DWORD kEnhanced = ENHANCED_KEY;

struct Key {
    WORD vk;
    char16_t ch;
    DWORD state;
};

struct NamedKey {
    char code; // final byte of CSI/SS3, or 0 for tilde codes
    int number; // tilde number, or 0
    WORD vk;
    DWORD state;
};

// CSI and SS3 final bytes, and CSI tilde numbers.
constexpr NamedKey kNamedKeys[] = {
    {'A', 0, VK_UP, kEnhanced},      {'B', 0, VK_DOWN, kEnhanced},    {'C', 0, VK_RIGHT, kEnhanced},
    {'D', 0, VK_LEFT, kEnhanced},    {'H', 0, VK_HOME, kEnhanced},    {'F', 0, VK_END, kEnhanced},
    {'P', 0, VK_F1, 0},              {'Q', 0, VK_F2, 0},              {'R', 0, VK_F3, 0},
    {'S', 0, VK_F4, 0},              {'Z', 0, VK_TAB, SHIFT_PRESSED},
    {0, 1, VK_HOME, kEnhanced},      {0, 2, VK_INSERT, kEnhanced},    {0, 3, VK_DELETE, kEnhanced},
    {0, 4, VK_END, kEnhanced},       {0, 5, VK_PRIOR, kEnhanced},     {0, 6, VK_NEXT, kEnhanced},
    {0, 7, VK_HOME, kEnhanced},      {0, 8, VK_END, kEnhanced},       {0, 11, VK_F1, 0},
    {0, 12, VK_F2, 0},               {0, 13, VK_F3, 0},               {0, 14, VK_F4, 0},
    {0, 15, VK_F5, 0},               {0, 17, VK_F6, 0},               {0, 18, VK_F7, 0},
    {0, 19, VK_F8, 0},               {0, 20, VK_F9, 0},               {0, 21, VK_F10, 0},
    {0, 23, VK_F11, 0},              {0, 24, VK_F12, 0},
};

// Control characters that are keys of their own; the others are Ctrl with a letter.
struct ControlKey {
    unsigned char byte;
    WORD vk;
    char16_t ch;
    DWORD state;
};
// ControlOrByte searches this table before its Ctrl+letter rule, because 0x08, 0x09, 0x0A and 0x0D
// also lie between 0x01 and 0x1A: without its entry Tab would come out as Ctrl+I. The 0x1C entry
// needs both its character and its Ctrl state, since QueueKeys recognises Ctrl+Break by them.
constexpr ControlKey kControlKeys[] = {
    {0x00, VK_SPACE, 0, LEFT_CTRL_PRESSED}, {0x08, VK_BACK, 8, 0},   {0x09, VK_TAB, 9, 0},
    {0x0A, VK_RETURN, 10, LEFT_CTRL_PRESSED}, {0x0D, VK_RETURN, 13, 0}, {0x1B, VK_ESCAPE, 27, 0},
    {0x1C, 0xDC, 0x1C, LEFT_CTRL_PRESSED},  {0x1D, 0xDD, 0x1D, LEFT_CTRL_PRESSED},
    {0x1E, '6', 0x1E, LEFT_CTRL_PRESSED},   {0x1F, 0xBD, 0x1F, LEFT_CTRL_PRESSED},
    {0x7F, VK_BACK, 8, 0},
};

// xterm modifier parameter (1 + bits: shift 1, alt 2, ctrl 4) to control-key state.
DWORD ModifierState(int parameter)
{
    // A missing parameter arrives as 0 and means no modifier, like 1. Parameter 6 gives bits 5, so
    // Shift and Ctrl.
    const int bits = parameter > 1 ? parameter - 1 : 0;
    DWORD state = 0;
    if (bits & 1)
        state |= SHIFT_PRESSED;
    if (bits & 2)
        state |= LEFT_ALT_PRESSED;
    if (bits & 4)
        state |= LEFT_CTRL_PRESSED;
    return state;
}

// Letters and digits have virtual keys equal to their upper-case ASCII codes; 0 stands for a
// character given no virtual key here.
WORD VirtualKeyOfCharacter(char32_t c)
{
    if (c >= 'a' && c <= 'z')
        return WORD(c - 'a' + 'A');
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return WORD(c);
    if (c == ' ')
        return VK_SPACE;
    return 0;
}

DWORD ShiftOfCharacter(char32_t c) { return c >= 'A' && c <= 'Z' ? SHIFT_PRESSED : 0; }

void AddKey(const Key& key, std::vector<INPUT_RECORD>& out)
{
    INPUT_RECORD record{};
    record.EventType = KEY_EVENT;
    KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    k.bKeyDown = TRUE;
    k.wRepeatCount = 1;
    k.wVirtualKeyCode = key.vk;
    k.uChar.UnicodeChar = key.ch;
    k.dwControlKeyState = key.state;
    out.push_back(record);
    // push_back copied the record, so clearing the flag through k affects only the second, key-up
    // copy.
    k.bKeyDown = FALSE;
    out.push_back(record);
}

Key ControlOrByte(unsigned char byte, DWORD extraState)
{
    for (const ControlKey& key : kControlKeys)
        if (key.byte == byte)
            return {key.vk, key.ch, key.state | extraState};
    // Byte 0x03 becomes 'A' + 3 - 1 = 'C' with character 3 and Ctrl, the form QueueKeys looks for.
    if (byte >= 0x01 && byte <= 0x1A) // Ctrl+A .. Ctrl+Z
        return {WORD('A' + byte - 1), char16_t(byte), LEFT_CTRL_PRESSED | extraState};
    return {VirtualKeyOfCharacter(byte), char16_t(byte), ShiftOfCharacter(byte) | extraState};
}

void AddCharacter(char32_t c, DWORD extraState, std::vector<INPUT_RECORD>& out)
{
    if (c < 0x80) {
        AddKey(ControlOrByte(static_cast<unsigned char>(c), extraState), out);
        return;
    }
    if (c < codec::kFirstSupplementary) {
        AddKey({0, char16_t(c), extraState}, out);
        return;
    }
    // One code point beyond 16 bits becomes two keys, so four records, high surrogate first.
    const codec::SurrogatePair pair = codec::SplitSurrogates(c);
    AddKey({0, pair.high, extraState}, out);
    AddKey({0, pair.low, extraState}, out);
}

enum class Parse { Done, NeedMore, Invalid };

// A UTF-8 character at the start of `bytes`: its length, or NeedMore / Invalid.
Parse ParseUtf8(std::string_view bytes, char32_t& c, std::size_t& length)
{
    const codec::Utf8Char decoded = codec::DecodeUtf8Char(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    if (decoded.status == codec::Utf8Status::Incomplete)
        return Parse::NeedMore;
    if (decoded.status == codec::Utf8Status::Malformed)
        return Parse::Invalid;
    c = decoded.codePoint;
    length = decoded.length;
    return Parse::Done;
}

// An escape sequence after ESC at bytes[0]: CSI (ESC [) or SS3 (ESC O) with parameters.
Parse ParseSequence(std::string_view bytes, std::size_t& length, std::optional<Key>& key)
{
    // Feed calls this only when at least two bytes are there, so bytes[1] exists.
    const char kind = bytes[1];
    int numbers[2] = {0, 0};
    int count = 0;
    for (std::size_t i = 2; i < bytes.size(); ++i) {
        const char b = bytes[i];
        if (b >= '0' && b <= '9') {
            if (count == 0)
                count = 1;
            // Digits stop counting once a value reaches 1000, so it stays at or below 9999 and
            // cannot overflow; parameters after the second are skipped.
            if (count <= 2 && numbers[count - 1] < 1000)
                numbers[count - 1] = numbers[count - 1] * 10 + (b - '0');
            continue;
        }
        if (b == ';') {
            count = count == 0 ? 2 : count + 1;
            continue;
        }
        // Set before the range check, so that Feed can drop an invalid sequence up to and
        // including the offending byte.
        length = i + 1;
        if (b < 0x40 || b > 0x7E)
            return Parse::Invalid;
        // ESC [ 1 ; 5 A gives final 'A', number 0 and modifier parameter 5: Ctrl+Up. ESC [ 3 ~
        // gives code 0 and number 3: Delete.
        const int number = b == '~' ? numbers[0] : 0;
        const char final = b == '~' ? 0 : b;
        const DWORD modifiers = ModifierState(b == '~' || kind == 'O' ? numbers[1] : (count >= 2 ? numbers[1] : 0));
        for (const NamedKey& named : kNamedKeys)
            if (named.code == final && named.number == number) {
                const char16_t ch = named.vk == VK_TAB ? u'\t' : 0;
                key = Key{named.vk, ch, named.state | modifiers};
                return Parse::Done;
            }
        return Parse::Done; // a sequence of no key we know: dropped
    }
    // No final byte yet: up to 16 bytes, ESC included, wait for more. Beyond that length is still
    // 0, which makes Feed drop everything pending.
    return bytes.size() > kMaxSequence ? Parse::Invalid : Parse::NeedMore;
}

} // namespace

std::vector<INPUT_RECORD> KeyDecoder::Feed(std::string_view bytes)
{
    m_pending.append(bytes);
    std::vector<INPUT_RECORD> out;
    // A view into m_pending, so the string must not change until the loop ends.
    std::string_view rest = m_pending;
    while (!rest.empty()) {
        if (rest[0] == '\x1b') {
            if (rest.size() == 1)
                break; // a lone Esc waits for the time-out
            if (rest[1] == '[' || rest[1] == 'O') {
                std::size_t length = 0;
                std::optional<Key> key;
                const Parse parse = ParseSequence(rest, length, key);
                if (parse == Parse::NeedMore)
                    break;
                if (parse == Parse::Invalid)
                    length = length ? length : rest.size();
                if (key)
                    AddKey(*key, out);
                rest.remove_prefix(length);
                continue;
            }
            // Esc before a character: that character with Alt.
            char32_t c = 0;
            std::size_t length = 0;
            // A second Esc comes through here too and gives Esc with Alt, taking both bytes.
            const Parse parse = ParseUtf8(rest.substr(1), c, length);
            if (parse == Parse::NeedMore)
                break;
            if (parse == Parse::Done)
                AddCharacter(c, LEFT_ALT_PRESSED, out);
            rest.remove_prefix(1 + (parse == Parse::Done ? length : 1));
            continue;
        }
        char32_t c = 0;
        std::size_t length = 0;
        const Parse parse = ParseUtf8(rest, c, length);
        if (parse == Parse::NeedMore)
            break;
        if (parse == Parse::Done)
            AddCharacter(c, 0, out);
        // An invalid byte is dropped alone, so decoding resumes at the very next one.
        rest.remove_prefix(parse == Parse::Done ? length : 1);
    }
    // rest is now the unread tail; only the bytes before it are erased.
    m_pending.erase(0, m_pending.size() - rest.size());
    return out;
}

std::vector<INPUT_RECORD> KeyDecoder::Expire()
{
    std::vector<INPUT_RECORD> out;
    if (m_pending == "\x1b")
        AddKey(ControlOrByte(0x1b, 0), out);
    // Clearing also makes Pending() false, so the reader goes back to its longer wait.
    m_pending.clear();
    return out;
}

} // namespace platform::console
