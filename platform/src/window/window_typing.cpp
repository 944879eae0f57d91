// What keys type: the text of each key press is kept under the time stamp of its key message until
// TranslateMessage turns it into character messages; dead keys wait there for the next key as the
// keyboard layout does (WM_DEADCHAR, then the composed character, or the accent and the character when
// they do not compose). Character and key messages that reach a default procedure become the widget's
// own key events: the bytes of WM_CHAR, one a message as a subclass sees them, wait in their window until
// they make a character, which the widget then gets whole.
#include "window/window_input.h"

#include "window/window_keys.h"

#include "kernel/codepage_registry.h"

#include "codec/BigEndian.h"
#include "codec/Utf16.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <map>
#include <string_view>

namespace platform::window {
namespace {

struct TypedKey {
    std::u16string text;
    char16_t deadMark = 0;  // the combining mark of a dead key
};

std::map<DWORD, TypedKey>& TypedKeys()
{
    static std::map<DWORD, TypedKey> keys;
    return keys;
}

// The combining mark a dead key puts on the next character, and the accent it types alone.
struct DeadKey {
    int qtKey;
    char16_t mark;
    char16_t accent;
};

constexpr DeadKey kDeadKeys[] = {
    {Qt::Key_Dead_Grave, 0x0300, u'`'},        {Qt::Key_Dead_Acute, 0x0301, 0x00B4},
    {Qt::Key_Dead_Circumflex, 0x0302, u'^'},   {Qt::Key_Dead_Tilde, 0x0303, u'~'},
    {Qt::Key_Dead_Macron, 0x0304, 0x00AF},     {Qt::Key_Dead_Breve, 0x0306, 0x02D8},
    {Qt::Key_Dead_Abovedot, 0x0307, 0x02D9},   {Qt::Key_Dead_Diaeresis, 0x0308, 0x00A8},
    {Qt::Key_Dead_Abovering, 0x030A, 0x02DA},  {Qt::Key_Dead_Doubleacute, 0x030B, 0x02DD},
    {Qt::Key_Dead_Caron, 0x030C, 0x02C7},      {Qt::Key_Dead_Cedilla, 0x0327, 0x00B8},
    {Qt::Key_Dead_Ogonek, 0x0328, 0x02DB},
};

char16_t AccentOf(char16_t mark)
{
    for (const DeadKey& dead : kDeadKeys)
        if (dead.mark == mark)
            return dead.accent;
    return mark;
}

// The dead key waiting for the next key, as the keyboard layout keeps it.
char16_t g_pendingDead = 0;

// The dead key's accent on the first character typed after it.
std::u16string Composed(char16_t mark, const std::u16string& text)
{
    const std::u16string accent(1, AccentOf(mark));
    if (text == u" ")
        return accent;
    if (text.empty())
        return text;
    const QString joined = QString::fromStdU16String(text.substr(0, 1)) + QChar(mark);
    const QString composed = joined.normalized(QString::NormalizationForm_C);
    if (composed.size() == 1)
        return composed.toStdU16String() + text.substr(1);
    return accent + text;
}

// A key with Ctrl held: the control characters of the letters (and @ [ \ ] ^ _), as a Windows keyboard
// layout types them, else nothing.
std::string ControlCharacter(WPARAM virtualKey)
{
    if (virtualKey >= 'A' && virtualKey <= 'Z')
        return std::string(1, static_cast<char>(virtualKey - 'A' + 1));
    switch (virtualKey) {
    case VK_OEM_4:
        return "\x1b";
    case VK_OEM_5:
        return "\x1c";
    case VK_OEM_6:
        return "\x1d";
    default:
        return {};
    }
}

// The character's key event: control codes as the keys that type them, text otherwise.
QKeyEvent CharEvent(const std::u16string& text)
{
    const char16_t unit = text.size() == 1 ? text[0] : 0;
    const QString shown = QString::fromStdU16String(text);
    switch (unit) {
    case u'\b':
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, shown);
    case u'\t':
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier, shown);
    case u'\r':
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, shown);
    case 0x1B:
        return QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier, shown);
    default:
        if (unit != 0 && unit < 0x20)
            return QKeyEvent(QEvent::KeyPress, Qt::Key_A + unit - 1, Qt::ControlModifier, shown);
        return QKeyEvent(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, shown);
    }
}

// A single-line edit takes no tab, line break or escape character (the dialog manager and the
// program deal with those keys).
bool Untyped(const QWidget& widget, char16_t unit)
{
    return qobject_cast<const QLineEdit*>(&widget) && (unit == u'\t' || unit == u'\r' || unit == u'\n' || unit == 0x1B);
}

} // namespace

void RecordTypedKey(DWORD stamp, const QKeyEvent& key)
{
    TypedKey typed;
    for (const DeadKey& dead : kDeadKeys)
        if (dead.qtKey == key.key())
            typed.deadMark = dead.mark;
    if (!typed.deadMark) {
        typed.text = key.text().toStdU16String();
        if (typed.text == u"\x7f" && KeyCodeOf(key).virtualKey == VK_DELETE)
            typed.text.clear();  // Delete types nothing
    }
    auto& keys = TypedKeys();
    // Keys the program never translated (the dialog manager took them) are dropped after a while.
    constexpr DWORD kKept = 4096;
    keys.erase(keys.begin(), keys.lower_bound(stamp > kKept ? stamp - kKept : 0));
    if (!typed.text.empty() || typed.deadMark)
        keys[stamp] = typed;
}

KeyTranslation TranslateKey(const MSG& keyDown)
{
    const bool system = keyDown.message == WM_SYSKEYDOWN;
    const UINT character = system ? WM_SYSCHAR : WM_CHAR;
    auto& keys = TypedKeys();
    const auto found = keys.find(keyDown.time);
    if (found == keys.end()) {
        // A key message the program posted itself: what the layout types for it.
        const WPARAM key = keyDown.wParam;
        const bool shift = GetKeyState(VK_SHIFT) < 0;
        if (GetKeyState(VK_CONTROL) < 0)
            return {character, ControlCharacter(key)};
        if (key >= 'A' && key <= 'Z')
            return {character, std::string(1, static_cast<char>(shift ? key : key - 'A' + 'a'))};
        if ((key >= '0' && key <= '9') || key == VK_SPACE || key == VK_BACK || key == VK_TAB || key == VK_RETURN ||
            key == VK_ESCAPE)
            return {character, std::string(1, static_cast<char>(key))};
        return {};
    }
    const TypedKey typed = found->second;
    keys.erase(found);
    if (typed.deadMark) {
        g_pendingDead = typed.deadMark;
        return {static_cast<UINT>(system ? WM_SYSDEADCHAR : WM_DEADCHAR), WideToAnsi(std::u16string(1, AccentOf(typed.deadMark)))};
    }
    std::u16string text = typed.text;
    if (g_pendingDead) {
        text = Composed(g_pendingDead, text);
        g_pendingDead = 0;
    }
    return {character, WideToAnsi(text)};
}

void DeliverKeyDown(WindowObject& window, WPARAM virtualKey)
{
    const int key = QtKeyOfVirtualKey(virtualKey);
    if (!window.widget || key == 0)
        return;
    QKeyEvent event(QEvent::KeyPress, key, HeldModifiers());
    DeliverEvent(window.widget.data(), event);
}

std::u16string CompletedChars(WindowObject& window, WPARAM ansiUnit)
{
    // A double-byte character comes as its lead and trail bytes in one big-endian 16-bit unit.
    unsigned char bytes[2];
    codec::StoreBigEndian16(bytes, static_cast<std::uint16_t>(ansiUnit));
    std::string& pending = window.pendingBytes;
    if (ansiUnit > 0xFF)
        pending += static_cast<char>(bytes[0]);
    pending += static_cast<char>(bytes[1]);
    // The bytes of a character that the next messages may still complete wait; an invalid sequence is
    // one replacement character.
    const CodePage& page = *FindCodePage(CP_ACP);
    const auto* at = reinterpret_cast<const BYTE*>(pending.data());
    std::size_t whole = 0;
    while (whole < pending.size()) {
        const DecodedChar decoded = page.Decode(at + whole, pending.size() - whole);
        if (decoded.incomplete)
            break;
        whole += decoded.length;
    }
    const std::u16string text = AnsiToWide(std::string_view(pending).substr(0, whole));
    pending.erase(0, whole);
    return text;
}

void DeliverTyped(WindowObject& window, const std::u16string& text)
{
    for (std::size_t at = 0; at < text.size() && window.widget;) {
        const bool pair = codec::IsHighSurrogate(text[at]) && at + 1 < text.size() && codec::IsLowSurrogate(text[at + 1]);
        const std::u16string character = text.substr(at, pair ? 2 : 1);
        at += character.size();
        if (Untyped(*window.widget, character[0]))
            continue;
        QKeyEvent event = CharEvent(character);
        DeliverEvent(window.widget.data(), event);
    }
}

void DeliverChar(WindowObject& window, WPARAM ansiUnit)
{
    DeliverTyped(window, CompletedChars(window, ansiUnit));
}

} // namespace platform::window
