// The process-wide loader of "Uxtheme.dll".
#include "mulib/UxThemeDll.h"

namespace {

cpstring LibraryName() { return cpstring("Uxtheme.dll", encstring<char>::UpToZero, CP_ACP); }

UxThemeDll g_uxTheme(true); // built before main, freed at exit

} // namespace

UxThemeDll::UxThemeDll(bool allowFailure) : DllLoader(true, LibraryName(), allowFailure) {}

UxThemeDll& UxThemeDll::Instance() { return g_uxTheme; }
