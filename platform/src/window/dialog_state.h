// What the layer keeps for a dialog box besides its window: font, base units, default button, result.
#pragma once

#include <windows.h>

#include <QFont>

namespace platform::window {

struct DialogState {
    QFont font;
    HFONT fontHandle = nullptr;  // the dialog's font object, deleted with the dialog
    int baseUnitX = 0;        // average character width in pixels
    int baseUnitY = 0;        // character height in pixels
    int defaultId = 0;        // from DM_SETDEFID; 0 until then
    INT_PTR result = 0;
    bool ended = false;
};

// The state of a dialog made by the layer, or null.
DialogState* FindDialogState(HWND dialog);
DialogState& AddDialogState(HWND dialog);
void RemoveDialogState(HWND dialog);

// The dialog font of a template: its face and point size, or the shell dialog font at 8 points.
QFont DialogFont(const char* face, WORD pointSize);
// Sets the base units of the state from its font.
void MeasureBaseUnits(DialogState& state);

} // namespace platform::window
