// The algorithms section: flags, the name lists derived from them after every change, copies,
// the command-language description and the stored booleans.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/AlgsSection.h"

using namespace modeltest;

namespace {

const char* const DefaultKex =
    "diffie-hellman-group1-sha1,diffie-hellman-group14-sha1,diffie-hellman-group-exchange-sha1";
const char* const DefaultGssKex = "gss-group1-sha1-toWM5Slw5Ew8Mqkay+al2g==,gss-gex-sha1-toWM5Slw5Ew8Mqkay+al2g==";
// Nine names come from eight flags: twofish256-cbc contributes both twofish256-cbc and
// twofish-cbc. The ninth flag, none, is off by default and adds nothing here. Names follow the
// order of the flags, so a reordered set fails even when the same names come out.
const char* const DefaultEncr =
    "aes256-cbc,twofish256-cbc,twofish-cbc,aes128-cbc,twofish128-cbc,blowfish-cbc,3des-cbc,arcfour,cast128-cbc";
const char* const DefaultMac = "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96";
// Unlike in the cipher and mac sets, none starts switched on here, so it belongs to the default
// list.
const char* const DefaultCmpr = "zlib,none";

// Table of the stored booleans: kex 5, encr 9, mac 5, cmpr 2.
const Bytes DefaultFlags = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 0, 1, 1};

// EXPECT rather than ASSERT lets one run report each list that differs. A fresh section and one
// restored by SetDefaults must both pass this.
void ExpectDefaultLists(const AlgsSection& algs)
{
    EXPECT_EQ(algs.m_kex.m_kexNames, DefaultKex);
    EXPECT_EQ(algs.m_kex.m_gssKexNames, DefaultGssKex);
    EXPECT_EQ(algs.m_encr.m_encrNames, DefaultEncr);
    EXPECT_EQ(algs.m_mac.m_macNames, DefaultMac);
    EXPECT_EQ(algs.m_cmpr.m_cmprNames, DefaultCmpr);
}

TEST(AlgsSection, DefaultsGiveTheFiveNameLists)
{
    AlgsSection algs;
    ExpectDefaultLists(algs);
}

// A row states all five lists, not just the one its script changes, so a rebuild that spills over
// into another set shows up as a mismatch.
struct ListCase {
    const char16_t* script;  // instructions, CR LF separated
    const char* encr;
    const char* mac;
    const char* cmpr;
    const char* kex;
    const char* gssKex;
};

// Other tests pick rows by position: 0 leaves Twofish-256, 1 turns the ciphers off, 4 changes mac
// and 5 turns kex off. Add new rows at the end or adjust those indexes.
const ListCase ListCases[] = {
    // Only Twofish-256: both of its names.
    {u"With encr {\r\naes256-cbc false\r\naes128-cbc false\r\ntwofish128-cbc false\r\nblowfish-cbc false\r\n"
     u"3des-cbc false\r\narcfour false\r\ncast128-cbc false\r\n}",
     "twofish256-cbc,twofish-cbc", DefaultMac, DefaultCmpr, DefaultKex, DefaultGssKex},
    // Every cipher off, then "none" alone.
    {u"With encr {\r\naes256-cbc false\r\ntwofish256-cbc false\r\naes128-cbc false\r\ntwofish128-cbc false\r\n"
     u"blowfish-cbc false\r\n3des-cbc false\r\narcfour false\r\ncast128-cbc false\r\n}",
     "", DefaultMac, DefaultCmpr, DefaultKex, DefaultGssKex},
    {u"With encr {\r\naes256-cbc false\r\ntwofish256-cbc false\r\naes128-cbc false\r\ntwofish128-cbc false\r\n"
     u"blowfish-cbc false\r\n3des-cbc false\r\narcfour false\r\ncast128-cbc false\r\nnone true\r\n}",
     "none", DefaultMac, DefaultCmpr, DefaultKex, DefaultGssKex},
    {u"cmpr.zlib false", DefaultEncr, DefaultMac, "none", DefaultKex, DefaultGssKex},
    {u"mac.none true\r\nmac.hmac-sha1 false", DefaultEncr, "hmac-md5,hmac-sha1-96,hmac-md5-96,none", DefaultCmpr,
     DefaultKex, DefaultGssKex},
    {u"With kex {\r\ndhG1Sha1 false\r\ndhG14Sha1 false\r\ndhGexSha1 false\r\ngssG1Sha1Krb5 false\r\n"
     u"gssGexSha1Krb5 false\r\n}",
     DefaultEncr, DefaultMac, DefaultCmpr, "", ""},
    {u"kex.dhG14Sha1 false\r\nkex.gssG1Sha1Krb5 false", DefaultEncr, DefaultMac, DefaultCmpr,
     "diffie-hellman-group1-sha1,diffie-hellman-group-exchange-sha1", "gss-gex-sha1-toWM5Slw5Ew8Mqkay+al2g=="},
};

// ASSERT_EQ needs a function returning void, and its failure leaves this helper only. The calling
// test then carries on with the script half applied, so later mismatches may just follow from the
// first one.
void RunScript(Console& console, const std::u16string& script)
{
    size_t start = 0;
    while (start < script.size()) {
        const size_t end = script.find(u"\r\n", start);
        // On the last line end is npos, so end - start is at least the remaining length and substr
        // cuts it to what is left.
        const std::u16string line = script.substr(start, end - start);
        // A script that ends in CR LF leaves start equal to its size, which stops the loop before
        // an empty instruction is run. Text taken from a full description ends that way.
        start = end == std::u16string::npos ? script.size() : end + 2;
        ASSERT_EQ(console.Run(line), "") << ToUtf8(line);
    }
}

TEST(AlgsSection, InstructionsRebuildTheNameListsAtOnce)
{
    for (const ListCase& row : ListCases) {
        // A new section for each row keeps the flags switched by one script out of the next.
        AlgsSection algs;
        Console console(algs);
        RunScript(console, row.script);
        EXPECT_EQ(algs.m_encr.m_encrNames, row.encr) << ToUtf8(row.script);
        EXPECT_EQ(algs.m_mac.m_macNames, row.mac) << ToUtf8(row.script);
        EXPECT_EQ(algs.m_cmpr.m_cmprNames, row.cmpr) << ToUtf8(row.script);
        EXPECT_EQ(algs.m_kex.m_kexNames, row.kex) << ToUtf8(row.script);
        EXPECT_EQ(algs.m_kex.m_gssKexNames, row.gssKex) << ToUtf8(row.script);
    }
}

TEST(AlgsSection, DefaultsThroughTheSectionRebuildEverySetsLists)
{
    AlgsSection algs;
    Console console(algs);
    // Rows 1 and 5 empty the encr and kex lists and the next instruction shortens cmpr, so
    // SetDefaults has to rebuild the lists and not just reset the flags behind them.
    RunScript(console, ListCases[1].script);
    RunScript(console, ListCases[5].script);
    ASSERT_EQ(console.Run(u"cmpr.zlib false"), "");
    ASSERT_EQ(console.Run(u"SetDefaults"), "");
    ExpectDefaultLists(algs);
}

TEST(AlgsSection, ACopyCarriesFlagsAndListsAndNoEvaluatorState)
{
    AlgsSection source;
    Console console(source);
    RunScript(console, ListCases[0].script);
    ASSERT_EQ(console.Run(u"cmpr.zlib false"), "");

    AlgsSection target;
    // Help and header text are set on the target before the assignment. Flags and lists must be
    // overwritten by it, while these two must survive.
    target.m_encr.AccessMemberInfo(u"none").SetHelp(u"target's own help");
    target.m_encr.m_headerText = u"target page";
    target = source;
    EXPECT_EQ(target.m_encr.m_encrNames, "twofish256-cbc,twofish-cbc");
    EXPECT_EQ(target.m_cmpr.m_cmprNames, "none");
    EXPECT_FALSE(*target.m_cmpr.FindFlag(u"zlib"));
    EXPECT_EQ(ToUtf8(target.m_encr.AccessMemberInfo(u"none").m_help), "target's own help");
    EXPECT_EQ(ToUtf8(target.m_encr.m_headerText), "target page");
}

// The three larger sets are described as With blocks, and cmpr with its two flags as dotted lines.
// Both forms have to be accepted as input.
TEST(AlgsSection, TheFullDescriptionTypesBackIntoAnEqualSection)
{
    AlgsSection algs;
    Console console(algs);
    EXPECT_EQ(console.Query(u"*"),
              "With kex {\r\n  dhG1Sha1 true\r\n  dhG14Sha1 true\r\n  dhGexSha1 true\r\n  gssG1Sha1Krb5 true\r\n"
              "  gssGexSha1Krb5 true\r\n}\r\n"
              "With encr {\r\n  aes256-cbc true\r\n  twofish256-cbc true\r\n  aes128-cbc true\r\n"
              "  twofish128-cbc true\r\n  blowfish-cbc true\r\n  3des-cbc true\r\n  arcfour true\r\n"
              "  cast128-cbc true\r\n  none false\r\n}\r\n"
              "With mac {\r\n  hmac-sha1 true\r\n  hmac-md5 true\r\n  hmac-sha1-96 true\r\n  hmac-md5-96 true\r\n"
              "  none false\r\n}\r\n"
              "cmpr.zlib true\r\ncmpr.none true\r\n");
    EXPECT_EQ(ToUtf8(algs.m_kex.AccessMemberInfo(u"dhGexSha1").m_caption), "diffie-hellman-gex-sha1");
    EXPECT_EQ(ToUtf8(algs.AccessMemberInfo(u"mac").m_caption), "Data integrity protection");

    // Row 4 moves mac away from its defaults first; otherwise a section that ignored the typed
    // text would still compare equal.
    RunScript(console, ListCases[4].script);
    const std::string changed = console.Query(u"*");
    AlgsSection other;
    Console otherConsole(other);
    RunScript(otherConsole, Wide(changed));
    EXPECT_EQ(otherConsole.Query(u"*"), changed);
    EXPECT_EQ(other.m_mac.m_macNames, algs.m_mac.m_macNames);
}

TEST(AlgsSection, TheFlagsAreStoredAsTwentyOneBooleans)
{
    AlgsSection algs;
    BufferEncodeContext out;
    // One byte is written per flag: 5 + 9 + 5 + 2 = 21.
    EXPECT_EQ(algs.Encode(out), 21u);
    EXPECT_EQ(out.m_bytes, DefaultFlags);

    Bytes changed = DefaultFlags;
    // Offsets run through the sets in stored order: kex 0 to 4, encr 5 to 13, mac 14 to 18, cmpr
    // 19 and 20. None is the ninth encr flag, hence 5 + 8 = 13.
    changed[1] = 0;   // dhG14Sha1
    changed[13] = 1;  // encr none
    changed[19] = 0;  // zlib
    DecodeContext in(changed.data(), static_cast<DWORD>(changed.size()));
    AlgsSection read;
    EXPECT_EQ(read.Decode(in), 21u);
    // Decoding must rebuild the lists as instructions do, since only the flags are stored.
    EXPECT_EQ(read.m_kex.m_kexNames, "diffie-hellman-group1-sha1,diffie-hellman-group-exchange-sha1");
    EXPECT_EQ(read.m_encr.m_encrNames, std::string(DefaultEncr) + ",none");
    EXPECT_EQ(read.m_cmpr.m_cmprNames, "none");
    BufferEncodeContext again;
    read.Encode(again);
    EXPECT_EQ(again.m_bytes, changed);
}

TEST(AlgsSection, ATruncatedSetNamesItsFlagAndSection)
{
    // Thirteen bytes cover the 5 kex flags and 8 of the 9 encr flags, so reading stops at none.
    // The trail runs from the innermost call outwards, and a failed Decode returns 0.
    DecodeContext in(DefaultFlags.data(), 13);
    AlgsSection read;
    EXPECT_EQ(read.Decode(in), 0u);
    EXPECT_EQ(Errors(in), "DecodeByte(): premature end of input data|DecodeBoolean(): failed at DecodeByte()|"
                          "called from EncrAlgs::Decode() at none|called from AlgsSection::Decode() at m_encr");
}

} // namespace
