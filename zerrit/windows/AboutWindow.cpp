#include "zerrit/windows/AboutWindow.h"

#include "zerrit/windows/WindowLook.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QUrl>

#include <functional>

namespace zerrit {
namespace {

constexpr const char* kWebAddress = "https://zerrit.example.org/";
constexpr const char* kMailAddress = "zerrit@example.org";
constexpr const char* kProgrammerAddress = "https://zerrit.example.org/dev";

QLabel* MakeLabel(const QString& text, QWidget* parent, int x, int y, int w, int h = 18)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, h);
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

// A label that reads as a link and calls `open` when clicked.
class LinkClick : public QObject {
public:
    LinkClick(QLabel& label, std::function<void()> open) : QObject(&label), m_open(std::move(open))
    {
        label.setStyleSheet("color: blue;");
        label.setCursor(Qt::PointingHandCursor);
        label.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            m_open();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_open;
};

// Opens an address in the user's browser or mail program; no command line is built.
void OpenAddress(const QString& address) { QDesktopServices::openUrl(QUrl(address)); }

} // namespace

TForm3::TForm3()
{
    setWindowTitle("About");
    Image2 = MakeLabel("About Zerrit", this, 0, 0, 372, 40);
    Image2->setAlignment(Qt::AlignCenter);
    Image2->setStyleSheet("font-size: 16pt; font-weight: bold;");
    Image2->setAttribute(Qt::WA_NoMousePropagation, false);
    Image1 = MakeLabel("Z", this, 20, 56, 64, 64);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setStyleSheet("font-size: 36pt; font-weight: bold; color: white; background: #3a6ea5;");
    Image1->setAttribute(Qt::WA_NoMousePropagation, false);
    Image3 = new QPushButton("X", this);
    Image3->setGeometry(336, 8, 26, 24);

    Label1 = MakeLabel("Version 1.0, build 1", this, 100, 50, 250);
    Label2 = MakeLabel("2026 The Zerrit developers", this, 100, 70, 250);
    Label3 = MakeLabel("All rights reserved by\nthe Zerrit developers.", this, 100, 90, 260, 34);
    Label4 = MakeLabel("Visit our web site for further services:", this, 100, 130, 260);
    Label5 = MakeLabel(kWebAddress, this, 100, 150, 260);
    Label6 = MakeLabel(kMailAddress, this, 100, 170, 260);
    Label7 = MakeLabel("Programming:", this, 100, 190, 82);
    Label9 = MakeLabel(kProgrammerAddress, this, 182, 190, 186);
    Label8 = MakeLabel("Concept and design: the Zerrit team", this, 100, 210, 260);

    connect(Image3, &QPushButton::clicked, this, [this] { Image3Click(); });
    new LinkClick(*Label5, [this] { Label5Click(); });
    new LinkClick(*Label6, [this] { Label6Click(); });
    new LinkClick(*Label9, [this] { Label9Click(); });
    aboutcreate();
}

void TForm3::aboutcreate()
{
    MakeBorderless(*this, 372, 233);
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    new DragMover(*this); // the pictures pass their mouse events on to the window; the labels do not
}

void TForm3::paintEvent(QPaintEvent*) { PaintRoundedBorder(*this, 3, Qt::black, 23); }

void TForm3::Image3Click() { close(); }

void TForm3::Label5Click() { OpenAddress(kWebAddress); }

void TForm3::Label6Click() { OpenAddress(QString("mailto:") + kMailAddress); }

void TForm3::Label9Click() { OpenAddress(kProgrammerAddress); }

} // namespace zerrit
