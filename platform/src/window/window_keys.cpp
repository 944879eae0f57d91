// The keys of a PC keyboard by the window system's key code (the kernel's key number plus 8), with
// their scan codes and the virtual keys a US layout gives them, and the toolkit's keys for events that
// come without a key code.
#include "window/window_keys.h"

#include <iterator>

namespace platform::window {
namespace {

// Translates key events into virtual keys and scan codes, and a few virtual keys back into toolkit
// keys. KeyCodeOf first asks Placed for the key's position, which is an index into the main block
// or a search of the other keys, and then lets the toolkit key correct letters and keypad digits.
// An event whose key code is in neither table goes through VirtualKeyOfToolkitKey, which tries the
// keypad, letters and digits, function keys, named keys and punctuation in that order. A virtual
// key of 0 means "not found" throughout, so no table may use it for a real key.
struct PlacedKey {
    quint32 keyCode;  // the window system's key code
    BYTE scanCode;
    bool extended;
    WPARAM virtualKey;
};

// Subtracting this from a key code gives the index into kMainBlock: key code 38 becomes 30, the
// entry 'A'.
constexpr quint32 kFirstKeyCode = 8;

// The main block, keys 1 to 88 of the kernel's numbering, whose scan codes are the key numbers.
constexpr WPARAM kMainBlock[] = {
    0,           VK_ESCAPE,    '1',       '2',           '3',       '4',       '5',       '6',
    '7',         '8',          '9',       '0',           VK_OEM_MINUS, VK_OEM_PLUS, VK_BACK, VK_TAB,
    'Q',         'W',          'E',       'R',           'T',       'Y',       'U',       'I',
    'O',         'P',          VK_OEM_4,  VK_OEM_6,      VK_RETURN, VK_CONTROL, 'A',      'S',
    'D',         'F',          'G',       'H',           'J',       'K',       'L',       VK_OEM_1,
    VK_OEM_7,    VK_OEM_3,     VK_SHIFT,  VK_OEM_5,      'Z',       'X',       'C',       'V',
    'B',         'N',          'M',       VK_OEM_COMMA,  VK_OEM_PERIOD, VK_OEM_2, VK_SHIFT, VK_MULTIPLY,
    VK_MENU,     VK_SPACE,     VK_CAPITAL, VK_F1,        VK_F2,     VK_F3,     VK_F4,     VK_F5,
    VK_F6,       VK_F7,        VK_F8,     VK_F9,         VK_F10,    VK_NUMLOCK, VK_SCROLL, VK_HOME,
    VK_UP,       VK_PRIOR,     VK_SUBTRACT, VK_LEFT,     VK_CLEAR,  VK_RIGHT,  VK_ADD,    VK_END,
    VK_DOWN,     VK_NEXT,      VK_INSERT, VK_DELETE,     0,         0,         VK_OEM_102, VK_F11,
    VK_F12,
};

// Keys outside the main block: the extended ones, Pause and the function keys from F13.
constexpr PlacedKey kOtherKeys[] = {
    {96 + kFirstKeyCode, 0x1C, true, VK_RETURN},   {97 + kFirstKeyCode, 0x1D, true, VK_CONTROL},
    {98 + kFirstKeyCode, 0x35, true, VK_DIVIDE},   {99 + kFirstKeyCode, 0x37, true, VK_SNAPSHOT},
    {100 + kFirstKeyCode, 0x38, true, VK_MENU},    {102 + kFirstKeyCode, 0x47, true, VK_HOME},
    {103 + kFirstKeyCode, 0x48, true, VK_UP},      {104 + kFirstKeyCode, 0x49, true, VK_PRIOR},
    {105 + kFirstKeyCode, 0x4B, true, VK_LEFT},    {106 + kFirstKeyCode, 0x4D, true, VK_RIGHT},
    {107 + kFirstKeyCode, 0x4F, true, VK_END},     {108 + kFirstKeyCode, 0x50, true, VK_DOWN},
    {109 + kFirstKeyCode, 0x51, true, VK_NEXT},    {110 + kFirstKeyCode, 0x52, true, VK_INSERT},
    {111 + kFirstKeyCode, 0x53, true, VK_DELETE},  {119 + kFirstKeyCode, 0x45, false, VK_PAUSE},
    {125 + kFirstKeyCode, 0x5B, true, VK_LWIN},    {126 + kFirstKeyCode, 0x5C, true, VK_RWIN},
    {127 + kFirstKeyCode, 0x5D, true, VK_APPS},    {183 + kFirstKeyCode, 0x64, false, VK_F13},
    {184 + kFirstKeyCode, 0x65, false, VK_F14},    {185 + kFirstKeyCode, 0x66, false, VK_F15},
    {186 + kFirstKeyCode, 0x67, false, VK_F16},    {187 + kFirstKeyCode, 0x68, false, VK_F17},
    {188 + kFirstKeyCode, 0x69, false, VK_F18},    {189 + kFirstKeyCode, 0x6A, false, VK_F19},
    {190 + kFirstKeyCode, 0x6B, false, VK_F20},    {191 + kFirstKeyCode, 0x6C, false, VK_F21},
    {192 + kFirstKeyCode, 0x6D, false, VK_F22},    {193 + kFirstKeyCode, 0x6E, false, VK_F23},
    {194 + kFirstKeyCode, 0x76, false, VK_F24},
};

// Several toolkit keys can share one virtual key (Key_Tab and Key_Backtab both give VK_TAB), so
// the pairs are unique from toolkit key to virtual key but not the other way round.
struct NamedKey {
    int qtKey;
    WPARAM virtualKey;
};

// The keys the toolkit names, and QtKeyOfVirtualKey's keys back.
constexpr NamedKey kNamedKeys[] = {
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},         {Qt::Key_Backtab, VK_TAB},
    {Qt::Key_Return, VK_RETURN},   {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},        {Qt::Key_AltGr, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_CapsLock, VK_CAPITAL}, {Qt::Key_Escape, VK_ESCAPE},
    {Qt::Key_Space, VK_SPACE},     {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},       {Qt::Key_Left, VK_LEFT},
    {Qt::Key_Up, VK_UP},           {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Print, VK_SNAPSHOT},  {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_Clear, VK_CLEAR},     {Qt::Key_Meta, VK_LWIN},       {Qt::Key_Menu, VK_APPS},
    {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
};

// The punctuation of a US layout, unshifted and shifted, and its virtual keys.
constexpr NamedKey kPunctuation[] = {
    {Qt::Key_Semicolon, VK_OEM_1},     {Qt::Key_Colon, VK_OEM_1},      {Qt::Key_Equal, VK_OEM_PLUS},
    {Qt::Key_Plus, VK_OEM_PLUS},       {Qt::Key_Comma, VK_OEM_COMMA},  {Qt::Key_Less, VK_OEM_COMMA},
    {Qt::Key_Minus, VK_OEM_MINUS},     {Qt::Key_Underscore, VK_OEM_MINUS}, {Qt::Key_Period, VK_OEM_PERIOD},
    {Qt::Key_Greater, VK_OEM_PERIOD},  {Qt::Key_Slash, VK_OEM_2},      {Qt::Key_Question, VK_OEM_2},
    {Qt::Key_QuoteLeft, VK_OEM_3},     {Qt::Key_AsciiTilde, VK_OEM_3}, {Qt::Key_BracketLeft, VK_OEM_4},
    {Qt::Key_BraceLeft, VK_OEM_4},     {Qt::Key_Backslash, VK_OEM_5},  {Qt::Key_Bar, VK_OEM_5},
    {Qt::Key_BracketRight, VK_OEM_6},  {Qt::Key_BraceRight, VK_OEM_6}, {Qt::Key_Apostrophe, VK_OEM_7},
    {Qt::Key_QuoteDbl, VK_OEM_7},      {Qt::Key_Exclam, '1'},          {Qt::Key_At, '2'},
    {Qt::Key_NumberSign, '3'},         {Qt::Key_Dollar, '4'},          {Qt::Key_Percent, '5'},
    {Qt::Key_AsciiCircum, '6'},        {Qt::Key_Ampersand, '7'},       {Qt::Key_Asterisk, '8'},
    {Qt::Key_ParenLeft, '9'},          {Qt::Key_ParenRight, '0'},
};

// The keypad's operators and, with Num Lock on, digits and decimal sign.
constexpr NamedKey kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY}, {Qt::Key_Plus, VK_ADD},     {Qt::Key_Minus, VK_SUBTRACT},
    {Qt::Key_Slash, VK_DIVIDE},      {Qt::Key_Period, VK_DECIMAL}, {Qt::Key_Comma, VK_DECIMAL},
};

// Linear search for the first match. The array is taken by reference so that its length is
// deduced, and 0 reports a key the table lacks.
template <std::size_t N>
WPARAM Find(const NamedKey (&table)[N], int qtKey)
{
    for (const NamedKey& named : table)
        if (named.qtKey == qtKey)
            return named.virtualKey;
    return 0;
}

// The toolkit numbers its letter keys like the ASCII capitals, as virtual keys do, so a key that
// passes this test can be cast to a virtual key unchanged.
bool IsLetter(int qtKey)
{
    return qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z;
}

// Key_0 to Key_9 have the ASCII values of the digits, so they serve directly as virtual keys, or
// as an offset from VK_NUMPAD0 for the keypad.
bool IsDigit(int qtKey)
{
    return qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9;
}

// The virtual key of a toolkit key alone (an event without a key code).
WPARAM VirtualKeyOfToolkitKey(int qtKey, Qt::KeyboardModifiers modifiers)
{
    // The keypad has to be tried first, because its keys share toolkit keys with the main block:
    // Key_5 gives VK_NUMPAD5 with the modifier and '5' without it, Key_Minus gives VK_SUBTRACT or
    // VK_OEM_MINUS. Keypad keys that match nothing here, such as Key_Enter, go on to the general
    // tables.
    if (modifiers & Qt::KeypadModifier) {
        if (IsDigit(qtKey))
            return VK_NUMPAD0 + static_cast<WPARAM>(qtKey - Qt::Key_0);
        if (const WPARAM key = Find(kKeypad, qtKey))
            return key;
    }
    if (IsLetter(qtKey) || IsDigit(qtKey))
        return static_cast<WPARAM>(qtKey);
    // Both numberings run without gaps from F1 to F24, so the distance carries over: Key_F5 is 4
    // past Key_F1 and gives VK_F1 + 4.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return VK_F1 + static_cast<WPARAM>(qtKey - Qt::Key_F1);
    if (const WPARAM key = Find(kNamedKeys, qtKey))
        return key;
    // A shifted character finds the key that types it on a US layout, for example Key_Exclam gives
    // '1'. A key unknown here as well leaves the result at 0.
    return Find(kPunctuation, qtKey);
}

// The keypad keys that Num Lock turns into digits: the virtual key follows what the key does now.
WPARAM KeypadKey(BYTE scanCode, int qtKey)
{
    // Scan codes 0x47 to 0x53 are the keypad block. 0x4A and 0x4E inside it are minus and plus,
    // which Num Lock doesn't change, so their table entries stand.
    if (scanCode < 0x47 || scanCode > 0x53 || scanCode == 0x4A || scanCode == 0x4E)
        return 0;
    // With Num Lock on, the key at 0x47 arrives as Key_7 and becomes VK_NUMPAD7. With it off the
    // event names Key_Home, 0 is returned and the caller keeps VK_HOME from the main block.
    if (IsDigit(qtKey))
        return VK_NUMPAD0 + static_cast<WPARAM>(qtKey - Qt::Key_0);
    // The layout decides whether the decimal key types a period or a comma; both are the same
    // virtual key.
    if (qtKey == Qt::Key_Period || qtKey == Qt::Key_Comma)
        return VK_DECIMAL;
    return 0;
}

// Fills code only when it returns true; on failure the caller's value is left as it was.
bool Placed(quint32 keyCode, KeyCode& code)
{
    // The subtraction is unsigned and wraps for key codes below 8, which is why the next condition
    // checks keyCode itself before number is trusted as an index.
    const quint32 number = keyCode - kFirstKeyCode;
    if (keyCode >= kFirstKeyCode && number < std::size(kMainBlock) && kMainBlock[number] != 0) {
        // The index doubles as the scan code and fits a BYTE, since the block ends at 88. Key code
        // 38 gives number 30, so the result is 'A' with scan code 0x1E.
        code = KeyCode{kMainBlock[number], static_cast<BYTE>(number), false};
        return true;
    }
    // Reached for numbers past the main block and for its zero entries. Key code 104 is number 96
    // and is found here as the extended VK_RETURN with scan code 0x1C.
    for (const PlacedKey& placed : kOtherKeys) {
        if (placed.keyCode == keyCode) {
            code = KeyCode{placed.virtualKey, placed.scanCode, placed.extended};
            return true;
        }
    }
    return false;
}

} // namespace

KeyCode KeyCodeOf(const QKeyEvent& key)
{
    const int qtKey = key.key();
    KeyCode code;
    if (Placed(key.nativeScanCode(), code)) {
        // The layout moves letters but not scan codes: on a French keyboard the key at number 16
        // reports Key_A, so the table's 'Q' is replaced by 'A' while scan code 0x10 stays. If the
        // toolkit key isn't a Latin letter, the US letter of that place remains.
        if (IsLetter(qtKey))
            code.virtualKey = static_cast<WPARAM>(qtKey);
        // The separate arrow and editing keys have the same scan codes as the keypad and differ
        // only in the extended flag, so they must be kept from turning into digits.
        if (const WPARAM keypad = KeypadKey(code.scanCode, qtKey); keypad && !code.extended)
            code.virtualKey = keypad;
        return code;
    }
    // No place is known, so the scan code stays 0 and the extended flag false; only the virtual
    // key can be worked out.
    code.virtualKey = VirtualKeyOfToolkitKey(qtKey, key.modifiers());
    if (code.virtualKey == 0 && !key.text().isEmpty())
        code.virtualKey = VK_PACKET;
    return code;
}

int QtKeyOfVirtualKey(WPARAM virtualKey)
{
    if (virtualKey >= VK_F1 && virtualKey <= VK_F24)
        return Qt::Key_F1 + static_cast<int>(virtualKey - VK_F1);
    // Each virtual key listed here occurs once in kNamedKeys, so searching that table backwards
    // has one possible answer. Keys such as VK_BACK, VK_TAB and VK_RETURN, which produce
    // characters, fall to the default.
    switch (virtualKey) {
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    case VK_INSERT:
    case VK_DELETE:
    case VK_APPS:
        for (const NamedKey& named : kNamedKeys)
            if (named.virtualKey == virtualKey)
                return named.qtKey;
        return 0;
    default:
        return 0;
    }
}

Qt::KeyboardModifiers HeldModifiers()
{
    Qt::KeyboardModifiers held;
    // GetKeyState sets the high bit of its signed result while the key is down, so the sign is the
    // test; the low bit is only the toggle state.
    if (GetKeyState(VK_SHIFT) < 0)
        held |= Qt::ShiftModifier;
    if (GetKeyState(VK_CONTROL) < 0)
        held |= Qt::ControlModifier;
    return held;
}

} // namespace platform::window
