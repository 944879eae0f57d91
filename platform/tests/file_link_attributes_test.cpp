// Symbolic links in attributes and find data: the link adds FILE_ATTRIBUTE_REPARSE_POINT to what
// its target shows, so a caller walking a tree can tell a link to a directory from a directory.
#include "file_test_support.h"

#include <unistd.h>

namespace {

// Each test starts with a file, a directory, a link to each of them, and a link whose target does
// not exist.
class LinkAttributes : public FileTest {
protected:
    void SetUp() override
    {
        WriteText("file", "1234");
        ASSERT_TRUE(CreateDirectoryA(Path("dir").c_str(), nullptr));
        ASSERT_EQ(symlink(Path("dir").c_str(), Path("dirlink").c_str()), 0);
        ASSERT_EQ(symlink(Path("file").c_str(), Path("filelink").c_str()), 0);
        // symlink stores its target as text without looking it up, so this succeeds although
        // nothing named missing exists.
        ASSERT_EQ(symlink(Path("missing").c_str(), Path("dangling").c_str()), 0);
    }

    // Gives the attributes as a directory search reports them. A failed search returns 0 instead
    // of reading the unfilled struct, and no case below expects 0.
    DWORD Found(const std::string& name)
    {
        WIN32_FIND_DATAA data;
        HANDLE search = FindFirstFileA(Path(name).c_str(), &data);
        EXPECT_NE(search, INVALID_HANDLE_VALUE) << name;
        if (search == INVALID_HANDLE_VALUE)
            return 0;
        FindClose(search);
        return data.dwFileAttributes;
    }
};

TEST_F(LinkAttributes, LinksCarryTheReparsePointBesideTheirTargetsAttributes)
{
    // FILE_ATTRIBUTE_NORMAL stands only where no other bit is set, so filelink expects the reparse
    // bit alone, while dirlink keeps its target's directory bit beside it.
    const struct {
        const char* name;
        DWORD attributes;
    } cases[] = {
        {"file", FILE_ATTRIBUTE_NORMAL},
        {"dir", FILE_ATTRIBUTE_DIRECTORY},
        {"dirlink", FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT},
        {"filelink", FILE_ATTRIBUTE_REPARSE_POINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Found(c.name), c.attributes);
        EXPECT_EQ(GetFileAttributesA(Path(c.name).c_str()), c.attributes);
    }
    // There is no target to take attributes from, so only the link's own bit is checked.
    EXPECT_NE(Found("dangling") & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
}

TEST_F(LinkAttributes, DeletingALinkToADirectoryLeavesTheDirectory)
{
    WriteText("dir/inside", "x");
    // The link itself must go, not what it points to; the file inside is then looked up through
    // the real directory.
    EXPECT_TRUE(DeleteFileA(Path("dirlink").c_str()));
    EXPECT_EQ(GetFileAttributesA(Path("dirlink").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA(Path("dir/inside").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
}

} // namespace
