/*
 * Drives the about window with synthetic mouse events and checks its looks, links, dragging and
 * fade-in. The fixture installs a recorder as the shell-open observer for the length of a test, so
 * the target of a clicked link lands in a global list that the tests read. The fade-in test sets
 * the fixture's window aside and works on the one reached through the main window.
 */
#include "zerrit/windows/AboutWindow.h"
#include "zerrit/windows/MainWindow.h"
#include "zerrit/tests/Peers.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <shellapi.h>

#include <QApplication>
#include <QMouseEvent>
#include <QTimer>

#include <memory>
#include <string>
#include <vector>

namespace zerrit {
namespace {

// At namespace scope so that the observer lambda reaches it without a capture; it outlives each
// fixture, so SetUp empties it.
std::vector<std::string> g_openedFromAbout;

// The about window, shown, with the addresses it hands to the desktop recorded instead of opened.
class About : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come first, since a widget cannot be built without an application object.
        test::EnsureApplication();
        g_openedFromAbout.clear();
        m_previous = platform::SetShellOpenObserver([](const char* target) { g_openedFromAbout.emplace_back(target); });
        m_window = std::make_unique<TForm3>();
        m_window->move(100, 100);
        m_window->show();
    }
    void TearDown() override { platform::SetShellOpenObserver(m_previous); }

    // A mouse event at `at` in the coordinates of `widget`, sent as the window system would.
    static void Mouse(QWidget& widget, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::LeftButton)
    {
        // A release reports no button as still held, while a press or a move reports the given
        // one. A move also names no button as its cause, as Qt does for real moves.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), QPointF(widget.mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : button, held, Qt::NoModifier);
        // Delivered synchronously and straight to the widget, so the effects can be checked on
        // return and no hit test picks another target.
        QApplication::sendEvent(&widget, &event);
    }
    static void Click(QWidget& widget, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(widget, QEvent::MouseButtonPress, QPoint(2, 2), button);
        Mouse(widget, QEvent::MouseButtonRelease, QPoint(2, 2), button);
    }

    std::unique_ptr<TForm3> m_window;
    TForm3& m_about() { return *m_window; }
    platform::ShellOpenObserver m_previous = nullptr;
};

TEST_F(About, ShowsTheVersionCreditsAndThreeLinks)
{
    EXPECT_EQ(m_about().size(), QSize(372, 233));
    EXPECT_TRUE(m_about().windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(m_about().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // An empty label has no text to identify it, so a failure prints its y position instead.
    for (QLabel* label : {m_about().Label1, m_about().Label2, m_about().Label3, m_about().Label4, m_about().Label5,
                          m_about().Label6, m_about().Label7, m_about().Label8, m_about().Label9})
        EXPECT_FALSE(label->text().isEmpty()) << label->geometry().y();
    EXPECT_TRUE(m_about().Label1->text().contains("Version"));
    EXPECT_EQ(m_about().Label3->text().count('\n'), 1); // two lines
    for (QLabel* link : {m_about().Label5, m_about().Label6, m_about().Label9}) {
        // Style sheet colours may reach the palette only on polishing, so this comes before the
        // palette is read.
        link->ensurePolished();
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QColor(Qt::blue)) << link->text().toStdString();
        EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
    }
    for (QLabel* text : {m_about().Label1, m_about().Label4, m_about().Label7, m_about().Label8}) {
        text->ensurePolished();
        EXPECT_NE(text->palette().color(QPalette::WindowText), QColor(Qt::blue)) << text->text().toStdString();
    }
}

TEST_F(About, LinksOpenTheWebAddressesAndANewMail)
{
    Click(*m_about().Label5);
    Click(*m_about().Label6);
    Click(*m_about().Label9);
    Click(*m_about().Label1);                  // no link
    Click(*m_about().Label5, Qt::RightButton); // links follow the left button
    // Five clicks must leave three entries; a wrong count stops the test here, before the indexing
    // below could run past the end.
    ASSERT_EQ(g_openedFromAbout.size(), 3u);
    EXPECT_EQ(g_openedFromAbout[0], m_about().Label5->text().toStdString());
    EXPECT_EQ(g_openedFromAbout[1], "mailto:" + m_about().Label6->text().toStdString());
    EXPECT_EQ(g_openedFromAbout[2], m_about().Label9->text().toStdString());
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    for (const std::string& web : {g_openedFromAbout[0], g_openedFromAbout[2]})
        EXPECT_EQ(web.rfind("https://", 0), 0u) << web;
}

TEST_F(About, DraggedByThePicturesAndTheBackgroundOnly)
{
    struct Case {
        const char* name;
        QWidget* pressed;
        bool drags;
    };
    for (const Case& c : {Case{"title picture", m_about().Image2, true}, Case{"logo", m_about().Image1, true},
                          Case{"background", &m_about(), true}, Case{"label", m_about().Label2, false},
                          Case{"link", m_about().Label5, false}, Case{"close button", m_about().Image3, false}}) {
        // An earlier case may have moved the window, so each one starts from the same place.
        m_about().move(100, 100);
        const QPoint start = m_about().pos();
        Mouse(*c.pressed, QEvent::MouseButtonPress, QPoint(5, 5), Qt::RightButton); // any button drags
        Mouse(*c.pressed, QEvent::MouseMove, QPoint(25, 15));
        Mouse(*c.pressed, QEvent::MouseButtonRelease, QPoint(25, 15), Qt::RightButton);
        // This move reports the left button as held, so a window that went by the held state
        // instead of the release would move again and fail the check below.
        Mouse(*c.pressed, QEvent::MouseMove, QPoint(45, 45)); // released: no longer follows
        // The pointer went from (5, 5) to (25, 15), so a dragged window shifts by (20, 10), for
        // example from (100, 100) to (120, 110).
        EXPECT_EQ(m_about().pos(), c.drags ? start + QPoint(20, 10) : start) << c.name;
    }
    // Comes after the drag cases because it hides the window they need.
    m_about().Image3->click();
    EXPECT_FALSE(m_about().isVisible());
    EXPECT_TRUE(g_openedFromAbout.empty());
}

TEST_F(About, OpensTransparentAtTheMainWindowAndFadesInOverSeventeenTicks)
{
    m_about().hide();
    test::TestFolder dir;
    TForm1 window(dir.File("zerrit.INI"));
    window.move(40, 60);
    // Image7Click returns only once the about window closes, so the checks are queued beforehand
    // and run inside its event loop. The callback has to close the window at its end, or the test
    // would hang.
    QTimer::singleShot(0, [&window] {
        TForm3& about = window.About();
        EXPECT_EQ(about.pos(), window.pos());
        EXPECT_EQ(about.windowOpacity(), 0.0);
        // The ticks are made by hand instead of waiting for Timer1: after 16 the opacity must
        // still be below 1.0, and the 17th must reach it and stop the timer.
        for (int tick = 0; tick < 16; ++tick)
            window.fade();
        EXPECT_LT(about.windowOpacity(), 1.0);
        window.fade();
        EXPECT_EQ(about.windowOpacity(), 1.0);
        EXPECT_FALSE(window.Timer1->isActive());
        about.Image3Click();
    });
    window.Image7Click(); // modal until closed
    EXPECT_FALSE(window.About().isVisible());
}

} // namespace
} // namespace zerrit
