// Moving a child window to another parent window.
#pragma once

#include "win/user.h"

// Makes hWndNewParent the parent of the child window hWndChild: the window leaves its old parent's
// children, becomes the last child of the new parent and keeps its position, now in the new parent's
// client coordinates, and its visibility. Returns the old parent. Only child windows move between
// existing windows: a top-level window, a null new parent, or a new parent that is the window itself or
// lies below it fails with ERROR_INVALID_PARAMETER (null, nothing changed).
HWND WINAPI SetParent(HWND hWndChild, HWND hWndNewParent);
