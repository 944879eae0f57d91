// The open key list window of a ClientKeys member: its child windows and layout, and the operations
// on its rows that the list window, the details dialog and the import share.
#pragma once

#include <windows.h>

class ClientKeys;
class ClientKey;
class Evaluator;

struct KeyListControls {
    HWND listView = nullptr;
    HWND edit = nullptr;       // 1001
    HWND remove = nullptr;     // 1002
    HWND removeAll = nullptr;  // 1003
    HWND close = nullptr;      // 1004
    HWND import = nullptr;     // 1005
    HWND labels[3] = {};       // 1006, 1008, 1010: "MD5 fingerprint:", "Bubble-Babble:", "Comment:"
    HWND values[3] = {};       // 1007, 1009, 1011
    HWND sizeGrip = nullptr;
    int labelColumn = 0;  // width of the label column
    int valueColumn = 0;  // width of the value column
    int buttonEdge = 0;   // left edge of the button columns
};

// The controls of the member's open key list window, or null.
KeyListControls* KeyListOf(const Evaluator& keys);
KeyListControls& OpenKeyList(const Evaluator& keys);
void CloseKeyList(const Evaluator& keys);

int SelectedCount(const KeyListControls& controls);
// Appends the key's row: algorithm, size, MD5, Bubble Babble, insert time, comment (ANSI).
void InsertListItem(const KeyListControls& controls, const ClientKey& key);
// The position of the selected key (the first selected row, which must name a key); raises "Could not find
// the specified key".
int GetSelectedKey(const KeyListControls& controls, const ClientKeys& keys);
// The three values below the list from the key, each sized to its text, and the value column width.
void FillDetails(KeyListControls& controls, const ClientKey& key, HFONT font);
void ShowDetails(const KeyListControls& controls, bool show);
// Exactly one row selected and room for the details left of the buttons.
bool DetailsFit(const KeyListControls& controls);
