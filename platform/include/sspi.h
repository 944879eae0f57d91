// The security packages: "Kerberos" and "NTLM" over the system's GSS-API, client side. Reached through
// the module "Secur32.dll" (also "Security.dll"), as the programs look these functions up by name.
// Handles are two words the layer assigns; a released or never-set handle names nothing (SEC_E_INVALID_HANDLE).
#pragma once

#include <windows.h>

typedef LONG SECURITY_STATUS;
typedef CHAR SEC_CHAR;
typedef WCHAR SEC_WCHAR;

typedef struct _SecHandle {
    ULONG_PTR dwLower;
    ULONG_PTR dwUpper;
} SecHandle, *PSecHandle;
typedef SecHandle CredHandle, *PCredHandle;
typedef SecHandle CtxtHandle, *PCtxtHandle;

// 100-nanosecond intervals since 1601, local time; the packages report expiry times in it.
typedef LARGE_INTEGER TimeStamp, *PTimeStamp;

#define SEC_E_OK 0
#define SEC_I_CONTINUE_NEEDED 0x00090312
#define SEC_I_COMPLETE_NEEDED 0x00090313
#define SEC_I_COMPLETE_AND_CONTINUE 0x00090314
#define SEC_I_RENEGOTIATE 0x00090321
#define SEC_E_INSUFFICIENT_MEMORY static_cast<SECURITY_STATUS>(0x80090300u)
#define SEC_E_INVALID_HANDLE static_cast<SECURITY_STATUS>(0x80090301u)
#define SEC_E_UNSUPPORTED_FUNCTION static_cast<SECURITY_STATUS>(0x80090302u)
#define SEC_E_TARGET_UNKNOWN static_cast<SECURITY_STATUS>(0x80090303u)
#define SEC_E_INTERNAL_ERROR static_cast<SECURITY_STATUS>(0x80090304u)
#define SEC_E_SECPKG_NOT_FOUND static_cast<SECURITY_STATUS>(0x80090305u)
#define SEC_E_INVALID_TOKEN static_cast<SECURITY_STATUS>(0x80090308u)
#define SEC_E_QOP_NOT_SUPPORTED static_cast<SECURITY_STATUS>(0x8009030Au)
#define SEC_E_LOGON_DENIED static_cast<SECURITY_STATUS>(0x8009030Cu)
#define SEC_E_UNKNOWN_CREDENTIALS static_cast<SECURITY_STATUS>(0x8009030Du)
#define SEC_E_NO_CREDENTIALS static_cast<SECURITY_STATUS>(0x8009030Eu)
#define SEC_E_MESSAGE_ALTERED static_cast<SECURITY_STATUS>(0x8009030Fu)
#define SEC_E_OUT_OF_SEQUENCE static_cast<SECURITY_STATUS>(0x80090310u)
#define SEC_E_NO_AUTHENTICATING_AUTHORITY static_cast<SECURITY_STATUS>(0x80090311u)
#define SEC_E_CONTEXT_EXPIRED static_cast<SECURITY_STATUS>(0x80090317u)
#define SEC_E_INCOMPLETE_MESSAGE static_cast<SECURITY_STATUS>(0x80090318u)
#define SEC_E_BUFFER_TOO_SMALL static_cast<SECURITY_STATUS>(0x80090321u)
#define SEC_E_WRONG_PRINCIPAL static_cast<SECURITY_STATUS>(0x80090322u)
#define SEC_E_TIME_SKEW static_cast<SECURITY_STATUS>(0x80090324u)

#define SECPKG_FLAG_INTEGRITY 0x00000001
#define SECPKG_FLAG_PRIVACY 0x00000002
#define SECPKG_FLAG_TOKEN_ONLY 0x00000004
#define SECPKG_FLAG_CONNECTION 0x00000010
#define SECPKG_FLAG_MULTI_REQUIRED 0x00000020
#define SECPKG_FLAG_IMPERSONATION 0x00000100
#define SECPKG_FLAG_ACCEPT_WIN32_NAME 0x00000200
#define SECPKG_FLAG_NEGOTIABLE 0x00000800
#define SECPKG_FLAG_GSS_COMPATIBLE 0x00001000
#define SECPKG_FLAG_LOGON 0x00002000
#define SECPKG_FLAG_MUTUAL_AUTH 0x00010000
#define SECPKG_FLAG_DELEGATION 0x00020000

typedef struct _SecPkgInfoA {
    ULONG fCapabilities;
    USHORT wVersion;
    USHORT wRPCID;
    ULONG cbMaxToken;
    SEC_CHAR* Name;
    SEC_CHAR* Comment;
} SecPkgInfoA, *PSecPkgInfoA;

typedef struct _SecPkgInfoW {
    ULONG fCapabilities;
    USHORT wVersion;
    USHORT wRPCID;
    ULONG cbMaxToken;
    SEC_WCHAR* Name;
    SEC_WCHAR* Comment;
} SecPkgInfoW, *PSecPkgInfoW;

#define SECBUFFER_VERSION 0
#define SECBUFFER_EMPTY 0
#define SECBUFFER_DATA 1
#define SECBUFFER_TOKEN 2
#define SECBUFFER_PADDING 9
#define SECBUFFER_STREAM 10
#define SECBUFFER_READONLY 0x80000000
#define SECBUFFER_ATTRMASK 0xF0000000

typedef struct _SecBuffer {
    ULONG cbBuffer;
    ULONG BufferType;
    void* pvBuffer;
} SecBuffer, *PSecBuffer;

typedef struct _SecBufferDesc {
    ULONG ulVersion;
    ULONG cBuffers;
    PSecBuffer pBuffers;
} SecBufferDesc, *PSecBufferDesc;

#define SECPKG_CRED_INBOUND 0x00000001
#define SECPKG_CRED_OUTBOUND 0x00000002
#define SECPKG_CRED_BOTH 0x00000003

#define SECURITY_NATIVE_DREP 0x00000010
#define SECURITY_NETWORK_DREP 0x00000000

#define ISC_REQ_DELEGATE 0x00000001
#define ISC_REQ_MUTUAL_AUTH 0x00000002
#define ISC_REQ_REPLAY_DETECT 0x00000004
#define ISC_REQ_SEQUENCE_DETECT 0x00000008
#define ISC_REQ_CONFIDENTIALITY 0x00000010
#define ISC_REQ_ALLOCATE_MEMORY 0x00000100
#define ISC_REQ_INTEGRITY 0x00010000

#define ISC_RET_DELEGATE 0x00000001
#define ISC_RET_MUTUAL_AUTH 0x00000002
#define ISC_RET_REPLAY_DETECT 0x00000004
#define ISC_RET_SEQUENCE_DETECT 0x00000008
#define ISC_RET_CONFIDENTIALITY 0x00000010
#define ISC_RET_INTEGRITY 0x00010000

typedef void (*SEC_GET_KEY_FN)(void* Arg, void* Principal, ULONG KeyVer, void** Key, SECURITY_STATUS* Status);

// The packages that can be used now, as an array FreeContextBuffer releases: a package is listed while
// the user has its credentials (Kerberos: an unexpired ticket in the credential cache; NTLM: the
// mechanism's user file). AcquireCredentialsHandle still knows every package the system has.
SECURITY_STATUS WINAPI EnumerateSecurityPackagesA(ULONG* pcPackages, PSecPkgInfoA* ppPackageInfo);
SECURITY_STATUS WINAPI EnumerateSecurityPackagesW(ULONG* pcPackages, PSecPkgInfoW* ppPackageInfo);
// One package that can be used now by its exact name (SEC_E_SECPKG_NOT_FOUND otherwise), released with
// FreeContextBuffer.
SECURITY_STATUS WINAPI QuerySecurityPackageInfoA(SEC_CHAR* pszPackageName, PSecPkgInfoA* ppPackageInfo);
SECURITY_STATUS WINAPI QuerySecurityPackageInfoW(SEC_WCHAR* pszPackageName, PSecPkgInfoW* ppPackageInfo);
SECURITY_STATUS WINAPI FreeContextBuffer(PVOID pvContextBuffer);

// Outbound credentials of the current user (a principal name selects another one in the user's cache).
// Logon ids, authentication data and key callbacks are not supported (SEC_E_UNSUPPORTED_FUNCTION), nor
// are inbound credentials. No usable credentials (for Kerberos: no ticket-granting ticket): SEC_E_NO_CREDENTIALS.
SECURITY_STATUS WINAPI AcquireCredentialsHandleA(SEC_CHAR* pszPrincipal, SEC_CHAR* pszPackage, ULONG fCredentialUse,
                                                 PVOID pvLogonId, PVOID pAuthData, SEC_GET_KEY_FN pGetKeyFn,
                                                 PVOID pvGetKeyArgument, PCredHandle phCredential,
                                                 PTimeStamp ptsExpiry);
SECURITY_STATUS WINAPI AcquireCredentialsHandleW(SEC_WCHAR* pszPrincipal, SEC_WCHAR* pszPackage,
                                                 ULONG fCredentialUse, PVOID pvLogonId, PVOID pAuthData,
                                                 SEC_GET_KEY_FN pGetKeyFn, PVOID pvGetKeyArgument,
                                                 PCredHandle phCredential, PTimeStamp ptsExpiry);
SECURITY_STATUS WINAPI FreeCredentialsHandle(PCredHandle phCredential);

// One step of a client context towards a target "service/host" or a computer's name (Kerberos), or any
// name or none, null or empty (NTLM). The first call passes no context and gets a new one in
// phNewContext; later calls pass it with the server's token as a SECBUFFER_TOKEN input. The output
// token goes into the first SECBUFFER_TOKEN output buffer (its cbBuffer becomes the token's length;
// SEC_E_BUFFER_TOO_SMALL when it does not fit).
SECURITY_STATUS WINAPI InitializeSecurityContextA(PCredHandle phCredential, PCtxtHandle phContext,
                                                  SEC_CHAR* pszTargetName, ULONG fContextReq, ULONG Reserved1,
                                                  ULONG TargetDataRep, PSecBufferDesc pInput, ULONG Reserved2,
                                                  PCtxtHandle phNewContext, PSecBufferDesc pOutput,
                                                  ULONG* pfContextAttr, PTimeStamp ptsExpiry);
SECURITY_STATUS WINAPI InitializeSecurityContextW(PCredHandle phCredential, PCtxtHandle phContext,
                                                  SEC_WCHAR* pszTargetName, ULONG fContextReq, ULONG Reserved1,
                                                  ULONG TargetDataRep, PSecBufferDesc pInput, ULONG Reserved2,
                                                  PCtxtHandle phNewContext, PSecBufferDesc pOutput,
                                                  ULONG* pfContextAttr, PTimeStamp ptsExpiry);
SECURITY_STATUS WINAPI DeleteSecurityContext(PCtxtHandle phContext);

// A MIC over the SECBUFFER_DATA buffers into the SECBUFFER_TOKEN buffer, and its check. Quality and
// sequence number must be 0.
SECURITY_STATUS WINAPI MakeSignature(PCtxtHandle phContext, ULONG fQOP, PSecBufferDesc pMessage, ULONG MessageSeqNo);
SECURITY_STATUS WINAPI VerifySignature(PCtxtHandle phContext, PSecBufferDesc pMessage, ULONG MessageSeqNo,
                                       ULONG* pfQOP);

