// The handler of the edit field inside an editable combo box of a member page: the field can be left
// only with one of the list's values or with the text it had before.
#pragma once

#include "ssh2/tallowin/support/window/SubclassWindow.h"

#include <string>
#include <vector>

class ValueListCombo : public SubclassHandler {
public:
    void Attach(HWND edit) override;
    LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    // Appends the text to the values and to the combo's list.
    virtual void AddItem(const std::string& text);
    // A text equal to a value is accepted and the page told (WM_COMMAND EN_KILLFOCUS from the combo);
    // otherwise, with restore, the accepted text is put back and the page told.
    virtual void MatchTypedText(bool restore);
    // Empties the values and the list; the field keeps its text.
    virtual void Reset();

    BYTE m_typed = 0;  // 1 after a key other than Delete or Backspace
    std::vector<std::string> m_values;
    std::string m_acceptedText;
    HWND m_edit = nullptr;
    HWND m_combo = nullptr;

private:
    void TellPage();
};
