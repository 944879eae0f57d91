// The header control over a header view. A list view's header is the list's own header view, adopted
// as the list's child window; its sections are the list's columns. Item data (HDI_LPARAM) is
// pointer-sized.
#include "window/control_header_view.h"
#include "window/control_notify.h"
#include "window/window_class.h"
#include "window/window_table.h"


#include <QHeaderView>
#include <QStandardItemModel>
#include <QTreeWidget>

namespace platform::window {
namespace {

// Translates header messages into calls on the header view and its model. HeaderProcedure looks
// the view up for each message and hands item requests to GetItem and SetItem, which map an
// HDITEMA to the section's header data, size and sort indicator. Clicks travel the other way, from
// the view's signal through the window's handle to the parent as HDN_ITEMCLICKA. Item state lives
// in the view and its model, so a list's columns and its header control show the same values.
constexpr int kDataRole = Qt::UserRole;

// Null when the window has no widget or one of another kind; HeaderProcedure then leaves the
// message to the default procedure.
QHeaderView* HeaderOf(const WindowObject& window)
{
    return qobject_cast<QHeaderView*>(window.widget.data());
}

QWidget* CreateHeader(WindowObject& window, const CREATESTRUCTA&, QWidget* parent)
{
    QHeaderView* header = nullptr;
    // The list's own header is adopted once; if it already belongs to a window, a further header
    // control gets a view of its own.
    if (auto* list = qobject_cast<QTreeWidget*>(parent); list && !WindowOfWidget(list->header())) {
        window.adoptedWidget = true;
        header = list->header();
    } else {
        header = new HeaderView(Qt::Horizontal, parent);
        // A fresh view has no model, and the item functions dereference it. The header is the
        // model's parent, so both are destroyed together.
        header->setModel(new QStandardItemModel(0, 0, header));
    }
    // The handle is captured rather than the window, so a click arriving after the window is gone
    // finds nothing and is dropped.
    const HWND handle = window.handle;
    QObject::connect(header, &QHeaderView::sectionClicked, [handle](int section) {
        WindowObject* clicked = PeekWindowObject(handle);
        if (!clicked)
            return;
        NMHEADERA notice{};
        notice.iItem = section;
        notice.iButton = 0;
        SendNotify(*clicked, HDN_ITEMCLICKA, notice.hdr);
    });
    return header;
}

bool ValidSection(const QHeaderView& header, WPARAM index)
{
    // Compared as signed, so an index of -1 fails the first test.
    return static_cast<INT_PTR>(index) >= 0 && static_cast<INT_PTR>(index) < header.count();
}

int FormatOf(const QHeaderView& header, int section)
{
    // A section without alignment data reads as 0, which gives HDF_LEFT.
    const int alignment = header.model()->headerData(section, Qt::Horizontal, Qt::TextAlignmentRole).toInt();
    int format = (alignment & Qt::AlignRight) ? HDF_RIGHT : (alignment & Qt::AlignHCenter) ? HDF_CENTER : HDF_LEFT;
    if (header.isSortIndicatorShown() && header.sortIndicatorSection() == section)
        format |= header.sortIndicatorOrder() == Qt::AscendingOrder ? HDF_SORTUP : HDF_SORTDOWN;
    return format;
}

void SetFormat(QHeaderView& header, int section, int format)
{
    const int alignment = (format & HDF_RIGHT) ? Qt::AlignRight : (format & HDF_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft;
    header.model()->setHeaderData(section, Qt::Horizontal, alignment | Qt::AlignVCenter, Qt::TextAlignmentRole);
    // The view has one sort indicator, so setting it here takes it from another section.
    // HDF_SORTUP wins if both flags are given.
    if (format & (HDF_SORTUP | HDF_SORTDOWN)) {
        header.setSortIndicatorShown(true);
        header.setSortIndicator(section, (format & HDF_SORTUP) ? Qt::AscendingOrder : Qt::DescendingOrder);
    } else if (header.sortIndicatorSection() == section) {
        // Reached only for the section that carries the indicator, so clearing the flags of
        // another column leaves the arrow where it is.
        header.setSortIndicatorShown(false);
    }
}

LRESULT GetItem(const QHeaderView& header, WPARAM index, HDITEMA* item)
{
    // Fields outside the mask stay as the caller left them.
    if (!item || !ValidSection(header, index))
        return FALSE;
    const int section = static_cast<int>(index);
    QAbstractItemModel& model = *header.model();
    if (item->mask & HDI_TEXT)
        CopyAnsi(model.headerData(section, Qt::Horizontal, Qt::DisplayRole).toString(), item->pszText, item->cchTextMax);
    if (item->mask & HDI_WIDTH)
        item->cxy = header.sectionSize(section);
    // Read back as the 64-bit number SetItem stored; a section without item data gives 0.
    if (item->mask & HDI_LPARAM)
        item->lParam = static_cast<LPARAM>(model.headerData(section, Qt::Horizontal, kDataRole).toLongLong());
    if (item->mask & HDI_FORMAT)
        item->fmt = FormatOf(header, section);
    return TRUE;
}

LRESULT SetItem(QHeaderView& header, WPARAM index, const HDITEMA* item)
{
    if (!item || !ValidSection(header, index))
        return FALSE;
    const int section = static_cast<int>(index);
    QAbstractItemModel& model = *header.model();
    if ((item->mask & HDI_TEXT) && item->pszText)
        model.setHeaderData(section, Qt::Horizontal, QtText(item->pszText), Qt::DisplayRole);
    // A negative width becomes 0: cxy of -5 gives an empty section.
    if (item->mask & HDI_WIDTH)
        header.resizeSection(section, std::max(item->cxy, 0));
    if (item->mask & HDI_LPARAM)
        model.setHeaderData(section, Qt::Horizontal, QVariant::fromValue(static_cast<qlonglong>(item->lParam)), kDataRole);
    if (item->mask & HDI_FORMAT)
        SetFormat(header, section, item->fmt);
    return TRUE;
}

LRESULT CALLBACK HeaderProcedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowObject* window = PeekWindowObject(handle);
    QHeaderView* header = window ? HeaderOf(*window) : nullptr;
    if (!header)
        return DefWindowProcA(handle, message, wParam, lParam);
    switch (message) {
    case HDM_GETITEMCOUNT:
        return header->count();
    case HDM_GETITEMA:
        return GetItem(*header, wParam, reinterpret_cast<HDITEMA*>(lParam));
    case HDM_SETITEMA:
        return SetItem(*header, wParam, reinterpret_cast<const HDITEMA*>(lParam));
    default:
        return DefWindowProcA(handle, message, wParam, lParam);
    }
}

} // namespace

const WindowClass& HeaderClass()
{
    // Built at the first call and shared afterwards, so the returned reference stays valid.
    static const WindowClass header{WC_HEADERA, 0, HeaderProcedure, 0, CreateHeader, nullptr, nullptr};
    return header;
}

} // namespace platform::window
