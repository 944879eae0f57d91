// DllLoader: owns one library loaded at run time; its static operations load by name or from the system
// directory and look up functions, turning every failure into a DllLoader::Err naming the failed call.
#pragma once

#include "foundation/Exceptions.h"
#include "foundation/TextClasses.h"

#include <windows.h>

class DllLoader {
public:
    // A narrow message in the ANSI code page: the call, " failed. " and the system's text of the error.
    class Err : public AException {
    public:
        explicit Err(const cpstring& message) : AException(message) {}
    };

    // Loads the library (Load); with allowFailure a library that cannot be loaded leaves the loader empty.
    DllLoader(bool fromSystemDirectory, const cpstring& name, bool allowFailure);
    virtual ~DllLoader();
    DllLoader(const DllLoader&) = delete;
    DllLoader& operator=(const DllLoader&) = delete;

    // Loads into an empty loader (asserted); without allowFailure a failure raises Err.
    void Load(bool fromSystemDirectory, const cpstring& name, bool allowFailure);
    // Loads by the plain name (LoadLibrary), as the settings editor does.
    void Load(const cpstring& name, bool allowFailure);
    // Releases the library, if any.
    void Free();
    HMODULE Module() const { return m_hDll; }

    // The library by its name as given (the system's search order applies); null on failure with allowFailure.
    static HMODULE LoadLibrary(const cpstring& name, bool allowFailure);
    // The library from the system directory; null on failure with allowFailure.
    static HMODULE LoadFromSystemDirectory(const cpstring& name, bool allowFailure);
    // A function of a loaded module; raises Err when it is missing.
    static FARPROC GetProc(HMODULE module, const char* name);

    // The function as its own type.
    template <class Function>
    static Function* GetProcAs(HMODULE module, const char* name)
    {
        return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProc(module, name)));
    }

protected:
    DllLoader() = default;
    HMODULE m_hDll = nullptr; // null while nothing is loaded
};
