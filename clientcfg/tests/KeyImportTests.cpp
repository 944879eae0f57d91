#include "testsupport/clientcfg/ClientKeys.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/KeyFiles.h"
#include "clientcfg/KeyImport.h"
#include "foundation/ReadFileLimited.h"
#include "foundation/TextClasses.h"

#include <cryptopp/base64.h>
#include <cryptopp/des.h>
#include <cryptopp/filters.h>
#include <cryptopp/modes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <vector>

namespace {

using testsupport::Block;
using keytest::String;
using testsupport::Text;

// The fixture files: made by the script once per test process, the DSA ones committed.
const std::string& FixtureDir()
{
    static const std::string dir = [] {
        const std::string path = keytest::ScratchDir() + "/fixtures";
        std::filesystem::create_directory(path);
        keytest::Run(std::string("sh ") + CLIENTCFG_FIXTURE_SCRIPT + " " + path);
        for (const char* name : {"dsa.pem", "dsa.pub", "dsa_des3.pem"})
            std::filesystem::copy_file(std::string(CLIENTCFG_TEST_DATA) + "/" + name, path + "/" + name);
        return path;
    }();
    return dir;
}

std::string Fixture(const std::string& name)
{
    return testsupport::ReadFile(FixtureDir() + "/" + name);
}

// Records the handler calls: the format tried last, passphrases asked, retries answered.
class RecordingKeypairHandler : public KeypairImportHandler {
public:
    std::vector<std::string> passphrases{"secret"};
    bool retry = false;
    std::string lastTried;
    int passphraseCalls = 0;
    int retryCalls = 0;
    long done = -1;

    void GetPassphraseUtf8(utf8string& passphrase) override
    {
        const std::string& next = passphrases[std::min<size_t>(passphraseCalls, passphrases.size() - 1)];
        ++passphraseCalls;
        passphrase = next;
    }
    bool RetryOnInvalidPassphrase() override
    {
        ++retryCalls;
        return retry;
    }
    void OnTryKeypairRecord() override { lastTried = "record"; }
    void OnTryPem() override { lastTried = "pem"; }
    void OnImportDone(size_t count) override { done = static_cast<long>(count); }
};

class RecordingHostKeyHandler : public HostKeyImportHandler {
public:
    std::string lastTried;
    std::vector<std::string> tried;
    void OnTrySsh2File() override { Tried("ssh2"); }
    void OnTryOneLineKey() override { Tried("one-line"); }
    void OnTryHostKeyRecords() override { Tried("records"); }
    void OnTryHostKeyList() override { Tried("list"); }
    void OnTryHexBlob() override { Tried("hex"); }
    void OnTryRawBlob() override { Tried("raw"); }

private:
    void Tried(const char* name)
    {
        lastTried = name;
        tried.push_back(name);
    }
};

// The winning format, or the text of the failure.
std::string ImportKeypair(const std::string& bytes, std::deque<SshKeypair>& out, RecordingKeypairHandler& handler)
{
    try {
        ImportKeypairs(out, Block(bytes), handler);
        return handler.lastTried;
    } catch (const CryptoPP::Exception& e) {
        return e.what();
    }
}

std::string ImportHostKey(const std::string& bytes, std::deque<HostKeyEntry>& out)
{
    RecordingHostKeyHandler handler;
    try {
        ImportHostKeys(out, Block(bytes), handler);
        return handler.lastTried;
    } catch (const CryptoPP::Exception& e) {
        return e.what();
    }
}

std::string HostKeyRecord(const std::string& host, uint32_t port, const CryptoPP::SecByteBlock& blob)
{
    HostKeyEntry entry(keytest::U8(host), port, blob);
    return Text(entry.Encode());
}

CryptoPP::SecByteBlock PublicBlobOfFile(const std::string& pubFile)
{
    return testsupport::OneLineBlob(Fixture(pubFile));
}

const char* const NoFormat = "unrecognized or invalid import format";

// Every fixture through both importers: which format won, or why none did.
TEST(KeyImport, EveryFixtureThroughBothImporters)
{
    const CryptoPP::SecByteBlock rsaBlob = PublicBlobOfFile("rsa.pub");
    const CryptoPP::SecByteBlock dsaBlob = PublicBlobOfFile("dsa.pub");
    const std::string rsaLine = Fixture("rsa.pub");
    const std::string record = keytest::PlainKeypairRecord("mine", rsaBlob, testsupport::PemBody(Fixture("rsa.pem")));
    const std::string records = String(HostKeyRecord("one", 22, rsaBlob)) + String(HostKeyRecord("two", 2222, dsaBlob));
    const std::string list = "a,,b " + rsaLine.substr(0, rsaLine.size() - 1) + "\nc " + Fixture("dsa.pub");
    const struct {
        std::string name;
        std::string bytes;
        const char* keypair;
        const char* hostKey;
    } cases[] = {
        {"rsa.pem", Fixture("rsa.pem"), "pem", NoFormat},
        {"rsa_des3.pem", Fixture("rsa_des3.pem"), "pem", NoFormat},
        {"dsa.pem", Fixture("dsa.pem"), "pem", NoFormat},
        {"dsa_des3.pem", Fixture("dsa_des3.pem"), "pem", NoFormat},
        {"rsa_aes.pem", Fixture("rsa_aes.pem"), NoFormat, NoFormat},
        {"rsa_openssh", Fixture("rsa_openssh"), NoFormat, NoFormat},
        {"rsa_pkcs8.pem", Fixture("rsa_pkcs8.pem"), NoFormat, NoFormat},
        {"keypair record", record, "record", NoFormat},
        {"rsa.rfc4716", Fixture("rsa.rfc4716"), NoFormat, "ssh2"},
        {"rsa.pub", Fixture("rsa.pub"), NoFormat, "one-line"},
        {"dsa.pub", Fixture("dsa.pub"), NoFormat, "one-line"},
        {"host-key records", records, NoFormat, "records"},
        {"host-key list", list, NoFormat, "list"},
        {"rsa.hex", Fixture("rsa.hex"), NoFormat, "hex"},
        {"rsa.blob", Fixture("rsa.blob"), NoFormat, "raw"},
        {"empty", "", NoFormat, NoFormat},
    };
    for (const auto& c : cases) {
        std::deque<SshKeypair> keypairs;
        RecordingKeypairHandler keypairHandler;
        EXPECT_EQ(ImportKeypair(c.bytes, keypairs, keypairHandler), c.keypair) << c.name;
        EXPECT_EQ(keypairs.size(), std::string(c.keypair) == NoFormat ? 0u : 1u) << c.name;
        std::deque<HostKeyEntry> entries;
        EXPECT_EQ(ImportHostKey(c.bytes, entries), c.hostKey) << c.name;
    }
}

TEST(KeyImport, KeypairsCarryThePassphraseOfTheirFile)
{
    const CryptoPP::SecByteBlock der = testsupport::PemBody(Fixture("rsa.pem"));
    std::deque<SshKeypair> keypairs;
    RecordingKeypairHandler handler;
    ASSERT_EQ(ImportKeypair(Fixture("rsa_des3.pem"), keypairs, handler), "pem");
    EXPECT_TRUE(keypairs[0].passphraseProtected);
    EXPECT_EQ(Text(keypairs[0].GetPassphrase()), "secret");
    EXPECT_EQ(keypairs[0].GetPrivateKey(true), der);
    EXPECT_EQ(keypairs[0].publicKeyBlob, PublicBlobOfFile("rsa.pub"));
    EXPECT_TRUE(handler.CopyCachedPassphrase().empty());
    EXPECT_EQ(handler.done, 1);

    ASSERT_EQ(ImportKeypair(Fixture("rsa.pem"), keypairs, handler), "pem");
    EXPECT_FALSE(keypairs[1].passphraseProtected);
    EXPECT_EQ(keypairs[1].GetPrivateKey(true), der);

    // A record is taken as it is, without a passphrase question.
    RecordingKeypairHandler recordHandler;
    const std::string record = keytest::PlainKeypairRecord("mine", PublicBlobOfFile("rsa.pub"), der);
    ASSERT_EQ(ImportKeypair(record, keypairs, recordHandler), "record");
    EXPECT_EQ(recordHandler.passphraseCalls, 0);
    EXPECT_EQ(keypairs[2].GetComment(), "mine");
}

// Wrong passphrases: the handler's answer decides, and a handler that always retries is stopped.
TEST(KeyImport, WrongPassphraseAndRetries)
{
    const struct {
        std::vector<std::string> passphrases;
        bool retry;
        const char* result;
        int passphraseCalls;
        int retryCalls;
    } cases[] = {
        {{"wrong"}, false, "invalid passphrase", 1, 1},
        {{"wrong", "secret"}, true, "pem", 2, 1},
        {{"wrong"}, true, "invalid passphrase", 1 + MaxPassphraseRetries, MaxPassphraseRetries},
    };
    for (const char* file : {"rsa_des3.pem", "dsa_des3.pem"}) {
        for (const auto& c : cases) {
            std::deque<SshKeypair> keypairs;
            RecordingKeypairHandler handler;
            handler.passphrases = c.passphrases;
            handler.retry = c.retry;
            EXPECT_EQ(ImportKeypair(Fixture(file), keypairs, handler), c.result) << file;
            EXPECT_EQ(handler.passphraseCalls, c.passphraseCalls) << file;
            EXPECT_EQ(handler.retryCalls, c.retryCalls) << file;
            EXPECT_EQ(handler.done, std::string(c.result) == "pem" ? 1 : -1) << file;  // no OnImportDone on an error
        }
    }
    std::deque<SshKeypair> keypairs;
    RecordingKeypairHandler handler;
    handler.passphrases = {"wrong"};
    EXPECT_THROW(ImportKeypairs(keypairs, Block(Fixture("rsa_des3.pem")), handler), CryptoPP::InvalidArgument);
}

// Bytes that decrypt with valid padding under the right passphrase but are no key: as for a wrong
// passphrase whose padding happens to be valid, the handler is asked to retry.
TEST(KeyImport, KeyDataThatDoesNotDecodeAfterDecryptionIsARejectedPassphrase)
{
    const CryptoPP::byte iv[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CryptoPP::SecByteBlock key(24);
    DerivePemKey(Block("secret"), iv, key);
    std::string encrypted;
    CryptoPP::CBC_Mode<CryptoPP::DES_EDE3>::Encryption cipher(key, key.size(), iv);
    CryptoPP::StringSource("\x30\x03\x02\x01\x00 is not a whole key", true,
                           new CryptoPP::StreamTransformationFilter(cipher, new CryptoPP::StringSink(encrypted)));
    std::string base64;
    CryptoPP::StringSource(encrypted, true, new CryptoPP::Base64Encoder(new CryptoPP::StringSink(base64)));
    const std::string file = "-----BEGIN RSA PRIVATE KEY-----\nProc-Type: 4,ENCRYPTED\nDEK-Info: DES-EDE3-CBC,0102030405060708\n\n" +
                             base64 + "-----END RSA PRIVATE KEY-----\n";
    std::deque<SshKeypair> keypairs;
    RecordingKeypairHandler handler;
    EXPECT_EQ(ImportKeypair(file, keypairs, handler), "invalid passphrase");
    EXPECT_EQ(handler.retryCalls, 1);
}

std::string PemFailure(const std::string& bytes)
{
    RecordingKeypairHandler handler;
    try {
        ReadPemPrivateKey(Block(bytes), handler);
        return "read";
    } catch (const CryptoPP::Exception& e) {
        return e.what();
    }
}

std::string Replace(std::string text, const std::string& from, const std::string& to)
{
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return text.replace(at, from.size(), to);
}

std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (const char c : text)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return out;
}

// Damaged and edited copies of the PEM fixtures.
TEST(PemPrivateKey, DamagedAndEditedFiles)
{
    const std::string plain = Fixture("rsa.pem");
    const std::string des3 = Fixture("rsa_des3.pem");
    const std::string dekInfo = des3.substr(des3.find("DEK-Info: "), des3.find('\n', des3.find("DEK-Info: ")) - des3.find("DEK-Info: "));
    const std::string iv = dekInfo.substr(dekInfo.find(',') + 1);
    std::string padded = "notes\n" + plain;
    padded.insert(0, PemFileSizeLimit - padded.size(), '#');
    const struct {
        std::string bytes;
        const char* text;
    } cases[] = {
        {WithCrLf(plain), "read"},
        {WithCrLf(des3), "read"},
        {"mail header\n\n" + plain, "read"},
        {Replace(des3, "Proc-Type: 4,ENCRYPTED\n", "Proc-Type: 4,ENCRYPTED\n continued header\n"), "read"},
        {Replace(plain, "-----BEGIN RSA PRIVATE KEY-----\n", "-----BEGIN RSA PRIVATE KEY-----\nDEK-Info: DES-EDE3-CBC,00\n"),
         "read"},
        {Replace(plain, "-----END RSA", "-----END OTHER"), "read"},
        {padded, "read"},
        {"#" + padded, "unexpected data size"},
        {plain.substr(0, plain.size() / 2), "premature end of data"},
        {plain.substr(0, 20), "premature end of data"},
        {"", "premature end of data"},
        {Replace(des3, "4,ENCRYPTED", "4,SIGNED"), "unsupported processing type"},
        {Replace(des3, "DES-EDE3-CBC,", "DES-CBC,"), "unsupported encryption algorithm"},
        {Replace(des3, iv, iv.substr(1)), "invalid initialization vector"},
        {Replace(des3, iv, iv + "0"), "invalid initialization vector"},
        {Replace(des3, iv, "z" + iv.substr(1)), "non-hexadecimal initialization vector"},
        {Fixture("rsa_aes.pem"), "unsupported encryption algorithm"},
        {Fixture("rsa_pkcs8.pem"), "unrecognized algorithm id"},
        {Fixture("rsa_openssh"), "unrecognized algorithm id"},
        {Replace(plain, "-----BEGIN RSA", "-----BEGIN DSA"), "BER decode error"},
        {"-----BEGIN RSA PRIVATE KEY-----\n\nMBsCAQACAQECAQECAQECAQECAQECAQECAQECAQE=\n-----END RSA PRIVATE KEY-----\n", "invalid private key data"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PemFailure(c.bytes), c.text) << c.bytes.substr(0, 80);
}

TEST(PemPrivateKey, DerivesTheKeyOfTheFileFormat)
{
    // openssl's own derivation of the same passphrase and salt.
    const std::string output = keytest::Run("openssl enc -des-ede3-cbc -P -md md5 -pass pass:secret -S 0102030405060708");
    const std::string expected = output.substr(output.find("key=") + 4, 48);
    const CryptoPP::byte salt[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    CryptoPP::byte key[24];
    DerivePemKey(Block("secret"), salt, key);
    std::string hex;
    for (const CryptoPP::byte b : key) {
        static constexpr char Digits[] = "0123456789ABCDEF";
        hex += Digits[b >> 4];
        hex += Digits[b & 15];
    }
    EXPECT_EQ(hex, expected);
}

TEST(KeyImport, HostKeyEntriesOfEachFormat)
{
    const CryptoPP::SecByteBlock rsaBlob = PublicBlobOfFile("rsa.pub");
    const CryptoPP::SecByteBlock dsaBlob = PublicBlobOfFile("dsa.pub");
    std::deque<HostKeyEntry> entries;
    ASSERT_EQ(ImportHostKey(Fixture("rsa.rfc4716"), entries), "ssh2");
    EXPECT_EQ(entries[0].host, "");
    EXPECT_EQ(entries[0].port, 22u);
    EXPECT_EQ(entries[0].keyBlob, rsaBlob);
    EXPECT_EQ(entries[0].comment.substr(0, 10), "\"1024-bit ");

    const std::string rsaLine = Fixture("rsa.pub");
    entries.clear();
    ASSERT_EQ(ImportHostKey("a,,b " + rsaLine.substr(0, rsaLine.size() - 1) + "\nc " + Fixture("dsa.pub"), entries), "list");
    ASSERT_EQ(entries.size(), 3u);
    const char* hosts[] = {"a", "b", "c"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(entries[i].host, hosts[i]);
        EXPECT_EQ(entries[i].port, 22u);
    }
    EXPECT_EQ(entries[0].comment, "rsa fixture");
    EXPECT_EQ(entries[2].keyBlob, dsaBlob);

    const int64_t before = DateTime::Now(true).Microseconds();
    const std::string records = String(HostKeyRecord("one", 22, rsaBlob)) + String(HostKeyRecord("two", 2222, dsaBlob));
    entries.clear();
    ASSERT_EQ(ImportHostKey(records, entries), "records");
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].host, "two");
    EXPECT_EQ(entries[1].port, 2222u);
    EXPECT_GE(entries[0].addedTime.Microseconds(), before);

    // A last length too large: nothing of the sequence, and the whole file is not one record either.
    std::string tooLong = records;
    tooLong[String(HostKeyRecord("one", 22, rsaBlob)).size() + 3] += 1;
    entries.clear();
    RecordingHostKeyHandler handler;
    EXPECT_THROW(ImportHostKeys(entries, Block(tooLong), handler), CryptoPP::InvalidDataFormat);
    EXPECT_TRUE(entries.empty());
    // One record without a length prefix is taken as the single record.
    entries.clear();
    ASSERT_EQ(ImportHostKey(HostKeyRecord("single", 23, rsaBlob), entries), "records");
    EXPECT_EQ(entries[0].host, "single");
}

TEST(KeyImport, HandlersSwitchFormatsOffAndHearTheOrder)
{
    struct NoFormats : RecordingKeypairHandler {
        bool AcceptKeypairRecord() override { return false; }
        bool AcceptPem() override { return false; }
    } keypairHandler;
    std::deque<SshKeypair> keypairs;
    EXPECT_EQ(ImportKeypair(Fixture("rsa.pem"), keypairs, keypairHandler), NoFormat);
    EXPECT_EQ(keypairHandler.lastTried, "");
    EXPECT_EQ(keypairHandler.done, 0);

    RecordingHostKeyHandler hostHandler;
    std::deque<HostKeyEntry> entries;
    EXPECT_THROW(ImportHostKeys(entries, Block(""), hostHandler), CryptoPP::InvalidDataFormat);
    EXPECT_EQ(hostHandler.tried, (std::vector<std::string>{"ssh2", "one-line", "records", "list", "hex", "raw"}));
}

// Edited copies of the SSH2 public key file and the one-line key.
TEST(PublicKeyFiles, EditedCopies)
{
    const CryptoPP::SecByteBlock blob = PublicBlobOfFile("rsa.pub");
    const std::string file = Fixture("rsa.rfc4716");
    const std::string begin = "---- BEGIN SSH2 PUBLIC KEY ----\n";
    const std::string body = file.substr(file.find('\n', file.find("Comment:")) + 1);
    const struct {
        std::string bytes;
        const char* comment;
    } readable[] = {
        {WithCrLf(file), nullptr},
        {"From: someone\n\n" + file, nullptr},
        {begin + "Comment: plain\n" + body, "plain"},
        {begin + "Comment:plain\n" + body, "plain"},
        {begin + "Subject: me\nComment: two \\\nlines\n" + body, "two lines"},
        {begin + "Comment: x\n" + body.substr(0, body.size() - 1), "x"},  // last line without LF
    };
    for (const auto& r : readable) {
        const CommentedKeyBlob key = ReadSsh2PublicKeyFile(Block(r.bytes), KeyBlobCheck::Lenient);
        EXPECT_EQ(key.keyBlob, blob);
        if (r.comment) {
            EXPECT_EQ(key.comment, r.comment);
        }
    }
    for (const std::string& cut : {file.substr(0, file.find("---- END")), begin}) {
        try {
            ReadSsh2PublicKeyFile(Block(cut), KeyBlobCheck::Lenient);
            ADD_FAILURE();
        } catch (const CryptoPP::InvalidDataFormat& e) {
            EXPECT_STREQ(e.what(), "premature end of data");
        }
    }
    const std::string line = Fixture("rsa.pub");
    EXPECT_EQ(ReadOneLinePublicKey(Block(WithCrLf(line)), KeyBlobCheck::Lenient).comment, "rsa fixture");
    EXPECT_EQ(ReadOneLinePublicKey(Block(Replace(line, "ssh-rsa ", "ssh-dss")), KeyBlobCheck::Lenient).keyBlob, blob);
}

TEST(ReadWholeFileByPath, AtAndOverTheLimit)
{
    const std::string path = keytest::ScratchDir() + "/big";
    testsupport::WriteFile(path, std::string(KeyFileSizeLimit, 'b'));
    const cpstring name(path.c_str(), cpstring::UpToZero, GetACP());
    CryptoPP::SecByteBlock content;
    ReadWholeFileByPath(content, name, KeyFileSizeLimit, true);
    EXPECT_EQ(content.size(), KeyFileSizeLimit);
    testsupport::WriteFile(path, std::string(KeyFileSizeLimit + 1, 'b'));
    EXPECT_THROW(ReadWholeFileByPath(content, name, KeyFileSizeLimit, true), CryptoPP::InvalidDataFormat);
    EXPECT_EQ(content.size(), KeyFileSizeLimit) << "a refused file leaves the block as it was";
    ReadWholeFileByPath(content, name, KeyFileSizeLimit, false);
    EXPECT_EQ(content.size(), KeyFileSizeLimit);
}

} // namespace

namespace {

std::string ReaderFailure(const std::function<void()>& read)
{
    try {
        read();
        return "read";
    } catch (const CryptoPP::InvalidDataFormat& e) {
        return e.what();
    }
}

TEST(KeyFileReaders, HostKeyListsOneLineKeysAndHex)
{
    const std::string line = Fixture("rsa.pub").substr(0, Fixture("rsa.pub").size() - 1);
    const std::string hex = Fixture("rsa.hex");

    const std::vector<HostKeyLine> lines = ReadHostKeyList(Block("a,,b " + line + "\n\n,,, " + line + "\n"));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].hostNames, (std::vector<utf8string>{keytest::U8("a"), keytest::U8("b")}));
    EXPECT_EQ(lines[0].comment, "rsa fixture");
    EXPECT_TRUE(lines[1].hostNames.empty());

    const struct {
        std::function<void()> read;
        const char* text;
    } cases[] = {
        {[&] { ReadHostKeyList(Block(" a " + line)); }, "unrecognized file format"},
        {[&] { ReadHostKeyList(Block("hosts-only\n")); }, "unrecognized file format"},
        {[&] { ReadHostKeyList(Block("a\t")); }, "unrecognized file format"},
        {[&] { ReadHostKeyList(Block("# a comment line\na " + line)); }, "unsupported algorithm"},
        {[&] { ReadHostKeyList(Block("a  " + line)); }, "unsupported algorithm"},
        {[&] { ReadHostKeyList(Block("")); }, "premature end of data"},
        {[&] { ReadHostKeyList(Block("\n\n")); }, "premature end of data"},
        {[&] { ReadOneLinePublicKey(Block("ssh-rsa"), KeyBlobCheck::Lenient); }, "premature end of data"},
        {[&] { ReadOneLinePublicKey(Block("ssh-rsa   \t"), KeyBlobCheck::Lenient); }, "invalid key blob encoding"},
        {[&] { ReadOneLinePublicKey(Block("ssh-ed25519 AAAA"), KeyBlobCheck::Lenient); }, "unsupported algorithm"},
        {[&] { ReadOneLinePublicKey(Block(line + "  two blanks \nsecond line"), KeyBlobCheck::Lenient); }, "read"},
        {[&] { ReadHexKeyBlob(Block(""), KeyBlobCheck::Lenient); }, "premature end of data"},
        {[&] { ReadHexKeyBlob(Block(hex), KeyBlobCheck::Lenient); }, "read"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReaderFailure(c.read), c.text) << c.text;

    EXPECT_EQ(ReadOneLinePublicKey(Block(line + "  two blanks \n"), KeyBlobCheck::Lenient).comment, "rsa fixture  two blanks ");
    std::string colons = hex;
    for (char& c : colons)
        if (c == ' ')
            c = ':';
    EXPECT_EQ(ReadHexKeyBlob(Block(colons + "f"), KeyBlobCheck::Lenient).keyBlob, PublicBlobOfFile("rsa.pub"));
}

} // namespace
