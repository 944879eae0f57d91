/*
 * Checks the encrypted form of a secret, laid out as a 20-byte HMAC-SHA1 tag, an 8-byte IV and
 * Blowfish-CBC ciphertext. The fixture's Encrypt and Decrypt work on one shared block, and
 * Crypto++ serves as the independent judge of the bytes. Seal builds stored forms with a valid tag
 * around chosen padding, so that tests can get past the integrity check and reach the padding
 * rules. Other tests cover tampering, foreign keys, copying and blocks whose allocation failed.
 */
#include "foundation/Blowfish.h"
#include "foundation/HmacSha1.h"
#include "testsupport/editor/SecretFixture.h"

#include <cryptopp/blowfish.h>
#include <cryptopp/hmac.h>
#include <cryptopp/modes.h>
#include <cryptopp/sha.h>

namespace {

// A stored form under the test keys of any whole-block "padded plaintext", with a valid tag.
std::vector<BYTE> Seal(std::vector<BYTE> padded)
{
    // The filler supplies a fixed IV of eight 0x33 bytes; the tag part in front of it is
    // overwritten at the end.
    std::vector<BYTE> stored(CryptBlock::HeaderSize, 0x33);
    Blowfish cipher;
    cipher.SetKey(kTestCipherKey, 16);
    cipher.SetIv(stored.data() + CryptBlock::TagSize);
    // Encrypts in place and adds no padding, so the caller must pass a multiple of 8 bytes.
    cipher.CbcEncrypt(padded.data(), static_cast<unsigned>(padded.size()));
    stored.insert(stored.end(), padded.begin(), padded.end());
    // The tag has to come last: it covers the IV and the ciphertext, everything from byte 20 on,
    // and is written over the first 20 bytes.
    HmacSha1(kTestMacKey, 16, stored.data() + 20, static_cast<std::uint32_t>(stored.size() - 20), stored.data());
    return stored;
}

class CryptBlockTest : public RandomSourceTest {
protected:
    std::vector<BYTE> Encrypt(const std::vector<BYTE>& secret)
    {
        SetBytes(block.plain, secret);
        ErrorInfo errors;
        EXPECT_TRUE(block.SetCryptFromPlain(errors));
        return Contents(block.encrypted);
    }

    // SetPlainFromCrypt over stored; the texts it reported.
    std::vector<std::string> Decrypt(const std::vector<BYTE>& stored, bool expected)
    {
        // Replaces only the encrypted part; what the plain part held before stays, which the
        // refusal tests depend on.
        SetBytes(block.encrypted, stored);
        ErrorInfo errors;
        EXPECT_EQ(block.SetPlainFromCrypt(errors), expected);
        return Texts(errors.errors);
    }

    FixedKeyBlock block;
};

// The stored form, checked with the library: tag over bytes 20 on, Blowfish-CBC under the IV at 20.
TEST_F(CryptBlockTest, StoredFormMatchesTheLibrary)
{
    // The lengths lie around the block boundaries, where the amount of padding jumps from 1 byte
    // to a whole block.
    for (size_t length : {0, 1, 7, 8, 9, 16, 100}) {
        std::vector<BYTE> secret(length);
        for (size_t i = 0; i < length; ++i)
            secret[i] = static_cast<BYTE>('a' + i % 26);
        const std::vector<BYTE> stored = Encrypt(secret);
        // The 28-byte header plus the padded data: 7 bytes pad to 8 and give 36, while 8 bytes
        // need a whole extra block and give 44.
        ASSERT_EQ(stored.size(), 36 + length / 8 * 8) << "length " << length;

        CryptoPP::HMAC<CryptoPP::SHA1> mac(kTestMacKey, 16);
        EXPECT_TRUE(mac.VerifyDigest(stored.data(), stored.data() + 20, stored.size() - 20)) << "length " << length;

        std::vector<BYTE> padded(stored.size() - 28);
        CryptoPP::CBC_Mode<CryptoPP::Blowfish>::Decryption cipher(kTestCipherKey, 16, stored.data() + 20);
        cipher.ProcessData(padded.data(), stored.data() + 28, padded.size());
        // Ranges from 1 to 8: length 7 gives 1, and lengths 0 and 8 give 8. Each padding byte
        // holds this count.
        const BYTE pad = static_cast<BYTE>(8 - length % 8);
        EXPECT_EQ(std::vector<BYTE>(padded.begin(), padded.begin() + length), secret);
        EXPECT_EQ(std::vector<BYTE>(padded.begin() + length, padded.end()), std::vector<BYTE>(pad, pad));

        EXPECT_TRUE(Decrypt(stored, true).empty());
        EXPECT_EQ(Contents(block.plain), secret);
    }
}

TEST_F(CryptBlockTest, EveryEncryptionDrawsAFreshIv)
{
    const std::vector<BYTE> secret = {'p', 'w'};
    // The secret and keys are equal, so only the IV can make the two forms differ. Both still
    // decrypt, because each carries its own IV.
    const auto first = Encrypt(secret), second = Encrypt(secret);
    EXPECT_NE(first, second);
    Decrypt(first, true);
    EXPECT_EQ(Contents(block.plain), secret);
    Decrypt(second, true);
    EXPECT_EQ(Contents(block.plain), secret);
}

struct Refusal {
    const char* label;
    std::vector<BYTE> stored;
    const char* text;
    std::vector<BYTE> plainAfter;  // "old" when refused before anything was decrypted
};

// Must stay above the table, which copies it during initialisation; objects in one source file are
// initialised in the order they are defined.
const std::vector<BYTE> kOld = {'o', 'l', 'd'};

// In the order the checks run; each row also fails every later check.
const Refusal kRefusals[] = {
    {"tooShort", std::vector<BYTE>(35, 0), "CryptBlock::SetPlainFromCrypt(): Encrypted data too short", kOld},
    {"notWholeBlocks", std::vector<BYTE>(37, 0),
     "CryptBlock::SetPlainFromCrypt(): Ciphertext not a multiple of block size", kOld},
    {"tagMismatch", std::vector<BYTE>(44, 0x55), "CryptBlock::SetPlainFromCrypt(): Integrity check failed", kOld},
    {"padLongerThanData", Seal({9, 9, 9, 9, 9, 9, 9, 9}), "CryptBlock::SetPlainFromCrypt(): Invalid padding length",
     std::vector<BYTE>(8, 9)},
};

// Adds the parameter through WithParamInterface because the fixture already derives from
// testing::Test, which TestWithParam would bring in a second time.
class CryptBlockRefusals : public CryptBlockTest, public testing::WithParamInterface<Refusal> {};

TEST_P(CryptBlockRefusals, SaysWhyAndLeavesPlainAsTheLastStepLeftIt)
{
    // Known old content tells the two outcomes apart: the early checks leave "old" alone, while
    // the padding check runs after decryption and leaves the eight decrypted bytes of 9.
    SetBytes(block.plain, kOld);
    EXPECT_EQ(Decrypt(GetParam().stored, false), std::vector<std::string>{GetParam().text});
    EXPECT_EQ(Contents(block.plain), GetParam().plainAfter);
}

INSTANTIATE_TEST_SUITE_P(Table, CryptBlockRefusals, testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.label); });

// Only the last byte of the padding counts: any value up to the decrypted size is dropped as padding.
TEST_F(CryptBlockTest, TheLastByteAloneSaysHowMuchIsPadding)
{
    // The last byte is the count to drop: sixteen bytes of 9 lose nine and keep seven, and eight
    // bytes of 8 leave an empty secret. A count above the decrypted size is refused, as the table
    // above shows.
    const struct {
        const char* what;
        std::vector<BYTE> padded;
        std::vector<BYTE> plain;
    } cases[] = {
        {"proper padding", {'a', 'b', 'c', 'd', 'e', 3, 3, 3}, {'a', 'b', 'c', 'd', 'e'}},
        {"pad bytes that disagree", {'a', 'b', 'c', 'd', 'e', 2, 3, 3}, {'a', 'b', 'c', 'd', 'e'}},
        {"a zero drops nothing", {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 0}},
        {"more than a block", std::vector<BYTE>(16, 9), std::vector<BYTE>(7, 9)},
        {"the whole data", std::vector<BYTE>(8, 8), {}},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(Decrypt(Seal(c.padded), true).empty()) << c.what;
        EXPECT_EQ(Contents(block.plain), c.plain) << c.what;
    }
}

TEST_F(CryptBlockTest, AnyTamperedBitFailsTheIntegrityCheck)
{
    const std::vector<BYTE> stored = Encrypt(std::vector<BYTE>(16, 'k'));
    // A 16-byte secret is stored in 52 bytes, so the loop reaches the tag, the IV and the
    // ciphertext. Flipping the lowest and the highest bit of each byte must give the same refusal.
    for (size_t i = 0; i < stored.size(); ++i) {
        for (BYTE bit : {0x01, 0x80}) {
            std::vector<BYTE> tampered = stored;
            tampered[i] ^= bit;
            SetBytes(block.plain, {});
            EXPECT_EQ(Decrypt(tampered, false),
                      std::vector<std::string>{"CryptBlock::SetPlainFromCrypt(): Integrity check failed"})
                << "byte " << i;
        }
    }
}

TEST_F(CryptBlockTest, OtherKeysFailTheIntegrityCheck)
{
    // Only the MAC key differs; the cipher key is still the right one, so the refusal comes from
    // the tag and not from garbled plaintext.
    class OtherKeys : public FixedKeyBlock {
        const BYTE* MacKey() const override { return kTestCipherKey; }
    } other;
    SetBytes(other.encrypted, Encrypt({'x'}));
    EXPECT_FALSE(other.ValidateCrypt());
}

TEST_F(CryptBlockTest, ValidateCryptLeavesPlainEmpty)
{
    // Nothing has been encrypted yet, and a block without a stored form counts as valid.
    EXPECT_TRUE(block.ValidateCrypt());
    const auto stored = Encrypt({'s', 'e', 'c'});
    EXPECT_TRUE(block.ValidateCrypt());
    EXPECT_TRUE(block.plain.empty());
    auto tampered = stored;
    // Changes the last ciphertext byte and leaves the tag as it was, so the two no longer match.
    tampered.back() ^= 1;
    SetBytes(block.encrypted, tampered);
    EXPECT_FALSE(block.ValidateCrypt());
    EXPECT_TRUE(block.plain.empty());
}

TEST_F(CryptBlockTest, AssignCopiesTheStoredFormOnly)
{
    const auto stored = Encrypt({'c', 'o', 'p', 'y'});
    FixedKeyBlock target;
    // The old plaintext must go, or the target would hold a secret that does not belong to its new
    // stored form.
    SetBytes(target.plain, {'o', 'l', 'd'});
    EXPECT_TRUE(target.Assign(block));
    EXPECT_EQ(Contents(target.encrypted), stored);
    EXPECT_TRUE(target.plain.empty());

    FixedKeyBlock copy(block);
    EXPECT_EQ(Contents(copy.encrypted), stored);
}

// A failed copy is reported to the caller instead of passing for a good one.
TEST_F(CryptBlockTest, AssignReportsFailures)
{
    // Gives the block a good stored form, so the second Assign below can fail only because of the
    // target's own state.
    Encrypt({'a'});
    FixedKeyBlock failedSource;
    // Setting the field by hand puts the block into the failed state without exhausting memory.
    // Assign has to pass the same value on to the target.
    failedSource.m_allocFailure = 64;
    FixedKeyBlock target;
    EXPECT_FALSE(target.Assign(failedSource));
    EXPECT_EQ(target.m_allocFailure, 64u);
    EXPECT_FALSE(target.Assign(block));  // a failed target takes nothing more
    EXPECT_TRUE(target.encrypted.empty());

    ErrorInfo errors;
    EXPECT_FALSE(target.SetCryptFromPlain(errors));
    EXPECT_EQ(Texts(errors.errors), std::vector<std::string>{"Allocation failed"});
}

} // namespace
