// The client key list window and the key details dialog of a ClientKeys member. The list window
// shows every key of one group or account (algorithm, size, fingerprints, insert time, comment),
// imports keys from files chosen in the open-file dialog, removes them, and shows the selected
// key's fingerprints and comment below the list when there is room. The details dialog ("Edit public
// Key") shows one key read-only, steps through the keys with "Show next key" (after the last, the
// first) and changes the comment. Every change marks the root modified.
#pragma once

#include "ssh2/tallowin/pages/PageWindows.h"

class ClientKeys;

class ClientKeysWindows : public EvaluatorKindWindows {
public:
    // Every ClientKeys.
    bool Handles(const Evaluator& evaluator) const override;
    // Stores caption, path and parent and builds both templates; shows nothing.
    void CreatePage(Evaluator& evaluator, HTREEITEM parentItem, const cpstring& caption, const cpstring& path,
                    bool inlinePage, HWND parentWindow, Evaluator* parent) override;
    // Runs the key list window modally, owned by the root's window.
    void Show(Evaluator& evaluator) override;
    // Fills the list view: row i is key i.
    void RefreshControls(Evaluator& evaluator, INT mode) override;
    void Resize(Evaluator& evaluator, INT width, INT height) override;
    // The buttons from the rows and the selection.
    void UpdateControlStates(Evaluator& evaluator) override;
    bool OnCommand(Evaluator& evaluator, HWND window, WPARAM wParam, LPARAM lParam) override;
    INT OnNotify(Evaluator& evaluator, HWND window, WPARAM controlId, NMHDR* header) override;

    static INT_PTR CALLBACK KeyListProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
};

// The key details dialog of the selected row, modal, owned by the key list window.
void ShowEditDialog(ClientKeys& keys);
// The open-file dialog, then the first key of the chosen file is appended, unless the list holds it
// already; refusals and failures are told in message boxes and change nothing.
void ImportFromFile(ClientKeys& keys);
