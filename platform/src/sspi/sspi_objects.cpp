// The credential and context tables.
#include "sspi/sspi_objects.h"

#include <map>
#include <mutex>

namespace platform::sspi {
namespace {

// Maps handles to shared objects through two tables of the same template, one for credentials and
// one for contexts. Storing an object numbers it and writes number and tag into the handle;
// finding and removing check both. Lookups return shared pointers, so an object in use outlives
// its removal from the table.
constexpr ULONG_PTR kCredentialTag = 0x43524544; // "CRED"
constexpr ULONG_PTR kContextTag = 0x43545854;    // "CTXT"

template <class Object>
class Table {
public:
    explicit Table(ULONG_PTR tag) : m_tag(tag) {}

    void Store(std::shared_ptr<Object> object, SecHandle* handle)
    {
        std::lock_guard guard(m_lock);
        // The first number is 1, and the counter only grows, so a stale handle finds nothing
        // instead of a newer object.
        const ULONG_PTR number = ++m_last;
        m_objects.emplace(number, std::move(object));
        *handle = {number, m_tag};
    }
    std::shared_ptr<Object> Find(const SecHandle* handle)
    {
        std::lock_guard guard(m_lock);
        // Both tables count from 1, so without the tag a context handle could find the credential
        // of the same number.
        if (!handle || handle->dwUpper != m_tag)
            return nullptr;
        const auto found = m_objects.find(handle->dwLower);
        return found == m_objects.end() ? nullptr : found->second;
    }
    bool Remove(const SecHandle* handle)
    {
        // Locals are destroyed in reverse order: declared before the guard, this one goes after
        // the unlock, and other callers need not wait for a GSS-API release.
        std::shared_ptr<Object> released; // released outside the lock
        std::lock_guard guard(m_lock);
        if (!handle || handle->dwUpper != m_tag)
            return false;
        const auto found = m_objects.find(handle->dwLower);
        if (found == m_objects.end())
            return false;
        // Moving the pointer out first keeps erase from destroying the object under the lock.
        released = std::move(found->second);
        m_objects.erase(found);
        return true;
    }

private:
    const ULONG_PTR m_tag;
    std::mutex m_lock;
    ULONG_PTR m_last = 0;
    std::map<ULONG_PTR, std::shared_ptr<Object>> m_objects;
};

Table<Credential>& Credentials()
{
    static auto* table = new Table<Credential>(kCredentialTag); // never destroyed: handles may be freed at exit
    return *table;
}

Table<Context>& Contexts()
{
    static auto* table = new Table<Context>(kContextTag);
    return *table;
}

} // namespace

Credential::~Credential()
{
    OM_uint32 minor = 0;
    // The handle is still empty when the acquisition failed.
    if (credential != GSS_C_NO_CREDENTIAL)
        gss_release_cred(&minor, &credential);
}

Context::~Context()
{
    OM_uint32 minor = 0;
    // No closing token is requested. The credential member is released after this body, so the
    // context goes first.
    if (context != GSS_C_NO_CONTEXT)
        gss_delete_sec_context(&minor, &context, GSS_C_NO_BUFFER);
}

void StoreCredential(std::shared_ptr<Credential> credential, PCredHandle handle)
{
    Credentials().Store(std::move(credential), handle);
}
std::shared_ptr<Credential> FindCredential(const CredHandle* handle) { return Credentials().Find(handle); }
bool RemoveCredential(const CredHandle* handle) { return Credentials().Remove(handle); }

void StoreContext(std::shared_ptr<Context> context, PCtxtHandle handle) { Contexts().Store(std::move(context), handle); }
std::shared_ptr<Context> FindContext(const CtxtHandle* handle) { return Contexts().Find(handle); }
bool RemoveContext(const CtxtHandle* handle) { return Contexts().Remove(handle); }

} // namespace platform::sspi
