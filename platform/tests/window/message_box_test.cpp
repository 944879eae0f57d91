// The window-system message box answers with the button pressed.
#include <windows.h>
#include <window_layer.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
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

} // namespace
