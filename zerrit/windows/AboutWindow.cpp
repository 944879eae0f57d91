/*
 * Builds a frameless window from labels and a button at fixed positions, with three labels acting
 * as links that pass an address to the shell. The constructor creates the children, connects the
 * clicks and finally calls aboutcreate, which sets the window's shape and mouse handling. Dragging
 * runs through mdown, mmove and mup, which share one drag state.
 */
#include "zerrit/windows/AboutWindow.h"

#include "zerrit/windows/WindowLook.h"

#include <QMouseEvent>

#include <functional>

namespace zerrit {
namespace {

// Each address serves both as label text and as click target. The mail address must stay bare, as
// Label6Click puts the mailto: scheme in front of it.
constexpr const char* kWebAddress = "https://zerrit.example.org/";
constexpr const char* kMailAddress = "zerrit@example.org";
constexpr const char* kProgrammerAddress = "https://zerrit.example.org/dev";

QLabel* MakeLabel(const QString& text, QWidget* parent, int x, int y, int w, int h = 16)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    // A QLabel ignores mouse presses by default, and they would then go on to the parent; with
    // this attribute, pressing on text does not start a drag.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

// Shows a label as a link (blue text, hand cursor) that calls `open` when clicked.
void MakeLink(QLabel& label, std::function<void()> open)
{
    label.setStyleSheet("color: blue;");
    label.setCursor(Qt::PointingHandCursor);
    new EventHook(label, [open = std::move(open)](QEvent& event) {
        // The type is tested first because the cast is valid only for mouse events; || stops
        // before it for the others.
        if (event.type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent&>(event).button() != Qt::LeftButton)
            return false;
        open();
        return true;
    });
}

} // namespace

TForm3::TForm3()
{
    setWindowTitle("About");
    Image2 = MakeLabel("About Zerrit", this, 0, 0, 372, 40);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setStyleSheet("font-size: 16pt; font-weight: bold;");
    // Undoes what MakeLabel set, so that the title can be used to drag the window.
    Image2->setAttribute(Qt::WA_NoMousePropagation, false);
    Image1 = MakeLabel("Z", this, 20, 56, 64, 64);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("font-size: 36pt; font-weight: bold; color: white; background: #3a6ea5;");
    Image1->setAttribute(Qt::WA_NoMousePropagation, false);
    // Created after the title label, which spans the full width: later siblings lie on top, so the
    // button stays visible and clickable.
    Image3 = new QPushButton("X", this);
    Image3->setGeometry(336, 8, 26, 24);
    Image3->setAttribute(Qt::WA_NoMousePropagation); // no button of it drags

    // One line every 18 pixels, a gap after the notice; the programmer's address goes on the line after its credit word, as the two
    // are wider together than the window.
    Label1 = MakeLabel("Version 1.0, build 1", this, 100, 44, 260);
    Label2 = MakeLabel("2026 The Zerrit developers", this, 100, 62, 260);
    // Two lines of text need the height of 30; it ends at 110, just above the next label at 114.
    Label3 = MakeLabel("All rights reserved by\nthe Zerrit developers.", this, 100, 80, 260, 30);
    Label4 = MakeLabel("Visit our web site for further services:", this, 100, 114, 260);
    Label5 = MakeLabel(kWebAddress, this, 100, 132, 260);
    Label6 = MakeLabel(kMailAddress, this, 100, 150, 260);
    Label7 = MakeLabel("Programming:", this, 100, 168, 260);
    Label9 = MakeLabel(kProgrammerAddress, this, 100, 186, 260);
    Label8 = MakeLabel("Concept and design: the Zerrit team", this, 100, 204, 260);

    connect(Image3, &QPushButton::clicked, this, [this] { Image3Click(); });
    MakeLink(*Label5, [this] { Label5Click(); });
    MakeLink(*Label6, [this] { Label6Click(); });
    MakeLink(*Label9, [this] { Label9Click(); });
    aboutcreate();
}

void TForm3::aboutcreate()
{
    // The width equals that of the title label. The last label ends at 204 + 16 = 220, so 233
    // leaves 13 pixels below it; a further line needs a greater height.
    MakeBorderless(*this, 372, 233);
    // Changing a flag hides a window that is already visible, so this belongs in construction,
    // before the window is shown.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // The pictures pass their mouse events on to the window; the labels do not.
    HookMouse(*this, [this](QPoint at) { mdown(at); }, [this](QPoint at) { mmove(at); }, [this] { mup(); });
}

void TForm3::mdown(QPoint at) { m_drag.Press(at); }

void TForm3::mmove(QPoint at) { m_drag.Follow(*this, at); }

void TForm3::mup() { m_drag.Release(); }

void TForm3::paintEvent(QPaintEvent*) { aboutpaint(); }

void TForm3::aboutpaint() { PaintRoundedBorder(*this, 3, Qt::black, 23); }

void TForm3::Image3Click() { close(); }

void TForm3::Label5Click() { OpenWithShell(kWebAddress); }

void TForm3::Label6Click() { OpenWithShell(std::string("mailto:") + kMailAddress); }

void TForm3::Label9Click() { OpenWithShell(kProgrammerAddress); }

} // namespace zerrit
