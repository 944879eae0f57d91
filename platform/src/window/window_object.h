// The layer's record of one window: its procedure chain, data and the widget behind it.
#pragma once

#include <windows.h>

#include <QMargins>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform::window {

struct WindowClass;

struct WindowObject {
    HWND handle = nullptr;
    const WindowClass* windowClass = nullptr;
    QPointer<QWidget> widget;      // null once the widget is gone
    bool adoptedWidget = false;    // the widget belongs to the parent's widget (a combo box's edit)
    WNDPROC procedure = nullptr;   // head of the chain; the class procedure is the last link
    HWND parent = nullptr;         // parent of a child window; of a top-level one the window it was made over
    std::vector<HWND> children;    // in creation order (the tab order of a dialog)
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    std::vector<BYTE> extra;       // the class's window bytes (DWLP_ slots of a dialog)
    std::map<std::string, HANDLE> properties;
    HFONT font = nullptr;          // from WM_SETFONT; null is the system font
    std::string text;              // window text of windows whose widget holds none
    std::string pendingBytes;      // ANSI bytes of a character still incomplete
    HWND lastFocus = nullptr;       // a top-level window: the window in it that had the focus last
    bool destroying = false;
    bool sizeUntold = false;       // made hidden and never sized since: its first showing sends WM_SIZE
    QSize toldSize;                // the client size and the kind of the last WM_SIZE (or of the creation)
    WPARAM toldKind = 0;
    // A top-level window sized as a whole before its frame was drawn: the frame taken and the client size
    // it gave, for the client to give way once the frame comes out otherwise.
    struct SizedUnframed {
        QMargins frame;
        QSize client;
    };
    std::optional<SizedUnframed> sizedUnframed;
};

} // namespace platform::window
