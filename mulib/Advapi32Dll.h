// Advapi32Dll: "Advapi32.dll" from the system directory, loaded before main runs and freed at exit; the
// account functions are looked up in it by name at each call. A program without it cannot start.
#pragma once

#include "mulib/DllLoader.h"

class Advapi32Dll : public DllLoader {
public:
    // Loads the library; raises DllLoader::Err when it cannot.
    Advapi32Dll();

    // The instance built at start-up.
    static Advapi32Dll& Instance();
    // A library function by name (raises DllLoader::Err when it is missing).
    template <class Function>
    static Function* Proc(const char* name)
    {
        return GetProcAs<Function>(Instance().Module(), name);
    }
};
