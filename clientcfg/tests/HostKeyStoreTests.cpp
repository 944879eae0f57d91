#include "testsupport/clientcfg/ClientKeys.h"

#include "clientcfg/HostKeyStore.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using testsupport::Block;
using keytest::String;
using keytest::U8;

CryptoPP::SecByteBlock PublicBlob(const std::string& type)
{
    return testsupport::OneLineBlob(testsupport::ReadFile(keytest::MakeKey(type, "host_" + type) + ".pub"));
}

std::string InvalidArgumentText(HostKeyStore& store, const HostKeyEntry& lookup)
{
    HostKeyEntry out;
    try {
        store.Load(out, HostKeyReference(lookup));
    } catch (const CryptoPP::InvalidArgument& e) {
        return e.what();
    }
    return "loaded";
}

// A record written by hand: leading byte, version, host, port, time, comment, blob, tail.
std::string Record(uint8_t version, const std::string& host, uint32_t port, const CryptoPP::SecByteBlock& blob,
                   const std::string& tail)
{
    return std::string(1, '\0') + std::string(1, static_cast<char>(version)) + String(host) + keytest::Uint32(port) +
           keytest::Uint64(638'000'000'000'000'000ULL) + String("a comment") + String(testsupport::Text(blob)) + tail;
}

TEST(HostKeyReference, ValueNameOfHostPortAndAlgorithm)
{
    const CryptoPP::SecByteBlock rsa = PublicBlob("rsa");
    const CryptoPP::SecByteBlock dsa = PublicBlob("dsa");
    const std::string name = HostKeyStore::GetValueName(HostKeyReference(HostKeyEntry(U8("srv"), 22, rsa)));
    EXPECT_EQ(name, "HostKey_73727600000000167373682D72736100");
    EXPECT_EQ(HostKeyStore::GetValueName(HostKeyReference(HostKeyEntry(U8("SRV"), 22, rsa))), name);
    EXPECT_NE(HostKeyStore::GetValueName(HostKeyReference(HostKeyEntry(U8("srv"), 2222, rsa))), name);
    EXPECT_NE(HostKeyStore::GetValueName(HostKeyReference(HostKeyEntry(U8("srv"), 22, dsa))), name);
    EXPECT_THROW(HostKeyReference(HostKeyEntry(U8("srv"), 22, Block("junk"))), CryptoPP::InvalidDataFormat);
}

TEST(HostKeyStore, SavedKeyIsFoundByAnotherStoreObject)
{
    HostKeyEntry saved(U8("Server.Example"), 22, PublicBlob("rsa"));
    saved.comment = "first seen";
    HostKeyStore(HostKeyStorePath).Save(saved);

    HostKeyStore store(HostKeyStorePath);  // as the next run opens it
    HostKeyEntry loaded;
    store.Load(loaded, HostKeyReference(HostKeyEntry(U8("server.example"), 22, saved.keyBlob)));
    EXPECT_EQ(loaded.keyBlob, saved.keyBlob);
    EXPECT_EQ(loaded.host, "Server.Example");  // the spelling it was saved with
    EXPECT_EQ(loaded.port, 22u);
    EXPECT_EQ(loaded.addedTime.Microseconds(), saved.addedTime.Microseconds());
    EXPECT_EQ(loaded.comment, "first seen");
    EXPECT_EQ(loaded.GetMd5Fingerprint(), saved.GetMd5Fingerprint());

    EXPECT_EQ(InvalidArgumentText(store, HostKeyEntry(U8("server.example"), 2222, saved.keyBlob)),
              "invalid host key reference");
    EXPECT_EQ(InvalidArgumentText(store, HostKeyEntry(U8("server.example"), 22, PublicBlob("dsa"))),
              "invalid host key reference");
}

// Stored records as the registry holds them: which load, and the extension bytes written back.
TEST(HostKeyStore, RecordVersionsAndDamage)
{
    const CryptoPP::SecByteBlock blob = PublicBlob("rsa");
    const HostKeyEntry lookup(U8("records"), 22, blob);
    const std::string valueName = HostKeyStore::GetValueName(HostKeyReference(lookup));
    HostKeyStore store(HostKeyStorePath);

    keytest::SetRegistryValue(HostKeyStorePath, valueName, Record(1, "records", 22, blob, "\x07\x08"));
    HostKeyEntry loaded;
    store.Load(loaded, HostKeyReference(lookup));
    EXPECT_EQ(loaded.version, 1);
    store.Save(loaded);
    EXPECT_EQ(testsupport::Text(loaded.Encode()), Record(1, "records", 22, blob, "\x07\x08"));

    const std::string unknownAlgorithm = String("ssh-foo") + String("x");
    const struct {
        std::string value;
        const char* why;
    } refused[] = {
        {Record(0, "records", 22, blob, "\x07"), "version 0 with one extra byte"},
        {Record(0, "records", 22, blob, "").substr(0, 30), "cut inside a field"},
        {Record(0, "records", 22, Block(unknownAlgorithm), ""), "unknown key algorithm"},
        {"", "empty value"},
    };
    for (const auto& r : refused) {
        keytest::SetRegistryValue(HostKeyStorePath, valueName, r.value);
        EXPECT_EQ(InvalidArgumentText(store, lookup), "invalid host key reference") << r.why;
    }

    HostKeyEntry entry;
    try {
        entry.Decode(Block(Record(0, "records", 22, Block(unknownAlgorithm), "")));
        FAIL();
    } catch (const CryptoPP::InvalidDataFormat& e) {
        EXPECT_STREQ(e.what(), "invalid host key");
    }
    try {
        entry.Decode(Block(Record(0, "records", 22, blob, "").substr(0, 30)));
        FAIL();
    } catch (const CryptoPP::InvalidDataFormat& e) {
        EXPECT_STREQ(e.what(), "premature end of data");
    }
}

// Hosts that the ANSI code page cannot hold fold to "?" and share a value name; the stored host
// tells them apart, so the other host's key is unknown rather than trusted.
TEST(HostKeyStore, HostsSharingAValueNameAreToldApart)
{
    setenv("SUITE_ANSI_CODEPAGE", "1252", 1);
    const CryptoPP::SecByteBlock blob = PublicBlob("rsa");
    const HostKeyEntry first(U8("\xE6\x97\xA5\xE6\x9C\xAC.example"), 22, blob);   // two CJK characters
    const HostKeyEntry second(U8("\xE4\xB8\xAD\xE5\x9B\xBD.example"), 22, blob);  // two others
    ASSERT_EQ(HostKeyStore::GetValueName(HostKeyReference(first)), HostKeyStore::GetValueName(HostKeyReference(second)));
    HostKeyStore store(HostKeyStorePath);
    store.Save(first);
    HostKeyEntry loaded;
    store.Load(loaded, HostKeyReference(first));
    EXPECT_EQ(loaded.host, first.host);
    EXPECT_EQ(InvalidArgumentText(store, second), "invalid host key reference");
    unsetenv("SUITE_ANSI_CODEPAGE");
}

} // namespace
