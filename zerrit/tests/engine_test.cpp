#include "zerrit/engine/DocumentAnalyzer.h"
#include "zerrit/engine/FreshMemory.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/ResultRows.h"
#include "zerrit/engine/TextRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace zerrit {
namespace {

struct Seen {
    std::uint32_t count;
    std::uint16_t elements;
};

struct Analysis {
    std::map<std::string, Seen> entries;
    AnalysisTotals totals;
};

Analysis Analyse(const std::string& html, AnalysisFilters filters = {})
{
    DocumentAnalyzer analyzer(std::move(filters));
    analyzer.ProcessDocument(html);
    Analysis result{{}, analyzer.Totals()};
    analyzer.Table().Walk([&](const KeywordEntry& e) { result.entries[std::string(e.text)] = {e.count, e.elements}; });
    return result;
}

// One document and what its table must and must not hold.
struct EngineCase {
    const char* name;
    std::string html;
    std::map<std::string, Seen> present;
    std::vector<std::string> absent;
};

const std::vector<EngineCase> kEngineCases = {
    // "," and "." end phrases; a hyphen splits a word.
    {"PhraseEndsAndHyphens", "Hello, world. Big-data.",
     {{"Hello", {1, 0}}, {"world", {1, 0}}, {"Big", {1, 0}}, {"data", {1, 0}}, {"Big data", {1, 0}}},
     {"Hello world", "world Big", "Big-data"}},
    {"HyphenatedWord", "a well-known name", {{"well known", {1, 0}}, {"well known name", {1, 0}}}, {"well-known"}},
    {"Entities", "R&D AT&T caf&eacute;s", {{"RD", {1, 0}}, {"ATT", {1, 0}}, {"cafs", {1, 0}}}, {"R&D"}},
    // Length and stop list look at the word before stripping.
    {"StrippedToStopWord", "(the end)", {{"the", {1, 0}}, {"end", {1, 0}}, {"the end", {1, 0}}}, {}},
    {"StopWordsDropped", "the cat and the hat", {{"cat", {1, 0}}, {"hat", {1, 0}}, {"cat hat", {1, 0}}}, {"the", "and"}},
    {"EmailKeepsDots", "mail me@host.com. now", {{"me@host.com.", {1, 0}}, {"mail me@host.com.", {1, 0}}}, {}},
    {"PlusStays", "c++ rocks", {{"c++", {1, 0}}}, {}},
    {"HeadingAndClosingTag", "<h1>Big Dog</h1> dog.", {{"Dog", {2, kInHeading1}}, {"Big Dog", {1, kInHeading1}}},
     {"Dog dog"}},
    {"TagEndsPhrase", "red <b>car</b>", {{"red", {1, 0}}, {"car", {1, 0}}}, {"red car"}},
    {"TitleAndLink", "<title>Home</title><h2>x <a href=y>Link</a></h2>",
     {{"Home", {1, kInTitle}}, {"Link", {1, kInLink | (kInHeading1 << 1)}}}, {}},
    {"ScriptSkipped", "<script>var big=1;</script>word", {{"word", {1, 0}}}, {"var", "big=1;"}},
    {"ScriptSelfClosed", "<script src=x.js/>word", {{"word", {1, 0}}}, {}},
    {"ScriptUnclosedHidesTheRest", "first <script>var x; more words here", {{"first", {1, 0}}}, {"more", "words"}},
    {"StyleSkipped", "<style>body { color: red }</style><STYLE>p{}</Style>text",
     {{"text", {1, 0}}}, {"body", "color", "red"}},
    {"MetaNameFirst", "<meta name=\"keywords\" content=\"alpha, beta\"><meta name=\"author\" content=\"gamma delta\">",
     {{"alpha", {1, kFromMetaKeywords}}, {"beta", {1, kFromMetaKeywords}}, {"gamma", {1, kFromOtherMeta}},
      {"gamma delta", {1, kFromOtherMeta}}},
     {"alpha beta"}},
    {"MetaDescriptionWins", "<meta name=\"keywords description\" content=\"zeta eta\">", {{"zeta", {1, kFromMetaDescription}}}, {}},
    // CONTENT before NAME: the words are the text before the last NAME, less two bytes.
    {"MetaContentFirst", "<meta content=\"one two\" name=\"description\">",
     {{"content=one", {1, kFromMetaDescription}}, {"two", {1, kFromMetaDescription}}}, {}},
    {"ImageAltFirstTokenOnly", "<img src=\"a.png\" alt=\"Blue sky\"><img src=\"b.png\">",
     {{"Blue", {1, kFromImageAlt}}}, {"sky", "b.png"}},
    {"EmptyTagAndUnbalancedHeading", "<> </h1> <h1>Head</h1> <h1><h1>Deep</h1></h1>",
     {{"Head", {1, 0}}, {"Deep", {1, kInHeading1}}}, {}},
    {"FewerThanFourWords", "alpha beta gamma",
     {{"alpha beta", {1, 0}}, {"beta gamma", {1, 0}}, {"alpha beta gamma", {1, 0}}}, {}},
    {"LastWordsDropped", "alpha beta the of", {{"alpha beta", {1, 0}}}, {"beta the", "alpha beta the"}},
    {"FourWordWindow", "one two three four five",
     {{"one two three four", {1, 0}}, {"two three four five", {1, 0}}, {"three four five", {1, 0}}}, {"one two three four five"}},
    // A longer phrase met again where the phrase a word shorter was.
    {"RepeatedLongPhrases", "Red fox jumps high. red FOX jumps high. Red fox jumps",
     {{"Red fox jumps high", {2, 0}}, {"Red fox jumps", {3, 0}}, {"fox jumps high", {2, 0}}, {"Red fox", {3, 0}}}, {}},
    {"LetterCaseMerges", "Apple apple APPLE", {{"Apple", {3, 0}}, {"Apple apple", {2, 0}}}, {"apple", "APPLE"}},
    // Upper case by the 1252 table: e acute and E acute, s caron and S caron are one word.
    {"Cp1252UpperCase", "caf\xE9 CAF\xC9 \x9Aum \x8AUM", {{"caf\xE9", {2, 0}}, {"\x9Aum", {2, 0}}}, {}},
    {"DocumentEndsAtNul", std::string("before\0after", 12), {{"before", {1, 0}}}, {"after"}},
};

class EngineTable : public ::testing::TestWithParam<EngineCase> {};

TEST_P(EngineTable, CountsWhatTheDocumentHolds)
{
    const EngineCase& c = GetParam();
    const Analysis result = Analyse(c.html);
    for (const auto& [text, seen] : c.present) {
        const auto it = result.entries.find(text);
        ASSERT_NE(it, result.entries.end()) << "missing: " << text;
        EXPECT_EQ(it->second.count, seen.count) << text;
        EXPECT_EQ(it->second.elements, seen.elements) << text;
    }
    for (const std::string& text : c.absent)
        EXPECT_EQ(result.entries.count(text), 0u) << "unexpected: " << text;
}

INSTANTIATE_TEST_SUITE_P(Documents, EngineTable, ::testing::ValuesIn(kEngineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Engine, TotalsCountEveryOccurrenceOnce)
{
    const Analysis result = Analyse("one two three four five one");
    EXPECT_EQ(result.totals.wordsCounted, 6u);
    EXPECT_EQ(result.totals.distinctWords, 5u);
    EXPECT_EQ(result.totals.phrasesCounted, 4u + 3u + 2u + 3u); // the last "one" adds no phrase of its own
    EXPECT_EQ(result.totals.distinctPhrases, 12u);
}

// Words of every length around the eight-byte steps of the scan, each ended by every kind of break and
// with bytes inside that end and lose nothing (a digit, "+", a 1252 letter), in the middle and at the end.
TEST(Engine, WordsEndAtTheirBreakWhateverTheirLength)
{
    const std::vector<std::string> ends = {" ", "\t", "\n", ",", ".", "-", "<b>"};
    for (size_t length = 3; length <= 19; ++length) {
        for (const char inside : {'x', '7', '+', '\xE9'}) {
            std::string word(length, 'w');
            word[length / 2] = inside;
            for (const std::string& end : ends) {
                for (const std::string& tail : {std::string(" last"), std::string()}) {
                    const std::string html = word + end + "zzz" + tail;
                    const Analysis result = Analyse(html);
                    const auto it = result.entries.find(word);
                    ASSERT_NE(it, result.entries.end()) << html;
                    EXPECT_EQ(it->second.count, 1u) << html;
                    EXPECT_EQ(result.entries.count("zzz"), 1u) << html;
                    EXPECT_EQ(result.totals.wordsCounted, tail.empty() ? 2u : 3u) << html;
                }
            }
        }
    }
}

TEST(Engine, ExclusionsAndIgnoreList)
{
    const std::string html = "<title>Home page</title><img alt=Picture><meta name=keywords content=\"metaword\">"
                             "<meta name=description content=\"describes\"> keep drop keep";
    AnalysisFilters filters;
    filters.excludeTitle = filters.excludeAltTag = filters.excludeMetaKeywords = filters.excludeMetaDescription = true;
    filters.ignoredUpper = {"DROP"};
    const Analysis result = Analyse(html, filters);
    for (const char* gone : {"Home", "Home page", "Picture", "metaword", "describes", "drop"})
        EXPECT_EQ(result.entries.count(gone), 0u) << gone;
    EXPECT_EQ(result.entries.at("keep").count, 2u);
    EXPECT_EQ(result.entries.at("keep keep").count, 1u); // a dropped word does not end a phrase
    EXPECT_EQ(result.totals.wordsCounted, 2u);
}

TEST(Engine, APhraseCountsWhereTheExcludedPhraseAWordShorterDoesNot)
{
    // The document word after a META tag goes on the phrase of its words; the phrase of the two META words
    // alone is excluded.
    const std::string meta = "<meta name=\"keywords\" content=\"alpha beta\">";
    AnalysisFilters filters;
    filters.excludeMetaKeywords = true;
    const Analysis result = Analyse("one two. " + meta + "gamma. three four. " + meta + "gamma.", filters);
    EXPECT_EQ(result.entries.count("alpha beta"), 0u);
    EXPECT_EQ(result.entries.at("alpha beta gamma").count, 2u);
}

TEST(Engine, WordsOverTheEntryLimitAreOneEntry)
{
    const std::string longWord(300, 'x');
    const Analysis result = Analyse(longWord + ", " + longWord);
    ASSERT_EQ(result.totals.distinctWords, 1u);
    EXPECT_EQ(result.entries.at(std::string(255, 'x')).count, 2u);
}

TEST(Engine, APhraseOfTheLongestSizeIsOneEntryWithThePhrasesCutToIt)
{
    // Three words of 255 bytes with their blanks, then the same with a longer last word, cut to them.
    const std::string words = std::string(100, 'p') + " " + std::string(100, 'q') + " " + std::string(53, 'r');
    const Analysis result = Analyse(words + ", " + words + "sss, " + words + ".");
    EXPECT_EQ(result.entries.at(words).count, 3u);
    EXPECT_EQ(result.entries.at(words.substr(0, 201)).count, 3u);
}

TEST(Engine, PhrasesStayWholeAcrossTextBlocks)
{
    // Far more words than one block of texts holds, with a word over the entry limit: every block change
    // must carry the words a phrase still joins. The table of many repetitions must hold the texts of a
    // few.
    const std::string pattern = "alpha beta " + std::string(300, 'x') + " gamma, delta-epsilon ";
    const auto texts = [&](int repetitions) {
        std::string html;
        for (int i = 0; i < repetitions; ++i)
            html += pattern;
        const Analysis result = Analyse(html);
        std::vector<std::string> seen;
        for (const auto& [text, counted] : result.entries)
            seen.push_back(text);
        return std::make_pair(seen, result.totals.wordsCounted);
    };
    const auto [few, fewWords] = texts(3);
    const auto [many, manyWords] = texts(5000);
    EXPECT_EQ(manyWords * 3, fewWords * 5000);
    EXPECT_EQ(many, few);
}

TEST(Engine, DeepNestingAndManyTagsDoNotExhaustTheStack)
{
    std::string html;
    for (int i = 0; i < 200000; ++i)
        html += "<b>, ";
    html += "<img alt=,,,,,> last";
    EXPECT_EQ(Analyse(html).entries.at("last").count, 1u);
}

// The stripping as first described: entry by entry, each repeated with the entity removal until nothing
// changes. The one-pass version must give the same words.
std::string StripByRepeatedPasses(std::string w)
{
    const std::string punctuation = ".,-:;*'\")(+_&\xBB\xAB!?";
    const bool emailLike = w.find('@') != std::string::npos && w.find('.') != std::string::npos;
    for (char entry : punctuation) {
        for (bool changed = true; changed;) {
            changed = false;
            const size_t at = w.find(entry);
            if (entry != '+' && !(entry == '.' && emailLike) && at != std::string::npos) {
                w.erase(at, 1);
                changed = true;
            }
            const size_t amp = w.find('&');
            const size_t semi = amp == std::string::npos ? amp : w.find(';', amp);
            if (semi != std::string::npos) {
                w.erase(amp, semi - amp + 1);
                changed = true;
            }
        }
    }
    return w;
}

TEST(TextRules, OnePassStrippingMatchesRepeatedPasses)
{
    const std::string alphabet = "ab.&;@+-,x'(";
    std::mt19937 random(1);
    for (int n = 0; n < 20000; ++n) {
        std::string word;
        for (size_t i = random() % 12; i > 0; --i)
            word += alphabet[random() % alphabet.size()];
        std::string stripped = word;
        StripPunctuation(stripped);
        ASSERT_EQ(stripped, StripByRepeatedPasses(word)) << word;
    }
}

// The first-byte look lets every stop-list entry through, and no word that differs from one in case.
TEST(TextRules, StopListEntriesPassTheFirstByteLook)
{
    const std::string entries = ". , - : ; * ' \" ) ( + _ & \xBB \xAB ! ? a about an and are as at be by com de en for from "
                                "how I in is it la of on or that the this to und was what when where who will with www";
    size_t counted = 0;
    for (size_t start = 0; start < entries.size();) {
        const size_t end = std::min(entries.find(' ', start), entries.size());
        const std::string_view word = std::string_view(entries).substr(start, end - start);
        EXPECT_TRUE(IsStopListEntry(word)) << word;
        EXPECT_TRUE(MayBeStopListEntry(word)) << word;
        counted += 1;
        start = end + 1;
    }
    EXPECT_EQ(counted, 53u);
    for (const std::string_view other : {"The", "AND", "words", "zebra", "With"})
        EXPECT_FALSE(IsStopListEntry(other)) << other;
}

TEST(TextRules, TrimQuotesAndLastPos)
{
    EXPECT_EQ(TrimQuotes("  =\"Blue sky\"' "), "Blue sky");
    EXPECT_EQ(TrimQuotes("\"=' "), "");
    EXPECT_EQ(LastPos("NAME", "NAME x NAME"), 8u);
    EXPECT_EQ(LastPos("NAME", "xNAM"), 0u);
    // Only occurrences starting at or before length mod 256 count.
    EXPECT_EQ(LastPos("AB", std::string(256, ' ') + "AB"), 0u);
    EXPECT_EQ(LastPos("AB", "AB" + std::string(256, ' ')), 1u);
}

TEST(Figures, DensityAndProminence)
{
    DocumentAnalyzer analyzer({});
    analyzer.ProcessDocument("first middle middle last");
    std::map<std::string, KeywordEntry> byText;
    analyzer.Table().Walk([&](const KeywordEntry& e) { byText[std::string(e.text)] = e; });
    const AnalysisTotals& totals = analyzer.Totals();
    EXPECT_DOUBLE_EQ(Density(byText.at("middle"), totals), 50.0);
    EXPECT_DOUBLE_EQ(Prominence(byText.at("first"), totals), 100.0);
    EXPECT_DOUBLE_EQ(Prominence(byText.at("last"), totals), 25.0);
    EXPECT_DOUBLE_EQ(Prominence(byText.at("first middle"), totals), 100.0);
}

TEST(Figures, NoWordsCountedGivesProminenceZero)
{
    AnalysisFilters filters;
    filters.excludeTitle = filters.excludeAltTag = true;
    DocumentAnalyzer analyzer(filters);
    // The ALT word and the title word meet without a tag between them: their phrase has no element bit.
    analyzer.ProcessDocument("<title><img alt=Blue>Sky</title>");
    ASSERT_EQ(analyzer.Totals().wordsCounted, 0u);
    const auto rows = BuildRows(analyzer.Table(), analyzer.Totals(), {0, 100, Display::All});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].keyword, "Blue Sky");
    EXPECT_EQ(rows[0].density, "1.00");
    EXPECT_EQ(rows[0].prominence, "0.00");
}

TEST(Figures, PositionSumsDoNotWrap)
{
    KeywordTable table;
    table.Add("word", 0, 3'000'000'000u);
    table.Add("WORD", 0, 3'000'000'000u);
    int entries = 0;
    table.Walk([&entries](const KeywordEntry& e) {
        ++entries;
        EXPECT_EQ(e.positionSum, 6'000'000'000u);
    });
    EXPECT_EQ(entries, 1); // one entry for both spellings
}

// The entries of a table, in walk order.
std::vector<std::tuple<std::string, std::uint32_t, std::uint16_t, std::uint64_t>> Entries(const KeywordTable& table)
{
    std::vector<std::tuple<std::string, std::uint32_t, std::uint16_t, std::uint64_t>> seen;
    table.Walk([&](const KeywordEntry& e) { seen.emplace_back(e.text, e.count, e.elements, e.positionSum); });
    return seen;
}

TEST(Figures, LaterOccurrencesCountLikeImmediateOnes)
{
    // Enough distinct texts to grow the index, in changing letter case, in two batches: the second meets
    // the texts of the first again, and so does an Add after the last one.
    KeywordTable now, later;
    std::uint32_t newNow = 0, newLater = 0;
    for (std::uint32_t i = 0; i < 12000; ++i) {
        const std::string text = (i % 2 ? "Key " : "kEY ") + std::to_string(i * 7919 % 5000);
        newNow += now.Add(text, static_cast<std::uint16_t>(1u << (i % 12)), i) ? 1 : 0;
        const std::string_view kept = later.Texts().Copy(text);
        later.AddLater(kept, KeywordTable::CaseBlindHash(kept), static_cast<std::uint16_t>(1u << (i % 12)), i, false);
        if (i == 4000)
            newLater += later.Flush();
    }
    newLater += later.Flush();
    EXPECT_EQ(newNow, 5000u);
    EXPECT_EQ(newLater, newNow);
    EXPECT_EQ(later.Size(), now.Size());
    EXPECT_FALSE(now.Add("KEY 17", 0, 12000));
    EXPECT_FALSE(later.Add("KEY 17", 0, 12000));
    EXPECT_TRUE(later.Add("key 5000", 0, 12001));
    EXPECT_TRUE(now.Add("key 5000", 0, 12001));
    EXPECT_EQ(Entries(later), Entries(now));
}

TEST(Figures, ImmediateOccurrencesAmongLaterOnesKeepTheirPlace)
{
    KeywordTable now, later;
    std::uint32_t newLater = 0;
    const auto both = [&](std::uint32_t i) {
        const std::string text = "word" + std::to_string(i * 7 % 50);
        now.Add(text, 0, i);
        const std::string_view kept = later.Texts().Copy(text);
        later.AddLater(kept, KeywordTable::CaseBlindHash(kept), 0, i, false);
    };
    // An Add between later occurrences, and one after a Flush, before and after later ones.
    for (std::uint32_t i = 0; i < 5; ++i)
        both(i);
    now.Add("other", 0, 5);
    later.Add("other", 0, 5);
    for (std::uint32_t i = 6; i < 100; ++i)
        both(i);
    newLater += later.Flush();
    now.Add("another", 0, 100);
    later.Add("another", 0, 100);
    for (std::uint32_t i = 101; i < 300; ++i)
        both(i);
    now.Add("other", 0, 300);
    later.Add("other", 0, 300);
    newLater += later.Flush();
    EXPECT_EQ(newLater, 50u);
    EXPECT_EQ(Entries(later), Entries(now));
}

TEST(Figures, TextsOfOneHashStayApart)
{
    // Texts with one 32-bit hash, each met several times in turn, in changing letter case: one hash, and
    // two hashes whose top bits agree, so that their repeats are looked at together, in turn.
    const std::vector<std::vector<std::string>> cases = {
        {"key63603 word", "KEY37862 word", "key37862 WORD", "other text", "key63603 WORD", "key37862 word",
         "Key63603 word"},
        {"key522243 text", "key3429530 text", "KEY1580083 text", "key4253489 text", "key1580083 TEXT",
         "Key4253489 text", "key522243 Text"},
    };
    for (const std::vector<std::string>& texts : cases) {
        KeywordTable now, later;
        std::set<std::string> upper;
        std::set<std::uint32_t> hashes;
        for (std::uint32_t i = 0; i < texts.size(); ++i) {
            now.Add(texts[i], static_cast<std::uint16_t>(1u << i), i);
            const std::string_view kept = later.Texts().Copy(texts[i]);
            later.AddLater(kept, KeywordTable::CaseBlindHash(kept), static_cast<std::uint16_t>(1u << i), i, false);
            upper.insert(UpperCase1252(texts[i]));
            hashes.insert(KeywordTable::CaseBlindHash(kept));
        }
        EXPECT_LT(hashes.size(), upper.size()) << texts[0];
        EXPECT_EQ(later.Flush(), upper.size()) << texts[0];
        EXPECT_EQ(Entries(later), Entries(now)) << texts[0];
    }
}

TEST(Memory, FreshMemoryIsZeroedWritableToItsEndAndLargeOnesAligned)
{
    for (const size_t bytes : {size_t{1}, size_t{4097}, FreshMemory::kLargePage / 2, FreshMemory::kLargePage + 1,
                               3 * FreshMemory::kLargePage}) {
        FreshMemory memory(bytes);
        unsigned char* const at = memory.As<unsigned char>();
        EXPECT_EQ(at[0] | at[bytes / 2] | at[bytes - 1], 0) << bytes;
        at[0] = at[bytes - 1] = 1;
        if (bytes >= FreshMemory::kLargePage / 2) {
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(at) % FreshMemory::kLargePage, 0u) << bytes;
        }
        FreshMemory moved(std::move(memory));
        EXPECT_EQ(moved.As<unsigned char>(), at);
        EXPECT_EQ(memory.As<unsigned char>(), nullptr);
        moved = FreshMemory(bytes); // the old mapping goes, the new one is fresh
        EXPECT_EQ(moved.As<unsigned char>()[bytes - 1], 0) << bytes;
    }
}

TEST(Figures, ShownHundredthsAreWhatTheTextsShow)
{
    // Halves that the binary value puts on either side, exact halves (to even), large and tiny values.
    for (const double value : {0.0, 0.005, 0.015, 0.125, 0.375, 1.005, 2.675, 12.345, 33.333333, 50.0, 99.995,
                               100.0, 1e-9, 4294967295.0, 123456.785, -0.004, -1.235}) {
        const std::string text = FormatFixed2(value);
        const std::int64_t fromText = std::llround(*ParseDecimal(text) * 100);
        EXPECT_EQ(ShownHundredths(value), fromText) << text;
    }
}

TEST(Rows, FilterFormatTagsAndTableOrder)
{
    DocumentAnalyzer analyzer({});
    analyzer.ProcessDocument("<h2>abcx <a>link</a></h2> abdy abcx <a>link</a>, plain words extra");
    const AnalysisTotals& totals = analyzer.Totals();
    ASSERT_EQ(totals.wordsCounted, 8u);

    std::vector<std::string> all;
    for (const ResultRow& row : BuildRows(analyzer.Table(), totals, {0, 100, Display::All}))
        all.push_back(row.keyword);
    // Chains in byte order of their first two upper-cased bytes, each newest first.
    EXPECT_EQ(all, (std::vector<std::string>{"abdy abcx", "abdy", "abcx", "extra", "link", "plain words extra",
                                             "plain words", "plain", "words extra", "words"}));

    const auto words = BuildRows(analyzer.Table(), totals, {20, 30, Display::WordsOnly});
    ASSERT_EQ(words.size(), 2u);
    EXPECT_EQ(words[0].keyword, "abcx");
    EXPECT_EQ(words[0].count, "2");
    EXPECT_EQ(words[0].density, "25.00");
    EXPECT_EQ(words[0].prominence, "75.00");
    EXPECT_EQ(words[0].tags, "H ");
    EXPECT_EQ(words[1].prominence, "62.50");
    EXPECT_EQ(words[1].tags, "H L ");

    for (const ResultRow& row : BuildRows(analyzer.Table(), totals, {0, 100, Display::PhrasesOnly}))
        EXPECT_NE(row.keyword.find(' '), std::string::npos) << row.keyword;

    EXPECT_EQ(TotalsLine(totals), "Total words/phrases found: 8/4   unique words/phrases found: 6/4");
}

} // namespace
} // namespace zerrit
