/*
 * Feeds public keys in several file forms to ImportedKeys and compares the comment and MD5
 * fingerprint that come out, or the text of the refusal, with what is expected. The helper Import
 * offers the content to the default options and turns a refusal into an Outcome, so a test can
 * check both results alike. Expected fingerprints come from the key tool: the DSA ones from
 * committed files, the RSA ones from ssh-keygen during the run, so some tests need that program.
 * The last two tests cover the options' callbacks and the size limit of the file reader.
 */
#include "testsupport/editor/KeyFixtures.h"

#include "foundation/KvLibExceptions.h"
#include "ssh2/tallowin/codec/ImportedKeys.h"
#include "foundation/ReadFileLimited.h"

#include <gtest/gtest.h>

namespace {

using namespace keyfixtures;
using CryptoPP::SecByteBlock;

// The imported key, or the text of the import's refusal.
struct Outcome {
    std::string failure;  // empty on success
    std::string comment;
    std::string md5;
};

// Only InvalidDataFormat counts as a refusal; an exception of another type leaves this function
// and fails the test.
Outcome Import(const std::string& content)
{
    // New for each call, so the count of one key below speaks for this content alone.
    ImportedKeys imported;
    KeyImportOptions everyFormat;
    try {
        imported.Import(Block(content), everyFormat);
    } catch (const CryptoPP::InvalidDataFormat& error) {
        return {error.what(), "", ""};
    }
    EXPECT_EQ(imported.keys.size(), 1u);
    return {"", imported.keys[0].GetComment(), imported.keys[0].GetMd5Fingerprint()};
}

// The body lines of the committed SSH2 public key file.
std::string DsaBody()
{
    const std::string file = DsaFixture().rfc4716;
    // The body begins after the line break that ends the Comment line. This relies on Comment
    // being the last header in the committed file and fitting on one line.
    const size_t start = file.find('\n', file.find("Comment:")) + 1;
    return file.substr(start, file.find("---- END") - start);
}

constexpr char Begin[] = "---- BEGIN SSH2 PUBLIC KEY ----\n";
constexpr char End[] = "---- END SSH2 PUBLIC KEY ----\n";

struct HeaderCase {
    const char* label;
    std::string headers;
    bool withEnd;
    std::string comment;  // or, when it starts with '!', the expected failure after it
};

// The rows fix how headers are read. Quotes stay part of the comment, one blank after the colon is
// dropped and a second is kept, and the name is matched by case. A backslash at the line's end
// joins the next line as it stands: "first ", "second" and " third" give "first second third". A
// continued line is not a header itself, even when it contains a colon.
const HeaderCase HeaderCases[] = {
    {"quoted comment", "Comment: \"1024-bit DSA fixture\"\n", true, "\"1024-bit DSA fixture\""},
    {"no space after colon", "Comment:tight\n", true, "tight"},
    {"two spaces after colon", "Comment:  spaced\n", true, " spaced"},
    {"continuation lines", "Comment: first \\\nsecond\\\n third\n", true, "first second third"},
    {"other headers, continued", "Subject: someone\\\nx: not a header\nComment: c\n", true, "c"},
    {"lower-case name", "comment: not the comment\n", true, ""},
    {"no headers", "", true, ""},
    {"CR LF line ends", "Comment: crlf\r\n", true, "crlf"},
    {"missing END", "Comment: c\n", false, "!unrecognized or invalid import format"},
    {"text before BEGIN", "Comment: c\n", true, "c"},
};

class Ssh2HeaderVariants : public testing::TestWithParam<HeaderCase> {};

TEST_P(Ssh2HeaderVariants, CommentOrRefusal)
{
    const HeaderCase& c = GetParam();
    std::string content = Begin + c.headers + DsaBody() + (c.withEnd ? End : "");
    // This row and the CR LF row are picked out by their label, so a label changed in the table
    // must be changed here too.
    if (std::string(c.label) == "text before BEGIN")
        content = "leading line\nanother\n" + content;
    // Line feeds that already follow a carriage return, like the one in this row's header, are
    // left alone. After an insert, at is moved on to the line feed itself: in "a\nb" it goes from
    // 1 to 2, so the same line feed isn't found again.
    if (std::string(c.label) == "CR LF line ends")
        for (size_t at = content.find('\n'); at != std::string::npos; at = content.find('\n', at + 2))
            if (content[at - 1] != '\r')
                content.insert(at++, "\r");
    const Outcome outcome = Import(content);
    if (c.comment.rfind('!', 0) == 0) {
        EXPECT_EQ(outcome.failure, c.comment.substr(1));
        return;
    }
    ASSERT_EQ(outcome.failure, "");
    EXPECT_EQ(outcome.comment, c.comment);
    // The fingerprint depends on the key blob alone, so it shows that no header text was taken
    // into the body.
    EXPECT_EQ(outcome.md5, DsaFixture().md5Fingerprint);
}

INSTANTIATE_TEST_SUITE_P(Files, Ssh2HeaderVariants, testing::ValuesIn(HeaderCases), [](const auto& info) {
    std::string name = info.param.label;
    // googletest accepts only letters, digits and underscores in these names, so "missing END"
    // becomes "missing_END". Labels must still differ after the replacement.
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
});

TEST(KeyImport, KeyToolFilesOfEveryForm)
{
    const KeyFiles rsa = MakeKey("rsa -b 2048", "import-rsa");
    // MakeKey returns empty texts when the tool is missing; stopping here gives the reason and not
    // a puzzling import failure.
    ASSERT_FALSE(rsa.publicKey.empty()) << "ssh-keygen made no key (debian-packages.txt installs it)";
    const std::pair<KeyFiles, std::string> cases[] = {{rsa, "import-rsa key"}, {DsaFixture(), "dsa fixture"}};
    for (const auto& [files, comment] : cases) {
        const Outcome ssh2 = Import(files.rfc4716);
        ASSERT_EQ(ssh2.failure, "");
        EXPECT_EQ(ssh2.md5, files.md5Fingerprint);
        // The key tool writes the comment in quotes in this form, and the import keeps them; the
        // one-line form below has none.
        EXPECT_EQ(ssh2.comment.front(), '"');
        const Outcome oneLine = Import(files.publicKey);
        ASSERT_EQ(oneLine.failure, "");
        EXPECT_EQ(oneLine.md5, files.md5Fingerprint);
        EXPECT_EQ(oneLine.comment, comment);
    }
}

TEST(KeyImport, OneLineForms)
{
    // The line cut off before its comment, leaving the algorithm name and the base64 text for the
    // cases below to extend.
    const std::string line = DsaFixture().publicKey.substr(0, DsaFixture().publicKey.find(" dsa fixture"));
    EXPECT_EQ(Import(line + " word\r\n").comment, "word");
    // One blank separates the key from the comment, so the second belongs to the comment; reading
    // stops at the line's end.
    EXPECT_EQ(Import(line + "  two  blanks\nnext line ignored").comment, " two  blanks");
    EXPECT_EQ(Import(line).comment, "");
    // The name at the start of the line is not compared with the blob's.
    const Outcome renamed = Import("ssh-rsa" + line.substr(7));
    // The first seven characters, "ssh-dss", were replaced by another algorithm's name, yet the
    // import succeeds with the same fingerprint.
    EXPECT_EQ(renamed.failure, "");
    EXPECT_EQ(renamed.md5, DsaFixture().md5Fingerprint);
    EXPECT_EQ(Import("ssh-dss \t\n").failure, "unrecognized or invalid import format");
}

TEST(KeyImport, HexAndRawBlobs)
{
    const SecByteBlock blob = OneLineBlob(DsaFixture().publicKey);
    std::string hex;
    static constexpr char Digits[] = "0123456789abcdef";
    // Two digits per byte, high half first, with a line break after every 30 bytes. The breaks
    // show that hex text may be spread over several lines.
    for (size_t i = 0; i < blob.size(); ++i) {
        hex += Digits[blob[i] >> 4];
        hex += Digits[blob[i] & 15];
        if (i % 30 == 29)
            hex += "\r\n";
    }
    EXPECT_EQ(Import(hex).md5, DsaFixture().md5Fingerprint);
    EXPECT_EQ(Import(std::string(blob.begin(), blob.end())).md5, DsaFixture().md5Fingerprint);
    EXPECT_EQ(Import("").failure, "unrecognized or invalid import format");
}

TEST(KeyImport, UnsupportedAndSeveralKeys)
{
    const KeyFiles ed25519 = MakeKey("ed25519", "import-ed25519");
    // The key has to exist for the two refusals below to mean anything: empty content is refused
    // with the same text.
    ASSERT_FALSE(ed25519.publicKey.empty()) << "ssh-keygen made no key (debian-packages.txt installs it)";
    EXPECT_EQ(Import(ed25519.publicKey).failure, "unrecognized or invalid import format");
    EXPECT_EQ(Import(ed25519.rfc4716).failure, "unrecognized or invalid import format");
    const KeyFiles rsa = MakeKey("rsa -b 2048", "second-rsa");
    // Only the first key that the first fitting format finds.
    EXPECT_EQ(Import(DsaFixture().publicKey + rsa.publicKey).md5, DsaFixture().md5Fingerprint);
    EXPECT_EQ(Import(rsa.rfc4716 + DsaFixture().rfc4716).md5, rsa.md5Fingerprint);
}

// Bars one format and records the calls the import makes, so a test can see which formats were
// tried, in which order, and how it ended.
class FormatsTried : public KeyImportOptions {
public:
    bool MayTry(KeyImportFormat format) const override { return format != KeyImportFormat::Ssh2PublicKeyFile; }
    void OnTrying(KeyImportFormat format) override { tried.push_back(format); }
    void OnFinished(bool imported) override { finished = imported ? 1 : 0; }
    std::vector<KeyImportFormat> tried;
    // Stays at -1 until OnFinished is called, which keeps "never called" apart from a reported
    // failure, 0.
    int finished = -1;
};

TEST(KeyImport, OptionsChooseTheFormats)
{
    const SecByteBlock blob = OneLineBlob(DsaFixture().publicKey);
    ImportedKeys imported;
    FormatsTried options;
    EXPECT_TRUE(imported.Import(blob, options));
    // The barred format isn't reported as tried, and the others come in this order. A raw blob
    // fits neither of the first two, so the list runs on to the last.
    EXPECT_EQ(options.tried, (std::vector<KeyImportFormat>{KeyImportFormat::OneLinePublicKey,
                                                           KeyImportFormat::HexKeyBlob, KeyImportFormat::RawKeyBlob}));
    EXPECT_EQ(options.finished, 1);
    FormatsTried refused;
    EXPECT_THROW(imported.Import(Block(DsaFixture().rfc4716), refused), CryptoPP::InvalidDataFormat);
    // OnFinished is called on the failing path too, before the exception reaches the caller.
    EXPECT_EQ(refused.finished, 0);
}

TEST(ReadWholeFileByPath, SizeLimit)
{
    const std::string path = ScratchDirectory() + "/limit";
    // One byte over the limit, the smallest size that must be refused.
    WriteFile(path, std::string(KeyFileSizeLimit + 1, 'a'));
    const cpstring name(path.data(), static_cast<DWORD>(path.size()), GetACP());
    SecByteBlock content;
    try {
        ReadWholeFileByPath(content, name, KeyFileSizeLimit, true);
        ADD_FAILURE() << "a file over the limit was read";
    } catch (const CryptoPP::InvalidDataFormat& error) {
        EXPECT_STREQ(error.what(), "the file is too big");
    }
    // With false as the last argument the same file is no error: reading stops at the limit and
    // the rest is left out.
    ReadWholeFileByPath(content, name, KeyFileSizeLimit, false);
    EXPECT_EQ(content.size(), KeyFileSizeLimit);
    // A file of exactly the limit is accepted even in the strict mode. The new letter shows that
    // the buffer holds this file and not what the previous read left in it.
    WriteFile(path, std::string(KeyFileSizeLimit, 'b'));
    ReadWholeFileByPath(content, name, KeyFileSizeLimit, true);
    EXPECT_EQ(content.size(), KeyFileSizeLimit);
    EXPECT_EQ(content[KeyFileSizeLimit - 1], 'b');
    const std::string missing = ScratchDirectory() + "/missing";
    EXPECT_THROW(ReadWholeFileByPath(content, cpstring(missing.data(), static_cast<DWORD>(missing.size()), GetACP()),
                                     10, true),
                 KvLib::FileException);
}

} // namespace
