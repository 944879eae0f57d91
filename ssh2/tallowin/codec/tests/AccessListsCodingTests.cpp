// The group and account lists in whole settings files: a tree with records of every kind saved,
// loaded and saved again unchanged; the lists' refusals; a file cut at every record boundary.
#include "AccessRecordSupport.h"

#include "ssh2/tallowin/codec/AccessListsCoding.h"
#include "ssh2/tallowin/codec/PellmarSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace {

using namespace accesstest;
namespace fs = std::filesystem;

// Serves failure messages: ASCII text comes through unchanged, a code unit above FF loses its high
// byte.
std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

// A failed encode is recorded without ending the test, and the caller gets whatever reached the
// string.
std::string EncodedSettings(PellmarSettings& settings)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    EXPECT_TRUE(settings.Encode(sink)) << Narrow(settings.Status());
    return bytes;
}

// The result is returned unchecked, because some tests expect the decode to fail.
bool DecodeSettings(PellmarSettings& settings, const std::string& bytes)
{
    CryptoPP::StringStore store(bytes);
    return settings.Decode(store);
}

// The lists alone, in the form they take inside a whole file, so that a test can find their place
// there by searching.
std::string EncodedLists(const AccessSection& access)
{
    std::string bytes;
    CryptoPP::StringSink sink(bytes);
    EncodeAccessLists(sink, access);
    return bytes;
}

// Each test starts with its own filled tree and a settings object that has accepted it. The
// directory carries the process id, which keeps test processes running side by side apart.
class AccessListsFile : public testing::Test {
protected:
    void SetUp() override
    {
        m_dir = fs::temp_directory_path() / ("access-lists-" + std::to_string(GetCurrentProcessId()));
        // Files left under the same process id by an earlier run would otherwise be mistaken for
        // this test's output.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        FillAccess(m_tree->m_access);
        ASSERT_TRUE(m_filled.SetSettings(*m_tree)) << Narrow(m_filled.Status());
    }
    void TearDown() override { fs::remove_all(m_dir); }

    cpstring Path(const char* name) const
    {
        const std::string path = (m_dir / name).string();
        return cpstring(path.c_str(), static_cast<DWORD>(path.size()), CP_ACP);
    }
    std::string Get(const char* name) const
    {
        // Binary mode keeps line end translation out of the byte comparison. A file that cannot be
        // opened reads as empty.
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // The filled file with its group and account lists replaced by lists.
    std::string WithLists(const std::string& lists)
    {
        std::string bytes = EncodedSettings(m_filled);
        const std::string current = EncodedLists(m_filled.Settings().m_access);
        // The search works because the same tree is encoded both times. Without a match, replace
        // would throw for a position past the end. The new lists may differ in length from the old
        // ones.
        const size_t at = bytes.find(current);
        EXPECT_NE(at, std::string::npos);
        return bytes.replace(at, current.size(), lists);
    }

    fs::path m_dir;
    std::unique_ptr<SettingsRoot> m_tree = std::make_unique<SettingsRoot>();
    PellmarSettings m_filled{false};
};

TEST_F(AccessListsFile, SaveLoadSaveIsByteIdentical)
{
    ASSERT_TRUE(m_filled.Save(Path("first.bin"))) << Narrow(m_filled.Status());
    PellmarSettings loaded(false);
    ASSERT_TRUE(loaded.Load(Path("first.bin"))) << Narrow(loaded.Status());
    ASSERT_TRUE(loaded.Save(Path("second.bin"))) << Narrow(loaded.Status());
    EXPECT_EQ(Get("first.bin"), Get("second.bin"));

    // Equal files would not reveal a member that encoding leaves out, so samples of the loaded
    // tree are checked as well.
    const AccessSection& access = loaded.Settings().m_access;
    // Three groups: the one a new tree already holds and the two added by FillAccess, of which the
    // domain group has priority 300 and comes last.
    ASSERT_EQ(access.m_winGroups.EntryCount(), 3u);
    EXPECT_EQ(access.m_virtGroups.EntryCount(), 2u);
    ASSERT_EQ(access.m_winAccounts.EntryCount(), 1u);
    ASSERT_EQ(access.m_virtAccounts.EntryCount(), 1u);
    const Group& domainGroup = *access.m_winGroups.ElementAt(2);
    EXPECT_EQ(domainGroup.m_winDomain, u"CORP");
    EXPECT_EQ(domainGroup.m_shares.EntryCount(), 2u);
    EXPECT_EQ(domainGroup.m_keys.m_keys.size(), 1u);
    EXPECT_EQ(domainGroup.m_listenRules.EntryCount(), 2u);
    EXPECT_EQ(domainGroup.m_onLogoffCmd.m_command, u"logoff.cmd");
    const Account& visitor = *access.m_virtAccounts.ElementAt(0);
    EXPECT_EQ(visitor.m_virtAccount, u"visitor");
    // The protected form of the 16-byte password takes 36 bytes.
    EXPECT_EQ(visitor.m_virtPassword.buffer.size(), 36u);
    EXPECT_TRUE(visitor.m_onLogoffCmd.m_useDefault);
    EXPECT_EQ(visitor.m_srvSideFwding.m_s2c.EntryCount(), 1u);
}

TEST_F(AccessListsFile, SettingsWithoutAWindowsGroupAreNotSaved)
{
    m_tree->m_access.m_winGroups.DeleteAll();
    PellmarSettings settings(false);
    // The settings object accepts a tree without Windows groups; the refusal comes only when it is
    // encoded for saving, and no file may appear then.
    ASSERT_TRUE(settings.SetSettings(*m_tree)) << Narrow(settings.Status());
    EXPECT_FALSE(settings.Save(Path("none.bin")));
    EXPECT_EQ(settings.Status(), u"Error encoding groups: there must be at least one Windows group entry");
    EXPECT_FALSE(fs::exists(m_dir / "none.bin"));
}

// A Windows group with the priority of one read before, and one that names the same local group,
// are dropped; the others are kept in priority order.
TEST_F(AccessListsFile, RefusedGroupsAreDropped)
{
    // The records are encoded one by one, without passing through a list, so that the clashing
    // ones reach the decoder.
    Group everyone, local, samePriority, sameName;
    local.m_priority = 50;
    local.m_groupType = GroupLocal;
    local.m_group = u"Users";
    samePriority.m_priority = 50;
    samePriority.m_groupType = GroupLocal;
    samePriority.m_group = u"Other";
    sameName = local;
    // Priority 70 is free, so only the name can get this group dropped; the capitals show that
    // names are compared without regard to case.
    sameName.m_priority = 70;
    sameName.m_group = u"USERS";
    // The count 4 covers all the records, including those to be dropped. The three zeros are the
    // empty lists of virtual groups, Windows accounts and virtual accounts.
    const std::string lists = U32(4) + EncodedGroup(everyone) + EncodedGroup(local) + EncodedGroup(samePriority) +
                              EncodedGroup(sameName) + U32(0) + U32(0) + U32(0);
    PellmarSettings settings(false);
    ASSERT_TRUE(DecodeSettings(settings, WithLists(lists))) << Narrow(settings.Status());
    const WinGroupList& groups = settings.Settings().m_access.m_winGroups;
    // Users was read second but stands first, as priority 50 puts it ahead of the everyone group.
    ASSERT_EQ(groups.EntryCount(), 2u);
    EXPECT_EQ(groups.ElementAt(0)->m_group, u"Users");
    EXPECT_EQ(groups.ElementAt(1)->m_groupType, GroupEveryone);
    EXPECT_EQ(settings.Settings().m_access.m_virtGroups.EntryCount(), 0u);
}

// A file cut at the start of each count and record of the lists, or one byte into it, is refused
// and leaves the loaded settings as they were.
TEST_F(AccessListsFile, FileCutAtEveryRecordBoundaryLeavesTheTreeUnchanged)
{
    const std::string whole = EncodedSettings(m_filled);
    const AccessSection& access = m_filled.Settings().m_access;
    size_t at = whole.find(EncodedLists(access));
    ASSERT_NE(at, std::string::npos);
    std::vector<size_t> boundaries;
    // Walks one list as it lies in the file: 4 bytes of count, then the records. With a list at
    // 100 and records of 50 and 60 bytes, the boundaries are 100, 104 and 154, and the next list
    // starts at 214. The calls below must therefore follow the file's order.
    auto list = [&](const auto& entries, auto encoded) {
        boundaries.push_back(at);
        at += 4;
        for (DWORD i = 0; i < entries.EntryCount(); ++i) {
            boundaries.push_back(at);
            at += encoded(*entries.ElementAt(i)).size();
        }
    };
    list(access.m_winGroups, EncodedGroup);
    list(access.m_virtGroups, EncodedGroup);
    list(access.m_winAccounts, EncodedAccount);
    list(access.m_virtAccounts, EncodedAccount);
    boundaries.push_back(at);  // the host rules

    for (size_t boundary : boundaries) {
        // The first cut removes the next field entirely, the second leaves one byte of it.
        for (size_t cut : {boundary, boundary + 1}) {
            EXPECT_FALSE(DecodeSettings(m_filled, whole.substr(0, cut))) << cut;
            EXPECT_EQ(m_filled.Status(), u"unexpected end of packet") << cut;
        }
    }
    // The same object went through all the failed decodes, so a change left by any of them would
    // show here.
    EXPECT_EQ(EncodedSettings(m_filled), whole);
}

} // namespace
