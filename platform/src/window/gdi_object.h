// The layer's drawing objects behind HGDIOBJ handles. A handle is the object's address, known to the
// table until DeleteObject; stock objects are never deleted.
#pragma once

#include <windows.h>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QImage>
#include <QPen>
#include <QRegion>

#include <vector>

namespace platform::window {

struct GdiObject {
    DWORD type = 0;  // OBJ_ kind
    bool stock = false;
    // OBJ_BRUSH: a solid colour, no brush (NULL_BRUSH), or a pattern of `image`.
    bool hollow = false;
    COLORREF colour = 0;
    // OBJ_PEN
    int penStyle = PS_SOLID;
    int penWidth = 1;
    // OBJ_FONT
    LOGFONTA logFont{};
    QFont font;
    // OBJ_BITMAP, and the pattern of a pattern brush; `monochrome` images hold only black and white.
    QImage image;
    bool monochrome = false;
    // OBJ_REGION
    QRegion region;
    // OBJ_PAL
    std::vector<PALETTEENTRY> entries;
};

// The object behind a handle, of the wanted type (0: any), or null.
GdiObject* FindGdiObject(HGDIOBJ handle, DWORD type = 0);
HGDIOBJ AddGdiObject(GdiObject object);

QColor QtColour(COLORREF colour);
COLORREF ColourRef(const QColor& colour);

// The font of a LOGFONTA (heights in pixels, negative for the character height).
QFont QtFont(const LOGFONTA& logFont);
// A font object for a widget font, named by `face` (the face a program asked for).
HFONT FontHandleOf(const QFont& font, const char* face);
// The font behind a handle; null and unknown handles give the default GUI font.
QFont FontOf(HGDIOBJ font);

} // namespace platform::window
