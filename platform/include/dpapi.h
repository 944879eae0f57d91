// Data protection: secrets sealed for the current user.
//
// A protected blob can be unprotected only with the same user's key; a changed byte, another key or other
// entropy makes CryptUnprotectData fail with ERROR_INVALID_DATA. Output buffers (pDataOut->pbData and
// *ppszDataDescr) are allocated with LocalAlloc; the caller frees them with LocalFree.
#pragma once

#include "win/types.h"
#include "win/error.h"

typedef struct _CRYPTOAPI_BLOB {
    DWORD cbData;
    BYTE* pbData;
} DATA_BLOB, *PDATA_BLOB, CRYPT_INTEGER_BLOB, *PCRYPT_INTEGER_BLOB;

typedef struct _CRYPTPROTECT_PROMPTSTRUCT {
    DWORD cbSize;
    DWORD dwPromptFlags;
    void* hwndApp;
    LPCWSTR szPrompt;
} CRYPTPROTECT_PROMPTSTRUCT, *PCRYPTPROTECT_PROMPTSTRUCT;

#define CRYPTPROTECT_UI_FORBIDDEN 0x1
#define CRYPTPROTECT_LOCAL_MACHINE 0x4

// Seals pDataIn with szDataDescr (may be null) and pOptionalEntropy (may be null; the same entropy is
// needed to unprotect). Never prompts; pPromptStruct is ignored and CRYPTPROTECT_LOCAL_MACHINE is refused
// with ERROR_NOT_SUPPORTED.
BOOL WINAPI CryptProtectData(DATA_BLOB* pDataIn, LPCWSTR szDataDescr, DATA_BLOB* pOptionalEntropy,
                             PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                             DATA_BLOB* pDataOut);

// Opens a blob of CryptProtectData; ppszDataDescr (may be null) receives its description.
BOOL WINAPI CryptUnprotectData(DATA_BLOB* pDataIn, LPWSTR* ppszDataDescr, DATA_BLOB* pOptionalEntropy,
                               PVOID pvReserved, CRYPTPROTECT_PROMPTSTRUCT* pPromptStruct, DWORD dwFlags,
                               DATA_BLOB* pDataOut);
