// The security-package library loader, the package probe and the Kerberos host test.
#include "mulib/Secur32Dll.h"

#include "DuDarLib/datavect.h"
#include "foundation/AssertionFailed.h"
#include "foundation/CriticalSection.h"
#include "mulib/OsVersion.h"

#include <string>

namespace {

// Loads one of two security libraries at start-up and answers two questions with it: which of the
// Kerberos and NTLM packages are listed, and whether a Kerberos context can be started for a host.
// Every library function is looked up by name through Secur32Dll::Proc at the time of use. The
// credentials and context classes do this as well when they release their handles, so they need
// the loader to be still alive.
constexpr ULONG kContextRequest = ISC_REQ_MUTUAL_AUTH | ISC_REQ_CONFIDENTIALITY | ISC_REQ_INTEGRITY;
constexpr ULONG kTokenBufferSize = 65536;

// One word of 0xFFFFFFFF is enough to count as empty, although Free sets both.
bool IsEmpty(const SecHandle& handle) { return handle.dwLower == 0xFFFFFFFF || handle.dwUpper == 0xFFFFFFFF; }

Secur32Dll g_secur32; // built before main, freed at exit

// The two flags from the enumeration; false when it fails.
bool ProbeByEnumeration()
{
    ULONG count = 0;
    PSecPkgInfoA packages = nullptr;
    const auto enumerate = Secur32Dll::Proc<decltype(EnumerateSecurityPackagesA)>("EnumerateSecurityPackagesA");
    // Both functions are looked up before the enumeration, so a missing one raises while there is
    // no list to release yet.
    const auto freeBuffer = Secur32Dll::Proc<decltype(FreeContextBuffer)>("FreeContextBuffer");
    if (enumerate(&count, &packages) != SEC_E_OK)
        return false;
    bool kerberos = false, ntlm = false;
    for (ULONG i = 0; i < count; ++i) {
        // A null name is replaced by an empty text, since a std::string must not be built from a
        // null pointer.
        const std::string name = packages[i].Name ? packages[i].Name : "";
        kerberos |= name == "Kerberos";
        ntlm |= name == "NTLM";
    }
    freeBuffer(packages);
    // The flags are stored only after the whole list has been read, so other threads never see a
    // passing false; when the enumeration fails they keep their values.
    Secur32Dll::KerberosAvailable = kerberos;
    Secur32Dll::NtlmAvailable = ntlm;
    return true;
}

bool QueryPackage(const char* name)
{
    const auto query = Secur32Dll::Proc<decltype(QuerySecurityPackageInfoA)>("QuerySecurityPackageInfoA");
    const auto freeBuffer = Secur32Dll::Proc<decltype(FreeContextBuffer)>("FreeContextBuffer");
    PSecPkgInfoA info = nullptr;
    // The function takes a pointer to non-const text, hence the writable copy.
    std::string text(name);
    if (query(text.data(), &info) != SEC_E_OK)
        return false;
    freeBuffer(info);
    return true;
}

} // namespace

Secur32Dll::Secur32Dll()
{
    const bool nt4 = OsVersion::GetCurrent() == OsVersion::WindowsNT4;
    const cpstring preferred(nt4 ? "Security.dll" : "Secur32.dll", encstring<char>::UpToZero, CP_ACP);
    const cpstring alternative(nt4 ? "Secur32.dll" : "Security.dll", encstring<char>::UpToZero, CP_ACP);
    try {
        m_hDll = LoadFromSystemDirectory(preferred, false);
    } catch (const DllLoader::Err&) {
        // The second attempt reports failure as null instead of raising, so that the rethrow below
        // passes on the error of the preferred library.
        m_hDll = LoadFromSystemDirectory(alternative, true);
        if (!m_hDll)
            throw;
    }
}

Secur32Dll& Secur32Dll::Instance() { return g_secur32; }

void Secur32Dll::ProbePackages()
{
    static CriticalSection lock;
    CriticalSection::Guard guard(lock);
    // When the list cannot be had, each package is asked for by name instead.
    if (!ProbeByEnumeration()) {
        KerberosAvailable = QueryPackage("Kerberos");
        NtlmAvailable = QueryPackage("NTLM");
    }
}

bool Secur32Dll::TryKerberosContext(const cpstring& host)
{
    // Declared before the context, so on return the context is deleted first and the credentials
    // it was made from afterwards.
    SspiCredentials credentials;
    std::string package = "Kerberos";
    const auto acquire = Proc<decltype(AcquireCredentialsHandleA)>("AcquireCredentialsHandleA");
    if (acquire(nullptr, package.data(), SECPKG_CRED_OUTBOUND, nullptr, nullptr, nullptr, nullptr,
                credentials.Handle(), nullptr) != SEC_E_OK)
        return false;
    // Host "srv1" becomes the target "host/srv1".
    std::string target = "host/" + std::string(host);
    datavect<unsigned char> token;
    token.set_free_callback(WipeWithZeros);
    if (token.resize(kTokenBufferSize) != 0) // the size that could not be allocated
        return false;
    // The descriptor points straight into token, whose size must match the one given here and
    // which must not be resized before the call.
    SecBuffer buffer{kTokenBufferSize, SECBUFFER_TOKEN, token.begin()};
    SecBufferDesc output{SECBUFFER_VERSION, 1, &buffer};
    SspiContext context;
    const auto initialize = Proc<decltype(InitializeSecurityContextA)>("InitializeSecurityContextA");
    const SECURITY_STATUS status =
        initialize(credentials.Handle(), nullptr, target.data(), kContextRequest, 0, SECURITY_NATIVE_DREP, nullptr, 0,
                   context.Handle(), &output, context.Attributes(), context.Expiry());
    // Only the first step is made and its token is sent nowhere. Needing a reply from the host
    // also counts as success, as it shows that a context could be started.
    return status == SEC_E_OK || status == SEC_I_CONTINUE_NEEDED;
}

SspiCredentials::~SspiCredentials() { Free(); }

SspiCredentials& SspiCredentials::Free()
{
    if (m_owns && !IsEmpty(m_handle))
        Secur32Dll::Proc<decltype(FreeCredentialsHandle)>("FreeCredentialsHandle")(&m_handle);
    m_owns = true;
    // Marking the handle empty keeps the destructor from releasing it a second time after an
    // explicit Free.
    m_handle = {0xFFFFFFFF, 0xFFFFFFFF};
    return *this;
}

SspiContext::~SspiContext() { Free(); }

void SspiContext::Free()
{
    if (m_owns && !IsEmpty(m_handle))
        Secur32Dll::Proc<decltype(DeleteSecurityContext)>("DeleteSecurityContext")(&m_handle);
    m_owns = true;
    m_handle = {0xFFFFFFFF, 0xFFFFFFFF};
    // What was reported about the old context is dropped with it, so that it cannot be taken for
    // that of the next one.
    m_ctxComplete = false;
    m_attributes = 0;
    m_expiry = TimeStamp{};
}

bool SspiContext::HasAttribute(ULONG flag) const
{
    // The attributes are final only once the context is established, so callers must have called
    // SetComplete(true) first.
    ASSERT(m_ctxComplete);
    return (m_attributes & flag) != 0;
}
