// Code pages: conversion between UTF-16 and narrow text, code-page information, console code pages.
// The ANSI and OEM code pages are 65001 (UTF-8) unless the environment variables SUITE_ANSI_CODEPAGE and
// SUITE_OEM_CODEPAGE name another supported page; a change to them holds from the next call on (a call reads
// a variable again only after the environment has changed).
#pragma once

#include "win/types.h"

typedef const CHAR* LPCCH;
typedef const WCHAR* LPCWCH;
typedef CHAR* LPCH;
typedef WCHAR* LPWCH;

#define CP_ACP 0
#define CP_OEMCP 1
#define CP_MACCP 2
#define CP_THREAD_ACP 3
#define CP_UTF7 65000
#define CP_UTF8 65001

#define MB_PRECOMPOSED 0x00000001
#define MB_COMPOSITE 0x00000002
#define MB_USEGLYPHCHARS 0x00000004
#define MB_ERR_INVALID_CHARS 0x00000008

#define WC_DISCARDNS 0x00000010
#define WC_SEPCHARS 0x00000020
#define WC_DEFAULTCHAR 0x00000040
#define WC_ERR_INVALID_CHARS 0x00000080
#define WC_COMPOSITECHECK 0x00000200
#define WC_NO_BEST_FIT_CHARS 0x00000400

// Flags 0 and MB_PRECOMPOSED convert; MB_ERR_INVALID_CHARS fails on invalid or unmapped input with
// ERROR_NO_UNICODE_TRANSLATION. For UTF-8 only 0 and MB_ERR_INVALID_CHARS are valid; composition flags are
// not supported (ERROR_INVALID_FLAGS). Invalid UTF-8 becomes U+FFFD; an unmapped byte sequence of another page
// becomes that page's Unicode default character; a lead byte that ends the input is dropped.
int WINAPI MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCCH lpMultiByteStr, int cbMultiByte,
                               LPWSTR lpWideCharStr, int cchWideChar);

// Flags 0 and WC_NO_BEST_FIT_CHARS convert (for UTF-8: 0 and WC_ERR_INVALID_CHARS). Characters a page lacks
// become the default character (lpDefaultChar, else the page's own), reported through lpUsedDefaultChar; for
// UTF-8 both pointers must be null (ERROR_INVALID_PARAMETER) and a lone surrogate becomes U+FFFD.
int WINAPI WideCharToMultiByte(UINT CodePage, DWORD dwFlags, LPCWCH lpWideCharStr, int cchWideChar,
                               LPSTR lpMultiByteStr, int cbMultiByte, LPCCH lpDefaultChar,
                               LPBOOL lpUsedDefaultChar);

#define MAX_LEADBYTES 12
#define MAX_DEFAULTCHAR 2

typedef struct _cpinfo {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
} CPINFO, *LPCPINFO;

typedef struct _cpinfoexA {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
    WCHAR UnicodeDefaultChar;
    UINT CodePage;
    CHAR CodePageName[MAX_PATH];
} CPINFOEXA, *LPCPINFOEXA;

typedef struct _cpinfoexW {
    UINT MaxCharSize;
    BYTE DefaultChar[MAX_DEFAULTCHAR];
    BYTE LeadByte[MAX_LEADBYTES];
    WCHAR UnicodeDefaultChar;
    UINT CodePage;
    WCHAR CodePageName[MAX_PATH];
} CPINFOEXW, *LPCPINFOEXW;

UINT WINAPI GetACP();
UINT WINAPI GetOEMCP();
BOOL WINAPI IsValidCodePage(UINT CodePage);
BOOL WINAPI GetCPInfo(UINT CodePage, LPCPINFO lpCPInfo);
BOOL WINAPI GetCPInfoExA(UINT CodePage, DWORD dwFlags, LPCPINFOEXA lpCPInfoEx);
BOOL WINAPI GetCPInfoExW(UINT CodePage, DWORD dwFlags, LPCPINFOEXW lpCPInfoEx);
BOOL WINAPI IsDBCSLeadByte(BYTE TestChar);
BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);

// The console's input and output code pages start as the OEM code page.
UINT WINAPI GetConsoleCP();
UINT WINAPI GetConsoleOutputCP();
BOOL WINAPI SetConsoleCP(UINT wCodePageID);
BOOL WINAPI SetConsoleOutputCP(UINT wCodePageID);

// Lower-casing by the Unicode simple case mapping, in place; the A forms work on ANSI text and keep every
// character whose lower-case form has another length. A pointer whose high word is 0 is one character:
// CharLower then returns that character lower-cased in the low word.
LPSTR WINAPI CharLowerA(LPSTR lpsz);
LPWSTR WINAPI CharLowerW(LPWSTR lpsz);
// The result is cchLength.
DWORD WINAPI CharLowerBuffA(LPSTR lpsz, DWORD cchLength);
DWORD WINAPI CharLowerBuffW(LPWSTR lpsz, DWORD cchLength);

#define MAP_FOLDCZONE 0x00000010
#define MAP_PRECOMPOSED 0x00000020
#define MAP_FOLDDIGITS 0x00000080

// Folds UTF-16 text: MAP_FOLDCZONE replaces each character of the compatibility zone (U+F900 to U+FFEF: the
// compatibility ideographs, presentation forms, small, halfwidth and fullwidth forms) by its compatibility
// decomposition; MAP_FOLDDIGITS replaces every digit 0 to 9 of another script or form by its ASCII digit;
// MAP_PRECOMPOSED then composes the text (Unicode NFC). Any other flag, or none: ERROR_INVALID_FLAGS. cchSrc -1
// takes the text up to its terminator, which is folded and counted too. The result is the folded length; with
// cchDest 0 only that length is returned, and a smaller cchDest gives ERROR_INSUFFICIENT_BUFFER. A null or
// empty source, a negative cchDest or a destination that is the source: ERROR_INVALID_PARAMETER.
int WINAPI FoldStringW(DWORD dwMapFlags, LPCWSTR lpSrcStr, int cchSrc, LPWSTR lpDestStr, int cchDest);
