/*
 * Drives the client keys window through its real controls and then compares the list rows, the
 * button states and the recorded dialogs with keys.m_keys. A test fills the key vector or queues
 * dialog answers on the fixture's OwnWindowTest first, because ShowWith blocks until the window
 * closes. The steps given to ShowWith run inside the window's own message loop, so the last one
 * has to close the window. Expected fingerprints and sizes come from key files that are made once
 * and shared between the tests.
 */
#include "testsupport/editor/KeyFixtures.h"
#include "OwnWindowTestSupport.h"

#include "ssh2/tallowin/codec/ClientKeys.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <gtest/gtest.h>

#include <regex>

namespace {

using namespace keyfixtures;
using namespace ownwindowtest;

// The ids run on from 1000, so kClose is 1004 and kMd5Value 1007. They have to equal the ids the
// window gives its controls, since Item() finds a control by nothing else.
enum : int { kList = 1000, kEdit, kRemove, kRemoveAll, kClose, kImport, kMd5Label, kMd5Value };
// Ids in the details dialog, from kSlot at 2002 to kShowNext at 2008. Two more are used as bare
// numbers below: 2001 stores the edited comment and 2000 closes the dialog.
enum : int { kSlot = 2002, kAlgorithm, kSize, kDetailsMd5, kBubbleBabble, kComment, kShowNext };

// Key files made by the key tool once for the whole run.
struct KeyFilesOnDisk {
    // The name given here comes back in the comment of an imported key: the import test expects
    // "keywin-rsa1024 key" for this one.
    KeyFiles rsa1024 = MakeKey("rsa -b 1024", "keywin-rsa1024");
    KeyFiles rsa2048 = MakeKey("rsa -b 2048", "keywin-rsa2048");
    KeyFiles ed25519 = MakeKey("ed25519", "keywin-ed25519");
    KeyFiles dsa = DsaFixture();

    // Returns the path so that it can be queued as a file dialog answer. The tests write their
    // files before the window opens and the window reads them later, so files of one test need
    // different names.
    std::string Write(const std::string& name, const std::string& content) const
    {
        const std::string path = ScratchDirectory() + "/" + name;
        WriteFile(path, content);
        return path;
    }
};

// A function-local static is built on the first call, so the key tool runs when a test first needs
// a key and not while the program loads. Later calls reuse the same files.
const KeyFilesOnDisk& Files()
{
    static const KeyFilesOnDisk files;
    return files;
}

// Builds a key as if it had been loaded earlier: the blob is taken from the one-line public key,
// and the comment is replaced by one the test can recognise in the list.
ClientKey KeyOf(const KeyFiles& files, const std::string& comment)
{
    ClientKey::KeyData data(OneLineBlob(files.publicKey));
    data.comment = comment;
    return ClientKey(data);
}

class ClientKeysWindowTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing key tool is
        // reported here and not as a row of confusing mismatches.
        ASSERT_FALSE(Files().rsa1024.publicKey.empty()) << "ssh-keygen made no key (debian-packages.txt installs it)";
        ASSERT_FALSE(Files().ed25519.publicKey.empty()) << "ssh-keygen made no key";
        // The lengths 13 and 11 count the characters without the terminating zero. The first
        // string becomes the window caption that the import test reads back.
        keys.CreatePage(nullptr, cpstring("Keys of group", 13, CP_ACP), cpstring("access.keys", 11, CP_ACP), false,
                        nullptr, nullptr);
    }
    // Gives three keys that differ in algorithm or size, so a test can tell from the texts which
    // one is shown. Call it before ShowWith, so that the rows are there when the window opens.
    void ThreeKeys()
    {
        keys.m_keys = {KeyOf(Files().rsa1024, "first"), KeyOf(Files().dsa, "second"),
                       KeyOf(Files().rsa2048, "third")};
    }
    // Looks the control up on each call, because the window handle exists only while the window is
    // shown.
    HWND Item(int id) const { return GetDlgItem(keys.m_hwnd, id); }
    HWND List() const { return Item(kList); }
    void Select(std::initializer_list<int> rows) const
    {
        // Item -1 addresses all rows. Clearing them first makes the selection exactly the given
        // rows, whatever an earlier step had selected.
        ListView_SetItemState(List(), -1, 0, LVIS_SELECTED);
        for (int row : rows)
            ListView_SetItemState(List(), row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Gives the topmost selected row, or -1 when no row is selected.
    int SelectedRow() const { return ListView_GetNextItem(List(), -1, LVNI_SELECTED); }
    // Sends the notification a list view would send for a mouse action. SendMessage returns only
    // after the window has handled it, so the structure may live on the stack. An item of -1
    // stands for a click beside the rows.
    void Notify(UINT code, int item) const
    {
        NMITEMACTIVATE notice{};
        notice.hdr.hwndFrom = List();
        notice.hdr.idFrom = kList;
        notice.hdr.code = code;
        notice.iItem = item;
        SendMessageA(keys.m_hwnd, WM_NOTIFY, kList, reinterpret_cast<LPARAM>(&notice));
    }

    // Declared before test, so it is destroyed after it: the destructor of OwnWindowTest still
    // calls SetRoot on this object.
    ClientKeys keys;
    OwnWindowTest test{keys};
};

TEST_F(ClientKeysWindowTest, ImportsKeyToolFilesThroughTheFileDialog)
{
    struct Case {
        const char* what;
        const KeyFiles& files;
        std::string content;
        const char* algorithm;
        const char* size;
    };
    // The order counts three times: it is the order of the queued file answers, of the rows in the
    // list and of the keys in m_keys. Case 2, the DSA key, is therefore row 2 and keys.m_keys[2].
    const Case cases[] = {
        {"one-line RSA 1024", Files().rsa1024, Files().rsa1024.publicKey, "ssh-rsa", "1024"},
        {"SSH2 public key file, RSA 2048", Files().rsa2048, Files().rsa2048.rfc4716, "ssh-rsa", "2048"},
        {"SSH2 public key file, DSA 1024", Files().dsa, Files().dsa.rfc4716, "ssh-dss", "1024"},
    };
    for (const Case& c : cases)
        test.fileAnswers.push_back(Files().Write(std::string("import-") + c.size + c.algorithm, c.content));
    HWND shown = nullptr;
    test.ShowWith({[&] {
        shown = keys.m_hwnd;
        EXPECT_EQ(TextOf(shown), "Keys of group");
        // Each click opens one file dialog, which takes the next queued path, and the imported key
        // is added below the earlier ones.
        for (size_t i = 0; i < std::size(cases); ++i)
            Click(Item(kImport));
        ASSERT_EQ(ListView_GetItemCount(List()), 3);
        for (int row = 0; row < 3; ++row) {
            const Case& c = cases[row];
            const std::vector<std::string> texts = RowTexts(List(), row, 6);
            EXPECT_EQ(texts[0], c.algorithm) << c.what;
            EXPECT_EQ(texts[1], c.size) << c.what;
            EXPECT_EQ(texts[2], c.files.md5Fingerprint) << c.what;
            EXPECT_EQ(texts[3], c.files.bubbleBabble) << c.what;
            // Only the shape of the time is checked, with its T between date and time and its
            // closing Z, because the value differs between runs.
            EXPECT_TRUE(std::regex_match(texts[4], std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)"))) << texts[4];
        }
        EXPECT_EQ(RowTexts(List(), 0, 6)[5], "keywin-rsa1024 key");
        Click(Item(kClose));
    }});
    ASSERT_EQ(test.fileDialogs.size(), 3u);
    EXPECT_EQ(test.fileDialogs[0].owner, shown);
    EXPECT_TRUE(test.fileDialogs[0].title.empty());
    EXPECT_TRUE(test.fileDialogs[0].filters.empty());
    EXPECT_TRUE(test.boxes.empty());
    // The vector must hold the keys in the order of the rows, and the root must be marked modified
    // by the imports alone, since the window is left with Close.
    ASSERT_EQ(keys.m_keys.size(), 3u);
    EXPECT_EQ(keys.m_keys[2].GetMd5Fingerprint(), Files().dsa.md5Fingerprint);
    EXPECT_TRUE(test.RootModified());
}

TEST_F(ClientKeysWindowTest, RefusedImportsChangeNothing)
{
    keys.m_keys = {KeyOf(Files().rsa1024, "kept")};
    const std::string line = Files().rsa2048.publicKey;
    struct Case {
        const char* what;
        std::optional<std::string> path;  // nullopt: the dialog is cancelled
        const char* text;                 // of the box; null: no box
        const char* caption;
        UINT icon;
        bool ownedByWindow;
    };
    const std::string md5 = Files().rsa1024.md5Fingerprint;
    // Kept in a variable of its own because the case table stores only the pointer from c_str(),
    // which must stay valid until the last comparison.
    const std::string duplicate = "Key is already in the list - MD5: " + md5;
    // The oversized file is a valid key line followed by 262144 newlines. The newlines alone fill
    // 256 KiB, so the line pushes the file over the limit whatever its length, and size is the
    // reason for the refusal.
    const Case cases[] = {
        {"cancelled", std::nullopt, nullptr, nullptr, 0, false},
        {"Ed25519 key", Files().Write("ed25519.pub", Files().ed25519.publicKey),
         "unrecognized or invalid import format", "Key Importing Failed", MB_ICONWARNING, false},
        {"base64 cut short", Files().Write("cut.pub", line.substr(0, line.size() / 2)),
         "unrecognized or invalid import format", "Key Importing Failed", MB_ICONWARNING, false},
        {"SSH2 file without its end line",
         Files().Write("open.pub", Files().rsa2048.rfc4716.substr(0, Files().rsa2048.rfc4716.find("---- END"))),
         "unrecognized or invalid import format", "Key Importing Failed", MB_ICONWARNING, false},
        {"empty file", Files().Write("empty.pub", ""), "unrecognized or invalid import format",
         "Key Importing Failed", MB_ICONWARNING, false},
        {"file above 256 KiB", Files().Write("big.pub", line + std::string(262144, '\n')), "the file is too big",
         "Key Importing Failed", MB_ICONWARNING, false},
        {"key already in the list", Files().Write("again.pub", Files().rsa1024.publicKey), duplicate.c_str(),
         "Key already in the list.", MB_ICONINFORMATION, true},
    };
    for (const Case& c : cases)
        test.fileAnswers.push_back(c.path);
    HWND shown = nullptr;
    test.ShowWith({[&] {
        shown = keys.m_hwnd;
        for (const Case& c : cases) {
            // Counting the boxes before the click ties each box to its case: a cancelled dialog
            // must add none, a refused file exactly one.
            const size_t boxes = test.boxes.size();
            Click(Item(kImport));
            EXPECT_EQ(ListView_GetItemCount(List()), 1) << c.what;
            ASSERT_EQ(test.boxes.size(), boxes + (c.text ? 1 : 0)) << c.what;
            if (!c.text)
                continue;
            EXPECT_EQ(test.boxes.back().text, c.text) << c.what;
            EXPECT_EQ(test.boxes.back().caption, c.caption) << c.what;
            EXPECT_EQ(test.boxes.back().type, c.icon) << c.what;
            // Only the notice about a duplicate key belongs to the window. The boxes for failed
            // imports have no owner.
            EXPECT_EQ(test.boxes.back().owner, c.ownedByWindow ? shown : nullptr) << c.what;
        }
        Click(Item(kClose));
    }});
    ASSERT_EQ(keys.m_keys.size(), 1u);
    EXPECT_EQ(keys.m_keys[0].GetComment(), "kept");
    EXPECT_FALSE(test.RootModified());
}

TEST_F(ClientKeysWindowTest, ShowNextKeyWrapsAndModifyChangesTheComment)
{
    ThreeKeys();
    test.ShowWith({
        [&] {
            // Starting on the last row makes the first Show Next wrap: the slot goes from 3 to 1
            // and then to 2.
            Select({2});
            // The click returns only after the details dialog has closed, so the second step runs
            // while this one is still waiting here.
            Click(Item(kEdit));  // the details dialog runs the next steps
        },
        [&] {
            HWND details = ActiveDialog();
            ASSERT_EQ(TextOf(details), "Edit public Key");
            EXPECT_EQ(TextOf(GetDlgItem(details, kSlot)), "3");
            EXPECT_EQ(TextOf(GetDlgItem(details, kComment)), "third");
            Click(GetDlgItem(details, kShowNext));
            EXPECT_EQ(TextOf(GetDlgItem(details, kSlot)), "1");
            EXPECT_EQ(TextOf(GetDlgItem(details, kAlgorithm)), "ssh-rsa");
            EXPECT_EQ(TextOf(GetDlgItem(details, kSize)), "1024");
            EXPECT_EQ(TextOf(GetDlgItem(details, kDetailsMd5)), Files().rsa1024.md5Fingerprint);
            EXPECT_EQ(TextOf(GetDlgItem(details, kBubbleBabble)), Files().rsa1024.bubbleBabble);
            // The list selection moves along with the key shown in the details dialog.
            EXPECT_EQ(SelectedRow(), 0);
            Click(GetDlgItem(details, kShowNext));
            EXPECT_EQ(TextOf(GetDlgItem(details, kSlot)), "2");
            EXPECT_EQ(TextOf(GetDlgItem(details, kAlgorithm)), "ssh-dss");
            // The button stays disabled until the comment is edited, and merely moving to another
            // key does not count as an edit.
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(details, 2001)));
            // Typed over (a multi-line edit tells no change of a text set with WM_SETTEXT).
            HWND comment = GetDlgItem(details, kComment);
            SetFocus(comment);
            // The range 0 to -1 selects the whole text, so the replacement overwrites "second"
            // instead of being inserted into it.
            SendMessageA(comment, EM_SETSEL, 0, -1);
            SendMessageA(comment, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("renamed"));
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(details, 2001)));
            // Typing alone leaves the root unmodified. The click on 2001 stores the comment and
            // marks the root.
            EXPECT_FALSE(test.RootModified());
            Click(GetDlgItem(details, 2001));
            EXPECT_FALSE(IsWindowEnabled(GetDlgItem(details, 2001)));
            EXPECT_TRUE(test.RootModified());
            Click(GetDlgItem(details, 2000));
        },
        [&] {
            // The details dialog is closed and the list window's loop runs again. The dialog had
            // stopped at slot 2, so row 1 is the changed and selected row, and control 1011 shows
            // its comment.
            EXPECT_EQ(RowTexts(List(), 1, 6)[5], "renamed");
            EXPECT_EQ(TextOf(Item(1011)), "renamed");
            Click(Item(kClose));
        },
    });
    EXPECT_EQ(keys.m_keys[1].GetComment(), "renamed");
    EXPECT_EQ(keys.m_keys[0].GetComment(), "first");
}

TEST_F(ClientKeysWindowTest, DetailsShowForOneSelectedKeyWhileThereIsRoom)
{
    ThreeKeys();
    test.ShowWith({[&] {
        RECT client{};
        GetClientRect(keys.m_hwnd, &client);
        // A width of 2000 leaves plenty of room, so here the details are hidden only because
        // nothing is selected. At 300 the room is missing although a key is selected.
        keys.Resize(2000, client.bottom);
        EXPECT_FALSE(IsWindowVisible(Item(kMd5Label)));
        Select({0});
        EXPECT_TRUE(IsWindowVisible(Item(kMd5Label)));
        EXPECT_EQ(TextOf(Item(kMd5Value)), Files().rsa1024.md5Fingerprint);
        EXPECT_TRUE(IsWindowEnabled(Item(kEdit)));
        keys.Resize(300, client.bottom);
        EXPECT_FALSE(IsWindowVisible(Item(kMd5Label))) << "no room left of the buttons";
        keys.Resize(2000, client.bottom);
        EXPECT_TRUE(IsWindowVisible(Item(kMd5Label)));
        // With two rows selected there is no single key to show or edit, but Remove still works on
        // both.
        Select({0, 1});
        EXPECT_FALSE(IsWindowVisible(Item(kMd5Label)));
        EXPECT_FALSE(IsWindowEnabled(Item(kEdit)));
        EXPECT_TRUE(IsWindowEnabled(Item(kRemove)));
        // Once the shown key is removed no key is selected: its details go with it.
        Select({1});
        ASSERT_TRUE(IsWindowVisible(Item(kMd5Label)));
        SendMessageA(List(), WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_FALSE(IsWindowVisible(Item(kMd5Label))) << "removed with Delete";
        Select({0});
        ASSERT_TRUE(IsWindowVisible(Item(kMd5Label)));
        Click(Item(kRemove));
        EXPECT_FALSE(IsWindowVisible(Item(kMd5Label))) << "removed with Remove";
        Click(Item(kClose));
    }});
}

TEST_F(ClientKeysWindowTest, DeleteRemovesTheSelectedKeysAndRemoveAllAsks)
{
    ThreeKeys();
    // The answers are for the two Remove All clicks. Delete must not use one up, which is why the
    // boxes are checked to be empty right after it.
    test.boxAnswers = {IDCANCEL, IDOK};
    test.ShowWith({[&] {
        // The rows are chosen with a gap. Once row 0 is gone the old row 2 is row 1, so a removal
        // that ignored the shift would not leave "second" as the remaining key.
        Select({0, 2});
        SendMessageA(List(), WM_KEYDOWN, VK_DELETE, 0);
        EXPECT_TRUE(test.boxes.empty()) << "Delete asks nothing";
        ASSERT_EQ(ListView_GetItemCount(List()), 1);
        EXPECT_EQ(RowTexts(List(), 0, 6)[5], "second");
        EXPECT_TRUE(test.RootModified());
        Click(Item(kRemoveAll));
        EXPECT_EQ(ListView_GetItemCount(List()), 1) << "answered Cancel";
        Click(Item(kRemoveAll));
        EXPECT_EQ(ListView_GetItemCount(List()), 0);
        // With no keys left the window is in the state in which an empty list opens: the three
        // buttons that act on keys are disabled and Import has the focus.
        EXPECT_FALSE(IsWindowEnabled(Item(kRemoveAll)));
        EXPECT_FALSE(IsWindowEnabled(Item(kEdit)));
        EXPECT_FALSE(IsWindowEnabled(Item(kRemove)));
        EXPECT_EQ(GetFocus(), Item(kImport));
        SendMessageA(keys.m_hwnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);  // Escape
    }});
    ASSERT_EQ(test.boxes.size(), 2u);
    EXPECT_EQ(test.boxes[0].text, "Are you sure you want to remove all keys?");
    EXPECT_EQ(test.boxes[0].caption, "Confirm Key Removal");
    EXPECT_EQ(test.boxes[0].type, static_cast<UINT>(MB_ICONQUESTION | MB_OKCANCEL));
    EXPECT_TRUE(keys.m_keys.empty());
}

TEST_F(ClientKeysWindowTest, AnEmptyListOpensWithOnlyImportAndADoubleClickOnEmptySpaceImports)
{
    test.fileAnswers = {Files().Write("double.pub", Files().rsa1024.publicKey)};
    test.ShowWith({[&] {
        EXPECT_EQ(ListView_GetItemCount(List()), 0);
        for (int id : {kEdit, kRemove, kRemoveAll})
            EXPECT_FALSE(IsWindowEnabled(Item(id))) << id;
        EXPECT_EQ(GetFocus(), Item(kImport));
        EXPECT_FALSE(IsWindowVisible(Item(kMd5Label)));
        // A double click that hits no row acts like the Import button and takes the one queued
        // file answer.
        Notify(NM_DBLCLK, -1);
        EXPECT_EQ(ListView_GetItemCount(List()), 1);
        EXPECT_TRUE(IsWindowEnabled(Item(kRemoveAll)));
        Click(Item(kClose));
    }});
    EXPECT_EQ(test.fileDialogs.size(), 1u);
    EXPECT_EQ(keys.m_keys.size(), 1u);
}

} // namespace
