/*
 * Exercises a stored SSH keypair on two levels: the byte layout of its record, and the keypair
 * built on that record, which checks the public blob and opens the private key. Records are
 * assembled by hand around key files from the key tool, so the expected blob and DER do not come
 * from the code under test. The private key is sealed under EmbeddedKey2, or under the passphrase
 * itself once the passphrase flag is set. That flag must therefore be in place before the
 * passphrase, and the passphrase before the key. Refusals are compared by their exact text.
 */
#include "testsupport/clientcfg/ClientKeys.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/PrivateKeyDer.h"
#include "clientcfg/SecretBox.h"
#include "clientcfg/SshKeypair.h"

#include <cryptopp/asn.h>
#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>

#include <gtest/gtest.h>

#include <functional>

namespace {

using testsupport::Block;
using testsupport::Text;
using keytest::U8;

// Catches the named exception type and what derives from it; anything else escapes and fails the
// test. "no error" is returned when nothing was thrown, so a missing failure shows up as a text
// mismatch.
template <class Exception>
std::string FailureText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        return e.what();
    }
    return "no error";
}

std::string DataFormatText(const std::function<void()>& action)
{
    return FailureText<CryptoPP::InvalidDataFormat>(action);
}

using keytest::KeyFiles;

KeyFiles Key(const std::string& type)
{
    return keytest::MakeKeyFiles(type, "pair_" + type);
}

// A complete version 1 tail: the version byte, then the creation time as a 64-bit number that
// Microseconds() gives back unchanged.
const std::string Time = std::string(1, '\1') + keytest::Uint64(63'000'000'000'000'000ULL);

// The layouts a stored record may have, decoded into the record part.
TEST(KeypairRecord, VersionsAndTail)
{
    const CryptoPP::SecByteBlock blob = Block("blob");
    const CryptoPP::SecByteBlock box = Block("box");
    // The leading byte decides whether a tail is due: after 0 the record may end at the flag,
    // after 1 a version byte has to follow.
    const auto record = [&](uint8_t leading, const std::string& tail) {
        return Block(keytest::KeypairRecordBytes(leading, "comment", blob, box, false, tail));
    };

    // Taken before decoding, so the comparison below shows that a record without a time gets the
    // current one.
    const int64_t before = DateTime::Now(true).Microseconds();
    KeypairRecord bare;
    bare.Decode(record(0, ""));  // ends after the flag: version 0, no time
    EXPECT_EQ(bare.version, 1);
    EXPECT_GE(bare.createdTime.Microseconds(), before);
    EXPECT_EQ(bare.comment, "comment");
    EXPECT_EQ(bare.publicKeyBlob, blob);
    EXPECT_EQ(bare.protectedPrivateKey, box);

    // A stored version of 0 also reads back as 1, and no time is expected after it.
    KeypairRecord versionByteZero;
    versionByteZero.Decode(record(0, std::string(1, '\0')));
    EXPECT_EQ(versionByteZero.version, 1);

    KeypairRecord timed;
    timed.Decode(record(0, Time));
    EXPECT_EQ(timed.createdTime.Microseconds(), 63'000'000'000'000'000LL);
    KeypairRecord leadingOne;
    leadingOne.Decode(record(1, Time));
    EXPECT_EQ(leadingOne.createdTime.Microseconds(), 63'000'000'000'000'000LL);

    KeypairRecord newer;
    // Above version 1, bytes after the time are kept as extension data, here the 5 bytes of
    // "later". The same surplus after version 1 is refused below.
    newer.Decode(record(0, std::string(1, '\2') + keytest::Uint64(5) + "later"));
    EXPECT_EQ(newer.version, 2);
    EXPECT_EQ(newer.extensionData.CurrentSize(), 5u);

    // Records of versions 0 and 1 must end exactly where their layout does, so one extra "x" is
    // refused. The fifth row announces a comment of 20 bytes and supplies 4.
    const struct {
        CryptoPP::SecByteBlock bytes;
        const char* text;
    } refused[] = {
        {record(0, Time + "x"), "unexpected data"},
        {record(0, std::string(1, '\0') + "x"), "unexpected data"},
        {record(1, ""), "premature end of data"},                 // the version byte is due
        {record(0, std::string(1, '\1') + "1234"), "premature end of data"},  // cut inside the time
        {Block(std::string(1, '\0') + keytest::Uint32(20) + "comm"), "premature end of data"},
        {Block(""), "premature end of data"},
    };
    for (const auto& r : refused) {
        KeypairRecord decoded;
        EXPECT_EQ(DataFormatText([&] { decoded.Decode(r.bytes); }), r.text) << r.bytes.size();
    }
}

TEST(SshKeypair, DecodeChecksPublicAndPrivateKey)
{
    const KeyFiles rsa = Key("rsa");
    SshKeypair keypair;
    keypair.Decode(Block(keytest::PlainKeypairRecord("mine", rsa.blob, rsa.der)));
    EXPECT_EQ(keypair.GetComment(), "mine");
    EXPECT_EQ(keypair.GetAlgorithm(), "ssh-rsa");
    EXPECT_EQ(keypair.GetPrivateKey(true), rsa.der);

    // Without the passphrase flag a keypair opens its private key with EmbeddedKey2, so a box
    // sealed under these 50 letters cannot be opened.
    const CryptoPP::SecByteBlock underOtherKey = SealSecret(rsa.der, std::string(50, 'k'));
    // Each row spoils one part and leaves the others valid: the public blob, the key of the box,
    // or the box itself.
    const struct {
        std::string record;
        const char* text;
    } refused[] = {
        {keytest::KeypairRecordBytes(1, "", Block("bad"), SealSecret(rsa.der, EmbeddedKey2()), false, Time),
         "invalid public key"},
        {keytest::KeypairRecordBytes(1, "", rsa.blob, underOtherKey, false, Time), "invalid private key"},
        {keytest::KeypairRecordBytes(1, "", rsa.blob, Block(""), false, Time), "invalid private key"},
    };
    for (const auto& r : refused) {
        SshKeypair decoded;
        EXPECT_EQ(DataFormatText([&] { decoded.Decode(Block(r.record)); }), r.text);
    }
    // With the passphrase flag the private key waits for the passphrase.
    SshKeypair protectedPair;
    // The box refused above is accepted once the flag is set, because its key is not known yet.
    // CheckPrivateKey stays false until the 50 letters are given as passphrase.
    protectedPair.Decode(Block(keytest::KeypairRecordBytes(1, "", rsa.blob, underOtherKey, true, Time)));
    EXPECT_FALSE(protectedPair.CheckPrivateKey());
    EXPECT_TRUE(protectedPair.SetPassphrase(U8(std::string(50, 'k'))));
    EXPECT_EQ(protectedPair.GetPrivateKey(true), rsa.der);
}

// DER keys as the key tool writes them give the public blob the tool wrote beside them.
TEST(SshKeypair, SetPrivateKeyFromTheKeyToolsDer)
{
    for (const auto& [type, algorithm] : {std::pair{"rsa", "ssh-rsa"}, std::pair{"dsa", "ssh-dss"}}) {
        const KeyFiles key = Key(type);
        SshKeypair keypair;
        keypair.SetPrivateKey(algorithm, key.der);
        EXPECT_EQ(keypair.publicKeyBlob, key.blob) << type;
        // With true the getter returns the opened DER, with false the sealed box.
        EXPECT_EQ(keypair.GetPrivateKey(true), key.der) << type;
        EXPECT_EQ(OpenSecret(keypair.GetPrivateKey(false), EmbeddedKey2()), key.der) << type;
        EXPECT_TRUE(keypair.CheckPrivateKey());
    }
    SshKeypair keypair;
    const KeyFiles rsa = Key("rsa");
    // An unknown algorithm name is refused by name. A known name with the wrong kind of key fails
    // in the DER decoder instead.
    EXPECT_EQ(FailureText<CryptoPP::InvalidArgument>([&] { keypair.SetPrivateKey("ssh-ed25519", rsa.der); }),
              "unrecognized algorithm id");
    EXPECT_THROW(keypair.SetPrivateKey("ssh-dss", rsa.der), CryptoPP::BERDecodeErr);
}

// An RSA key whose modulus is not p * q.
TEST(SshKeypair, SetPrivateKeyRefusesAnInconsistentKey)
{
    const CryptoPP::RSA::PrivateKey good = LoadRsaPrivateKey(Key("rsa").der);
    CryptoPP::ByteQueue der;
    CryptoPP::DERSequenceEncoder sequence(der);
    CryptoPP::DEREncodeUnsigned<CryptoPP::word32>(sequence, 0);
    // The field order is that of a PKCS#1 private key, after the version 0 written above. Only the
    // modulus is altered, so the encoding stays well formed and the arithmetic check has to find
    // that p * q is n, not n + 2.
    const CryptoPP::Integer fields[] = {good.GetModulus() + 2, good.GetPublicExponent(), good.GetPrivateExponent(),
                                        good.GetPrime1(), good.GetPrime2(), good.GetModPrime1PrivateExponent(),
                                        good.GetModPrime2PrivateExponent(), good.GetMultiplicativeInverseOfPrime2ModPrime1()};
    for (const CryptoPP::Integer& field : fields)
        field.DEREncode(sequence);
    // Writes the sequence with its final length into the queue; the size read next is right only
    // after this call.
    sequence.MessageEnd();
    CryptoPP::SecByteBlock bytes(static_cast<size_t>(der.CurrentSize()));
    der.Get(bytes, bytes.size());
    SshKeypair keypair;
    EXPECT_EQ(DataFormatText([&] { keypair.SetPrivateKey("ssh-rsa", bytes); }), "private key sanity check failed");
}

TEST(SshKeypair, PassphraseProtection)
{
    const KeyFiles dsa = Key("dsa");
    SshKeypair keypair;
    keypair.passphraseProtected = true;
    EXPECT_FALSE(keypair.SetPassphrase(U8("")));
    EXPECT_TRUE(keypair.protectedPassphrase.empty());
    // With the flag set and no passphrase there is nothing to seal under, so the key is refused
    // rather than sealed under EmbeddedKey2.
    EXPECT_EQ(FailureText<CryptoPP::InvalidArgument>([&] { keypair.SetPrivateKey("ssh-dss", dsa.der); }),
              "empty passphrase");

    EXPECT_TRUE(keypair.SetPassphrase(U8("right one")));
    EXPECT_EQ(Text(UnprotectPassphrase(keypair.protectedPassphrase)), "right one");
    keypair.SetPrivateKey("ssh-dss", dsa.der);
    EXPECT_EQ(OpenSecret(keypair.GetPrivateKey(false), std::string("right one")), dsa.der);

    SshKeypair copy(keypair);
    EXPECT_EQ(copy.GetPrivateKey(true), dsa.der);
    // SetPassphrase does not try the passphrase on the key, so a wrong one is accepted here. It
    // shows when the key is opened: GetPrivateKey throws, while CheckPrivateKey turns the failure
    // into false.
    EXPECT_TRUE(copy.SetPassphrase(U8("wrong one")));
    EXPECT_EQ(FailureText<CryptoPP::InvalidArgument>([&] { copy.GetPrivateKey(true); }), "incorrect key");
    EXPECT_FALSE(copy.CheckPrivateKey());

    SshKeypair plain;
    EXPECT_FALSE(plain.SetPassphrase(U8("ignored")));  // no passphrase flag
    EXPECT_TRUE(plain.protectedPassphrase.empty());
}

} // namespace
