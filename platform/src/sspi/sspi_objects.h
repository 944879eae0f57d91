// Credentials and contexts behind the security-package handles. A handle's dwLower is the object's
// number in its table (never 0 and never all ones), dwUpper a tag telling credentials from contexts.
#pragma once

#include "sspi/sspi_packages.h"

#include <memory>

namespace platform::sspi {

struct Credential {
    explicit Credential(const Package* owner) : package(owner) {}
    const Package* package;
    gss_cred_id_t credential = GSS_C_NO_CREDENTIAL;
    ~Credential();
    Credential(const Credential&) = delete;
    Credential& operator=(const Credential&) = delete;
};

struct Context {
    Context(const Package* owner, std::shared_ptr<Credential> from) : package(owner), credential(std::move(from)) {}
    const Package* package;
    std::shared_ptr<Credential> credential; // kept while the context lives
    gss_ctx_id_t context = GSS_C_NO_CONTEXT;
    bool complete = false; // the package has finished establishing it
    ~Context();
    Context(const Context&) = delete;
    Context& operator=(const Context&) = delete;
};

void StoreCredential(std::shared_ptr<Credential> credential, PCredHandle handle);
std::shared_ptr<Credential> FindCredential(const CredHandle* handle);
bool RemoveCredential(const CredHandle* handle);

void StoreContext(std::shared_ptr<Context> context, PCtxtHandle handle);
std::shared_ptr<Context> FindContext(const CtxtHandle* handle);
bool RemoveContext(const CtxtHandle* handle);

} // namespace platform::sspi
