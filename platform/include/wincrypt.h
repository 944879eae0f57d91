// The cryptographic service's random numbers: one provider, the kernel's random source.
#pragma once

#include "win/types.h"

typedef ULONG_PTR HCRYPTPROV;

#define PROV_RSA_FULL 1
#define PROV_RSA_SIG 2
#define PROV_DSS 3
#define PROV_RSA_SCHANNEL 12
#define PROV_DSS_DH 13
#define PROV_RSA_AES 24

#define CRYPT_NEWKEYSET 0x00000008
#define CRYPT_DELETEKEYSET 0x00000010
#define CRYPT_MACHINE_KEYSET 0x00000020
#define CRYPT_SILENT 0x00000040
#define CRYPT_VERIFYCONTEXT 0xF0000000

#define NTE_BAD_UID (static_cast<HRESULT>(0x80090001u))
#define NTE_BAD_FLAGS (static_cast<HRESULT>(0x80090009u))
#define NTE_BAD_KEYSET (static_cast<HRESULT>(0x80090016u))
#define NTE_PROV_TYPE_NOT_DEF (static_cast<HRESULT>(0x80090017u))
#define NTE_KEYSET_NOT_DEF (static_cast<HRESULT>(0x80090019u))

// Only the key-less form is offered: CRYPT_VERIFYCONTEXT (optionally with CRYPT_SILENT), no container and
// the default provider (null or empty name); other requests fail with NTE_BAD_KEYSET, NTE_BAD_FLAGS,
// NTE_KEYSET_NOT_DEF or NTE_PROV_TYPE_NOT_DEF as the last error.
BOOL WINAPI CryptAcquireContextA(HCRYPTPROV* phProv, LPCSTR szContainer, LPCSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags);
BOOL WINAPI CryptAcquireContextW(HCRYPTPROV* phProv, LPCWSTR szContainer, LPCWSTR szProvider, DWORD dwProvType,
                                 DWORD dwFlags);
// Fills the buffer from the kernel's random source; NTE_BAD_UID for a handle that names no context.
BOOL WINAPI CryptGenRandom(HCRYPTPROV hProv, DWORD dwLen, BYTE* pbBuffer);
BOOL WINAPI CryptReleaseContext(HCRYPTPROV hProv, DWORD dwFlags);
