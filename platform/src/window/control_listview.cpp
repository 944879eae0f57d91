// The list view in report view over a tree widget without roots: one top-level item per row. Check
// boxes (LVS_EX_CHECKBOXES) are state images 1 and 2 and change only through ChangeState, which asks
// the parent with LVN_ITEMCHANGING first; a click on the box or the space bar asks too. Selection made
// with the mouse or keys is reported afterwards with LVN_ITEMCHANGED. Rows are painted through
// NM_CUSTOMDRAW when the parent asks for item notifications at the prepaint stage. Cells are aligned
// as their column's format (and header) is.
#include "window/control_header_view.h"
#include "window/custom_draw.h"
#include "window/window_class.h"
#include "window/window_input.h"
#include "window/window_table.h"


#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <algorithm>
#include <numeric>

namespace platform::window {
namespace {

// Keeps each row's data and state image as roles on its first column and leaves selection, focus
// and scrolling to the tree widget. ListProcedure finds the ListView and ListMessage dispatches to
// the functions above it. State set by the program on existing rows, the check box or the space
// bar goes through ChangeState; selection made by the widget itself is reported by the handler
// connected in CreateList. The counter applying keeps the two apart by silencing that handler
// during the layer's own changes. Painting asks the parent in paintEvent, then per row in drawRow.
constexpr int kParamRole = Qt::UserRole;
// Holds the image already shifted to its place in the item state, so StateOf can combine it with
// the other bits directly.
constexpr int kStateImageRole = Qt::UserRole + 1;
// Index 2 shifted up by twelve bits is 0x2000 and index 1 is 0x1000, both inside
// LVIS_STATEIMAGEMASK.
constexpr UINT kChecked = INDEXTOSTATEIMAGEMASK(2);
constexpr UINT kUnchecked = INDEXTOSTATEIMAGEMASK(1);

// A row whose cells are aligned as their column's header is (LVCFMT_LEFT, LVCFMT_RIGHT, LVCFMT_CENTER).
class Row final : public QTreeWidgetItem {
public:
    QVariant data(int column, int role) const override
    {
        // Other roles, and a row that is not in a tree, use the item's own data.
        if (role != Qt::TextAlignmentRole || !treeWidget())
            return QTreeWidgetItem::data(column, role);
        // Looked up at each request, so a column format set later applies to rows that already
        // exist. A header without alignment returns an invalid value, which leaves the cell at the
        // default.
        const QVariant header = treeWidget()->headerItem()->data(column, role);
        return header.isValid() ? QVariant((header.toInt() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter) : header;
    }
};

class ListView final : public QTreeWidget {
public:
    ListView(HWND handle, QWidget* parent) : QTreeWidget(parent), handle(handle)
    {
        // Replaces the tree's header first, because the alignment below is set on whatever
        // header() returns then.
        setHeader(new HeaderView(Qt::Horizontal, this));
        header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        setRootIsDecorated(false);
        setItemsExpandable(false);
        setUniformRowHeights(true);
        setAllColumnsShowFocus(true);
        setItemDelegate(new LookDelegate(this, look));
        setHeaderLabels({});
        // A new tree widget starts with one column; removing it lets the first inserted column
        // become column 0.
        setColumnCount(0);
    }

    // A handle rather than a pointer, so each use looks the window up and copes with its being
    // gone.
    const HWND handle;
    DWORD extended = 0;
    int applying = 0;           // depth of the layer's own state changes
    mutable ItemLook look;      // of the row being painted
    // Set by paintEvent and read by the drawRow calls it leads to; mutable, like look, because
    // drawRow is const.
    mutable LRESULT paintAnswer = CDRF_DODEFAULT;

    // Null for an index outside the rows; the message functions use this as their range check.
    QTreeWidgetItem* Row(int index) const { return index >= 0 && index < topLevelItemCount() ? topLevelItem(index) : nullptr; }
    // Gives -1 for a null item, which is how a point beside the rows becomes "no item".
    int RowOf(const QTreeWidgetItem* item) const { return indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(item)); }
    bool OnCheckBox(const QPoint& viewportPoint) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

ListView* ListOf(const WindowObject& window)
{
    // A dynamic_cast because ListView has no Q_OBJECT macro, which qobject_cast needs to tell it
    // from other tree widgets.
    return dynamic_cast<ListView*>(window.widget.data());
}

WindowObject* WindowOfList(const ListView& list)
{
    return PeekWindowObject(list.handle);
}

UINT StateOf(const ListView& list, int index)
{
    const QTreeWidgetItem* row = list.Row(index);
    if (!row)
        return 0;
    // Only the image is stored; selection and focus are read live from the widget. A checked,
    // selected and focused row gives 0x2000 | 2 | 1 = 0x2003.
    UINT state = row->data(0, kStateImageRole).toUInt();
    if (row->isSelected())
        state |= LVIS_SELECTED;
    if (list.currentItem() == row)
        state |= LVIS_FOCUSED;
    return state;
}

LPARAM ParamOf(const QTreeWidgetItem& row)
{
    return static_cast<LPARAM>(row.data(0, kParamRole).toLongLong());
}

void ShowStateImage(ListView& list, QTreeWidgetItem& row, UINT image)
{
    // The image is stored even while check boxes are off, so SetExtendedStyle can show it again
    // when they are switched on.
    row.setData(0, kStateImageRole, image);
    // Any image other than kChecked is drawn as an empty box.
    if (list.extended & LVS_EX_CHECKBOXES)
        row.setCheckState(0, image == kChecked ? Qt::Checked : Qt::Unchecked);
    else
        row.setData(0, Qt::CheckStateRole, QVariant());
}

LRESULT NotifyRow(ListView& list, UINT code, int index, UINT newState, UINT oldState, UINT changed, QPoint at = {})
{
    WindowObject* window = WindowOfList(list);
    // Without a window the answer is 0, which ChangeState takes as consent.
    if (!window)
        return 0;
    NMLISTVIEW notice{};
    notice.iItem = index;
    notice.uNewState = newState;
    notice.uOldState = oldState;
    notice.uChanged = changed;
    notice.ptAction = POINT{at.x(), at.y()};
    // The row must still be in the list for its data to travel along, so deletions notify before
    // they remove. Index -1, for the whole list, leaves lParam at 0.
    if (const QTreeWidgetItem* row = list.Row(index))
        notice.lParam = ParamOf(*row);
    return SendNotify(*window, code, notice.hdr);
}

void ApplyState(ListView& list, QTreeWidgetItem& row, UINT mask, UINT state)
{
    // Changes the widget without asking or telling the parent; that is left to the callers. The
    // raised counter keeps the selection handler quiet meanwhile.
    ++list.applying;
    if (mask & LVIS_STATEIMAGEMASK)
        ShowStateImage(list, row, state & LVIS_STATEIMAGEMASK);
    if (mask & LVIS_SELECTED)
        row.setSelected((state & LVIS_SELECTED) != 0);
    // Focus is given but not taken away: a cleared bit leaves the current row as it is. NoUpdate
    // moves the current row without touching the selection.
    if ((mask & LVIS_FOCUSED) && (state & LVIS_FOCUSED))
        list.setCurrentItem(&row, 0, QItemSelectionModel::NoUpdate);
    --list.applying;
}

// Declared ahead because DeselectOthers and ChangeState call each other. The recursion ends there,
// since a deselection adds no LVIS_SELECTED bit.
bool ChangeState(ListView& list, int index, UINT mask, UINT state);

// A single-selection view keeps one selected row: selecting one deselects the others, each with its
// own notifications.
void DeselectOthers(ListView& list, int keep)
{
    if (list.selectionMode() != QAbstractItemView::SingleSelection)
        return;
    for (int i = 0; i < list.topLevelItemCount(); ++i)
        if (i != keep && (StateOf(list, i) & LVIS_SELECTED))
            ChangeState(list, i, LVIS_SELECTED, 0);
}

// Changes the masked state bits of one row after asking the parent; false when refused or unchanged.
bool ChangeState(ListView& list, int index, UINT mask, UINT state)
{
    QTreeWidgetItem* row = list.Row(index);
    if (!row)
        return false;
    const UINT old = StateOf(list, index);
    // Bits outside the mask keep their old value: old 0x1002 with mask 0xF000 and state 0x2000
    // gives 0x2002, now checked and still selected.
    const UINT wanted = (old & ~mask) | (state & mask);
    // An unchanged state sends nothing, so a parent that sets the same state again while handling
    // a notification starts no loop.
    if (wanted == old)
        return false;
    // A non-zero answer from the parent refuses the change, before anything has been touched.
    if (NotifyRow(list, LVN_ITEMCHANGING, index, wanted, old, LVIF_STATE))
        return false;
    // Runs only when this row gains the selection, after the parent agreed and before the row
    // itself is selected.
    if ((wanted & ~old) & LVIS_SELECTED)
        DeselectOthers(list, index);
    ApplyState(list, *row, mask, wanted);
    // The new state is read back from the widget instead of taken from wanted, since ApplyState
    // leaves a cleared focus bit without effect.
    NotifyRow(list, LVN_ITEMCHANGED, index, StateOf(list, index), old, LVIF_STATE);
    return true;
}

void ToggleCheck(ListView& list, int index)
{
    const UINT image = StateOf(list, index) & LVIS_STATEIMAGEMASK;
    // An image other than kChecked, none included, turns into checked.
    ChangeState(list, index, LVIS_STATEIMAGEMASK, image == kChecked ? kUnchecked : kChecked);
}

bool ListView::OnCheckBox(const QPoint& viewportPoint) const
{
    if (!(extended & LVS_EX_CHECKBOXES))
        return false;
    const QModelIndex index = indexAt(viewportPoint);
    if (!index.isValid() || index.column() != 0)
        return false;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    // The style gives a check rectangle only for an item that claims an indicator, so the feature
    // is set here whatever the row holds.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
    // Two pixels of tolerance on each side: a box 13 pixels wide accepts clicks across 17.
    return box.adjusted(-2, -2, 2, 2).contains(viewportPoint);
}

void ListView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    // The base class is not called for a click on the box, so it changes neither selection nor
    // focus. itemAt finds a row here because OnCheckBox required a valid index.
    if (event->button() == Qt::LeftButton && OnCheckBox(at)) {
        ToggleCheck(*this, RowOf(itemAt(at)));
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

void ListView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The tree handles the event first, so the parent hears of the double click with the widget's
    // own reaction done. Beside the rows iItem is -1.
    QTreeWidget::mouseDoubleClickEvent(event);
    WindowObject* window = WindowOfList(*this);
    if (!window)
        return;
    NMITEMACTIVATE notice{};
    const QPoint at = event->position().toPoint();
    notice.iItem = RowOf(itemAt(at));
    notice.ptAction = POINT{at.x(), at.y()};
    SendNotify(*window, NM_DBLCLK, notice.hdr);
}

void ListView::keyPressEvent(QKeyEvent* event)
{
    // Toggles the current row alone, whatever else is selected. Without check boxes or a current
    // row the key keeps its usual meaning in the tree.
    if (event->key() == Qt::Key_Space && (extended & LVS_EX_CHECKBOXES) && currentItem()) {
        ToggleCheck(*this, RowOf(currentItem()));
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void ListView::paintEvent(QPaintEvent* event)
{
    WindowObject* window = WindowOfList(*this);
    // Must come before the base call, whose drawRow calls read the answer. The parent is asked
    // once per paint, not once per row.
    paintAnswer = window ? AskPaintCycle(*window, viewport()->geometry()) : CDRF_DODEFAULT;
    QTreeWidget::paintEvent(event);
}

void ListView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Reset for each row, so that one the parent says nothing about does not inherit the look of
    // the row painted before.
    look = ItemLook{};
    WindowObject* window = WindowOfList(*this);
    if (window && (paintAnswer & CDRF_NOTIFYITEMDRAW)) {
        NMLVCUSTOMDRAW draw{};
        // The option's rectangle counts from the viewport; adding the viewport's position makes it
        // count from the corner of the list, header included.
        draw.nmcd.rc = RectOf(option.rect.translated(viewport()->pos()));
        draw.nmcd.dwItemSpec = static_cast<DWORD_PTR>(index.row());
        // Row data sits on the first column, so the index is moved there whichever cell it came
        // from.
        draw.nmcd.lItemlParam = static_cast<LPARAM>(index.siblingAtColumn(0).data(kParamRole).toLongLong());
        draw.nmcd.uItemState = (selectionModel()->isRowSelected(index.row(), index.parent()) ? CDIS_SELECTED : 0) |
                               (currentIndex().row() == index.row() ? CDIS_FOCUS : 0);
        // With CDRF_SKIPDEFAULT the parent has drawn the row, so the tree must not paint over it.
        if (AskItemPaint(*window, draw, look) & CDRF_SKIPDEFAULT)
            return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

QWidget* CreateList(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    auto* list = new ListView(window.handle, parent);
    const DWORD style = static_cast<DWORD>(create.style);
    list->setSelectionMode((style & LVS_SINGLESEL) ? QAbstractItemView::SingleSelection
                                                   : QAbstractItemView::ExtendedSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(!(style & LVS_NOSORTHEADER));
    // Keeps the last column at the width it was given instead of filling the view.
    list->header()->setStretchLastSection(false);
    list->setHeaderHidden((style & LVS_NOCOLUMNHEADER) != 0);
    QObject::connect(list->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [list](const QItemSelection& selected, const QItemSelection& deselected) {
                         // The layer's own changes come here too; ChangeState reports those
                         // itself, and without this test they would be reported twice.
                         if (list->applying)
                             return;
                         // The selection lists every cell, so a row of three columns appears three
                         // times; the test for column 0 leaves one notification per row.
                         for (const QModelIndex& index : deselected.indexes())
                             if (index.column() == 0)
                                 NotifyRow(*list, LVN_ITEMCHANGED, index.row(), StateOf(*list, index.row()),
                                           StateOf(*list, index.row()) | LVIS_SELECTED, LVIF_STATE);
                         for (const QModelIndex& index : selected.indexes())
                             if (index.column() == 0)
                                 NotifyRow(*list, LVN_ITEMCHANGED, index.row(), StateOf(*list, index.row()),
                                           StateOf(*list, index.row()) & ~static_cast<UINT>(LVIS_SELECTED), LVIF_STATE);
                     });
    return list;
}

// --- Messages ---

bool ValidRow(const ListView& list, WPARAM index)
{
    return list.Row(static_cast<int>(static_cast<INT_PTR>(index))) != nullptr;
}

LRESULT InsertColumn(ListView& list, WPARAM index, const LVCOLUMNA* column)
{
    if (!column)
        return -1;
    const int count = list.columnCount();
    // An index past the end appends and a negative one inserts in front: 99 with two columns gives
    // 2.
    const int at = std::clamp(static_cast<int>(static_cast<INT_PTR>(index)), 0, count);
    QTreeWidgetItem* header = list.headerItem();
    std::vector<QString> texts;
    std::vector<QVariant> alignments;
    // setColumnCount adds its column at the end, so header texts and alignments are copied out,
    // the new entry is put in place and all are written back. Inserting B at 1 into A, C gives A,
    // B, C.
    for (int i = 0; i < count; ++i) {
        texts.push_back(header->text(i));
        alignments.push_back(header->data(i, Qt::TextAlignmentRole));
    }
    texts.insert(texts.begin() + at, (column->mask & LVCF_TEXT) && column->pszText ? QtText(column->pszText) : QString());
    alignments.insert(alignments.begin() + at, QVariant());
    list.setColumnCount(count + 1);
    for (int i = 0; i < count + 1; ++i) {
        header->setText(i, texts[static_cast<std::size_t>(i)]);
        header->setData(i, Qt::TextAlignmentRole, alignments[static_cast<std::size_t>(i)]);
    }
    for (int row = 0; row < list.topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = list.topLevelItem(row);
        // Goes from the last cell down so that each text is read before it is overwritten. With
        // two columns and an insertion at 1, cell 2 takes cell 1's text, then cell 1 is emptied.
        for (int i = count; i > at; --i)
            item->setText(i, item->text(i - 1));
        item->setText(at, QString());
    }
    if (column->mask & LVCF_WIDTH)
        list.setColumnWidth(at, std::max(column->cx, 0));
    // Row::data reads this alignment for the cells below. Without LVCF_FMT it stays unset and the
    // defaults apply.
    if (column->mask & LVCF_FMT)
        header->setTextAlignment(at, (column->fmt & LVCFMT_RIGHT) ? Qt::AlignRight : (column->fmt & LVCFMT_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    return at;
}

void SetCellText(ListView& list, QTreeWidgetItem& row, int column, LPCSTR text)
{
    // Column 0 is accepted even before any column exists, so rows can be filled first; other
    // columns out of range are ignored. Null text empties the cell.
    if (column >= 0 && column < std::max(list.columnCount(), 1))
        row.setText(column, QtText(text ? text : ""));
}

LRESULT InsertRow(ListView& list, const LVITEMA* item)
{
    // Only whole rows can be inserted; cells of further columns are set afterwards through SetRow
    // or LVM_SETITEMTEXTA.
    if (!item || item->iSubItem != 0)
        return -1;
    const int at = std::clamp(item->iItem, 0, list.topLevelItemCount());
    auto* row = new Row();
    // Leaves out Qt::ItemIsUserCheckable, so the tree does not toggle a box by itself and
    // ToggleCheck remains the way for mouse and keys.
    row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    row->setData(0, kParamRole, QVariant::fromValue(static_cast<qlonglong>((item->mask & LVIF_PARAM) ? item->lParam : 0)));
    ++list.applying;
    list.insertTopLevelItem(at, row);
    --list.applying;
    // With check boxes a new row starts unchecked, unless the caller names a state image of its
    // own.
    UINT image = (list.extended & LVS_EX_CHECKBOXES) ? kUnchecked : 0;
    if ((item->mask & LVIF_STATE) && (item->stateMask & LVIS_STATEIMAGEMASK))
        image = item->state & LVIS_STATEIMAGEMASK;
    ShowStateImage(list, *row, image);
    if (item->mask & LVIF_TEXT)
        SetCellText(list, *row, 0, item->pszText);
    if ((item->mask & LVIF_STATE) && (item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED))) {
        // Needs the bit in both stateMask and state. The other rows are deselected with
        // notifications, while the new row's first state is applied without asking.
        if (item->stateMask & item->state & LVIS_SELECTED)
            DeselectOthers(list, at);
        ApplyState(list, *row, item->stateMask & (LVIS_SELECTED | LVIS_FOCUSED), item->state);
    }
    // Sent last, so a parent that reads the row while handling it finds text, data and state in
    // place.
    NotifyRow(list, LVN_INSERTITEM, at, 0, 0, 0);
    return at;
}

LRESULT GetRow(const ListView& list, LVITEMA* item)
{
    if (!item)
        return FALSE;
    const QTreeWidgetItem* row = list.Row(item->iItem);
    if (!row)
        return FALSE;
    // iSubItem selects the text only; data and state belong to the whole row.
    if (item->mask & LVIF_TEXT)
        CopyAnsi(row->text(item->iSubItem), item->pszText, item->cchTextMax);
    if (item->mask & LVIF_PARAM)
        item->lParam = ParamOf(*row);
    // Bits outside stateMask come back as 0.
    if (item->mask & LVIF_STATE)
        item->state = StateOf(list, item->iItem) & item->stateMask;
    return TRUE;
}

LRESULT SetRow(ListView& list, const LVITEMA* item)
{
    if (!item)
        return FALSE;
    QTreeWidgetItem* row = list.Row(item->iItem);
    if (!row)
        return FALSE;
    if (item->mask & LVIF_TEXT)
        SetCellText(list, *row, item->iSubItem, item->pszText);
    // Written before the state changes, so the notifications below already carry the new data.
    if (item->mask & LVIF_PARAM)
        row->setData(0, kParamRole, QVariant::fromValue(static_cast<qlonglong>(item->lParam)));
    // The result is not passed on: the message answers TRUE even when the parent refuses the
    // state.
    if (item->mask & LVIF_STATE)
        ChangeState(list, item->iItem, item->stateMask, item->state);
    return TRUE;
}

LRESULT SetRowState(ListView& list, WPARAM index, const LVITEMA* item)
{
    if (!item)
        return FALSE;
    const int row = static_cast<int>(static_cast<INT_PTR>(index));
    // Index -1 means every row, and each one asks the parent and can be refused separately.
    if (row == -1) {
        for (int i = 0; i < list.topLevelItemCount(); ++i)
            ChangeState(list, i, item->stateMask, item->state);
        return TRUE;
    }
    if (!list.Row(row))
        return FALSE;
    ChangeState(list, row, item->stateMask, item->state);
    return TRUE;
}

LRESULT NextRow(const ListView& list, WPARAM start, UINT flags)
{
    const int count = list.topLevelItemCount();
    // The search starts after the given row, so -1 begins at row 0. With rows 1 and 4 selected,
    // LVNI_SELECTED yields 1, then 4, then -1.
    for (int i = static_cast<int>(static_cast<INT_PTR>(start)) + 1; i < count; ++i) {
        const UINT state = StateOf(list, i);
        // A row must have all the states asked for; with neither flag the next row is the answer.
        if (((flags & LVNI_SELECTED) && !(state & LVIS_SELECTED)) || ((flags & LVNI_FOCUSED) && !(state & LVIS_FOCUSED)))
            continue;
        return i;
    }
    return -1;
}

LRESULT DeleteRow(ListView& list, WPARAM index)
{
    if (!ValidRow(list, index))
        return FALSE;
    const int row = static_cast<int>(index);
    // Sent while the row still exists, so the parent gets its data and can release what it points
    // to.
    NotifyRow(list, LVN_DELETEITEM, row, 0, 0, 0);
    ++list.applying;
    // Taking the item out hands its ownership to the caller, hence the delete. The removal may
    // move selection and current row, which the raised counter keeps unreported.
    delete list.takeTopLevelItem(row);
    --list.applying;
    return TRUE;
}

LRESULT DeleteAllRows(ListView& list)
{
    NotifyRow(list, LVN_DELETEALLITEMS, -1, 0, 0, 0);
    // Each row is announced while all are still in the list, from the last to the first; the
    // removal follows in one step.
    for (int row = list.topLevelItemCount() - 1; row >= 0; --row)
        NotifyRow(list, LVN_DELETEITEM, row, 0, 0, 0);
    ++list.applying;
    list.clear();
    --list.applying;
    return TRUE;
}

// A stable merge sort that stays inside the vector whatever the comparison answers (a program's
// comparison need not be a consistent order).
template <typename Less>
void MergeSort(std::vector<int>& values, Less less)
{
    std::vector<int> merged(values.size());
    // Merges sorted runs of width 1, 2, 4 and so on: 3 1 2 becomes 1 3 | 2, then 1 2 3. The
    // std::min calls below shorten the last runs when the length is no power of two.
    for (std::size_t width = 1; width < values.size(); width *= 2) {
        for (std::size_t start = 0; start < values.size(); start += 2 * width) {
            const std::size_t middle = std::min(start + width, values.size());
            const std::size_t end = std::min(start + 2 * width, values.size());
            std::size_t left = start, right = middle, out = start;
            // The right value goes first only when it is strictly less, so equal values keep their
            // order.
            while (left < middle && right < end)
                merged[out++] = less(values[right], values[left]) ? values[right++] : values[left++];
            while (left < middle)
                merged[out++] = values[left++];
            while (right < end)
                merged[out++] = values[right++];
        }
        // The merged pass becomes the input of the next, and the old vector its scratch space.
        values.swap(merged);
    }
}

// Sorts with the comparison called on the rows' indices (LVM_SORTITEMSEX) or data (LVM_SORTITEMS) as
// they were before the sort; the rows move once it is done, keeping their states.
LRESULT SortRows(ListView& list, LPARAM sortData, PFNLVCOMPARE compare, bool byIndex)
{
    if (!compare)
        return FALSE;
    const int count = list.topLevelItemCount();
    std::vector<int> order(static_cast<std::size_t>(count));
    std::iota(order.begin(), order.end(), 0);
    std::vector<LPARAM> data;
    // Copied before sorting, so the comparison is given values by original position. Data 30, 10,
    // 20 in ascending order leaves order as 1, 2, 0.
    for (int i = 0; i < count; ++i)
        data.push_back(ParamOf(*list.topLevelItem(i)));
    MergeSort(order, [&](int a, int b) {
        const auto index = [](int value) { return static_cast<std::size_t>(value); };
        return compare(byIndex ? a : data[index(a)], byIndex ? b : data[index(b)], sortData) < 0;
    });
    ++list.applying;
    QTreeWidgetItem* current = list.currentItem();
    std::vector<std::pair<QTreeWidgetItem*, bool>> rows;
    // Selection is noted now because taking a row out of the tree loses it. It is set again below
    // once the row is back.
    for (int i : order)
        rows.emplace_back(list.topLevelItem(i), list.topLevelItem(i)->isSelected());
    // Taken rows belong to nobody but this function until addTopLevelItem returns them to the
    // list.
    while (list.topLevelItemCount() > 0)
        list.takeTopLevelItem(0);
    for (const auto& [row, selected] : rows) {
        list.addTopLevelItem(row);
        row->setSelected(selected);
    }
    // Taking rows out moves the current one, so it is restored by pointer, without changing the
    // selection.
    if (current)
        list.setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    --list.applying;
    return TRUE;
}

LRESULT FindRow(const ListView& list, WPARAM start, const LVFINDINFOA* find)
{
    if (!find)
        return -1;
    const QString text = find->psz ? QtText(find->psz) : QString();
    // Like NextRow, begins after the given row, so -1 searches from the top.
    for (int i = static_cast<int>(static_cast<INT_PTR>(start)) + 1; i < list.topLevelItemCount(); ++i) {
        const QTreeWidgetItem& row = *list.topLevelItem(i);
        // Either criterion is enough when both flags are set. Text is compared with the whole
        // first cell, ignoring case.
        if (((find->flags & LVFI_PARAM) && ParamOf(row) == find->lParam) ||
            ((find->flags & LVFI_STRING) && row.text(0).compare(text, Qt::CaseInsensitive) == 0))
            return i;
    }
    return -1;
}

// Client coordinates of the list (the header included) to its viewport's.
QPoint ViewportPoint(const ListView& list, POINT point)
{
    // With a header 20 pixels high the viewport lies at (0, 20), so a client y of 25 becomes 5.
    return QPoint(point.x, point.y) - list.viewport()->pos();
}

LRESULT HitTest(const ListView& list, LVHITTESTINFO* hit)
{
    if (!hit)
        return -1;
    const QPoint at = ViewportPoint(list, hit->pt);
    const QModelIndex index = list.indexAt(at);
    hit->iItem = index.isValid() ? index.row() : -1;
    hit->iSubItem = index.isValid() ? index.column() : 0;
    // The box lies inside the item's cell, so it is tested before the label is assumed.
    hit->flags = !index.isValid() ? LVHT_NOWHERE : list.OnCheckBox(at) ? LVHT_ONITEMSTATEICON : LVHT_ONITEMLABEL;
    return hit->iItem;
}

LRESULT ItemRect(const ListView& list, WPARAM index, RECT* rect)
{
    const QTreeWidgetItem* row = list.Row(static_cast<int>(static_cast<INT_PTR>(index)));
    if (!row || !rect)
        return FALSE;
    QRect area = list.visualItemRect(row);
    // setLeft keeps the right edge and setWidth then counts from the new left, so this order gives
    // a rectangle across all columns.
    area.setLeft(0);
    area.setWidth(list.header()->length());
    // Back to client coordinates. The RECT's right and bottom lie one past the last pixel, so they
    // are computed from width and height: top 40 and height 18 give bottom 58.
    area.translate(list.viewport()->pos());
    *rect = RECT{area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
    return TRUE;
}

LRESULT SetExtendedStyle(ListView& list, WPARAM mask, LPARAM style)
{
    const DWORD previous = list.extended;
    // A mask of 0 means all bits. Otherwise only masked bits change: 0x20 with mask 4 and style 4
    // becomes 0x24.
    const DWORD change = mask ? static_cast<DWORD>(mask) : 0xFFFFFFFFu;
    list.extended = (previous & ~change) | (static_cast<DWORD>(style) & change);
    // Boxes are shown or removed only when the bit really flips. Rows without an image become
    // unchecked, and those that had one keep it.
    if ((previous ^ list.extended) & LVS_EX_CHECKBOXES)
        for (int i = 0; i < list.topLevelItemCount(); ++i) {
            QTreeWidgetItem& row = *list.topLevelItem(i);
            const UINT image = row.data(0, kStateImageRole).toUInt();
            ShowStateImage(list, row, (list.extended & LVS_EX_CHECKBOXES) && image == 0 ? kUnchecked : image);
        }
    list.setSelectionBehavior(QAbstractItemView::SelectRows);
    list.viewport()->update();
    return previous;
}

HWND HeaderChild(const WindowObject& window)
{
    // Relies on the header made during WM_CREATE standing first among the children; null until it
    // exists.
    return window.children.empty() ? nullptr : window.children.front();
}

LRESULT ColumnWidth(ListView& list, WPARAM column, LPARAM width)
{
    const int at = static_cast<int>(column);
    if (at < 0 || at >= list.columnCount())
        return FALSE;
    // Both special widths are negative, so they are tested before the clamp that would turn them
    // into 0.
    if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER)
        list.resizeColumnToContents(at);
    else
        list.setColumnWidth(at, std::max(0, static_cast<int>(width)));
    return TRUE;
}

// The header's notifications go on to the list's parent, and a click also as LVN_COLUMNCLICK.
LRESULT FromHeader(WindowObject& window, LPARAM lParam)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    // The parent sees the header's own notification first and LVN_COLUMNCLICK after it; the answer
    // returned is that of the first.
    const LRESULT answer = window.parent ? SendMessageA(window.parent, WM_NOTIFY, header->idFrom, lParam) : 0;
    if (header->code == HDN_ITEMCLICKA && !(window.style & LVS_NOSORTHEADER)) {
        NMLISTVIEW click{};
        // No row is involved in a column click, so iItem is -1 and the column goes into iSubItem.
        click.iItem = -1;
        click.iSubItem = reinterpret_cast<NMHEADERA*>(lParam)->iItem;
        SendNotify(window, LVN_COLUMNCLICK, click.hdr);
    }
    return answer;
}

LRESULT ListMessage(HWND handle, WindowObject& window, ListView& list, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE: {
        const QRect area = list.header()->geometry();
        const DWORD visible = (window.style & LVS_NOCOLUMNHEADER) ? 0 : WS_VISIBLE;
        // The header control finds the list as its parent and adopts the header view already
        // there. If it cannot be created, -1 makes the creation of the list fail as well.
        return CreateWindowExA(0, WC_HEADERA, "", WS_CHILD | visible, area.x(), area.y(), area.width(), area.height(),
                               handle, nullptr, nullptr, nullptr)
                   ? 0
                   : -1;
    }
    case LVM_GETHEADER:
        return reinterpret_cast<LRESULT>(HeaderChild(window));
    case LVM_SETEXTENDEDLISTVIEWSTYLE:
        return SetExtendedStyle(list, wParam, lParam);
    case LVM_GETEXTENDEDLISTVIEWSTYLE:
        return list.extended;
    case LVM_INSERTCOLUMNA:
        return InsertColumn(list, wParam, reinterpret_cast<const LVCOLUMNA*>(lParam));
    case LVM_SETCOLUMNWIDTH:
        return ColumnWidth(list, wParam, lParam);
    case LVM_GETCOLUMNWIDTH:
        return static_cast<int>(wParam) < list.columnCount() ? list.columnWidth(static_cast<int>(wParam)) : 0;
    case LVM_INSERTITEMA:
        return InsertRow(list, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMA:
        return GetRow(list, reinterpret_cast<LVITEMA*>(lParam));
    case LVM_SETITEMA:
        return SetRow(list, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMTEXTA: {
        auto* item = reinterpret_cast<LVITEMA*>(lParam);
        const QTreeWidgetItem* row = list.Row(static_cast<int>(static_cast<INT_PTR>(wParam)));
        if (!item)
            return 0;
        // A missing row gives empty text instead of leaving the buffer untouched.
        return CopyAnsi(row ? row->text(item->iSubItem) : QString(), item->pszText, item->cchTextMax);
    }
    case LVM_SETITEMTEXTA: {
        auto* item = reinterpret_cast<const LVITEMA*>(lParam);
        QTreeWidgetItem* row = list.Row(static_cast<int>(static_cast<INT_PTR>(wParam)));
        if (!item || !row)
            return FALSE;
        SetCellText(list, *row, item->iSubItem, item->pszText);
        return TRUE;
    }
    case LVM_SETITEMSTATE:
        return SetRowState(list, wParam, reinterpret_cast<const LVITEMA*>(lParam));
    case LVM_GETITEMSTATE:
        return StateOf(list, static_cast<int>(static_cast<INT_PTR>(wParam))) & static_cast<UINT>(lParam);
    case LVM_GETITEMCOUNT:
        return list.topLevelItemCount();
    case LVM_GETSELECTEDCOUNT:
        return static_cast<LRESULT>(list.selectedItems().size());
    case LVM_GETNEXTITEM:
        return NextRow(list, wParam, LOWORD(lParam));
    case LVM_DELETEITEM:
        return DeleteRow(list, wParam);
    case LVM_DELETEALLITEMS:
        return DeleteAllRows(list);
    case LVM_SORTITEMSEX:
    case LVM_SORTITEMS:
        // wParam carries the program's value for the comparison and lParam the function; the
        // message decides whether it receives indices or row data.
        return SortRows(list, static_cast<LPARAM>(wParam), reinterpret_cast<PFNLVCOMPARE>(lParam), message == LVM_SORTITEMSEX);
    case LVM_FINDITEMA:
        return FindRow(list, wParam, reinterpret_cast<const LVFINDINFOA*>(lParam));
    case LVM_HITTEST:
        return HitTest(list, reinterpret_cast<LVHITTESTINFO*>(lParam));
    case LVM_GETITEMRECT:
        return ItemRect(list, wParam, reinterpret_cast<RECT*>(lParam));
    case LVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* row = list.Row(static_cast<int>(static_cast<INT_PTR>(wParam))))
            list.scrollToItem(row);
        return TRUE;
    case LVM_GETTOPINDEX: {
        // The row under the viewport's first pixels is the top one; an empty list answers 0.
        const QTreeWidgetItem* top = list.itemAt(QPoint(1, 1));
        return top ? list.RowOf(top) : 0;
    }
    case LVM_GETCOUNTPERPAGE: {
        // Rows have uniform heights, so the first stands for all. The division counts whole rows:
        // 205 pixels at 20 each give 10, and an empty list gives 0.
        const int row = list.topLevelItemCount() ? list.visualItemRect(list.topLevelItem(0)).height() : 0;
        return row > 0 ? list.viewport()->height() / row : 0;
    }
    case LVM_REDRAWITEMS:
    case LVM_UPDATE:
        list.viewport()->update();
        return TRUE;
    case WM_NOTIFY:
        // Only the list's own header is passed on to the parent; notifications from other children
        // are answered with 0.
        if (reinterpret_cast<NMHDR*>(lParam)->hwndFrom == HeaderChild(window))
            return FromHeader(window, lParam);
        return 0;
    case WM_KEYDOWN: {
        NMLVKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        // The parent hears of the key before the default handling, and its answer does not hold
        // the key back.
        SendNotify(window, LVN_KEYDOWN, key.hdr);
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    case WM_GETDLGCODE:
        // Asks a dialog for arrow keys and characters, leaving Tab, Enter and Escape to it.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEWHEEL:
        return ScrollAreaWheel(window, wParam, lParam);
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

LRESULT CALLBACK ListProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    ListView* list = window ? ListOf(*window) : nullptr;
    // Messages that arrive while the window has no list widget go to the default procedure.
    if (!list)
        return DefWindowProcA(handle, message, wParam, lParam);
    return ListMessage(handle, *window, *list, message, wParam, lParam);
}

} // namespace

const WindowClass& ListViewClass()
{
    static const WindowClass list{WC_LISTVIEWA, 0, ListProcedure, 0, CreateList, nullptr, nullptr};
    return list;
}

} // namespace platform::window
