// The tree view over a tree widget; an HTREEITEM is the address of its item, known until deleted. The
// selection changes only after TVN_SELCHANGING has not been refused: clicks, navigation keys and
// TVM_SELECTITEM ask first, each with its action code, and TVN_SELCHANGED follows every change. Items
// inserted with I_CHILDRENCALLBACK ask the parent (TVN_GETDISPINFOA) whether they have children when
// they are painted.
#include "window/custom_draw.h"
#include "window/window_class.h"
#include "window/window_input.h"
#include "window/window_table.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include <cstring>
#include <unordered_set>

namespace platform::window {
namespace {

// The item's lParam, stored as a 64-bit integer. An item that never got one yields an invalid
// variant, which reads as 0.
constexpr int kParamRole = Qt::UserRole;
constexpr int kChildrenRole = Qt::UserRole + 1;  // I_CHILDRENCALLBACK, a count, or none

// Ties the widget to its window. The const paint methods share `look` and `paintAnswer`:
// paintEvent stores the parent's answer for the cycle, drawRow uses it and fills `look`, and the
// delegate, which holds a reference to `look`, reads it while the base class paints that row.
// `action` carries the cause of a change to the currentItemChanged handler.
class TreeView final : public QTreeWidget {
public:
    TreeView(HWND handle, QWidget* parent) : QTreeWidget(parent), handle(handle)
    {
        setHeaderHidden(true);
        setColumnCount(1);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setItemDelegate(new LookDelegate(this, look));
    }

    const HWND handle;
    std::unordered_set<const QTreeWidgetItem*> items;
    UINT action = TVC_UNKNOWN;  // of the selection change under way
    mutable ItemLook look;
    mutable LRESULT paintAnswer = CDRF_DODEFAULT;

    QTreeWidgetItem* ItemOf(HTREEITEM handle) const
    {
        // The handle is only compared as an address, so a stale or foreign one gives null without
        // being dereferenced. TVI_ROOT and the other special handles give null too.
        auto* item = reinterpret_cast<QTreeWidgetItem*>(handle);
        return items.count(item) ? item : nullptr;
    }
    // Asks the parent and, when allowed, selects the item; false when refused.
    bool Select(QTreeWidgetItem* item, UINT how);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;
};

TreeView* TreeOf(const WindowObject& window)
{
    return dynamic_cast<TreeView*>(window.widget.data());
}

HTREEITEM HandleOf(const QTreeWidgetItem* item)
{
    return reinterpret_cast<HTREEITEM>(const_cast<QTreeWidgetItem*>(item));
}

UINT StateOf(const QTreeWidgetItem& item)
{
    return (item.isSelected() ? TVIS_SELECTED : 0) | (item.isExpanded() ? TVIS_EXPANDED : 0) |
           (item.font(0).bold() ? TVIS_BOLD : 0);
}

TVITEMA Describe(const QTreeWidgetItem* item)
{
    TVITEMA described{};
    described.mask = TVIF_HANDLE | TVIF_PARAM | TVIF_STATE;
    if (!item)
        return described;
    described.hItem = HandleOf(item);
    described.state = StateOf(*item);
    described.stateMask = 0xFFFF;
    described.lParam = static_cast<LPARAM>(item->data(0, kParamRole).toLongLong());
    return described;
}

LRESULT NotifyChange(const TreeView& tree, UINT code, UINT action, const QTreeWidgetItem* before, const QTreeWidgetItem* after)
{
    WindowObject* window = PeekWindowObject(tree.handle);
    if (!window)
        return 0;
    NMTREEVIEWA notice{};
    notice.action = action;
    notice.itemOld = Describe(before);
    notice.itemNew = Describe(after);
    // The parent gets the whole structure through its leading header. Its answer matters for the
    // codes sent before a change, where nonzero refuses.
    return SendNotify(*window, code, notice.hdr);
}

bool TreeView::Select(QTreeWidgetItem* item, UINT how)
{
    if (item == currentItem())
        return true;
    if (NotifyChange(*this, TVN_SELCHANGINGA, how, currentItem(), item))
        return false;
    // Set before the change, since currentItemChanged fires inside setCurrentItem and its handler
    // reports this action. Resetting it afterwards lets changes that come about otherwise, such as
    // by deleting the current item, report TVC_UNKNOWN.
    action = how;
    if (item)
        setCurrentItem(item);
    else
        setCurrentItem(nullptr);
    action = TVC_UNKNOWN;
    return true;
}

void TreeView::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    QTreeWidgetItem* item = itemAt(at);
    // The item's rectangle starts after the indentation and button. If it starts at x = 40, a
    // press at 25 is on the button side and must not select.
    const bool onButton = item && at.x() < visualItemRect(item).left();
    // A refusal drops the press here; handing it on would let the base class select the item after
    // all.
    if (item && !onButton && event->button() == Qt::LeftButton && !Select(item, TVC_BYMOUSE))
        return;
    // After an allowed Select the item is already current, so the base class causes no second
    // change. If it makes a change of its own, that is reported as made by the mouse.
    action = TVC_BYMOUSE;
    QTreeWidget::mousePressEvent(event);
    action = TVC_UNKNOWN;
}

void TreeView::keyPressEvent(QKeyEvent* event)
{
    struct Move {
        int key;
        CursorAction action;
    };
    static const Move kMoves[] = {
        {Qt::Key_Up, MoveUp},     {Qt::Key_Down, MoveDown},         {Qt::Key_Home, MoveHome},
        {Qt::Key_End, MoveEnd},   {Qt::Key_PageUp, MovePageUp},     {Qt::Key_PageDown, MovePageDown},
    };
    QTreeWidgetItem* current = currentItem();
    QTreeWidgetItem* target = nullptr;
    // moveCursor only works out where the key leads, which leaves room to ask the parent before
    // anything moves.
    for (const Move& move : kMoves)
        if (move.key == event->key())
            target = itemFromIndex(moveCursor(move.action, event->modifiers()));
    // Left on a collapsed item goes to its parent, and Right on an expanded one to its first
    // child. A top-level or childless item gives no target there, and the key goes on to the base
    // class. So do Left on an expanded item and Right on a collapsed one, which the base class
    // folds or unfolds.
    if (current && event->key() == Qt::Key_Left && !current->isExpanded())
        target = current->parent();
    if (current && event->key() == Qt::Key_Right && current->isExpanded())
        target = current->child(0);
    if (target) {
        if (Select(target, TVC_BYKEYBOARD))
            scrollToItem(target);
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TreeView::paintEvent(QPaintEvent* event)
{
    WindowObject* window = PeekWindowObject(handle);
    // Asked once for each paint event and before the base class draws, because drawRow depends on
    // the answer. The viewport's geometry is relative to the tree widget, so it includes the
    // frame's offset.
    paintAnswer = window ? AskPaintCycle(*window, viewport()->geometry()) : CDRF_DODEFAULT;
    QTreeWidget::paintEvent(event);
}

int LevelOf(const QTreeWidgetItem* item)
{
    int level = 0;
    for (const QTreeWidgetItem* up = item->parent(); up; up = up->parent())
        ++level;
    return level;
}

void TreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Cleared for each row, or a row the parent is not asked about would take the colours of the
    // one before.
    look = ItemLook{};
    WindowObject* window = PeekWindowObject(handle);
    const QTreeWidgetItem* item = itemFromIndex(index);
    if (window && item && (paintAnswer & CDRF_NOTIFYITEMDRAW)) {
        NMTVCUSTOMDRAW draw{};
        // The row is in viewport coordinates and the parent expects the window's. With the
        // viewport at (1, 1), a 100 by 18 row at (0, 18) becomes left 1, top 19, right 101, bottom
        // 37.
        draw.nmcd.rc = RectOf(option.rect.translated(viewport()->pos()));
        draw.nmcd.dwItemSpec = reinterpret_cast<DWORD_PTR>(item);
        draw.nmcd.lItemlParam = static_cast<LPARAM>(item->data(0, kParamRole).toLongLong());
        draw.nmcd.uItemState = item->isSelected() ? CDIS_SELECTED : 0;
        draw.iLevel = LevelOf(item);
        if (AskItemPaint(*window, draw, look) & CDRF_SKIPDEFAULT)
            return;
    }
    QTreeWidget::drawRow(painter, option, index);
}

// Items whose children the parent tells get their button from its answer.
void TreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    QTreeWidgetItem* item = itemFromIndex(index);
    WindowObject* window = PeekWindowObject(handle);
    if (item && window && item->data(0, kChildrenRole).toInt() == I_CHILDRENCALLBACK) {
        NMTVDISPINFOA info{};
        info.item = Describe(item);
        info.item.mask = TVIF_CHILDREN | TVIF_HANDLE | TVIF_PARAM;
        SendNotify(*window, TVN_GETDISPINFOA, info.hdr);
        const auto policy = info.item.cChildren > 0 || item->childCount() > 0 ? QTreeWidgetItem::ShowIndicator
                                                                              : QTreeWidgetItem::DontShowIndicatorWhenChildless;
        // A new policy makes the view lay out again, and this runs while it paints, so an
        // unchanged one is left alone.
        if (item->childIndicatorPolicy() != policy)
            item->setChildIndicatorPolicy(policy);
    }
    QTreeWidget::drawBranches(painter, rect, index);
}

QWidget* CreateTree(WindowObject& window, const CREATESTRUCTA& create, QWidget* parent)
{
    auto* tree = new TreeView(window.handle, parent);
    const DWORD style = static_cast<DWORD>(create.style);
    tree->setRootIsDecorated((style & TVS_LINESATROOT) != 0);
    // Captions are never cut with an ellipsis: a tree scrolls sideways to a caption wider than it
    // (unless TVS_NOHSCROLL, which clips it at the edge).
    tree->setTextElideMode(Qt::ElideNone);
    tree->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    if (style & TVS_NOHSCROLL) {
        tree->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        // The column has to follow the width of its captions for a sideways scroll range to exist;
        // a stretched last section would fill the viewport instead.
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    }
    // The old item passes through ItemOf because the change can come from its deletion:
    // ForgetItems has then dropped it, and the notice carries an empty old item.
    QObject::connect(tree, &QTreeWidget::currentItemChanged, [tree](QTreeWidgetItem* now, QTreeWidgetItem* before) {
        NotifyChange(*tree, TVN_SELCHANGEDA, tree->action, tree->ItemOf(HandleOf(before)), now);
    });
    return tree;
}

// --- Messages ---

void ApplyChildren(QTreeWidgetItem& item, int children)
{
    item.setData(0, kChildrenRole, children);
    // A callback item shows a button until its first painting gets the parent's answer. A count of
    // 0 still lets the button appear once real children are inserted.
    item.setChildIndicatorPolicy(children == I_CHILDRENCALLBACK || children > 0
                                     ? QTreeWidgetItem::ShowIndicator
                                     : QTreeWidgetItem::DontShowIndicatorWhenChildless);
}

void ApplyItem(QTreeWidgetItem& item, const TVITEMA& fields)
{
    if ((fields.mask & TVIF_TEXT) && fields.pszText)
        item.setText(0, QtText(fields.pszText));
    if (fields.mask & TVIF_PARAM)
        item.setData(0, kParamRole, QVariant::fromValue(static_cast<qlonglong>(fields.lParam)));
    if (fields.mask & TVIF_CHILDREN)
        ApplyChildren(item, fields.cChildren);
    // Bold lives in the item's font, where StateOf finds it. With TVIS_BOLD in stateMask a state
    // of 0 turns it off; without it the font stays.
    if ((fields.mask & TVIF_STATE) && (fields.stateMask & TVIS_BOLD)) {
        QFont font = item.font(0);
        font.setBold((fields.state & TVIS_BOLD) != 0);
        item.setFont(0, font);
    }
}

int SortedPosition(const QList<QTreeWidgetItem*>& siblings, const QString& text)
{
    // Expects siblings already in order and stops at the first greater caption, so equal ones stay
    // ahead of the newcomer: "beta" among apple, Beta, delta gives 2.
    int at = 0;
    while (at < siblings.size() && siblings[at]->text(0).compare(text, Qt::CaseInsensitive) <= 0)
        ++at;
    return at;
}

LRESULT Insert(TreeView& tree, const TVINSERTSTRUCTA* insert)
{
    if (!insert)
        return 0;
    // A null or TVI_ROOT parent means the top level. Any other handle has to be known, or the
    // insert fails with 0 rather than landing at the top level.
    QTreeWidgetItem* parent = insert->hParent && insert->hParent != TVI_ROOT ? tree.ItemOf(insert->hParent) : nullptr;
    if (insert->hParent && insert->hParent != TVI_ROOT && !parent)
        return 0;
    QList<QTreeWidgetItem*> siblings;
    const int count = parent ? parent->childCount() : tree.topLevelItemCount();
    for (int i = 0; i < count; ++i)
        siblings.push_back(parent ? parent->child(i) : tree.topLevelItem(i));
    const QString text = (insert->item.mask & TVIF_TEXT) && insert->item.pszText ? QtText(insert->item.pszText) : QString();
    // The end is the default, which covers TVI_LAST and a handle that is not known. After a
    // sibling at index 1 the new item goes to 2.
    int at = count;
    if (insert->hInsertAfter == TVI_FIRST)
        at = 0;
    else if (insert->hInsertAfter == TVI_SORT)
        at = SortedPosition(siblings, text);
    else if (QTreeWidgetItem* after = tree.ItemOf(insert->hInsertAfter))
        at = static_cast<int>(siblings.indexOf(after)) + 1;
    auto* item = new QTreeWidgetItem();
    ApplyItem(*item, insert->item);
    if (parent)
        parent->insertChild(at, item);
    else
        tree.insertTopLevelItem(at, item);
    tree.items.insert(item);
    return reinterpret_cast<LRESULT>(item);
}

void ForgetItems(TreeView& tree, QTreeWidgetItem* item)
{
    // Descendants go first, as deleting the item destroys them with it and each needs its own
    // notice. For A with children B and C the order is B, C, A.
    for (int i = 0; i < item->childCount(); ++i)
        ForgetItems(tree, item->child(i));
    // Sent while the handle is still known, so the parent can query the item in its handler and
    // use the lParam to release its own data.
    NotifyChange(tree, TVN_DELETEITEMA, TVC_UNKNOWN, item, nullptr);
    tree.items.erase(item);
}

LRESULT Delete(TreeView& tree, HTREEITEM handle)
{
    if (handle == TVI_ROOT || !handle) {
        while (tree.topLevelItemCount() > 0) {
            QTreeWidgetItem* top = tree.topLevelItem(0);
            ForgetItems(tree, top);
            delete top;
        }
        return TRUE;
    }
    QTreeWidgetItem* item = tree.ItemOf(handle);
    if (!item)
        return FALSE;
    // Has to precede the delete: it walks the children, and a selection change caused by the
    // delete must find the old handle already dropped.
    ForgetItems(tree, item);
    delete item;
    return TRUE;
}

LRESULT Expand(TreeView& tree, UINT code, HTREEITEM handle)
{
    QTreeWidgetItem* item = tree.ItemOf(handle);
    if (!item)
        return FALSE;
    const bool expand = code == TVE_TOGGLE ? !item->isExpanded() : code == TVE_EXPAND;
    if (expand == item->isExpanded())
        return TRUE;
    const UINT action = expand ? TVE_EXPAND : TVE_COLLAPSE;
    // Asked before the item opens, which gives the parent the chance to insert the children at
    // that moment; nonzero refuses and leaves the item as it was.
    if (NotifyChange(tree, TVN_ITEMEXPANDINGA, action, nullptr, item))
        return FALSE;
    item->setExpanded(expand);
    NotifyChange(tree, TVN_ITEMEXPANDEDA, action, nullptr, item);
    return TRUE;
}

QTreeWidgetItem* Sibling(const TreeView& tree, QTreeWidgetItem* item, int step)
{
    QTreeWidgetItem* parent = item->parent();
    const int at = parent ? parent->indexOfChild(item) : tree.indexOfTopLevelItem(item);
    const int next = at + step;
    if (next < 0)
        return nullptr;
    return parent ? parent->child(next) : tree.topLevelItem(next);
}

LRESULT Next(TreeView& tree, UINT code, HTREEITEM handle)
{
    // Stays null for an unknown handle, and codes relative to an item then give 0. TVGN_CHILD
    // alone also takes null and TVI_ROOT, as the root.
    QTreeWidgetItem* item = tree.ItemOf(handle);
    QTreeWidgetItem* found = nullptr;
    switch (code) {
    case TVGN_ROOT:
        found = tree.topLevelItem(0);
        break;
    case TVGN_CARET:
        found = tree.currentItem();
        break;
    case TVGN_FIRSTVISIBLE:
        found = tree.itemAt(QPoint(1, 1));
        break;
    case TVGN_NEXT:
        found = item ? Sibling(tree, item, 1) : nullptr;
        break;
    case TVGN_PREVIOUS:
        found = item ? Sibling(tree, item, -1) : nullptr;
        break;
    case TVGN_PARENT:
        found = item ? item->parent() : nullptr;
        break;
    case TVGN_CHILD:
        found = item ? item->child(0) : (handle == nullptr || handle == TVI_ROOT ? tree.topLevelItem(0) : nullptr);
        break;
    case TVGN_NEXTVISIBLE:
        found = item ? tree.itemBelow(item) : nullptr;
        break;
    case TVGN_PREVIOUSVISIBLE:
        found = item ? tree.itemAbove(item) : nullptr;
        break;
    default:
        break;
    }
    return reinterpret_cast<LRESULT>(found);
}

LRESULT GetItem(const TreeView& tree, TVITEMA* fields)
{
    const QTreeWidgetItem* item = fields ? tree.ItemOf(fields->hItem) : nullptr;
    if (!item)
        return FALSE;
    if (fields->mask & TVIF_TEXT)
        CopyAnsi(item->text(0), fields->pszText, fields->cchTextMax);
    if (fields->mask & TVIF_PARAM)
        fields->lParam = static_cast<LPARAM>(item->data(0, kParamRole).toLongLong());
    if (fields->mask & TVIF_STATE)
        fields->state = StateOf(*item) & fields->stateMask;
    if (fields->mask & TVIF_CHILDREN) {
        const QVariant told = item->data(0, kChildrenRole);
        // Without a stored value the real children decide. A stored I_CHILDRENCALLBACK is returned
        // unchanged, without asking the parent.
        fields->cChildren = told.isValid() ? told.toInt() : (item->childCount() > 0 ? 1 : 0);
    }
    return TRUE;
}

LRESULT ItemRect(const TreeView& tree, WPARAM textOnly, RECT* rect)
{
    if (!rect)
        return FALSE;
    HTREEITEM handle;
    // The caller puts the item's handle at the start of the rectangle that receives the result, so
    // it has to be copied out before the rectangle is written.
    std::memcpy(&handle, rect, sizeof handle);
    const QTreeWidgetItem* item = tree.ItemOf(handle);
    if (!item)
        return FALSE;
    QRect area = tree.visualItemRect(item);
    if (!textOnly) {
        area.setLeft(0);
        area.setRight(tree.viewport()->width() - 1);
    }
    *rect = RectOf(area.translated(tree.viewport()->pos()));
    return TRUE;
}

LRESULT HitTest(const TreeView& tree, TVHITTESTINFO* hit)
{
    if (!hit)
        return 0;
    const QPoint at = QPoint(hit->pt.x, hit->pt.y) - tree.viewport()->pos();
    QTreeWidgetItem* item = tree.itemAt(at);
    hit->hItem = item ? HandleOf(item) : nullptr;
    // The same split as in mousePressEvent, so the whole indentation left of the caption reports
    // as the button.
    hit->flags = !item ? TVHT_NOWHERE : at.x() < tree.visualItemRect(item).left() ? TVHT_ONITEMBUTTON : TVHT_ONITEMLABEL;
    return reinterpret_cast<LRESULT>(hit->hItem);
}

LRESULT TreeMessage(HWND handle, WindowObject& window, TreeView& tree, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case TVM_INSERTITEMA:
        return Insert(tree, reinterpret_cast<const TVINSERTSTRUCTA*>(lParam));
    case TVM_DELETEITEM:
        return Delete(tree, reinterpret_cast<HTREEITEM>(lParam));
    case TVM_EXPAND:
        return Expand(tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_GETNEXTITEM:
        return Next(tree, static_cast<UINT>(wParam), reinterpret_cast<HTREEITEM>(lParam));
    case TVM_SELECTITEM: {
        if (wParam != TVGN_CARET)
            return FALSE;
        QTreeWidgetItem* item = tree.ItemOf(reinterpret_cast<HTREEITEM>(lParam));
        // A null lParam clears the selection. An unknown handle also comes out of ItemOf as null,
        // so without this check it would clear it too.
        if (lParam && !item)
            return FALSE;
        return tree.Select(item, TVC_UNKNOWN) ? TRUE : FALSE;
    }
    case TVM_GETITEMA:
        return GetItem(tree, reinterpret_cast<TVITEMA*>(lParam));
    case TVM_SETITEMA: {
        auto* fields = reinterpret_cast<const TVITEMA*>(lParam);
        QTreeWidgetItem* item = fields ? tree.ItemOf(fields->hItem) : nullptr;
        if (!item)
            return FALSE;
        ApplyItem(*item, *fields);
        return TRUE;
    }
    case TVM_GETCOUNT:
        return static_cast<LRESULT>(tree.items.size());
    case TVM_GETITEMRECT:
        return ItemRect(tree, wParam, reinterpret_cast<RECT*>(lParam));
    case TVM_HITTEST:
        return HitTest(tree, reinterpret_cast<TVHITTESTINFO*>(lParam));
    case TVM_ENSUREVISIBLE:
        if (QTreeWidgetItem* item = tree.ItemOf(reinterpret_cast<HTREEITEM>(lParam))) {
            tree.scrollToItem(item);
            return TRUE;
        }
        return FALSE;
    case WM_KEYDOWN: {
        NMTVKEYDOWN key{};
        key.wVKey = static_cast<WORD>(wParam);
        SendNotify(window, TVN_KEYDOWN, key.hdr);
        return DefWindowProcA(handle, message, wParam, lParam);
    }
    case WM_GETDLGCODE:
        // Makes a dialog leave the arrow keys and characters to the tree rather than use them
        // itself.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_MOUSEWHEEL:
        return ScrollAreaWheel(window, wParam, lParam);
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

LRESULT CALLBACK TreeProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    TreeView* tree = window ? TreeOf(*window) : nullptr;
    // Messages that arrive before the widget exists or after it is gone get the default handling.
    if (!tree)
        return DefWindowProcA(handle, message, wParam, lParam);
    return TreeMessage(handle, *window, *tree, message, wParam, lParam);
}

} // namespace

const WindowClass& TreeViewClass()
{
    static const WindowClass tree{WC_TREEVIEWA, 0, TreeProcedure, 0, CreateTree, nullptr, nullptr};
    return tree;
}

} // namespace platform::window
