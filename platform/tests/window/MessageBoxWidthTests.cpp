// A window-system message box is wide enough for its title, whatever the shortness of its text.
#include <windows.h>
#include <window_layer.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QStyle>
#include <QTimer>

namespace {

TEST(WindowMessageBoxWidth, TheBoxHoldsItsTitleBesideTheTitleBarsButtons)
{
    platform::UseWindowMessageBoxes();
    const QString title = QStringLiteral("Confirm Removal Of Every Selected Entry In The List");
    int width = 0, wanted = 0;
    // Queued before the blocking MessageBoxA call, so it runs inside the box's modal loop, while
    // the box exists and can be measured; accept() then ends that loop and lets the test go on.
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        QFont bold = box->font();
        bold.setBold(true);
        // The title is measured in bold, with three title bar heights added for the buttons.
        wanted = QFontMetrics(bold).horizontalAdvance(title) + 3 * box->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        width = box->width();
        box->accept();
    });
    MessageBoxA(nullptr, "Sure?", title.toUtf8().constData(), MB_OK);
    EXPECT_GE(width, wanted);
}

} // namespace
