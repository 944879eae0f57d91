// Secur32Dll: the one process-wide loader of the security-package library, a probe of its usable packages and a
// test whether a Kerberos context can be started for a host. SspiCredentials and SspiContext own the
// package's handles and release them through the library.
#pragma once

#include "mulib/DllLoader.h"

#include <sspi.h>

#include <atomic>

class Secur32Dll : public DllLoader {
public:
    // Loads "Secur32.dll" ("Security.dll" on Windows NT 4.0) from the system directory, else the other name;
    // raises the first library's Err when neither loads.
    Secur32Dll();

    // The instance built at start-up.
    static Secur32Dll& Instance();
    // A library function by name (raises DllLoader::Err when it is missing).
    template <class Function>
    static Function* Proc(const char* name)
    {
        return GetProcAs<Function>(Instance().Module(), name);
    }

    // Fills KerberosAvailable and NtlmAvailable from the packages the library lists now (under a lock). It
    // asks at every call: a package is listed while the user has its credentials, which come and go.
    static void ProbePackages();
    // Whether a Kerberos context for "host/" + host can be started with the current user's credentials.
    static bool TryKerberosContext(const cpstring& host);

    static inline std::atomic<bool> KerberosAvailable = false;
    static inline std::atomic<bool> NtlmAvailable = false;
};

// A credentials handle, released on Free and destruction.
class SspiCredentials {
public:
    SspiCredentials() = default;
    virtual ~SspiCredentials();
    SspiCredentials(const SspiCredentials&) = delete;
    SspiCredentials& operator=(const SspiCredentials&) = delete;

    SspiCredentials& Free();
    CredHandle* Handle() { return &m_handle; }

private:
    CredHandle m_handle{0xFFFFFFFF, 0xFFFFFFFF}; // both words 0xFFFFFFFF while empty
    bool m_owns = true;
};

// A security context handle with what the package reported about it, released on Free and destruction.
class SspiContext {
public:
    SspiContext() = default;
    virtual ~SspiContext();
    SspiContext(const SspiContext&) = delete;
    SspiContext& operator=(const SspiContext&) = delete;

    void Free();
    CtxtHandle* Handle() { return &m_handle; }
    ULONG* Attributes() { return &m_attributes; }
    TimeStamp* Expiry() { return &m_expiry; }
    void SetComplete(bool complete) { m_ctxComplete = complete; }
    bool IsComplete() const { return m_ctxComplete; }
    // Whether the complete context has the attribute (asserted: the context is complete).
    bool HasAttribute(ULONG flag) const;

private:
    CtxtHandle m_handle{0xFFFFFFFF, 0xFFFFFFFF};
    bool m_owns = true;
    bool m_ctxComplete = false; // the package has finished establishing the context
    ULONG m_attributes = 0;
    TimeStamp m_expiry{};
};
