// The window-system message box answers with the button pressed; Escape chooses Cancel where the box has
// one, and the one button of an OK box; the keyboard then goes back to the focus window.
#include <windows.h>
#include <window_layer.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Presses the button with this text on the box once it is shown.
void PressLater(const QString& text)
{
    QTimer::singleShot(0, [text] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons())
            if (button->text() == text)
                button->click();
    });
}

TEST(WindowMessageBox, AnswersWithThePressedButton)
{
    HWND owner = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    platform::UseWindowMessageBoxes();
    PressLater("&No");
    EXPECT_EQ(MessageBoxA(owner, "Save?", "Settings", MB_YESNOCANCEL | MB_ICONQUESTION), IDNO);
    PressLater("Cancel");
    EXPECT_EQ(MessageBoxA(owner, "Text", nullptr, MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    DestroyWindow(owner);
}

// Escape on the box once it is shown; a box that stays open is then answered with its first button.
void EscapeLater()
{
    QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QTest::keyClick(box, Qt::Key_Escape);
        if (box->isVisible())
            box->buttons().front()->click();
    });
}

TEST(WindowMessageBox, EscapeChoosesCancelOrTheOnlyButton)
{
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, IDCANCEL},
        {MB_OK | MB_ICONHAND, IDOK},
        {MB_YESNO | MB_ICONQUESTION, IDYES},  // no Cancel: Escape leaves the box open
        {MB_ABORTRETRYIGNORE, IDABORT},
    };
    HWND owner = CreateWindowExA(0, "#32770", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    platform::UseWindowMessageBoxes();
    for (const Case& c : cases) {
        EscapeLater();
        EXPECT_EQ(MessageBoxA(owner, "Remove?", "Confirm", c.type), c.answer) << "type " << c.type;
    }
    DestroyWindow(owner);
}

// As Windows activates the owner again, the keyboard is back with the layer's focus window once the
// box has gone.
TEST(WindowMessageBox, TheKeyboardGoesBackToTheFocusWindow)
{
    HWND owner = CreateWindowExA(0, "#32770", "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                                 nullptr);
    HWND edit = CreateWindowExA(0, "Edit", "", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 5, 5, 80, 20, owner, nullptr,
                                nullptr, nullptr);
    SetFocus(edit);
    platform::UseWindowMessageBoxes();
    PressLater("OK");
    EXPECT_EQ(MessageBoxA(owner, "Done", "Settings", MB_OK), IDOK);
    QApplication::processEvents();
    EXPECT_EQ(GetFocus(), edit);
    EXPECT_EQ(QApplication::focusWidget(), platform::WidgetOfWindow(edit));
    DestroyWindow(owner);
}

} // namespace
