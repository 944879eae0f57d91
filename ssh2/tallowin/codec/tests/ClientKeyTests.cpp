/*
 * Checks the parsing and fingerprinting of public key blobs and the byte form of a client key
 * record. Blobs go through ParseKeyBlob in a lenient or a strict mode, and the results are
 * compared with what ssh-keygen printed for the same key. Records are built as ClientKey::KeyData,
 * encoded, then altered byte by byte and decoded again, which pins down the version rules and the
 * reaction to short or overlong input. Refusals are compared by their exact text, so rewording an
 * error message breaks these tests.
 */
#include "testsupport/editor/KeyFixtures.h"

#include "foundation/BubbleBabble.h"
#include "ssh2/tallowin/codec/ClientKey.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/queue.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace keyfixtures;
using CryptoPP::SecByteBlock;

// Turns a refusal into its message so that it can be compared with EXPECT_EQ. Just
// InvalidDataFormat is caught; an exception of another type escapes and fails the test.
std::string DataFormatFailure(const std::function<void()>& action)
{
    try {
        action();
    } catch (const CryptoPP::InvalidDataFormat& error) {
        return error.what();
    }
    // Returned when nothing was thrown, so a failed comparison shows that the input was accepted.
    return "(accepted)";
}

SecByteBlock Concat(const SecByteBlock& a, const std::string& b)
{
    // Working on a copy leaves the argument intact, so one record can be extended in several ways
    // within a test.
    SecByteBlock joined(a);
    joined += Block(b);
    return joined;
}

// A blob of the algorithm name followed by the given strings.
SecByteBlock KeyBlob(const std::string& algorithm, std::initializer_list<std::string> integers)
{
    CryptoPP::ByteQueue queue;
    CfgEncDec::WriteString(queue, algorithm);
    for (const std::string& integer : integers)
        CfgEncDec::WriteString(queue, integer);
    // The queue counts in 64 bits, hence the cast. The size has to be taken before Get, which
    // removes the bytes from the queue.
    SecByteBlock blob(static_cast<size_t>(queue.MaxRetrievable()));
    queue.Get(blob.data(), blob.size());
    return blob;
}

// One row of the parameterised test. The maker is a plain function pointer, so lambdas without
// captures and the DsaFixture function both fit, and a key is not made until its test runs.
struct ToolKey {
    const char* label;
    KeyFiles (*make)();
    const char* algorithm;
    DWORD bits;
};

const ToolKey ToolKeys[] = {
    {"rsa2048", [] { return MakeKey("rsa -b 2048", "rsa2048"); }, "ssh-rsa", 2048},
    {"rsa3072", [] { return MakeKey("rsa -b 3072", "rsa3072"); }, "ssh-rsa", 3072},
    {"dsa1024 fixture", DsaFixture, "ssh-dss", 1024},
};

class ToolKeyFingerprints : public testing::TestWithParam<ToolKey> {};

// The key tool is the oracle: its MD5 and Bubble Babble prints of the same public key.
TEST_P(ToolKeyFingerprints, MatchTheKeyTool)
{
    const KeyFiles files = GetParam().make();
    // An empty public key means the key tool did not run; stopping here gives that reason instead
    // of a parse error further down.
    ASSERT_FALSE(files.publicKey.empty()) << "ssh-keygen made no key (debian-packages.txt installs it)";
    ASSERT_FALSE(files.md5Fingerprint.empty());
    // A complete key has to give the same result in both modes, since strictness may change what
    // is refused but not what is reported.
    for (const KeyBlobCheck check : {KeyBlobCheck::Lenient, KeyBlobCheck::Strict}) {
        const SshPublicKeyInfo info = ParseKeyBlob(OneLineBlob(files.publicKey), check);
        EXPECT_EQ(info.algorithm, GetParam().algorithm);
        EXPECT_EQ(info.sizeInBits, GetParam().bits);
        EXPECT_EQ(info.md5Fingerprint, files.md5Fingerprint);
        EXPECT_EQ(info.bubbleBabble, files.bubbleBabble);
        // An MD5 digest has 16 bytes: 32 hex digits and 15 separators make 47 characters.
        EXPECT_EQ(info.md5Fingerprint.size(), 47u);
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, ToolKeyFingerprints, testing::ValuesIn(ToolKeys),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so "dsa1024 fixture" becomes "dsa1024_fixture". Two labels
                             // that differ only in punctuation would collide.
                             std::string name = info.param.label;
                             for (char& c : name)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

TEST(BubbleBabble, PublishedVectors)
{
    const auto encode = [](const std::string& text) {
        return BubbleBabbleEncode(reinterpret_cast<const unsigned char*>(text.data()), text.size());
    };
    EXPECT_EQ(encode(""), "xexax");
    EXPECT_EQ(encode("1234567890"), "xesef-disof-gytuf-katof-movif-baxux");
    EXPECT_EQ(encode("Pineapple"), "xigak-nyryk-humil-bosek-sonax");
}

// A DSA blob cut after p still shows its size for keys already stored, but no new key enters a
// list with it; nor with bytes after the last integer.
TEST(KeyBlob, StrictCheckReadsEveryIntegerAndNothingMore)
{
    const SecByteBlock full = OneLineBlob(DsaFixture().publicKey);
    SecByteBlock onlyP = full;
    {
        CryptoPP::StringStore in(full.data(), full.size());
        std::string name, p;
        CfgEncDec::ReadString(in, name);
        CfgEncDec::ReadString(in, p);
        // The 8 covers the two four-byte length prefixes. With a 7-byte name and a 1024-bit p,
        // stored in 129 bytes because of its leading zero, the cut blob is 8 + 7 + 129 = 144 bytes
        // long.
        onlyP.resize(8 + name.size() + p.size());
    }
    // The size comes from p alone, so the lenient mode can report it although the remaining
    // integers are gone.
    EXPECT_EQ(ParseKeyBlob(onlyP, KeyBlobCheck::Lenient).sizeInBits, 1024u);
    EXPECT_EQ(DataFormatFailure([&] { ParseKeyBlob(onlyP, KeyBlobCheck::Strict); }), "insufficient data for key blob");
    const SecByteBlock trailing = Concat(full, "x");
    EXPECT_NO_THROW(ParseKeyBlob(trailing, KeyBlobCheck::Lenient));
    EXPECT_EQ(DataFormatFailure([&] { ParseKeyBlob(trailing, KeyBlobCheck::Strict); }), "unexpected data after key blob");
    EXPECT_EQ(DataFormatFailure([&] { ParseKeyBlob(KeyBlob("ssh-ed25519", {"k"}), KeyBlobCheck::Lenient); }),
              "unsupported public key algorithm");
    // Algorithm names are matched with regard to case, and the lenient mode makes no exception to
    // that.
    EXPECT_EQ(DataFormatFailure([&] { ParseKeyBlob(KeyBlob("SSH-RSA", {"\x01", "\x01"}), KeyBlobCheck::Lenient); }),
              "unsupported public key algorithm");
    EXPECT_EQ(DataFormatFailure([&] { ParseKeyBlob(Block("\0\0\0"), KeyBlobCheck::Lenient); }),
              "insufficient data for key blob");

    ClientKey key;
    // SetKeyBlob applies the strict check and throws, yet the key afterwards passes the lenient
    // check and fails the strict one. A caller that catches the exception must not assume that the
    // key was left unset.
    EXPECT_EQ(DataFormatFailure([&] { key.SetKeyBlob(onlyP); }), "insufficient data for key blob");
    EXPECT_TRUE(key.IsValid(KeyBlobCheck::Lenient));
    EXPECT_FALSE(key.IsValid(KeyBlobCheck::Strict));
}

// The smallest useful RSA blob: length 7 and the name, length 1 and the exponent 3, length 2 and
// the modulus. The zero before 0xC5 keeps the number positive, as its top bit is set. In all 4 + 7
// + 4 + 1 + 4 + 2 = 22 bytes, with a modulus of 8 bits.
const BYTE SmallRsa[] = {0, 0, 0, 7, 's', 's', 'h', '-', 'r', 's', 'a', 0, 0, 0, 1, 3, 0, 0, 0, 2, 0, 0xC5};

SecByteBlock SmallRsaBlob()
{
    return SecByteBlock(SmallRsa, sizeof SmallRsa);
}

TEST(ClientKeyWireForm, GoldenBytes)
{
    ClientKey::KeyData data(SmallRsaBlob());
    data.insertTime = DateTime(0x0102030405060708);
    const SecByteBlock record = data.Encode();
    // The record header in order: two version bytes, eight bytes of insert time with the highest
    // first, a four-byte comment length of 0 and a four-byte blob length of 0x16, which is 22. The
    // explicit 18 is needed because the literal contains zero bytes.
    SecByteBlock expected(reinterpret_cast<const BYTE*>("\0\0\x01\x02\x03\x04\x05\x06\x07\x08\0\0\0\0\0\0\0\x16"), 18);
    expected += SmallRsaBlob();
    EXPECT_EQ(std::string(record.begin(), record.end()), std::string(expected.begin(), expected.end()));

    ClientKey key;
    key.Decode(record.data(), record.size(), KeyBlobCheck::Strict);
    EXPECT_EQ(key.Data().insertTime.Microseconds(), 0x0102030405060708);
    EXPECT_EQ(key.GetSizeInBits(), 8u);
    EXPECT_EQ(key.GetComment(), "");
}

TEST(ClientKeyWireForm, VersionsAndTrailingData)
{
    ClientKey::KeyData data(SmallRsaBlob());
    data.comment = "c";
    const SecByteBlock record = data.Encode();
    ClientKey::KeyData decoded;
    EXPECT_EQ(DataFormatFailure([&] {
                  // At version 0 the layout is fully known, so a single surplus byte is an error.
                  const SecByteBlock extra = Concat(record, "!");
                  decoded.Decode(extra.data(), extra.size());
              }),
              "unexpected data");
    // A newer writer's record keeps its extra bytes and is written back unchanged.
    SecByteBlock newer = Concat(record, "more");
    // Raising the second version byte is what turns the four surplus bytes from an error into data
    // to be kept.
    newer[1] = 1;
    decoded.Decode(newer.data(), newer.size());
    EXPECT_EQ(decoded.version, 1);
    const SecByteBlock again = decoded.Encode();
    EXPECT_EQ(std::string(again.begin(), again.end()), std::string(newer.begin(), newer.end()));
    // The larger of the two version bytes counts.
    SecByteBlock byWriter = Concat(record, "x");
    // The first byte says 2 and the second 0, so the version becomes 2 and the surplus byte is
    // tolerated. Encoding puts 0 in the first byte again, so this record does not come back byte
    // for byte.
    byWriter[0] = 2;
    decoded.Decode(byWriter.data(), byWriter.size());
    EXPECT_EQ(decoded.version, 2);
    EXPECT_EQ(decoded.Encode()[0], 0);
    // Tries each proper prefix, from no bytes up to one byte short of the whole record, so there
    // is no field boundary at which a cut goes unnoticed.
    for (size_t cut = 0; cut < record.size(); ++cut)
        ASSERT_EQ(DataFormatFailure([&] { decoded.Decode(record.data(), cut); }), "premature end of data") << cut;
}

TEST(ClientKeyWireForm, UnsupportedBlobIsAnInvalidKey)
{
    ClientKey::KeyData data(KeyBlob("ssh-ed25519", {std::string(32, 'k')}));
    const SecByteBlock record = data.Encode();
    ClientKey::KeyData decoded;
    // KeyData carries the blob without judging it; the check of the algorithm happens one level
    // up, in ClientKey, which reports its own message instead of the parser's.
    EXPECT_NO_THROW(decoded.Decode(record.data(), record.size()));
    ClientKey key;
    EXPECT_EQ(DataFormatFailure([&] { key.Decode(record.data(), record.size(), KeyBlobCheck::Lenient); }),
              "invalid client key");
}

TEST(ClientKey, InsertTimeTextAndCopies)
{
    ClientKey::KeyData data(SmallRsaBlob());
    // The count is in microseconds from the start of year 1: 63263939696 seconds are 732221 days
    // and 45296 seconds, and 45296 seconds are 12:34:56.
    data.insertTime = DateTime(63263939696000000 + 123456);  // 2005-10-03T12:34:56.123456Z
    data.comment = "k\xc3\xa9y";
    const ClientKey key(data);
    // With 0 the fraction is left out altogether; with 2 it has six digits.
    EXPECT_EQ(key.GetInsertTimeText(0), "2005-10-03T12:34:56Z");
    EXPECT_EQ(key.GetInsertTimeText(2), "2005-10-03T12:34:56.123456Z");
    ClientKey copy;
    copy = key;
    EXPECT_EQ(copy.GetComment(), key.GetComment());
    EXPECT_EQ(copy.GetMd5Fingerprint(), key.GetMd5Fingerprint());
    EXPECT_EQ(copy.Data().insertTime.Microseconds(), data.insertTime.Microseconds());
}

} // namespace
