// The tab body background that EnableThemeDialogTexture gives a dialog page (uxtheme.cpp).
#pragma once

#include <QWidget>

namespace platform::window {

// Whether the widget has the texture.
bool HasTabTexture(const QWidget& page);

} // namespace platform::window
