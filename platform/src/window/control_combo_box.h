// The widget of a combo box window: a combo widget whose selection, list and edit follow the combo box
// messages, and which tells its parent what the user does with them. The list is the layer's own open
// list (control_combo_list.h); the toolkit's own list never shows, and its selection only shows the
// selection of a drop-down list.
#pragma once

#include "window/control_combo_list.h"

#include <windows.h>

#include <QComboBox>
#include <QPersistentModelIndex>

#include <memory>

namespace platform::window {

// While one lives, the combo is changing its edit's text itself: the edit's changes are not the user's.
struct ComboEditQuiet {
    ComboEditQuiet();
    ~ComboEditQuiet();
    ComboEditQuiet(const ComboEditQuiet&) = delete;
    ComboEditQuiet& operator=(const ComboEditQuiet&) = delete;
};
bool ComboChangesItsEdit();

class ComboBox final : public QComboBox {
public:
    ComboBox(HWND handle, QWidget* parent, bool editable, bool dropsDown);
    ~ComboBox() override;
    ComboBox(const ComboBox&) = delete;
    ComboBox& operator=(const ComboBox&) = delete;

    int listHeight = 0;  // the height given to a drop-down combo: its field and its list

    bool Dropped() const { return dropped_; }
    // The selected item, -1 for none.
    int Selection() const;
    // Selects without a notification; an editable combo's edit keeps its text.
    void SetSelection(int row);
    // An editable combo's edit shows the selected item (empty for none), all of it selected.
    void ShowSelectionInEdit();
    // The first item after `after` (round the list) whose text is the given one, or begins with it,
    // in either case; -1 for none.
    int Find(const QString& text, int after, bool exact) const;

    // What the user does, each with its notifications; the ones that send any return false when the
    // combo went while its parent handled them.
    bool Open();                  // CBN_DROPDOWN, then the list shows
    bool Close(bool chosen);      // CBN_SELENDOK or CBN_SELENDCANCEL, the list goes, CBN_CLOSEUP
    bool Toggle();
    bool Choose(int row);         // an item chosen in the open list
    bool StepTo(int row);         // the selection moved by a key or the wheel
    bool Step(int rows);          // from the highlighted item in the open list, else from the selection
    bool Enter();                 // Enter in the open list: the highlighted item, else the selection
    // The user changed the edit's text: the open list highlights the first item it begins; a closed
    // list has no selection.
    void FollowEdit();
    // The items a page of the list moves by.
    int PageRows() const;
    // A turn of the wheel: the open list scrolls, a closed one steps.
    void Wheel(int delta);

    void showPopup() override;
    void hidePopup() override;

private:
    int ItemTheEditBegins() const;
    bool Notify(WORD code);
    ComboList& List();

    HWND handle_;
    bool dropsDown_;
    QPersistentModelIndex selection_;
    std::unique_ptr<ComboList> list_;
    bool dropped_ = false;
    bool opening_ = false;
    bool closing_ = false;
};

} // namespace platform::window
