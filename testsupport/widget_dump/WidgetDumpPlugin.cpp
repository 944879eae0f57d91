// A generic Qt plugin for end-to-end tests: started by QT_QPA_GENERIC_PLUGINS=widgetdump, it writes what
// the program's visible widgets show to the file named by TESTSUPPORT_WIDGET_DUMP, every 100 ms when it
// changed (written beside and renamed, so a reader never sees half a file). The format is WidgetDump.h's.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGenericPlugin>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QTreeView>
#include <QWidget>

#include <cstdio>

namespace {

// The backslash is replaced first; done later, it would double the backslashes that the other
// replacements put in. A tab becomes backslash and t, while a backslash and t already in the text
// become two backslashes and t, so the two stay distinct.
QString Escaped(QString text)
{
    text.replace('\\', "\\\\").replace('\t', "\\t").replace('\n', "\\n").replace('\r', "\\r");
    return text;
}

// The address in hexadecimal without a prefix, used as an identity that ties lines together. Null
// gives "0", which is what a widget without a parent shows as its parent.
QString Pointer(const void* pointer)
{
    return QString::number(reinterpret_cast<quintptr>(pointer), 16);
}

// The nearest class of the toolkit's own (a program's subclass counts as the class it derives from).
QString ToolkitClass(const QObject& object)
{
    // Goes from the most derived class towards QObject and takes the first name that starts with Q
    // and has no namespace in it.
    for (const QMetaObject* meta = object.metaObject(); meta; meta = meta->superClass()) {
        const QString name = QString::fromLatin1(meta->className());
        if (name.startsWith('Q') && !name.contains(':'))
            return name;
    }
    // The chain ends at QObject, which passes the test above, so this return only completes the
    // function.
    return QStringLiteral("QObject");
}

// The first match wins: a titled window gives its title whatever its class, and an untitled one
// falls through to the class tests. Widgets of other classes give an empty text; rows, sections
// and tabs have lines of their own.
QString TextOf(const QWidget& widget)
{
    if (widget.isWindow() && !widget.windowTitle().isEmpty())
        return widget.windowTitle();
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget))
        return button->text();
    if (auto* label = qobject_cast<const QLabel*>(&widget))
        return label->text();
    if (auto* line = qobject_cast<const QLineEdit*>(&widget))
        return line->text();
    if (auto* edit = qobject_cast<const QTextEdit*>(&widget))
        return edit->toPlainText();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(&widget))
        return plain->toPlainText();
    if (auto* combo = qobject_cast<const QComboBox*>(&widget))
        return combo->currentText();
    if (auto* group = qobject_cast<const QGroupBox*>(&widget))
        return group->title();
    return {};
}

// Letters are appended in the fixed order E, F, A, C, D, S, so an enabled, focused line edit with
// selected text gives "EFS". The result may be empty; Part then writes "-".
QString Flags(const QWidget& widget)
{
    QString flags;
    if (widget.isEnabled())
        flags += 'E';
    if (widget.hasFocus())
        flags += 'F';
    // isActiveWindow() is also true for the children of the active window, so isWindow() keeps the
    // A to the window itself.
    if (widget.isWindow() && widget.isActiveWindow())
        flags += 'A';
    if (auto* button = qobject_cast<const QAbstractButton*>(&widget)) {
        if (button->isChecked())
            flags += 'C';
        if (button->isDown())
            flags += 'D';
    }
    if (auto* line = qobject_cast<const QLineEdit*>(&widget); line && line->hasSelectedText())
        flags += 'S';
    return flags;
}

// Fields are escaped before they are joined, so a raw tab can only separate fields and a raw
// newline can only end the line. A reader can split first and unescape afterwards.
QString Line(const QStringList& fields)
{
    QStringList escaped;
    for (const QString& field : fields)
        escaped << Escaped(field);
    return escaped.join('\t') + '\n';
}

// Only the corner is mapped to the screen; width and height are taken over as they are. The
// rectangle must be in the coordinates of the widget passed with it.
QStringList Box(const QWidget& widget, const QRect& local)
{
    const QPoint at = widget.mapToGlobal(local.topLeft());
    return {QString::number(at.x()), QString::number(at.y()), QString::number(local.width()),
            QString::number(local.height())};
}

// Every line: kind, the widget, its parent widget, its class, the box on the screen, flags, text, and for
// rows each column's text. Parts of a widget (rows, header sections, tabs) name the widget they belong to.
QString Part(const char* kind, const QWidget& owner, const QWidget& boxOf, const QRect& box, const QString& flags,
             const QString& text, const QStringList& columns = {})
{
    // The line names the owner, but the box is mapped through boxOf, because rows and header
    // sections are measured in their view's viewport. The columns come last, so their varying
    // number does not shift the fields before them.
    return Line(QStringList{QString::fromLatin1(kind), Pointer(&owner), Pointer(owner.parentWidget()), ToolkitClass(owner)} +
                Box(boxOf, box) + QStringList{flags.isEmpty() ? QStringLiteral("-") : flags, text} + columns);
}

void DumpHeader(const QHeaderView& header, QString& out)
{
    // Walks the sections in visual order, so that moved ones come out as they stand on the screen.
    // The calls below take the logical index, hence the conversion.
    for (int visual = 0; visual < header.count(); ++visual) {
        const int logical = header.logicalIndex(visual);
        if (header.isSectionHidden(logical))
            continue;
        // The position takes scrolling into account and can be negative for a section scrolled
        // partly or wholly out. Unlike rows, sections are not clipped.
        const int position = header.sectionViewportPosition(logical);
        const QRect local = header.orientation() == Qt::Horizontal
                                ? QRect(position, 0, header.sectionSize(logical), header.height())
                                : QRect(0, position, header.width(), header.sectionSize(logical));
        const QString text = header.model() ? header.model()->headerData(logical, header.orientation()).toString() : QString();
        out += Part("section", header, *header.viewport(), local, QString(), text);
    }
}

// The rows of the view that lie in its viewport: the row's box, whether it is selected (S), current (K)
// or expanded (X), the path of first-column texts from the top, then each column's text.
void DumpRows(const QAbstractItemView& view, const QModelIndex& parent, const QString& path, QString& out)
{
    const QAbstractItemModel* model = view.model();
    const auto* tree = qobject_cast<const QTreeView*>(&view);
    const QRect area = view.viewport()->rect();
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex first = model->index(row, 0, parent);
        // Skipping here also leaves out everything below the hidden row, since the recursion comes
        // later in the loop.
        if (tree && tree->isRowHidden(row, parent))
            continue;
        QRect box;
        QStringList columns;
        // Unites the cells into one row box: cells at x 0, width 100 and x 100, width 50 give x 0,
        // width 150. The texts are collected for each column, even one scrolled out of sight.
        for (int column = 0; column < model->columnCount(parent); ++column) {
            const QModelIndex cell = model->index(row, column, parent);
            box |= view.visualRect(cell);
            columns << model->data(cell, Qt::DisplayRole).toString();
        }
        // A child "b" under "a" gets the path "a/b". value(0) gives an empty string when the model
        // has no columns.
        const QString own = path.isEmpty() ? columns.value(0) : path + '/' + columns.value(0);
        // Decides only about this row's own line. The children are visited regardless, because an
        // expanded parent may be scrolled off the top while its children are in view.
        if (box.intersects(area)) {
            QString flags;
            if (view.selectionModel() && view.selectionModel()->isSelected(first))
                flags += 'S';
            if (view.currentIndex() == first)
                flags += 'K';
            if (tree && tree->isExpanded(first))
                flags += 'X';
            // The box is cut to the viewport: a row at y -5 with height 20 is written at y 0 with
            // height 15.
            out += Part("row", view, *view.viewport(), box & area, flags, own, columns);
        }
        // Only a tree view recurses, and only into expanded rows, so tables and lists stay at the
        // rows under their root index.
        if (tree && tree->isExpanded(first))
            DumpRows(view, first, own, out);
    }
}

// Writes the widget's line, then those of its parts, then its children, so a parent comes before
// its descendants. An invisible widget ends the descent, as its child widgets cannot be visible
// either.
void DumpWidget(const QWidget& widget, QString& out)
{
    if (!widget.isVisible())
        return;
    out += Part("widget", widget, widget, widget.rect(), Flags(widget), TextOf(widget));
    // A header is itself an item view, so it has to be tested first; otherwise the rows of its
    // model would be dumped in place of its sections.
    if (auto* header = qobject_cast<const QHeaderView*>(&widget))
        DumpHeader(*header, out);
    else if (auto* view = qobject_cast<const QAbstractItemView*>(&widget); view && view->model())
        DumpRows(*view, view->rootIndex(), QString(), out);
    if (auto* tabs = qobject_cast<const QTabBar*>(&widget))
        for (int i = 0; i < tabs->count(); ++i)
            out += Part("tab", *tabs, *tabs, tabs->tabRect(i), i == tabs->currentIndex() ? QStringLiteral("S") : QString(),
                        tabs->tabText(i));
    // A view's headers are reached here as descendants, which is how their section lines get
    // written.
    for (QObject* child : widget.children())
        if (child->isWidgetType() && !static_cast<const QWidget*>(child)->isWindow())  // windows come as top-levels
            DumpWidget(static_cast<const QWidget&>(*child), out);
}

class WidgetDumper final : public QObject {
public:
    explicit WidgetDumper(QString path) : path_(std::move(path))
    {
        // The timer is a child of the dumper and goes with it. Its callback runs in the event loop
        // of the dumper's thread, which must be the GUI thread because Write reads widgets.
        auto* timer = new QTimer(this);
        QObject::connect(timer, &QTimer::timeout, this, [this] { Write(); });
        timer->start(100);
    }

private:
    void Write()
    {
        QString out;
        for (const QWidget* top : QApplication::topLevelWidgets())
            DumpWidget(*top, out);
        // last_ starts empty, so nothing is written until some widget is visible.
        if (out == last_)
            return;
        last_ = out;
        QFile file(path_ + ".new");
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.write(out.toUtf8());
            file.close();
            // close() has flushed the buffered bytes by now; renaming earlier could expose an
            // incomplete file.
            std::rename(QFile::encodeName(path_ + ".new").constData(), QFile::encodeName(path_).constData());
        }
    }

    QString path_;
    QString last_;
};

} // namespace

class WidgetDumpPlugin final : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "widgetdump.json")

public:
    // Returns null for another key or when the variable is unset or empty. The dumper has no
    // parent, so the caller takes ownership.
    QObject* create(const QString& key, const QString&) override
    {
        const QByteArray path = qgetenv("TESTSUPPORT_WIDGET_DUMP");
        if (key.compare(QLatin1String("widgetdump"), Qt::CaseInsensitive) != 0 || path.isEmpty())
            return nullptr;
        return new WidgetDumper(QString::fromLocal8Bit(path));
    }
};

#include "WidgetDumpPlugin.moc"
