// The common controls: list view with its header, tree view, tab control and tool tips, and the
// notifications they send their parents as WM_NOTIFY. ANSI forms only; every structure passed in lParam
// is pointer-sized where the item data is.
#pragma once

#include "win/types.h"
#include "win/messagebox.h"

typedef struct tagNMHDR {
    HWND hwndFrom;
    UINT_PTR idFrom;
    UINT code;
} NMHDR, *LPNMHDR;
