// The shell's folder dialog and item lists. An item list the dialog returns is allocated with
// CoTaskMemAlloc and freed by the caller with CoTaskMemFree.
#pragma once

#include "win/types.h"
#include "win/user.h"

#pragma pack(push, 1)
typedef struct _SHITEMID {
    USHORT cb;  // bytes of this identifier with cb itself; 0 ends the list
    BYTE abID[1];
} SHITEMID;
typedef struct _ITEMIDLIST {
    SHITEMID mkid;
} ITEMIDLIST, *LPITEMIDLIST;
#pragma pack(pop)
typedef const ITEMIDLIST* LPCITEMIDLIST;
typedef ITEMIDLIST* PIDLIST_ABSOLUTE;
typedef const ITEMIDLIST* PCIDLIST_ABSOLUTE;

typedef int (CALLBACK* BFFCALLBACK)(HWND hwnd, UINT uMsg, LPARAM lParam, LPARAM lpData);

typedef struct _browseinfoA {
    HWND hwndOwner;
    PCIDLIST_ABSOLUTE pidlRoot;  // null: the desktop (the only root the layer has)
    LPSTR pszDisplayName;        // out: the chosen folder's name, a buffer of MAX_PATH bytes
    LPCSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;  // must be null
    LPARAM lParam;
    int iImage;
} BROWSEINFOA, *LPBROWSEINFOA;
typedef BROWSEINFOA BROWSEINFO;

#define BIF_RETURNONLYFSDIRS 0x00000001
#define BIF_DONTGOBELOWDOMAIN 0x00000002
#define BIF_EDITBOX 0x00000010
#define BIF_VALIDATE 0x00000020
#define BIF_NEWDIALOGSTYLE 0x00000040
#define BIF_USENEWUI (BIF_NEWDIALOGSTYLE | BIF_EDITBOX)
#define BIF_NONEWFOLDERBUTTON 0x00000200

// The chosen folder's item list, or null on Cancel (last error ERROR_CANCELLED) or on an error (a root
// other than the desktop, a callback, unknown flags: ERROR_INVALID_PARAMETER).
PIDLIST_ABSOLUTE WINAPI SHBrowseForFolderA(LPBROWSEINFOA lpbi);
// The folder's path into a buffer of MAX_PATH bytes; FALSE for a list the layer did not make or a path
// that does not fit.
BOOL WINAPI SHGetPathFromIDListA(PCIDLIST_ABSOLUTE pidl, LPSTR pszPath);
