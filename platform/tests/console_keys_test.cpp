// Terminal bytes to key records.
#include "../src/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using platform::console::KeyDecoder;

// One input and the values that both of its records must carry; the down and up records differ
// only in bKeyDown.
struct KeyCase {
    const char* name;
    std::string_view bytes;
    WORD vk;
    char16_t ch;
    DWORD state;
};

// The decoder reports Ctrl and Alt as the left-hand keys, since terminal bytes do not tell the
// sides apart.
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED, kAlt = LEFT_ALT_PRESSED, kShift = SHIFT_PRESSED, kExt = ENHANCED_KEY;

// In the CSI forms the number after the semicolon is 1 plus the modifier bits: Shift 1, Alt 2,
// Ctrl 4. So 5 is Ctrl, 7 is Ctrl with Alt, and 2 is Shift.
const KeyCase kKeyCases[] = {
    {"letter", "a", 'A', u'a', 0},
    {"capital", "Q", 'Q', u'Q', kShift},
    {"digit", "7", '7', u'7', 0},
    {"utf8_two_bytes", "\xc3\xa9", 0, u'\u00e9', 0},
    {"utf8_three_bytes", "\xe2\x82\xac", 0, u'\u20ac', 0},
    {"enter", "\r", VK_RETURN, 13, 0},
    {"backspace_del", "\x7f", VK_BACK, 8, 0},
    {"tab", "\t", VK_TAB, 9, 0},
    {"ctrl_c", "\x03", 'C', 3, kCtrl},
    {"ctrl_backslash", "\x1c", 0xDC, 0x1C, kCtrl},
    {"up", "\x1b[A", VK_UP, 0, kExt},
    {"left_ss3", "\x1bOD", VK_LEFT, 0, kExt},
    {"ctrl_right", "\x1b[1;5C", VK_RIGHT, 0, kExt | kCtrl},
    {"home", "\x1b[H", VK_HOME, 0, kExt},
    {"end_tilde", "\x1b[4~", VK_END, 0, kExt},
    {"insert", "\x1b[2~", VK_INSERT, 0, kExt},
    {"shift_delete", "\x1b[3;2~", VK_DELETE, 0, kExt | kShift},
    {"page_up", "\x1b[5~", VK_PRIOR, 0, kExt},
    {"page_down", "\x1b[6~", VK_NEXT, 0, kExt},
    {"f1", "\x1bOP", VK_F1, 0, 0},
    {"f4", "\x1bOS", VK_F4, 0, 0},
    {"f5", "\x1b[15~", VK_F5, 0, 0},
    {"f12", "\x1b[24~", VK_F12, 0, 0},
    {"ctrl_alt_f2", "\x1b[1;7Q", VK_F2, 0, kCtrl | kAlt},
    {"shift_f10", "\x1b[21;2~", VK_F10, 0, kShift},
    {"shift_tab", "\x1b[Z", VK_TAB, 9, kShift},
    {"alt_x", "\x1bx", 'X', u'x', kAlt},
};

class KeyDecoding : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, GivesKeyDownThenKeyUp)
{
    const KeyCase& c = GetParam();
    KeyDecoder decoder;
    const std::vector<INPUT_RECORD> records = decoder.Feed(c.bytes);
    // An assertion that ends the test, because the loop below indexes both records.
    ASSERT_EQ(records.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        const KEY_EVENT_RECORD& key = records[i].Event.KeyEvent;
        EXPECT_EQ(records[i].EventType, KEY_EVENT);
        EXPECT_EQ(key.bKeyDown, i == 0 ? TRUE : FALSE);
        EXPECT_EQ(key.wRepeatCount, 1);
        EXPECT_EQ(key.wVirtualKeyCode, c.vk);
        EXPECT_EQ(key.uChar.UnicodeChar, c.ch);
        EXPECT_EQ(key.dwControlKeyState, c.state);
    }
    // A complete sequence must leave nothing buffered that could join with the next input.
    EXPECT_FALSE(decoder.Pending());
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyDecoding, testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeyDecoder, SequencesSplitAcrossReadsWait)
{
    KeyDecoder decoder;
    EXPECT_TRUE(decoder.Feed("\x1b[1;").empty());
    EXPECT_TRUE(decoder.Pending());
    // The held bytes and these two make ESC [ 1 ; 2 A, which is Shift with Up.
    const auto records = decoder.Feed("2A");
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Event.KeyEvent.wVirtualKeyCode, VK_UP);
    // Two of the three bytes of U+20AC are held without a record; the third completes the
    // character.
    EXPECT_TRUE(decoder.Feed("\xe2\x82").empty());
    EXPECT_EQ(decoder.Feed("\xac").size(), 2u);
}

TEST(KeyDecoder, LoneEscapeIsAKeyOnlyAfterTheTimeout)
{
    KeyDecoder decoder;
    // Escape also begins the longer sequences, so the byte alone is held until Expire says that no
    // more is coming.
    EXPECT_TRUE(decoder.Feed("\x1b").empty());
    const auto records = decoder.Expire();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].Event.KeyEvent.wVirtualKeyCode, VK_ESCAPE);
    EXPECT_EQ(records[0].Event.KeyEvent.uChar.UnicodeChar, 27);
    EXPECT_FALSE(decoder.Pending());
}

TEST(KeyDecoder, HostileBytesAreDropped)
{
    // One decoder takes the whole series, so state left over from a rejected input would spoil a
    // later check.
    KeyDecoder decoder;
    // An unknown sequence, an invalid UTF-8 byte, an overlong form and a runaway CSI give nothing.
    EXPECT_TRUE(decoder.Feed("\x1b[99~").empty());
    EXPECT_TRUE(decoder.Feed("\xff").empty());
    EXPECT_TRUE(decoder.Feed("\xc0\xaf").empty());
    // Forty digits without a final byte must be given up rather than held, or Pending would stay
    // true and the z below would be taken as the end of the sequence.
    EXPECT_TRUE(decoder.Feed("\x1b[" + std::string(40, '1')).empty());
    EXPECT_FALSE(decoder.Pending());
    EXPECT_EQ(decoder.Feed("z").size(), 2u);
}

TEST(KeyDecoder, SupplementaryCharacterIsTwoUnits)
{
    KeyDecoder decoder;
    // U+1F600 less 0x10000 is 0xF600. Its upper ten bits, 0x3D, give 0xD83D and its lower ten,
    // 0x200, give 0xDE00. Each unit has a down and an up record, so the second unit starts at
    // index 2.
    const auto records = decoder.Feed("\xf0\x9f\x98\x80");
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].Event.KeyEvent.uChar.UnicodeChar, 0xD83D);
    EXPECT_EQ(records[2].Event.KeyEvent.uChar.UnicodeChar, 0xDE00);
}

} // namespace
