// Kernel32Dll: "Kernel32.dll" loaded from the system directory, in which the wide file, directory
// and console functions are looked up by name at every call (nothing is cached). One process-wide
// instance lives from its first use to exit.
#pragma once

#include "foundation/Exceptions.h"

class Kernel32Dll {
public:
    // A failure to load the library or to find a function: "LoadLibrary(<path>) failed. ",
    // "GetSystemDirectory() failed. " or "GetProcAddress(<name>) failed. ", then the system error text.
    class Err : public AException {
    public:
        explicit Err(const cpstring& message) : AException(message) {}
    };

    // Loads the library; raises Err.
    Kernel32Dll();
    ~Kernel32Dll();
    Kernel32Dll(const Kernel32Dll&) = delete;
    Kernel32Dll& operator=(const Kernel32Dll&) = delete;

    // The process-wide instance, loaded on first use.
    static const Kernel32Dll& Instance();

    // The function called name, of type Function; raises Err when the library lacks it.
    template <class Function>
    Function* Lookup(const char* name) const
    {
        // Through the generic function pointer type: the real type is the named function's.
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProc(name)));
    }

private:
    FARPROC GetProc(const char* name) const;

    HMODULE m_hDll;
};
