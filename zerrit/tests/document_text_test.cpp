// Documents decoded by their declared character set into the 1252 bytes the engine counts.
#include "zerrit/engine/AnalysisRun.h"
#include "zerrit/engine/CharsetLabels.h"
#include "zerrit/engine/DocumentText.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace zerrit {
namespace {

using namespace std::string_literals;

// Feeds raw bytes and a Content-Type value to DocumentIn1252 and compares the text it yields with
// the expected 1252 bytes. A byte-order mark beats the header, and the header beats a meta tag.
// With none of them, valid UTF-8 is converted and other bytes stay as they are. Further tests
// cover text kept in place, large documents and the lookup of character set names, and the last
// one follows a page through Analyse to its keyword rows.
struct DecodingCase {
    const char* what;
    std::string bytes;
    std::string contentType;
    std::string in1252;
};

TEST(DocumentText, DecodedByTheDeclaredCharacterSet)
{
    // Rows with zero bytes need the s suffix, since a plain literal would end at its first NUL
    // when made a std::string. The rows with a meta tag in a comment, script or attribute name
    // iso-8859-1 yet expect E9 for C3 A9, which shows that the tag was passed over. Where
    // iso-8859-1 does count, it means 1252, so 80 and 9F stay.
    const DecodingCase cases[] = {
        {"header", "Caf\xC3\xA9", "text/html; charset=UTF-8", "Caf\xE9"},
        {"header, quoted, no blank", "Caf\xC3\xA9", "text/html;Charset=\"utf-8\"", "Caf\xE9"},
        {"header without charset", "Caf\xE9", "text/html", "Caf\xE9"},
        {"UTF-8 mark", "\xEF\xBB\xBFK\xC3\xBC" "che", "", "K\xFC" "che"},
        {"UTF-16 mark, little end first", "\xFF\xFEg\0r\0o\0\xDF\0"s, "", "gro\xDF"},
        {"UTF-16 mark, big end first", "\xFE\xFF\0g\0r\0o\0\xDF"s, "", "gro\xDF"},
        {"mark before header", "\xEF\xBB\xBF" "Caf\xC3\xA9", "text/html; charset=iso-8859-1", "Caf\xE9"},
        {"header before meta", "<meta charset=utf-8>Caf\xC3\xA9", "text/html; charset=windows-1252",
         "<meta charset=utf-8>Caf\xC3\xA9"},
        {"meta charset", "<meta charset=\"utf-8\">gro\xC3\x9F", "", "<meta charset=\"utf-8\">gro\xDF"},
        {"meta charset, capitals, blanks", "<META CHARSET = 'UTF-8' >gro\xC3\x9F", "", "<META CHARSET = 'UTF-8' >gro\xDF"},
        {"meta http-equiv",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">Caf\xC3\xA9 \xE2\x80\x93 x", "",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">Caf\xE9 \x96 x"},
        {"meta http-equiv after content", "<meta content='text/html;charset=koi8-r' http-equiv=content-type>\xF0\xD2", "",
         "<meta content='text/html;charset=koi8-r' http-equiv=content-type>??"},
        {"content charset without http-equiv", "<meta name=x content=\"charset=iso-8859-1\">Caf\xC3\xA9", "",
         "<meta name=x content=\"charset=iso-8859-1\">Caf\xE9"},
        {"meta in a comment", "<!-- <meta charset=iso-8859-1> -->Caf\xC3\xA9", "", "<!-- <meta charset=iso-8859-1> -->Caf\xE9"},
        {"meta in a script", "<script>'<meta charset=iso-8859-1>'</script>Caf\xC3\xA9", "",
         "<script>'<meta charset=iso-8859-1>'</script>Caf\xE9"},
        {"meta in an attribute", "<img alt='<meta charset=iso-8859-1>'>Caf\xC3\xA9", "", "<img alt='<meta charset=iso-8859-1>'>Caf\xE9"},
        {"unknown name", "<meta charset=x-unknown>Caf\xC3\xA9", "", "<meta charset=x-unknown>Caf\xE9"},
        {"meta UTF-16 read as UTF-8", "<meta charset=utf-16>Caf\xC3\xA9", "", "<meta charset=utf-16>Caf\xE9"},
        {"undeclared valid UTF-8", "Caf\xC3\xA9 \xE2\x80\x93 x", "", "Caf\xE9 \x96 x"},
        {"undeclared, not UTF-8", "Caf\xE9 \x96 \xC3\xA9", "", "Caf\xE9 \x96 \xC3\xA9"},
        {"ISO-8859-1 kept", "Caf\xC3\xA9 \x80\x9F", "text/html; charset=ISO-8859-1", "Caf\xC3\xA9 \x80\x9F"},
        {"meta latin1 kept", "<meta charset=latin1>Caf\xC3\xA9", "", "<meta charset=latin1>Caf\xC3\xA9"},
        {"1252 kept", "\x80\x81\x9F", "text/html; charset=windows-1252", "\x80\x81\x9F"},
        {"outside 1252", "\xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x98\x80 \xC5\x81" "\xC5\xA1", "text/html; charset=utf-8",
         "?? ? ?\x9A"},
        {"outside 1252, UTF-16 pair", "\xFF\xFE\x3D\xD8\x00\xDE" "a\0"s, "", "?a"},
        {"malformed UTF-8", "a\xFF" "b\xC3", "text/html; charset=utf-8", "a?b?"},
        {"Shift_JIS", "\x93\xFA\x96\x7B x", "text/html; charset=Shift_JIS", "?? x"},
        {"ends at NUL", "ab\0\xC3\xA9"s, "", "ab"},
        {"UTF-16 ends at NUL", "\xFF\xFE" "a\0\0\0b\0"s, "", "a"},
        {"UTF-16, an odd last byte left out", "\xFE\xFF\0a\0"s, "", "a"},
        {"empty", "", "", ""},
    };
    // The temporary lives until the end of the full expression, so its text can still be compared
    // here.
    for (const DecodingCase& c : cases)
        EXPECT_EQ(DocumentIn1252(c.bytes, c.contentType).Text(), c.in1252) << c.what;
}

// A document that needs no conversion is read where it lies, past its byte-order mark.
TEST(DocumentText, KeptDocumentsAreReadInPlace)
{
    // Named strings, because the text points into the caller's bytes, which must outlive its use.
    const std::string plain = "<p>plain words</p>";
    const std::string marked = "\xEF\xBB\xBF" + plain;
    const std::string declared = "caf\xE9 \x80";
    EXPECT_EQ(DocumentIn1252(plain, "").Text().data(), plain.data());
    // The UTF-8 mark is three bytes long, and the ASCII after it reads the same in 1252.
    EXPECT_EQ(DocumentIn1252(marked, "").Text().data(), marked.data() + 3);
    EXPECT_EQ(DocumentIn1252(declared, "text/html; charset=windows-1252").Text().data(), declared.data());
}

// A declaration far into a large document still counts, and characters are whole across the pieces that
// the conversion takes.
TEST(DocumentText, LateDeclarationInALargeDocument)
{
    const std::string filler(300000, 'x');
    // Without the declaration, 300,007 bytes in, this valid UTF-8 would be converted and C3 A9
    // would become E9.
    EXPECT_EQ(DocumentIn1252("<p>" + filler + "</p><meta charset=iso-8859-1>Caf\xC3\xA9", "").Text(),
              "<p>" + filler + "</p><meta charset=iso-8859-1>Caf\xC3\xA9");
    // The lone E9 makes the document invalid UTF-8, so undeclared it would be kept whole. Finding
    // the late declaration turns C3 A9 into E9 and the lone byte into a question mark.
    EXPECT_EQ(DocumentIn1252("<p>" + filler + "</p><meta charset=utf-8>Caf\xC3\xA9 \xE9", "").Text(),
              "<p>" + filler + "</p><meta charset=utf-8>Caf\xE9 ?");

    // One euro sign and two e acutes take 3 + 2 + 2 = 7 bytes, an odd cycle, so cuts at even
    // distances fall at changing places within the characters.
    std::string letters;
    std::string expected;
    for (int i = 0; i < 100000; ++i) {
        letters += i % 3 == 0 ? "\xE2\x82\xAC" : "\xC3\xA9"; // euro sign, e acute
        expected += i % 3 == 0 ? '\x80' : '\xE9';
    }
    EXPECT_EQ(DocumentIn1252(letters, "").Text(), expected);
    // One bad byte at the very end keeps the whole undeclared document unconverted, so validity
    // must be settled over its full length.
    EXPECT_EQ(DocumentIn1252(letters + "\xFF", "").Text(), letters + "\xFF");
}

TEST(DocumentText, CharacterSetNames)
{
    struct Name {
        const char* name;
        std::optional<UINT> codePage;
    };
    // Letter case and outer blanks don't matter, but a blank inside a name makes it unknown.
    // Unknown and empty names give nullopt rather than a default code page.
    for (const Name& n : {Name{"UTF-8", CP_UTF8}, Name{" utf8 ", CP_UTF8}, Name{"ISO-8859-1", 1252u}, Name{"US-ASCII", 1252u},
                          Name{"latin2", 28592u}, Name{"windows-1251", 1251u}, Name{"SJIS", 932u}, Name{"UTF-16BE", kUtf16BigEndian},
                          Name{"utf 8", std::nullopt}, Name{"", std::nullopt}, Name{"ebcdic", std::nullopt}})
        EXPECT_EQ(CodePageOfCharset(n.name), n.codePage) << n.name;
    EXPECT_EQ(CharsetParameter("text/html; charset = \"utf-8\"; x=y"), "utf-8");
    EXPECT_EQ(CharsetParameter("text/html; charset=koi8-r;x"), "koi8-r");
    // An unclosed quote gives the same empty result as a missing parameter, not the rest of the
    // text.
    EXPECT_EQ(CharsetParameter("text/html; charset=\"utf-8"), "");
    EXPECT_EQ(CharsetParameter("text/html"), "");
}

// The run counts the decoded page: a UTF-8 page lists its words as they read, its dash is no keyword.
TEST(DocumentText, AnalysedPageListsTheDecodedWords)
{
    test::TestFolder dir;
    testsupport::WriteFile(dir.File("page.html"),
                           "<meta charset=\"utf-8\"><p>Caf\xC3\xA9 K\xC3\xBC" "che \xE2\x80\x93 gro\xC3\x9F</p>");
    Options options;
    // Three words counted once make about 33 percent each, so the upper density limit is opened
    // fully to keep them in the rows.
    options.maximumDensity = 100;
    const auto outcome = Analyse(dir.File("page.html"), options);
    // ASSERT stops the test here, as the loop below dereferences the outcome.
    ASSERT_TRUE(outcome);
    std::vector<std::string> keywords;
    for (const RowFigures& row : SelectRows(*outcome->table, outcome->totals, outcome->filter))
        keywords.emplace_back(row.entry->text);
    // Sorted so that the comparison doesn't depend on the table's own row order.
    std::sort(keywords.begin(), keywords.end());
    // Three words, two pairs and one triple: the dash, 96 once decoded, is dropped without ending
    // the phrase, so the words on either side of it still join.
    EXPECT_EQ(keywords, (std::vector<std::string>{"Caf\xE9", "Caf\xE9 K\xFC" "che", "Caf\xE9 K\xFC" "che gro\xDF", "K\xFC" "che",
                                                  "K\xFC" "che gro\xDF", "gro\xDF"}));
}

} // namespace
} // namespace zerrit
