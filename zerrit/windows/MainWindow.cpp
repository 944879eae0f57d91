#include "zerrit/windows/MainWindow.h"

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/IniFile.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/ProgramFiles.h"
#include "zerrit/engine/WebAddress.h"
#include "zerrit/windows/FileDialogs.h"
#include "zerrit/windows/QtText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCollator>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QSet>
#include <QStyle>

#include <algorithm>
#include <array>

namespace zerrit {
namespace {

const QColor kListColour(245, 245, 245);
constexpr int kAlphaStep = 15;
constexpr double kSmallestTotalsPoints = 6;

enum Column { kKeyword = 0, kCount = 1, kDensity = 2, kProminence = 3, kTags = 4 };

// The list column that a sort choice sorts by: the count orders like the density.
int ColumnOfSortChoice(int choice)
{
    static constexpr int kColumns[] = {kKeyword, kCount, kProminence};
    return choice >= 0 && choice <= 2 ? kColumns[choice] : choice;
}

QPushButton* MakeButton(const QString& text, QWidget* parent, int x, int y, int w, int h)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(x, y, w, h);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAttribute(Qt::WA_NoMousePropagation); // no button of it drags
    return button;
}

bool IsNumberColumn(int column) { return column == kCount || column == kDensity || column == kProminence; }

// What a row is sorted by: the number of a number column (none when the text is not a number), else the text.
struct SortKey {
    std::optional<double> number;
    QString text;
};

SortKey KeyOf(int column, const QString& text)
{
    if (IsNumberColumn(column))
        return SortKey{ParseDecimal(text.toStdString()), QString()};
    return SortKey{std::nullopt, text};
}

// The order of two rows by one column: keywords ascending, numbers and tags descending; <0 when a goes
// first. A text that is not a number makes the pair equal.
int CompareKeys(int column, const SortKey& a, const SortKey& b)
{
    if (IsNumberColumn(column)) {
        if (!a.number || !b.number || *a.number == *b.number)
            return 0;
        return *a.number < *b.number ? 1 : -1;
    }
    if (column == kKeyword)
        return QString::localeAwareCompare(a.text, b.text);
    if (column == kTags)
        return QString::localeAwareCompare(b.text, a.text);
    return 0;
}

QStringList RowTexts(const ResultRow& row)
{
    return {FromCp1252(row.keyword), QString::fromStdString(row.count), QString::fromStdString(row.density),
            QString::fromStdString(row.prominence), QString::fromStdString(row.tags)};
}

} // namespace

TForm1::TForm1(std::string settingsFile)
    : m_settingsFile(std::move(settingsFile)), m_messages(MessageBoxSink(this))
{
    setWindowTitle(kProgramTitle);
    Image2 = new QLabel("Zerrit", this);
    Image2->setGeometry(18, 12, 220, 48);
    Image2->setStyleSheet("font-size: 26pt; font-weight: bold; color: #3a6ea5;");
    Image8 = MakeButton("?", this, 322, 12, 26, 24);
    Image3 = MakeButton("_", this, 350, 12, 26, 24);
    Image1 = MakeButton("X", this, 378, 12, 26, 24);
    Image4 = MakeButton("Load", this, 18, 66, 90, 28);
    Image5 = MakeButton("Analyse", this, 114, 66, 90, 28);
    Image6 = MakeButton("Options", this, 210, 66, 90, 28);
    Image7 = MakeButton("About", this, 306, 66, 90, 28);
    Label1 = new QLabel("URL: ", this);
    Label1->setGeometry(15, 104, 34, 20);
    Label1->setAttribute(Qt::WA_NoMousePropagation);
    Edit1 = new QLineEdit(this);
    Edit1->setGeometry(49, 104, 354, 20);
    Edit1->setFrame(false);
    ListView1 = new QTreeWidget(this);
    ListView1->setGeometry(15, 134, 388, 222);
    ListView1->setRootIsDecorated(false);
    ListView1->setHeaderLabels({"Keyword", "Count", "Density", "Prominence", "Tags"});
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setSortingEnabled(false);
    ListView1->setStyleSheet("QTreeWidget { background: rgb(245, 245, 245); gridline-color: silver; }"
                             "QTreeWidget::item { border-right: 1px solid silver; border-bottom: 1px solid silver; }");
    // The number columns are as wide as their captions; the tags take what is left, at least their texts.
    ListView1->setColumnWidth(kKeyword, 150);
    for (int column : {kCount, kDensity, kProminence})
        ListView1->setColumnWidth(column, ListView1->header()->sectionSizeHint(column));
    ListView1->header()->setStretchLastSection(false);
    ListView1->header()->setSectionsClickable(true);
    Label2 = new QLabel("Total words found:", this);
    Label2->setGeometry(15, 364, 388, 32);
    Label2->setAttribute(Qt::WA_NoMousePropagation);
    Timer1 = new QTimer(this);
    Timer1->setInterval(1);
    OpenDialog1 = MakeFileDialog(this, QFileDialog::AcceptOpen, "Html files|*.htm;*.html|All files|*.*", 2);

    connect(Image1, &QPushButton::clicked, this, [this] { Image1Click(); });
    connect(Image3, &QPushButton::clicked, this, [this] { Image3Click(); });
    connect(Image4, &QPushButton::clicked, this, [this] { Image4Click(); });
    connect(Image5, &QPushButton::clicked, this, [this] { Image5Click(); });
    connect(Image6, &QPushButton::clicked, this, [this] { Image6Click(); });
    connect(Image7, &QPushButton::clicked, this, [this] { Image7Click(); });
    connect(Image8, &QPushButton::clicked, this, [this] { Image8Click(); });
    new EventHook(*Edit1, [this](QEvent& event) {
        if (event.type() == QEvent::KeyPress)
            urlkeydown(static_cast<QKeyEvent&>(event).key());
        return false;
    });
    connect(ListView1->header(), &QHeaderView::sectionClicked, this, [this](int column) { columnclick(column); });
    connect(ListView1->header(), &QHeaderView::sectionResized, this, [this](int column) {
        if (column != kTags)
            FitTagsColumn();
    });
    new EventHook(*ListView1->viewport(), [this](QEvent& event) {
        if (event.type() == QEvent::Resize)
            FitTagsColumn();
        return false;
    });
    connect(Timer1, &QTimer::timeout, this, [this] { fade(); });
    formcreate();

    m_form2 = std::make_unique<TForm2>(m_parameters, [this](const QString& c, const QString& t) { m_messages(c, t); });
    m_form3 = std::make_unique<TForm3>();
}

TForm1::~TForm1() = default;

void TForm1::formcreate()
{
    MakeBorderless(*this, 418, 413);
    ListView1->setMask(RoundedRegion(ListView1->width(), ListView1->height(), 10));
    HookMouse(*this, [this](QPoint at) { startmove(at); }, [this](QPoint at) { formmove(at); }, [this] { stopmove(); });
}

void TForm1::startmove(QPoint at) { m_move.Press(at); }

void TForm1::formmove(QPoint at) { m_move.Follow(*this, at); }

void TForm1::stopmove() { m_move.Release(); }

void TForm1::SetMessageSink(MessageSink messages) { m_messages = std::move(messages); }

void TForm1::ShowError(const std::exception& error) { m_messages(kProgramTitle, QString::fromStdString(error.what())); }

void TForm1::paintEvent(QPaintEvent*) { formpaint(); }

void TForm1::formpaint()
{
    PaintRoundedBorder(*this, 4, Qt::black, 23);
    QPainter painter(this);
    painter.setPen(QPen(kListColour, 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(ListView1->geometry().adjusted(-2, -2, 2, 2), 5, 5);
    painter.setPen(QPen(Label1->palette().color(QPalette::WindowText), 1));
    for (const QLabel* label : {Label1, Label2})
        painter.drawRect(label->x() - 2, label->y() - 2, width() - 2 * label->x() + 3, label->height() + 3);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    formclose();
    event->accept();
}

void TForm1::formclose()
{
    SaveSettings();
    m_form2->close();
    m_form3->close();
}

void TForm1::Image1Click() { close(); }

void TForm1::Image3Click() { showMinimized(); }

void TForm1::ApplyStayOnTopToAll(bool onTop)
{
    for (QWidget* window : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_form2.get()),
                            static_cast<QWidget*>(m_form3.get())})
        ApplyStayOnTop(*window, onTop);
}

void TForm1::SaveSettings()
{
    const zerrit::Options options = m_form2->CollectOptions();
    try {
        IniFile file(m_settingsFile);
        zerrit::SaveSettings(file, options);
    } catch (const std::exception& e) {
        ShowError(e);
    }
    ApplyStayOnTopToAll(options.stayOnTop);
}

void TForm1::LoadSettings()
{
    zerrit::Options options;
    try {
        options = zerrit::LoadSettings(IniFile(m_settingsFile));
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    // An unsaved password stays what was typed for as long as the program runs.
    if (!options.proxy.savePassword)
        options.proxy.password = m_form2->Edit8->text().toStdString();
    m_sortColumn = m_parameters.sortChoice = options.sort;
    m_parameters.minimumDensity = options.minimumDensity;
    m_parameters.maximumDensity = options.maximumDensity;
    m_parameters.rows = options.rows;
    m_form2->ApplyOptions(options);
    m_form2->ShowParameters(options.sort);
    m_ignoreStore = options.ignoreList;
    m_loaded = options;
    ApplyStayOnTopToAll(options.stayOnTop);
}

void TForm1::Image5Click()
{
    ListView1->clear();
    FitTagsColumn();
    Analyse(Edit1->text().left(static_cast<qsizetype>(kMaxAddressLength)).toStdString());
}

void TForm1::Analyse(const std::string& address)
{
    LoadSettings();
    m_sortColumn = m_parameters.sortChoice = ColumnOfSortChoice(m_parameters.sortChoice);
    std::optional<AnalysisOutcome> outcome;
    try {
        outcome = zerrit::Analyse(address, m_loaded);
    } catch (const std::exception& e) {
        ShowError(e);
        return;
    }
    if (!outcome)
        return;
    ShowTotals(FromCp1252(TotalsLine(outcome->totals)));
    FillList(*outcome);
}

namespace {

// The rows that a stable sort of the listed rows by their keys puts first, at most `kept` of them, in that
// order. write(entry, density, key) puts a row's key into key; order(a, b) < 0 when key a goes first. The
// rows are read front to back, each compared with the kept one that the sort puts last, in one reused
// key: only the rows kept so far hold keys of their own.
template <class Key, class WriteKey, class Order>
std::vector<const KeywordEntry*> FirstRows(const AnalysisOutcome& outcome, size_t kept, WriteKey write, Order order)
{
    struct Kept {
        Key key;
        std::uint64_t place; // the row's place in table order
        const KeywordEntry* entry;
    };
    const auto before = [&order](const Kept& a, const Kept& b) {
        const int first = order(a.key, b.key);
        return first != 0 ? first < 0 : a.place < b.place;
    };
    std::vector<Kept> heap; // the kept row that the sort puts last on top
    heap.reserve(kept);
    Key key{};
    ScanRows(*outcome.table, outcome.totals, outcome.filter,
             [&](const KeywordEntry& entry, double density, std::uint64_t place) {
                 if (kept == 0)
                     return;
                 write(entry, density, key);
                 if (heap.size() == kept) {
                     const int first = order(key, heap.front().key);
                     if (first > 0 || (first == 0 && place > heap.front().place))
                         return;
                     std::pop_heap(heap.begin(), heap.end(), before);
                     heap.pop_back();
                 }
                 heap.push_back(Kept{key, place, &entry});
                 std::push_heap(heap.begin(), heap.end(), before);
             });
    std::sort_heap(heap.begin(), heap.end(), before);
    std::vector<const KeywordEntry*> entries;
    for (const Kept& row : heap)
        entries.push_back(row.entry);
    return entries;
}

int HighestFirst(std::int64_t a, std::int64_t b) { return a == b ? 0 : a < b ? 1 : -1; }

// The place of each tags text in descending order of the texts, equal texts at one place.
std::array<std::int64_t, kTagLetterSets> TagsPlaces(const QCollator& collator)
{
    std::array<QString, kTagLetterSets> texts;
    std::array<unsigned, kTagLetterSets> sets;
    for (unsigned letters = 0; letters < kTagLetterSets; ++letters) {
        texts[letters] = QString::fromStdString(TagsTextOf(letters));
        sets[letters] = letters;
    }
    std::sort(sets.begin(), sets.end(), [&](unsigned a, unsigned b) { return collator.compare(texts[b], texts[a]) < 0; });
    std::array<std::int64_t, kTagLetterSets> places{};
    for (size_t i = 1; i < sets.size(); ++i)
        places[sets[i]] = places[sets[i - 1]] + (collator.compare(texts[sets[i]], texts[sets[i - 1]]) != 0 ? 1 : 0);
    return places;
}

// The rows a stable sort by the column's texts puts first: numbers by the value of their two-decimal
// texts, highest first; keywords (ascending) and tags (descending) by their texts in the user's locale.
std::vector<const KeywordEntry*> FirstRowsByColumn(const AnalysisOutcome& outcome, size_t kept, int column)
{
    const AnalysisTotals& totals = outcome.totals;
    switch (column) {
    case kCount:
        return FirstRows<std::int64_t>(
            outcome, kept, [](const KeywordEntry& entry, double, std::int64_t& key) { key = entry.count; }, HighestFirst);
    case kDensity:
        return FirstRows<std::int64_t>(
            outcome, kept, [](const KeywordEntry&, double density, std::int64_t& key) { key = ShownHundredths(density); },
            HighestFirst);
    case kProminence:
        return FirstRows<std::int64_t>(
            outcome, kept,
            [&totals](const KeywordEntry& entry, double, std::int64_t& key) {
                key = ShownHundredths(Prominence(entry, totals));
            },
            HighestFirst);
    case kKeyword: {
        // The collator of the user's locale, as the list compares its texts.
        const QCollator collator;
        return FirstRows<std::u16string>(
            outcome, kept,
            [](const KeywordEntry& entry, double, std::u16string& key) {
                const std::string_view text = entry.text;
                key.resize(text.size());
                for (size_t i = 0; i < text.size(); ++i)
                    key[i] = Utf16Of1252(static_cast<unsigned char>(text[i]));
            },
            [&collator](const std::u16string& a, const std::u16string& b) { return collator.compare(QStringView(a), QStringView(b)); });
    }
    case kTags: {
        const auto places = TagsPlaces(QCollator());
        return FirstRows<std::int64_t>(
            outcome, kept,
            [&places](const KeywordEntry& entry, double, std::int64_t& key) { key = places[TagLetters(entry.elements)]; },
            [](std::int64_t a, std::int64_t b) { return a == b ? 0 : a < b ? -1 : 1; });
    }
    default: // a column without an order: the stable sort keeps table order
        return FirstRows<int>(outcome, kept, [](const KeywordEntry&, double, int&) {}, [](int, int) { return 0; });
    }
}

} // namespace

// Choosing the rows that a stable sort would put first and listing only those shows what listing, sorting
// and cutting the list would show, without formatting or listing every row of a large page.
void TForm1::FillList(const AnalysisOutcome& outcome)
{
    const size_t kept = static_cast<size_t>(std::max(m_parameters.rows, 0));
    QList<QTreeWidgetItem*> items;
    for (const KeywordEntry* entry : FirstRowsByColumn(outcome, kept, m_sortColumn))
        items.push_back(new QTreeWidgetItem(RowTexts(FormatRow(FiguresOf(*entry, outcome.totals)))));
    ListView1->addTopLevelItems(items);
    FitTagsColumn();
}

// The tags column fills the list's width beside the other columns and is never narrower than its caption
// or a row's tags: a wider column scrolls the list sideways rather than cutting the tags.
void TForm1::FitTagsColumn()
{
    // A cell's text keeps the focus frame's margin and a pixel on each side, and the grid line.
    const int margins = 2 * (ListView1->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, ListView1) + 1) + 1;
    int needed = ListView1->header()->sectionSizeHint(kTags);
    QSet<QString> texts;
    for (int row = 0; row < ListView1->topLevelItemCount(); ++row)
        texts.insert(ListView1->topLevelItem(row)->text(kTags));
    for (const QString& text : texts)
        needed = std::max(needed, ListView1->fontMetrics().horizontalAdvance(text) + margins);
    int others = 0;
    for (int column = kKeyword; column < kTags; ++column)
        others += ListView1->columnWidth(column);
    ListView1->setColumnWidth(kTags, std::max(needed, ListView1->viewport()->width() - others));
}

// The totals line on one line: a line wider than its box is drawn in a smaller font, down to kSmallestTotalsPoints.
void TForm1::ShowTotals(const QString& line)
{
    QFont font = QApplication::font(Label2);
    const int room = Label2->contentsRect().width() - 2;
    while (font.pointSizeF() > kSmallestTotalsPoints && QFontMetrics(font).horizontalAdvance(line) > room)
        font.setPointSizeF(font.pointSizeF() - 0.5);
    Label2->setFont(font);
    Label2->setText(line);
}

int TForm1::statcompare(const QTreeWidgetItem& a, const QTreeWidgetItem& b) const
{
    return CompareKeys(m_sortColumn, KeyOf(m_sortColumn, a.text(m_sortColumn)), KeyOf(m_sortColumn, b.text(m_sortColumn)));
}

void TForm1::SortList()
{
    QList<QTreeWidgetItem*> items;
    while (ListView1->topLevelItemCount() > 0)
        items.push_back(ListView1->takeTopLevelItem(0));
    std::stable_sort(items.begin(), items.end(),
                     [this](const QTreeWidgetItem* a, const QTreeWidgetItem* b) { return statcompare(*a, *b) < 0; });
    ListView1->addTopLevelItems(items);
}

void TForm1::columnclick(int column)
{
    m_sortColumn = column;
    SortList();
}

void TForm1::Image4Click()
{
    if (const QString name = ChosenFile(*OpenDialog1); !name.isEmpty())
        m_lastOpenName = name;
    Edit1->setText(m_lastOpenName);
}

void TForm1::urlkeydown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Image5Click();
}

void TForm1::StartFade(QWidget& window, bool& fading)
{
    if (window.isVisible())
        return;
    window.setWindowOpacity(0);
    fading = true;
    Timer1->start();
}

void TForm1::fade()
{
    for (auto [window, fading] : {std::pair<QWidget*, bool*>{m_form2.get(), &m_optionsFading},
                                  std::pair<QWidget*, bool*>{m_form3.get(), &m_aboutFading}}) {
        if (!*fading)
            continue;
        const int alpha = static_cast<int>(window->windowOpacity() * 255 + 0.5) + kAlphaStep;
        window->setWindowOpacity(std::min(alpha, 255) / 255.0);
        if (alpha >= 255) {
            *fading = false;
            Timer1->stop();
        }
    }
}

void TForm1::PrepareOptionsWindow()
{
    m_form2->SetIgnoreList(m_ignoreStore);
    StartFade(*m_form2, m_optionsFading);
    const int left = m_form2->width() < x() ? x() - m_form2->width() : x() + width();
    m_form2->move(left, y());
    m_form2->ShowParameters(m_sortColumn);
    m_form2->proxyuse();
}

void TForm1::OptionsWindowClosed()
{
    SaveSettings();
    LoadSettings();
    m_sortColumn = ColumnOfSortChoice(m_parameters.sortChoice);
    SortList();
}

void TForm1::Image6Click()
{
    PrepareOptionsWindow();
    m_form2->exec();
    OptionsWindowClosed();
}

void TForm1::Image7Click()
{
    StartFade(*m_form3, m_aboutFading);
    m_form3->move(pos());
    m_form3->exec();
}

void TForm1::Image8Click() { OpenWithShell(HelpFilePath()); }

} // namespace zerrit
