// The password dialog: its windows show masks only, OK follows the agreement of the two texts, Clear
// discards the stored password at once, and both member forms store what OK hands them.
#include "ssh2/tallowin/dialogs/PasswordDialog.h"

#include "testsupport/editor/ModalSteps.h"
#include "testsupport/editor/SecretFixture.h"

#include <cryptopp/cryptlib.h>

#include <gtest/gtest.h>

namespace {

using namespace dialogtest;

// Supplies fixed keys for the cipher and the MAC, so that Plaintext can decrypt what the dialog
// stored with the same keys.
class TestReversiblePassword : public ReversiblePasswordEvaluator {
public:
    TestReversiblePassword() : ReversiblePasswordEvaluator(CP_UTF8) {}
    const BYTE* CipherKey() const override { return kTestCipherKey; }
    const BYTE* MacKey() const override { return kTestMacKey; }
};

// The one-way form takes a single key and has no way back to the plaintext, so its test can look
// only at the stored size.
class TestIrreversiblePassword : public IrreversiblePasswordEvaluator {
public:
    TestIrreversiblePassword() : IrreversiblePasswordEvaluator(CP_UTF8) {}
    const BYTE* Key() const override { return kTestMacKey; }
};

// The stored plaintext of a reversible member (compared, never printed).
std::string Plaintext(TestReversiblePassword& member)
{
    ErrorInfo errors;
    // Decryption fills member.plain. On failure the returned text equals none of the passwords
    // used here, so the comparison in the test fails.
    if (!member.SetPlainFromCrypt(errors))
        return "<undecryptable>";
    // The bytes are copied out before the buffer is emptied, so the member holds no decrypted text
    // once the helper returns.
    std::string text(member.plain.begin(), member.plain.end());
    member.plain.resize(0);
    return text;
}

class PasswordDialogTest : public RandomSourceTest {
protected:
    void SetUp() override
    {
        // This override replaces the base fixture's SetUp, so the base has to be called
        // explicitly, before anything here relies on it.
        RandomSourceTest::SetUp();
        owner = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
        member.m_title.assign(AnsiCaption());
    }
    void TearDown() override { DestroyWindow(owner); }

    // 14 is the length of the text without its terminating null and has to change with the text.
    // The code page is the process's ANSI one, matching the ANSI calls with which WindowText reads
    // the title back.
    static cpstring AnsiCaption() { return cpstring("Proxy password", 14, GetACP()); }

    // Runs the dialog for the member; each step gets the open dialog.
    INT_PTR Run(PasswordEvaluator& password, std::vector<std::function<void(HWND)>> steps)
    {
        std::vector<Step> modal;
        // Each wrapper finds the dialog when it runs, as there is none yet while the list is
        // built.
        for (auto& step : steps)
            modal.push_back([this, step] { step(FindWindowExA(owner, nullptr, "#32770", nullptr)); });
        // The script must be in place before RunPasswordDialog, which returns only after some step
        // has ended the dialog.
        ModalSteps script(std::move(modal));
        const INT_PTR result = RunPasswordDialog(password, nullptr, owner);
        EXPECT_EQ(script.StepsRun(), steps.size());
        return result;
    }

    static HWND Item(HWND dialog, int id) { return GetDlgItem(dialog, id); }
    static void Click(HWND dialog, int id) { SendMessageA(Item(dialog, id), BM_CLICK, 0, 0); }
    // Fills the password field first and the confirmation second, so after a call with equal texts
    // the last change is the one that made them agree.
    static void TypeBoth(HWND dialog, const char* first, const char* second)
    {
        TypeText(Item(dialog, PasswordEditId), first);
        TypeText(Item(dialog, ConfirmEditId), second);
    }

    HWND owner = nullptr;
    TestReversiblePassword member;
};

// Searches the title and then every descendant window, since EnumChildWindows also visits children
// of children. The callback has to be a plain function, so the lambda captures nothing and gets
// its state through lParam. A hit stays set while the enumeration runs on.
bool ShowsTextAnywhere(HWND dialog, const std::string& text)
{
    struct Search {
        const std::string* text;
        bool found;
    } search{&text, WindowText(dialog).find(text) != std::string::npos};
    EnumChildWindows(dialog, [](HWND child, LPARAM lParam) -> BOOL {
        auto& s = *reinterpret_cast<Search*>(lParam);
        s.found = s.found || WindowText(child).find(*s.text) != std::string::npos;
        return TRUE;
    }, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

TEST_F(PasswordDialogTest, TypedPasswordIsShownAsMasksAndStoredOnOk)
{
    const INT_PTR result = Run(member, {[](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WindowText(dialog), "Proxy password");
        EXPECT_EQ(GetFocus(), Item(dialog, PasswordEditId));
        TypeBoth(dialog, "s3cret", "s3cret");
        // One mask character stands for each typed one: six letters give six asterisks.
        EXPECT_TRUE(WindowText(Item(dialog, PasswordEditId)) == "******");
        EXPECT_TRUE(WindowText(Item(dialog, ConfirmEditId)) == "******");
        EXPECT_FALSE(ShowsTextAnywhere(dialog, "s3cret"));
        Click(dialog, PasswordOkId);
    }});
    EXPECT_EQ(result, IDOK);
    // As a comparison inside EXPECT_TRUE, a failure does not print the decrypted text, which
    // EXPECT_EQ would do.
    EXPECT_TRUE(Plaintext(member) == "s3cret");
    EXPECT_EQ(member.Summary(), u"set");
}

// OK is enabled exactly while both texts are equal; Clear while either field holds text.
TEST_F(PasswordDialogTest, OkFollowsTheAgreementOfBothTexts)
{
    struct Row {
        const char* password;
        const char* confirmation;
        bool okEnabled;
        bool clearEnabled;
    };
    // Each row is typed into a new dialog and then cancelled. In the last row the backspace
    // travels as an ordinary WM_CHAR and removes the x again.
    const Row rows[] = {
        {"ab", "ab", true, true},   // equal
        {"ab", "", false, true},    // confirmation missing
        {"", "ab", false, true},    // password missing
        {"ab", "aB", false, true},  // letter case counts
        {"ab", "abc", false, true}, // one longer
        {"x\b", "", true, false},   // typed and deleted: both empty again
    };
    for (const Row& row : rows) {
        Run(member, {[&](HWND dialog) {
            // OK starts disabled although both fields are empty and therefore equal. It takes a
            // change in a field to enable it, which is what the last row shows.
            EXPECT_FALSE(IsWindowEnabled(Item(dialog, PasswordOkId)));
            TypeBoth(dialog, row.password, row.confirmation);
            // IsWindowEnabled returns a BOOL, for which any nonzero value means true, so it is
            // reduced to bool before the comparison.
            EXPECT_EQ(IsWindowEnabled(Item(dialog, PasswordOkId)) != 0, row.okEnabled) << row.confirmation;
            EXPECT_EQ(IsWindowEnabled(Item(dialog, PasswordClearId)) != 0, row.clearEnabled) << row.confirmation;
            Click(dialog, PasswordCancelId);
        }});
    }
    // All six runs were cancelled, so the member must still be without a password.
    EXPECT_TRUE(member.IsDefault());
}

// A stored password shows as two empty fields; Clear empties the fields, moves the focus to OK and
// discards the stored password at once, so that it stays discarded however the dialog ends.
TEST_F(PasswordDialogTest, ClearDiscardsTheStoredPasswordAtOnce)
{
    const std::string stored = "old-pw";
    // The first step of every ending below. It checks the member while the dialog is still open,
    // which shows that Clear does not wait for OK.
    auto clear = [&](HWND dialog) {
        EXPECT_TRUE(WindowText(Item(dialog, PasswordEditId)).empty());
        EXPECT_EQ(member.Summary(), u"set");
        // The two texts differ on purpose: OK is disabled before Clear, so finding it enabled
        // afterwards proves that Clear evaluated the fields again.
        TypeBoth(dialog, "new", "ne");
        Click(dialog, PasswordClearId);
        EXPECT_TRUE(WindowText(Item(dialog, PasswordEditId)).empty());
        EXPECT_TRUE(WindowText(Item(dialog, ConfirmEditId)).empty());
        EXPECT_FALSE(IsWindowEnabled(Item(dialog, PasswordClearId)));
        EXPECT_TRUE(IsWindowEnabled(Item(dialog, PasswordOkId)));
        EXPECT_EQ(GetFocus(), Item(dialog, PasswordOkId));
        EXPECT_TRUE(member.IsDefault());
    };
    struct Ending {
        const char* what;
        std::function<void(HWND)> end;
        INT_PTR result;
    };
    const Ending endings[] = {
        {"Cancel", [](HWND dialog) { Click(dialog, PasswordCancelId); }, IDCANCEL},
        {"close box", [](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); }, IDCANCEL},
        {"OK", [](HWND dialog) { Click(dialog, PasswordOkId); }, IDOK},
    };
    for (const Ending& ending : endings) {
        // Each pass has to store the password anew, because Clear emptied the member in the pass
        // before.
        member.SetPlaintext(reinterpret_cast<const BYTE*>(stored.data()), static_cast<DWORD>(stored.size()));
        // Only the result depends on the ending. The member is empty after Cancel as well, since
        // cancelling does not bring a cleared password back.
        EXPECT_EQ(Run(member, {clear, ending.end}), ending.result) << ending.what;
        EXPECT_TRUE(member.IsDefault()) << ending.what;
        EXPECT_EQ(member.Summary(), u"not set") << ending.what;
    }
}

// A disabled OK does nothing, even when its command arrives (Enter on the default button).
TEST_F(PasswordDialogTest, MismatchedTextsCannotBeStored)
{
    const INT_PTR result = Run(member, {[](HWND dialog) {
        TypeBoth(dialog, "one", "two");
        // A disabled button sends no notification when clicked, so the command is sent straight to
        // the dialog in the form the button would use: item id in the low word, BN_CLICKED in the
        // high word.
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(PasswordOkId, BN_CLICKED),
                     reinterpret_cast<LPARAM>(Item(dialog, PasswordOkId)));
        EXPECT_TRUE(IsWindow(dialog));
        Click(dialog, PasswordCancelId);
    }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(member.IsDefault());
}

// The same dialog drives the other member form through the common PasswordEvaluator base. The
// derived form cannot be turned back into "pw", so the test checks that it has the fixed stored
// size.
TEST_F(PasswordDialogTest, TheOneWayMemberGetsItsDerivedForm)
{
    TestIrreversiblePassword account;
    account.m_title.assign(AnsiCaption());
    const INT_PTR result = Run(account, {[](HWND dialog) {
        TypeBoth(dialog, "pw", "pw");
        Click(dialog, PasswordOkId);
    }});
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(account.CiphertextSize(), IrreversiblePassword::StoredSize);
}

TEST_F(PasswordDialogTest, ProcedureWithoutItsStateRefusesToStart)
{
    EXPECT_THROW(PasswordDialogProc(owner, WM_INITDIALOG, 0, 0), CryptoPP::InvalidArgument);
    // Windows sends a dialog some messages before WM_INITDIALOG, when no state is attached yet.
    // The procedure must answer those with 0, meaning not handled, and not reach for the state.
    EXPECT_EQ(PasswordDialogProc(owner, WM_COMMAND, IDCANCEL, 0), 0);
}

} // namespace
