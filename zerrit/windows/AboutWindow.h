// TForm3, the about window: version, credits and three links.
#pragma once

#include "zerrit/windows/WindowLook.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

namespace zerrit {

class TForm3 : public QDialog {
public:
    TForm3();

    void Image3Click();
    void Label5Click();
    void Label6Click();
    void Label9Click();
    // Mouse button pressed, mouse moved, button released on the window or a picture (window coordinates).
    void mdown(QPoint at);
    void mmove(QPoint at);
    void mup();

    QLabel* Image1;
    QLabel* Image2;
    QPushButton* Image3;
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QLabel* Label5;
    QLabel* Label6;
    QLabel* Label7;
    QLabel* Label8;
    QLabel* Label9;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void aboutcreate();
    void aboutpaint();

    DragState m_drag;
};

} // namespace zerrit
