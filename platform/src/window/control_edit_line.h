// The line edit behind edit controls (and the edit of an editable combo box).
#pragma once

#include <QFocusEvent>
#include <QLineEdit>

namespace platform::window {

// An edit control keeps its selection when the focus leaves it (the dialog manager, not the control,
// selects the text when Tab moves there), where a plain line edit drops it.
class EditLine final : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void focusOutEvent(QFocusEvent* event) override
    {
        const int start = selectionStart();
        const int length = static_cast<int>(selectedText().size());
        const bool caretAtStart = cursorPosition() == start;
        QLineEdit::focusOutEvent(event);
        if (start >= 0 && length > 0 && !hasSelectedText())
            setSelection(caretAtStart ? start + length : start, caretAtStart ? -length : length);
    }
};

} // namespace platform::window
