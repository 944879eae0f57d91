// The open-file and folder dialogs, answered through the layer's responder.
#include <window_layer.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Answer can be called repeatedly within a test: it replaces the reply, while the requests keep
// adding up in asked, so the counts checked cover the whole test.
class CommonDialogs : public testing::Test {
protected:
    // An empty optional stands for the user cancelling. The responder keeps its own copy of the
    // path but refers to the fixture through this.
    void Answer(std::optional<std::string> path)
    {
        platform::SetFileDialogResponder([this, path](const platform::FileDialogRequest& request) {
            asked.push_back(request);
            return path;
        });
    }
    // The responder holds a pointer to this fixture, so it must be gone before the fixture is
    // destroyed.
    void TearDown() override { platform::SetFileDialogResponder(nullptr); }

    std::vector<platform::FileDialogRequest> asked;
};

// The dialog structure points into the buffers beside it, so a copied OpenFile would still write
// to the original's buffers.
struct OpenFile {
    char file[MAX_PATH] = {};
    char title[256] = {};
    OPENFILENAMEA dialog{};

    explicit OpenFile(DWORD size = sizeof(OPENFILENAMEA))
    {
        dialog.lStructSize = size;
        dialog.lpstrFile = file;
        dialog.nMaxFile = sizeof file;
        dialog.lpstrFileTitle = title;
        dialog.nMaxFileTitle = sizeof title;
        dialog.Flags = OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST | OFN_ENABLESIZING;
    }
};

TEST_F(CommonDialogs, OpenFileTakesTheChosenPath)
{
    for (DWORD size : {static_cast<DWORD>(sizeof(OPENFILENAMEA)), static_cast<DWORD>(OPENFILENAME_SIZE_VERSION_400A)}) {
        Answer("/home/user/keys/id.pub");
        OpenFile open(size);
        open.dialog.lpstrTitle = "Import";
        open.dialog.lpstrInitialDir = "/home/user";
        // Names and patterns alternate, each ended by a null; the literal's own terminator adds
        // the second null that ends the list.
        open.dialog.lpstrFilter = "Public keys\0*.pub\0All files\0*.*\0";
        ASSERT_TRUE(GetOpenFileNameA(&open.dialog));
        EXPECT_STREQ(open.file, "/home/user/keys/id.pub");
        EXPECT_STREQ(open.title, "id.pub");
        // "/home/user/keys/" has 16 characters, so the name starts at offset 16, and "pub" follows
        // "id." at 19.
        EXPECT_EQ(open.dialog.nFileOffset, 16);
        EXPECT_EQ(open.dialog.nFileExtension, 19);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
    }
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[0].folder);
    EXPECT_EQ(asked[0].title, "Import");
    EXPECT_EQ(asked[0].initialDirectory, "/home/user");
    using Filters = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(asked[0].filters, (Filters{{"Public keys", "*.pub"}, {"All files", "*.*"}}));
}

TEST_F(CommonDialogs, OpenFileCancelAndErrors)
{
    Answer(std::nullopt);
    OpenFile cancelled;
    EXPECT_FALSE(GetOpenFileNameA(&cancelled.dialog));
    // Cancelling also returns FALSE; only the extended error of 0 tells it from a failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
    EXPECT_STREQ(cancelled.file, "");

    // 300 characters can't fit the MAX_PATH buffer. The call then leaves the needed size, 300 plus
    // the null, as a WORD in the first two bytes of file.
    Answer(std::string(300, 'x'));
    OpenFile small;
    EXPECT_FALSE(GetOpenFileNameA(&small.dialog));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
    WORD needed = 0;
    std::memcpy(&needed, small.file, sizeof needed);
    EXPECT_EQ(needed, 301);

    OpenFile badSize(76);
    EXPECT_FALSE(GetOpenFileNameA(&badSize.dialog));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
    OpenFile hooked;
    hooked.dialog.Flags |= OFN_ENABLEHOOK;
    EXPECT_FALSE(GetOpenFileNameA(&hooked.dialog));
    EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
    EXPECT_NE(GetLastError(), 0u);
    EXPECT_EQ(asked.size(), 2u);  // the refused calls asked nothing
}

TEST_F(CommonDialogs, FolderDialogHandsOutAnItemList)
{
    Answer("/srv/share/");
    char name[261] = {};
    BROWSEINFOA browse{};
    browse.pszDisplayName = name;
    browse.lpszTitle = "Home folder";
    browse.ulFlags = BIF_NEWDIALOGSTYLE;
    PIDLIST_ABSOLUTE list = SHBrowseForFolderA(&browse);
    ASSERT_NE(list, nullptr);
    // The display name is the last folder even with a trailing slash, while the path comes back
    // exactly as answered.
    EXPECT_STREQ(name, "share");
    char path[261] = {};
    EXPECT_TRUE(SHGetPathFromIDListA(list, path));
    EXPECT_STREQ(path, "/srv/share/");
    CoTaskMemFree(list);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].folder);
    EXPECT_EQ(asked[0].title, "Home folder");

    Answer(std::nullopt);
    EXPECT_EQ(SHBrowseForFolderA(&browse), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANCELLED));
    // The slash and 260 letters make 261 characters, too long for a MAX_PATH buffer. Choosing the
    // folder still succeeds; the conversion fails and empties path, which held the earlier folder.
    Answer("/" + std::string(MAX_PATH, 'd'));
    list = SHBrowseForFolderA(&browse);
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(SHGetPathFromIDListA(list, path));
    EXPECT_STREQ(path, "");
    CoTaskMemFree(list);

    // An item list that SHBrowseForFolderA didn't hand out is refused.
    BYTE foreign[] = {4, 0, 1, 2, 0, 0};
    EXPECT_FALSE(SHGetPathFromIDListA(reinterpret_cast<PCIDLIST_ABSOLUTE>(foreign), path));
    // The last answer is still a path, so the null result comes from the callback being refused,
    // as the error code confirms, and not from a cancel.
    browse.lpfn = [](HWND, UINT, LPARAM, LPARAM) { return 0; };
    EXPECT_EQ(SHBrowseForFolderA(&browse), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

} // namespace
