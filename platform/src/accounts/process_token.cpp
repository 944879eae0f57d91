// OpenProcessToken and GetTokenInformation: a token records the effective user when it is opened.
#include <windows.h>

#include "accounts/account_names.h"
#include "kernel/fail.h"
#include "kernel/kernel_object.h"

#include <cstring>
#include <unistd.h>

namespace platform::accounts {
namespace {

// Lets a process learn which user it runs as. OpenProcessToken stores the effective user's
// identifier and the granted access in a TokenObject behind a handle; GetTokenInformation resolves
// that handle, checks the access and has CopyTokenUser lay out the answer in the caller's buffer.
// The identifier is built once, so a later change of the effective user does not alter an open
// token.
class TokenObject : public KernelObject {
public:
    TokenObject(uid_t uid, DWORD access) : m_sid(UserSid(uid)), m_access(access) {}
    const char* KindName() const override { return "token"; }
    const std::vector<BYTE>& Sid() const { return m_sid; }
    bool Allows(DWORD access) const { return (m_access & access) == access; }

private:
    std::vector<BYTE> m_sid;
    DWORD m_access;
};

// TOKEN_USER followed by the identifier it points to.
BOOL CopyTokenUser(const TokenObject& token, LPVOID buffer, DWORD length, PDWORD returned)
{
    // On a 64-bit build this is 16 + 16 = 32 bytes; it is reported before the buffer is tested, so
    // a first call with a null buffer learns the size.
    const std::size_t needed = sizeof(TOKEN_USER) + token.Sid().size();
    *returned = static_cast<DWORD>(needed);
    if (!buffer || length < needed)
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    auto* bytes = static_cast<BYTE*>(buffer);
    std::memcpy(bytes + sizeof(TOKEN_USER), token.Sid().data(), token.Sid().size());
    TOKEN_USER user{};
    // The pointer leads into the caller's own buffer, so it holds only while the result stays
    // where it was written.
    user.User.Sid = bytes + sizeof(TOKEN_USER);
    std::memcpy(bytes, &user, sizeof user);
    return TRUE;
}

} // namespace
} // namespace platform::accounts

using namespace platform;

BOOL WINAPI OpenProcessToken(HANDLE ProcessHandle, DWORD DesiredAccess, PHANDLE TokenHandle)
{
    if (!TokenHandle)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!NamesCurrentProcess(ProcessHandle))
        return Fail(ERROR_INVALID_HANDLE);
    // MAXIMUM_ALLOWED is replaced by the full set, since Allows compares individual access bits
    // and would otherwise refuse TOKEN_QUERY.
    const DWORD access = DesiredAccess & MAXIMUM_ALLOWED ? TOKEN_ALL_ACCESS : DesiredAccess;
    *TokenHandle = InsertHandle(std::make_shared<accounts::TokenObject>(geteuid(), access));
    return *TokenHandle != nullptr;
}

BOOL WINAPI GetTokenInformation(HANDLE TokenHandle, TOKEN_INFORMATION_CLASS TokenInformationClass,
                                LPVOID TokenInformation, DWORD TokenInformationLength, PDWORD ReturnLength)
{
    const auto token = ResolveHandleAs<accounts::TokenObject>(TokenHandle);
    if (!token)
        return FALSE;
    if (!ReturnLength || TokenInformationClass != TokenUser)
        return Fail(ERROR_INVALID_PARAMETER);
    if (!token->Allows(TOKEN_QUERY))
        return Fail(ERROR_ACCESS_DENIED);
    return accounts::CopyTokenUser(*token, TokenInformation, TokenInformationLength, ReturnLength);
}
