// One QApplication for the process. The dialog faces are pinned twice: fontconfig maps them for any
// widget, and Qt's substitution table maps them for fonts the layer makes itself. Dead keys reach the
// layer as keys, which it composes itself as a Windows keyboard layout does (WM_DEADCHAR), so the
// toolkit's own composing is left out; an input method that QT_IM_MODULE names still serves.
#include "window/window_application.h"
#include "window/window_style.h"

#include <QApplication>
#include <QFont>

#include <cstdlib>
#include <string_view>

namespace platform::window {
namespace {

constexpr const char* kDialogFaces[] = {"MS Shell Dlg", "MS Shell Dlg 2", "MS Sans Serif"};
// At 8 points its base units are those of the Windows dialog font, 6 x 13 pixels at 96 dpi, so a
// template's dialog units and the pixel measures a program lays out beside them agree as they do there.
constexpr const char* kPinnedFace = "DejaVu Sans Condensed";

} // namespace

void EnsureApplication()
{
    if (QApplication::instance())
        return;
    setenv("FONTCONFIG_FILE", PLATFORM_WINDOW_FONTCONFIG, 0);
    const char* inputMethod = std::getenv("QT_IM_MODULE");
    if (!inputMethod || !*inputMethod || std::string_view(inputMethod) == "compose")
        setenv("QT_IM_MODULE", "none", 1);
    static int argc = 1;
    static char name[] = "program";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    ApplyWindowStyle();
    for (const char* face : kDialogFaces)
        QFont::insertSubstitution(face, kPinnedFace);
}

} // namespace platform::window

// The font library keeps its configuration cache for the life of the process; leak checks ignore it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}
