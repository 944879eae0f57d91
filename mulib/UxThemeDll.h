// UxThemeDll: "Uxtheme.dll" from the system directory, loaded before main runs and freed at exit. The
// library may be missing: the loader is then empty (Module() is null).
#pragma once

#include "mulib/DllLoader.h"

class UxThemeDll : public DllLoader {
public:
    // Loads the library; with allowFailure a missing library leaves the loader empty, else it raises.
    explicit UxThemeDll(bool allowFailure);

    // The instance built at start-up, failure allowed.
    static UxThemeDll& Instance();
};
