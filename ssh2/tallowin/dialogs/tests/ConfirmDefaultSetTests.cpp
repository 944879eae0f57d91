// The Confirm Default Set dialog: its size and check box by whether the record has sub-pages, the
// warning that unfolds with the check box, and the choice it leaves in the page.
#include "ssh2/tallowin/dialogs/ConfirmDefaultSet.h"

#include "testsupport/editor/ModalSteps.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <cryptopp/cryptlib.h>
#include <win/icons.h>

#include <gtest/gtest.h>

namespace {

using namespace dialogtest;

// The smallest page that can be nested: one DWORD member. Record lists it as its child when a test
// needs a sub-page.
class Leaf : public MemberMapEvaluator {
public:
    std::u16string TypeName() const override { return u"Leaf"; }
    void DescribeMembers(MemberMap& map) override { map.Insert(MemberInfo(u"value", &value, 0u)); }
    DWORD value = 0;
};

// A record with a nested record that has a page of its own (a sub-page), or without one.
class Record : public MemberMapEvaluator {
public:
    explicit Record(bool withSubPage) : m_withSubPage(withSubPage) {}
    std::u16string TypeName() const override { return u"Record"; }
    void DescribeMembers(MemberMap& map) override
    {
        map.Insert(MemberInfo(u"value", &value, 0u));
        // The child object exists in both cases; only its entry in the member map differs. What
        // the map lists is therefore what makes a Record count as having a sub-page.
        if (m_withSubPage)
            map.Insert(MemberInfo(u"child", &child));
    }
    DWORD value = 0;
    Leaf child;

private:
    bool m_withSubPage;
};

class ConfirmDefaultSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        // WS_POPUP without WS_VISIBLE keeps this window hidden for the whole test. It serves as
        // the page window that Run hands to the record.
        owner = CreateWindowExA(0, "#32770", "", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(owner, nullptr);
    }
    void TearDown() override { DestroyWindow(owner); }

    // Drives one dialog from opening to closing and returns its result. One of the steps has to
    // end the dialog, otherwise ConfirmDefaultSet stays in its modal loop and the test hangs.
    INT_PTR Run(Record& record, std::vector<std::function<void(HWND)>> steps)
    {
        record.m_hwnd = owner;
        record.m_font = static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
        std::vector<Step> modal;
        // The dialog does not exist yet while the steps are wrapped, so each wrapper looks its
        // window up at the moment it runs.
        for (auto& step : steps)
            modal.push_back([this, step] { step(FindWindowExA(owner, nullptr, "#32770", nullptr)); });
        // The script has to be set up before the dialog opens, because its constructor posts the
        // message that the modal loop then takes to start the first step.
        ModalSteps script(std::move(modal));
        const INT_PTR result = ConfirmDefaultSet(record, nullptr);
        // A lower count means that the dialog ended before the script did, so expectations in the
        // remaining steps were never checked.
        EXPECT_EQ(script.StepsRun(), steps.size());
        // The warning window dies with the dialog, so the record must not keep its handle
        // afterwards.
        EXPECT_EQ(record.m_confirmWarning, nullptr);
        return result;
    }

    static HWND CheckBox(HWND dialog) { return GetDlgItem(dialog, ResetDescendantsId); }
    // Outer height in pixels, frame included. The difference between two calls is the amount by
    // which a window grew or shrank.
    static LONG Height(HWND window)
    {
        RECT rect{};
        GetWindowRect(window, &rect);
        return rect.bottom - rect.top;
    }

    HWND owner = nullptr;
};

TEST_F(ConfirmDefaultSetTest, RecordWithoutSubPagesAsksOnlyForItself)
{
    Record record(false);
    const INT_PTR result = Run(record, {[](HWND dialog) {
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(WindowText(dialog), "Confirm Default Set");
        RECT client{};
        GetClientRect(dialog, &client);
        // The expected height is written in dialog units and converted by the dialog itself, since
        // the pixel size depends on its font. A record without sub-pages gets 52 units, one with
        // the check box 62.
        EXPECT_EQ(client.bottom, MapDialogUnits(dialog, RECT{0, 0, 236, 52}).bottom);
        EXPECT_NE(FindWindowExA(dialog, nullptr, "Static", "Are you sure you want to set default values?"), nullptr);
        // IsWindowVisible is false for a null handle too, so this holds whether the check box is
        // hidden or absent.
        EXPECT_FALSE(IsWindowVisible(CheckBox(dialog)));
        HWND icon = FindWindowExA(dialog, nullptr, "Static", "");
        // LoadIconA returns a shared handle for a system icon, which is why comparing the handles
        // is enough.
        EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)), LoadIconA(nullptr, IDI_QUESTION));
        SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    }});
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(record.m_resetDescendants);
}

// Checking the box unfolds the warning below it and chooses all descendent pages; unchecking folds
// it away. A new dialog starts unchecked whatever the last one chose.
TEST_F(ConfirmDefaultSetTest, CheckBoxUnfoldsTheWarningAndChoosesAllPages)
{
    Record record(true);
    // The height before the first click, against which both the unfolded and the refolded dialog
    // are measured.
    LONG folded = 0;
    // BM_CLICK toggles the box and notifies the dialog as a mouse click would; BM_SETCHECK would
    // change the mark without any notification.
    auto click = [](HWND dialog) { SendMessageA(CheckBox(dialog), BM_CLICK, 0, 0); };
    const INT_PTR result = Run(record, {
        [&](HWND dialog) {
            RECT client{};
            GetClientRect(dialog, &client);
            EXPECT_EQ(client.bottom, MapDialogUnits(dialog, RECT{0, 0, 236, 62}).bottom);
            EXPECT_TRUE(IsWindowVisible(CheckBox(dialog)));
            EXPECT_FALSE(IsWindowVisible(record.m_confirmWarning));
            // The height must already be known while the warning is hidden, because the click
            // grows the dialog by exactly this amount. With a folded height of 120 and a warning
            // of 60, the first click must give 180 and the second 120 again.
            EXPECT_GT(record.m_confirmWarningHeight, 5);
            folded = Height(dialog);
            click(dialog);
            EXPECT_TRUE(record.m_resetDescendants);
            EXPECT_TRUE(IsWindowVisible(record.m_confirmWarning));
            EXPECT_EQ(Height(dialog), folded + record.m_confirmWarningHeight);
            EXPECT_EQ(Height(record.m_confirmWarning), record.m_confirmWarningHeight);
            EXPECT_NE(WindowText(record.m_confirmWarning).find("WARNING: Checking this option"), std::string::npos);
            click(dialog);
            EXPECT_FALSE(record.m_resetDescendants);
            EXPECT_FALSE(IsWindowVisible(record.m_confirmWarning));
            EXPECT_EQ(Height(dialog), folded);
            // The third click leaves the box checked, so the OK of the next step confirms the
            // choice to reset all pages.
            click(dialog);
        },
        [](HWND dialog) { SendMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0); },
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(record.m_resetDescendants);

    struct Ending {
        const char* what;
        std::function<void(HWND)> end;
    };
    // Three ways out that must all give IDCANCEL. Escape is posted and not sent: the modal loop
    // turns the key into a cancel command only when it takes the message from the queue, while a
    // sent one would go straight to the check box.
    const Ending cancels[] = {
        {"Cancel", [](HWND dialog) { SendMessageA(GetDlgItem(dialog, IDCANCEL), BM_CLICK, 0, 0); }},
        {"Escape", [](HWND dialog) { PostMessageA(CheckBox(dialog), WM_KEYDOWN, VK_ESCAPE, 0); }},
        {"close box", [](HWND dialog) { SendMessageA(dialog, WM_CLOSE, 0, 0); }},
    };
    for (const Ending& ending : cancels) {
        EXPECT_EQ(Run(record, {[&](HWND dialog) {
                      // On the first pass the record still holds true from the run confirmed
                      // above, so the false expected here can only come from opening the dialog
                      // anew.
                      EXPECT_FALSE(record.m_resetDescendants) << ending.what;
                      EXPECT_EQ(SendMessageA(CheckBox(dialog), BM_GETCHECK, 0, 0), BST_UNCHECKED) << ending.what;
                      // The box is checked before each ending, so leaving by cancel is tried with
                      // the warning unfolded.
                      click(dialog);
                      ending.end(dialog);
                  }}),
                  IDCANCEL)
            << ending.what;
    }
}

// Calls the procedure directly, with a null creation parameter where the page is expected. It must
// throw at WM_INITDIALOG, before anything uses the page.
TEST_F(ConfirmDefaultSetTest, ProcedureWithoutItsPageRefusesToStart)
{
    EXPECT_THROW(ConfirmDefaultSetProc(owner, WM_INITDIALOG, 0, 0), CryptoPP::InvalidArgument);
}

} // namespace
