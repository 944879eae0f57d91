// The process-wide loader of "Advapi32.dll".
#include "mulib/Advapi32Dll.h"

namespace {

cpstring LibraryName() { return cpstring("Advapi32.dll", encstring<char>::UpToZero, CP_ACP); }

Advapi32Dll g_advapi32; // built before main, freed at exit

} // namespace

Advapi32Dll::Advapi32Dll() : DllLoader(true, LibraryName(), false) {}

Advapi32Dll& Advapi32Dll::Instance() { return g_advapi32; }
