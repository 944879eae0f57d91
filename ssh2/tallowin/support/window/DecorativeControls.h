// Small painted controls made by subclassing plain windows: the size grip of a resizable window's
// corner and the etched separator line.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

// Paints a triangle of dots in the bottom-right corner over the face colour.
class SizeGrip : public SubclassHandler {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Paints an etched line through the middle: vertical when the window is narrower than high.
class EtchedLine : public SubclassHandler {
public:
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
};
