// UTF-8 to 1252 by the lenient rule: a lead takes its continuation bytes whatever they spell.
#include "zerrit/engine/Cp1252.h"

#include <gtest/gtest.h>

#include <string>

namespace zerrit {
namespace {

// Runs UTF-8 byte strings through Cp1252FromUtf8 and compares the results with exact 1252 bytes,
// where a question mark stands for a character that 1252 lacks, a broken sequence or a byte that
// starts nothing.
TEST(Cp1252FromUtf8, LeadsTakeTheirContinuationsWhateverTheySpell)
{
    // Literals are split where a hex digit would follow an escape, which would otherwise swallow
    // it. The overlong E0 83 A9 carries 0, 3 and 0x29: 3 * 64 + 41 = 233, the byte E9.
    const struct {
        const char* what;
        std::string utf8;
        std::string in1252;
    } cases[] = {
        {"well-formed", "Caf\xC3\xA9 \xE2\x82\xAC \xC5\xA1", "Caf\xE9 \x80 \x9A"},
        {"an unassigned byte's C1 control", "\xC2\x81\xC2\x9D", "\x81\x9D"},
        {"outside the code page", "\xE6\x97\xA5 \xF0\x9F\x98\x80", "? ?"},
        {"an overlong three-byte form spells its byte", "\xE0\x83\xA9", "\xE9"},
        {"an overlong four-byte form spells its byte", "\xF0\x80\x81\x81", "A"},
        {"an encoded surrogate is one character", "\xED\xA0\x80" "x", "?x"},
        {"leads F5 to F7 take three continuations", "\xF5\x80\x80\x80\xF7\xBF\xBF\xBF" "y", "??y"},
        {"C0, C1 and a stray continuation start nothing", "\xC0\xA9\xC1" "z\x80", "???z?"},
        {"F8 to FF start nothing", "\xF8\x88\xFF" "w", "???w"},
        {"the byte that breaks a sequence starts the next", "\xE2\x82" "A\xC3\xC3\xA9", "?A?\xE9"},
        {"a sequence cut by the end", "v\xF0\x9F\x98", "v?"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Cp1252FromUtf8(c.utf8), c.in1252) << c.what;
}

} // namespace
} // namespace zerrit
