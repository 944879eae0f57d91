// Texts as the display shows them: a screenshot of the whole X display, and the dark pixels ("ink") of
// text inside a box of it, beside the ink of the same text drawn whole in the same font.
#pragma once

#include "testsupport/XDisplay.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include <string>

namespace zerrit::test {

// The display's picture, read back from a PNG file that ImageMagick's import writes at `path`.
inline QImage Screenshot(const testsupport::XvfbDisplay& display, const std::string& path)
{
    testsupport::RunToEnd({"import", "-window", "root", path}, {"DISPLAY=" + display.Name()});
    return QImage(QString::fromStdString(path));
}

// Dark enough to be text, whatever light background (white, the list's grey, a header's shading) it is on.
inline bool IsInk(QRgb pixel) { return qGray(pixel) < 128; }

// The smallest rectangle holding every ink pixel of the area; empty when there is none.
inline QRect InkBox(const QImage& image, const QRect& area)
{
    QRect box;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            if (IsInk(image.pixel(x, y)))
                box |= QRect(x, y, 1, 1);
    return box;
}

// The ink of one line of text drawn whole, black on white, in the font.
inline QRect WholeTextInk(const QString& line, const QFont& font)
{
    QImage canvas(2000, 200, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter painter(&canvas);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(QPoint(50, 100), line);
    }
    return InkBox(canvas, canvas.rect());
}

inline QRect BoxOf(const testsupport::DumpBox& box) { return QRect(box.x, box.y, box.width, box.height); }

} // namespace zerrit::test
