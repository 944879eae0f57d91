// FoldStringW: the folds the query output relies on (0xB0: compatibility zone, precomposed, digits), sizes
// and refusals.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// Folding of the compatibility zone feeds composition in the same call: fullwidth e (U+FF45)
// followed by a combining acute becomes e plus accent, then the single U+00E9.
constexpr DWORD kQueryFlags = MAP_FOLDCZONE | MAP_PRECOMPOSED | MAP_FOLDDIGITS;

// The folded text, or "" with the failure's error.
std::u16string Fold(DWORD flags, const std::u16string& text)
{
    // The source length is passed explicitly, so the text may hold anything without a terminator
    // being looked for. A folded text longer than 256 units would come back as "", just like a
    // refusal.
    WCHAR buffer[256];
    const int length = FoldStringW(flags, text.data(), static_cast<int>(text.size()), buffer, 256);
    return std::u16string(buffer, length > 0 ? length : 0);
}

// The label becomes part of the test name, so it must be unique in the table and made of letters,
// digits or underscores.
struct FoldCase {
    const char* label;
    DWORD flags;
    std::u16string text;
    std::u16string folded;
};

const FoldCase kFoldCases[] = {
    {"asciiIsUnchanged", kQueryFlags, u"Restricted values: 1-65535, \"a b\"\r\n\tend", u"Restricted values: 1-65535, \"a b\"\r\n\tend"},
    {"fullwidthFormsFold", kQueryFlags, u"\uFF21\uFF42\uFF11\uFF0B", u"Ab1+"},
    {"halfwidthKatakanaFolds", MAP_FOLDCZONE, u"\uFF76", u"\u30AB"},
    {"ligatureOfTheZoneExpands", MAP_FOLDCZONE, u"\uFB01le", u"file"},
    {"compatibilityIdeographFolds", MAP_FOLDCZONE, u"\uF900", u"\u8C48"},
    {"outsideTheZoneIsKept", kQueryFlags, u"\u00BD \u2122", u"\u00BD \u2122"},
    {"fullwidthLettersKeptWithoutZoneFold", MAP_FOLDDIGITS, u"\uFF21\uFF11", u"\uFF211"},
    {"digitsOfOtherScriptsFold", MAP_FOLDDIGITS, u"\u0660\u0661\u0969\u00B2", u"0132"},
    {"digitsKeptWithoutDigitFold", MAP_FOLDCZONE, u"\u0661\u00B2", u"\u0661\u00B2"},
    {"accentComposes", MAP_PRECOMPOSED, u"e\u0301t\u00E9", u"\u00E9t\u00E9"},
    {"zoneFoldThenComposes", kQueryFlags, u"\uFF45\u0301", u"\u00E9"},
    {"loneSurrogatePasses", kQueryFlags, u"a\xD800" u"b", u"a\xD800" u"b"},
};

class FoldString : public testing::TestWithParam<FoldCase> {};

TEST_P(FoldString, Folds)
{
    const FoldCase& c = GetParam();
    EXPECT_EQ(Fold(c.flags, c.text), c.folded);
}

INSTANTIATE_TEST_SUITE_P(Table, FoldString, testing::ValuesIn(kFoldCases),
                         [](const auto& info) { return std::string(info.param.label); });

TEST(FoldStringSizes, TerminatedSourceAndSizeQueries)
{
    WCHAR buffer[8];
    // With -1 the length is taken up to and including the terminator: A, b and the zero make 3,
    // and the result can be read as a terminated string below.
    EXPECT_EQ(FoldStringW(kQueryFlags, u"\uFF21b", -1, buffer, 8), 3); // the terminator is counted
    EXPECT_EQ(std::u16string(buffer), u"Ab");
    EXPECT_EQ(FoldStringW(kQueryFlags, u"\uFB01", 1, nullptr, 0), 2); // the size needed
    // The ligature needs two units, f and i, so room for one fails instead of giving a cut text.
    EXPECT_EQ(FoldStringW(kQueryFlags, u"\uFB01", 1, buffer, 1), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
}

TEST(FoldStringSizes, Refusals)
{
    WCHAR buffer[8];
    // Three units with the terminator, matching the size 3 passed for it below; what gets the call
    // refused is that source and destination are the same buffer.
    WCHAR same[] = u"ab";
    struct Refusal {
        const char* label;
        std::function<int()> call;
        DWORD error;
    };
    // Each entry spoils one argument of an otherwise ordinary call, so the error can be put down
    // to that argument.
    const Refusal refusals[] = {
        {"no flags", [&] { return FoldStringW(0, u"ab", 2, buffer, 8); }, ERROR_INVALID_FLAGS},
        {"unknown flag", [&] { return FoldStringW(MAP_FOLDCZONE | 0x40, u"ab", 2, buffer, 8); }, ERROR_INVALID_FLAGS},
        {"null source", [&] { return FoldStringW(kQueryFlags, nullptr, 2, buffer, 8); }, ERROR_INVALID_PARAMETER},
        {"empty source", [&] { return FoldStringW(kQueryFlags, u"ab", 0, buffer, 8); }, ERROR_INVALID_PARAMETER},
        {"negative source", [&] { return FoldStringW(kQueryFlags, u"ab", -2, buffer, 8); }, ERROR_INVALID_PARAMETER},
        {"negative destination", [&] { return FoldStringW(kQueryFlags, u"ab", 2, buffer, -1); },
         ERROR_INVALID_PARAMETER},
        {"null destination", [&] { return FoldStringW(kQueryFlags, u"ab", 2, nullptr, 8); }, ERROR_INVALID_PARAMETER},
        {"in place", [&] { return FoldStringW(kQueryFlags, same, 2, same, 3); }, ERROR_INVALID_PARAMETER},
    };
    for (const Refusal& r : refusals) {
        // Clearing the error first keeps one left by the previous entry from passing as this
        // one's.
        SetLastError(0);
        EXPECT_EQ(r.call(), 0) << r.label;
        EXPECT_EQ(GetLastError(), r.error) << r.label;
    }
}

} // namespace
