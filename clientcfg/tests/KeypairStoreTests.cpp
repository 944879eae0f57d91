#include "testsupport/clientcfg/ClientKeys.h"

#include "clientcfg/KeypairStore.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace {

using testsupport::Block;

using Pair = keytest::KeyFiles;

Pair KeyPair(const std::string& type)
{
    return keytest::MakeKeyFiles(type, "store_" + type);
}

// Each test works on its own key below the store's path.
std::string StorePath()
{
    return std::string(KeypairStorePath) + "\\" + ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// Returns the record written.
std::string Store(const std::string& name, const std::string& comment, const Pair& pair)
{
    const std::string record = keytest::PlainKeypairRecord(comment, pair.blob, pair.der);
    keytest::SetRegistryValue(StorePath(), name, record);
    return record;
}

std::string SlotText(KeypairStore& store, DWORD slot, bool bypass)
{
    SshKeypair out;
    try {
        store.Get(out, slot, bypass);
    } catch (const CryptoPP::InvalidArgument& e) {
        return e.what();
    }
    return out.GetComment();
}

// The change reaches the store's notification asynchronously (another process's within about 50 ms):
// refresh without force until it reports the change.
bool RefreshSeesChange(KeypairStore& store)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (store.Refresh(false))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(KeypairStore, SlotsFromValueNames)
{
    const Pair rsa = KeyPair("rsa");
    Store("Keypair_3", "first", rsa);
    Store("Keypair_03", "second", rsa);
    Store("Keypair_3x", "third", rsa);
    Store("keypair_4", "lower case", rsa);
    Store("Keypair_", "no digits", rsa);
    Store("HostKey_1", "another kind", rsa);
    Store("Keypair_7", "seventh", rsa);
    keytest::SetRegistryValue(StorePath(), "Keypair_8", "damaged");

    KeypairStore store(StorePath());
    EXPECT_EQ(KeypairStore::GetValueName(12), "Keypair_12");
    EXPECT_EQ(SlotText(store, 3, false), "first");  // no copy yet: read directly
    EXPECT_TRUE(store.Refresh(false));
    ASSERT_EQ(store.Slots().size(), 2u);
    EXPECT_EQ(store.Slots().begin()->first, 3u);
    // Every name of slot 3 reads the slot's own value, "Keypair_3".
    EXPECT_EQ(store.Slots().begin()->second.GetComment(), "first");
    EXPECT_EQ(SlotText(store, 7, false), "seventh");
    for (const bool bypass : {false, true}) {
        EXPECT_EQ(SlotText(store, 8, bypass), "invalid keypair slot");
        EXPECT_EQ(SlotText(store, 9, bypass), "invalid keypair slot");
    }
    EXPECT_FALSE(store.Refresh(false));  // nothing changed
}

TEST(KeypairStore, RefreshFollowsChanges)
{
    const Pair rsa = KeyPair("rsa");
    const Pair dsa = KeyPair("dsa");
    Store("Keypair_1", "one", rsa);
    const std::string two = Store("Keypair_2", "two", dsa);
    KeypairStore store(StorePath());
    ASSERT_TRUE(store.Refresh(false));

    // While the key is unchanged a refresh without force does not reread it.
    const_cast<SshKeypair&>(store.FindCached(1)).comment = keytest::U8("only in the copy");
    EXPECT_FALSE(store.Refresh(false));
    EXPECT_EQ(SlotText(store, 1, false), "only in the copy");
    EXPECT_TRUE(store.Refresh(true));  // forced: reread, and the comment differs
    EXPECT_EQ(SlotText(store, 1, false), "one");

    // The copy answers until it is refreshed; bypassing it reads the registry.
    Store("Keypair_1", "one edited", rsa);
    EXPECT_EQ(SlotText(store, 1, false), "one");
    EXPECT_EQ(SlotText(store, 1, true), "one edited");
    EXPECT_TRUE(RefreshSeesChange(store));
    EXPECT_EQ(SlotText(store, 1, false), "one edited");

    // The same record written again: no change, and the passphrase entered before is kept.
    SshKeypair& cached = const_cast<SshKeypair&>(store.FindCached(2));
    cached.protectedPassphrase = ProtectPassphrase(Block("entered"));
    keytest::SetRegistryValue(StorePath(), "Keypair_2", two);
    EXPECT_FALSE(store.Refresh(true));
    EXPECT_EQ(testsupport::Text(store.FindCached(2).GetPassphrase()), "entered");

    keytest::DeleteRegistryValue(StorePath(), "Keypair_2");
    EXPECT_TRUE(RefreshSeesChange(store));
    EXPECT_EQ(store.Slots().size(), 1u);
}

// Run only as the child of the test below: rewrites slot 5 of the key it is given.
TEST(KeypairStoreChild, DISABLED_RewriteSlot)
{
    const char* path = std::getenv("CLIENTCFG_TEST_KEY");
    ASSERT_NE(path, nullptr);
    const Pair rsa = KeyPair("rsa");
    keytest::SetRegistryValue(path, "Keypair_5", keytest::PlainKeypairRecord("from the other process", rsa.blob, rsa.der));
}

TEST(KeypairStore, AnotherProcessRewritingAValueIsSeen)
{
    const Pair rsa = KeyPair("rsa");
    Store("Keypair_5", "before", rsa);
    KeypairStore store(StorePath());
    ASSERT_TRUE(store.Refresh(false));
    EXPECT_FALSE(store.Refresh(false));

    const std::string command = std::string(keytest::ChildVariable) + "=1 CLIENTCFG_TEST_KEY='" + StorePath() +
                                "' SUITE_REGISTRY_FILE='" + std::getenv("SUITE_REGISTRY_FILE") +
                                "' /proc/" + std::to_string(getpid()) +
                                "/exe --gtest_also_run_disabled_tests --gtest_filter=KeypairStoreChild.DISABLED_RewriteSlot";
    keytest::Run(command);
    EXPECT_TRUE(RefreshSeesChange(store));
    EXPECT_EQ(SlotText(store, 5, false), "from the other process");
}

} // namespace
