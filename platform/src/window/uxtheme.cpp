// "Uxtheme.dll": the theme is always on; the tab body background of dialog pages.
#include "window/child_object.h"
#include "window/tab_texture.h"
#include "window/window_modules.h"
#include "window/window_table.h"

#include <uxtheme.h>

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>

namespace platform::window {
namespace {

// Fills the widget's background before the widget (and the window's WM_PAINT) paints over it. Being a
// filter of the one widget, it leaves the children's backgrounds alone.
class TabTexture : public QObject {
public:
    explicit TabTexture(QWidget* page) : QObject(page) { page->installEventFilter(this); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            auto* page = static_cast<QWidget*>(watched);
            const COLORREF colour = GetSysColor(COLOR_WINDOW);
            QPainter painter(page);
            painter.fillRect(static_cast<QPaintEvent*>(event)->rect(),
                             QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
        }
        return false;
    }
};

} // namespace

bool HasTabTexture(const QWidget& page)
{
    return ChildObject<TabTexture>(page) != nullptr;
}

const ModuleDefinition& UxthemeModule()
{
    static const ModuleDefinition module{
        "Uxtheme.dll",
        {
            Export("EnableThemeDialogTexture", EnableThemeDialogTexture),
            Export("IsThemeActive", IsThemeActive),
        },
        false,
    };
    return module;
}

} // namespace platform::window

BOOL WINAPI IsThemeActive() { return TRUE; }

HRESULT WINAPI EnableThemeDialogTexture(HWND hwnd, DWORD dwFlags)
{
    using namespace platform::window;
    constexpr DWORD kKnown = ETDT_DISABLE | ETDT_ENABLE | ETDT_USETABTEXTURE;
    WindowObject* window = FindWindowObject(hwnd);
    if (!window || !window->widget || (dwFlags & ~kKnown) || dwFlags == 0)
        return E_INVALIDARG;
    QWidget& page = *window->widget;
    TabTexture* texture = ChildObject<TabTexture>(page);
    if (dwFlags & ETDT_DISABLE)
        delete texture;
    else if (!texture)
        new TabTexture(&page);
    page.update();
    return S_OK;
}
