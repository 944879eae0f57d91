// The order of the notifications follows the combo box of the Windows programs: a choice in the open
// list sets the edit's text, then CBN_SELENDOK, CBN_CLOSEUP and CBN_SELCHANGE; a key that moves the
// selection sets the text and sends CBN_SELCHANGE (a closed list CBN_SELENDOK before it); the list
// closing without a choice sends CBN_SELENDCANCEL and CBN_CLOSEUP.
#include "window/control_combo_box.h"

#include "window/control_edit_line.h"
#include "window/control_notify.h"
#include "window/window_table.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

namespace platform::window {
namespace {

thread_local int t_quiet = 0;

} // namespace

ComboEditQuiet::ComboEditQuiet()
{
    ++t_quiet;
}

ComboEditQuiet::~ComboEditQuiet()
{
    --t_quiet;
}

bool ComboChangesItsEdit()
{
    return t_quiet > 0;
}

ComboBox::ComboBox(HWND handle, QWidget* parent, bool editable, bool dropsDown)
    : QComboBox(parent), handle_(handle), dropsDown_(dropsDown)
{
    // The toolkit selects the first item a list receives unless it has a placeholder to show; a combo
    // box has no selection until one is made.
    setPlaceholderText(QStringLiteral(" "));
    if (!editable)
        return;
    setEditable(true);
    setLineEdit(new EditLine(this));
    setInsertPolicy(QComboBox::NoInsert);
    setCompleter(nullptr);
    // The edit's text is the user's or the combo's own, never the toolkit's guess at an item.
    disconnect(lineEdit(), nullptr, this, nullptr);
}

ComboBox::~ComboBox() = default;

int ComboBox::Selection() const
{
    return selection_.isValid() ? selection_.row() : -1;
}

void ComboBox::SetSelection(int row)
{
    selection_ = QPersistentModelIndex(model()->index(row, modelColumn()));
    if (!lineEdit())
        setCurrentIndex(Selection());
    if (dropped_)
        List().SetHighlight(Selection());
}

void ComboBox::ShowSelectionInEdit()
{
    if (!lineEdit())
        return;
    ComboEditQuiet quiet;
    const int row = Selection();
    lineEdit()->setText(row >= 0 ? itemText(row) : QString());
    lineEdit()->selectAll();
}

int ComboBox::Find(const QString& text, int after, bool exact) const
{
    const int rows = count();
    const int first = after >= 0 && after < rows ? after + 1 : 0;
    for (int step = 0; step < rows; ++step) {
        const int row = (first + step) % rows;
        const QString item = itemText(row);
        if (exact ? item.compare(text, Qt::CaseInsensitive) == 0 : item.startsWith(text, Qt::CaseInsensitive))
            return row;
    }
    return -1;
}

int ComboBox::ItemTheEditBegins() const
{
    return lineEdit() && !lineEdit()->text().isEmpty() ? Find(lineEdit()->text(), -1, false) : -1;
}

bool ComboBox::Notify(WORD code)
{
    const QPointer<ComboBox> alive(this);
    if (const WindowObject* window = PeekWindowObject(handle_))
        NotifyParent(*window, code);
    return !alive.isNull();
}

ComboList& ComboBox::List()
{
    if (!list_)
        list_ = std::make_unique<ComboList>(*this, ComboList::Reports{[this](int row) { Choose(row); },
                                                                      [this] { Close(false); }});
    return *list_;
}

// An editable combo's list opens at the item its text is, else at the first one the text begins.
bool ComboBox::Open()
{
    if (!dropsDown_ || dropped_ || opening_)
        return true;
    opening_ = true;
    if (!Notify(CBN_DROPDOWN))
        return false;
    opening_ = false;
    if (lineEdit()) {
        const int row = Selection();
        if (row < 0 || itemText(row).compare(lineEdit()->text(), Qt::CaseInsensitive) != 0)
            SetSelection(ItemTheEditBegins());
    }
    dropped_ = true;
    List().Open(maxVisibleItems());
    List().SetHighlight(Selection());
    return true;
}

bool ComboBox::Close(bool chosen)
{
    if (!dropped_ || closing_)
        return true;
    closing_ = true;
    if (!Notify(chosen ? CBN_SELENDOK : CBN_SELENDCANCEL))
        return false;
    closing_ = false;
    dropped_ = false;
    List().Close();
    return Notify(CBN_CLOSEUP);
}

bool ComboBox::Toggle()
{
    return dropped_ ? Close(true) : Open();
}

bool ComboBox::Choose(int row)
{
    const bool changed = row != Selection() || (lineEdit() && lineEdit()->text() != itemText(row));
    SetSelection(row);
    ShowSelectionInEdit();
    if (!Close(true))
        return false;
    return !changed || Notify(CBN_SELCHANGE);
}

bool ComboBox::StepTo(int row)
{
    if (row < 0 || row >= count())
        return true;
    if (dropped_)
        List().SetHighlight(row);
    if (row == Selection() && (!lineEdit() || lineEdit()->text() == itemText(row)))
        return true;
    SetSelection(row);
    ShowSelectionInEdit();
    if (!dropped_ && !Notify(CBN_SELENDOK))
        return false;
    return Notify(CBN_SELCHANGE);
}

// A closed editable combo steps from the item its text begins when nothing is selected.
bool ComboBox::Step(int rows)
{
    if (count() == 0)
        return true;
    int from = dropped_ ? List().Highlight() : Selection();
    if (from < 0)
        from = ItemTheEditBegins();
    return StepTo(from < 0 ? 0 : std::clamp(from + rows, 0, count() - 1));
}

bool ComboBox::Enter()
{
    const int highlight = List().Highlight();
    if (highlight >= 0 && highlight != Selection())
        return Choose(highlight);
    return Close(true);
}

void ComboBox::FollowEdit()
{
    SetSelection(dropped_ ? ItemTheEditBegins() : -1);
}

int ComboBox::PageRows() const
{
    return std::max((dropped_ && list_ ? list_->RowsShown() : maxVisibleItems()) - 1, 1);
}

void ComboBox::Wheel(int delta)
{
    if (!dropped_) {
        Step(delta > 0 ? -1 : 1);
        return;
    }
    QScrollBar& bar = *List().verticalScrollBar();
    bar.setValue(bar.value() - delta / WHEEL_DELTA * bar.singleStep() * QApplication::wheelScrollLines());
}

// A press on the combo's face (a drop-down list) or its button opens the list, or closes it.
void ComboBox::showPopup()
{
    Toggle();
}

void ComboBox::hidePopup()
{
    Close(false);
}

} // namespace platform::window
