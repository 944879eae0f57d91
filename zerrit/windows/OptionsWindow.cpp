/*
 * Builds the options dialog with its three tabs and moves settings between its controls, the
 * AnalysisParameters shared with the main window and an Options value. The constructor creates the
 * controls first, then wires the buttons. ApplyOptions fills the controls and CollectOptions reads
 * them back, but the densities and the row count come from the shared parameters, which change
 * here only when OK is pressed. Closing by accept or reject runs through done, which holds the
 * dialog open while the port text is not a number. The ignore list lives in the list widget itself
 * and is converted to and from IgnoreItem on each exchange.
 */
#include "zerrit/windows/OptionsWindow.h"

#include "zerrit/engine/IgnoreList.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/windows/FileDialogs.h"
#include "zerrit/windows/QtText.h"

#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace zerrit {
namespace {

// MakeFileDialog takes a one-based index into these pairs, so the 2 passed by the constructor
// selects "Text file|*.txt".
constexpr const char* kIgnoreFileFilter = "Ignore list|*.ign|Text file|*.txt|All files|*.*";

QLabel* MakeLabel(const QString& text, QWidget* parent, int x, int y, int w = 80)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(x, y, w, 20);
    // Keeps a mouse press on the label from travelling on to the widget beneath it.
    label->setAttribute(Qt::WA_NoMousePropagation);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, int x, int y, int w)
{
    auto* edit = new QLineEdit(parent);
    edit->setGeometry(x, y, w, 22);
    return edit;
}

// Makes a titled box of radio buttons whose ids are their positions in choices, so checkedId gives
// the number that the options store. With three choices the box is 24 + 22 * 3 = 90 high and the
// buttons sit at 20, 42 and 64. The box owns the group as well as the buttons.
QButtonGroup* MakeRadioGroup(const QString& title, const QStringList& choices, QWidget* parent, int x, int y)
{
    auto* box = new QGroupBox(title, parent);
    box->setGeometry(x, y, 120, 24 + 22 * choices.size());
    auto* group = new QButtonGroup(box);
    for (int i = 0; i < choices.size(); ++i) {
        auto* button = new QRadioButton(choices[i], box);
        button->setGeometry(6, 20 + 22 * i, 112, 20);
        group->addButton(button, i);
    }
    return group;
}

QCheckBox* MakeCheckBox(const QString& text, QWidget* parent, int x, int y)
{
    auto* box = new QCheckBox(text, parent);
    box->setGeometry(x, y, 120, 20);
    return box;
}

QPushButton* MakeButton(const QString& text, QWidget* parent, int x, int y, int w = 40)
{
    auto* button = new QPushButton(text, parent);
    button->setGeometry(x, y, w, 24);
    return button;
}

// Checks the button nearest to choice, so a number out of range still selects something: with
// three buttons, 4 gives 2 and -1 gives 0. The group must hold at least one button, as the clamp
// needs a last index of 0 or more.
void SelectChoice(QButtonGroup& group, int choice)
{
    const int last = static_cast<int>(group.buttons().size()) - 1;
    group.button(std::clamp(choice, 0, last))->setChecked(true);
}

std::string Text(const QLineEdit& edit) { return edit.text().toStdString(); }

} // namespace

// Keeps a reference to parameters, so the caller's object must outlive the dialog.
TForm2::TForm2(AnalysisParameters& parameters, MessageSink messages)
    : m_parameters(parameters), m_messages(std::move(messages))
{
    setWindowTitle("Options");
    Image1 = MakeLabel("Options", this, 16, 10, 150);
    Image1->setStyleSheet("font-size: 16pt; font-weight: bold;");
    Image2 = MakeButton("OK", this, 190, 10, 36);
    Image3 = MakeButton("X", this, 230, 10, 28);
    PageControl1 = new QTabWidget(this);
    PageControl1->setTabPosition(QTabWidget::South);
    PageControl1->setGeometry(8, 44, 257, 369);
    // The tabs have to exist before the connections below: Image4 to Image8 and CheckBox1 are
    // created by these calls.
    PageControl1->addTab(MakeGeneralTab(), "General");
    PageControl1->addTab(MakeIgnoreTab(), "Ignore");
    PageControl1->addTab(MakeProxyTab(), "Proxy");

    SaveDialog1 = MakeFileDialog(this, QFileDialog::AcceptSave, kIgnoreFileFilter, 2);
    OpenDialog1 = MakeFileDialog(this, QFileDialog::AcceptOpen, kIgnoreFileFilter, 2);

    connect(Image2, &QPushButton::clicked, this, [this] { Image2Click(); });
    connect(Image3, &QPushButton::clicked, this, [this] { Image3Click(); });
    connect(Image4, &QPushButton::clicked, this, [this] { Image4Click(); });
    connect(Image5, &QPushButton::clicked, this, [this] { Image5Click(); });
    connect(Image6, &QPushButton::clicked, this, [this] { Image6Click(); });
    connect(Image7, &QPushButton::clicked, this, [this] { Image7Click(); });
    connect(Image8, &QPushButton::clicked, this, [this] { Image8Click(); });
    // The clicked signal comes from the user only, not from setChecked, which is why code that
    // sets the box calls proxyuse itself.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { proxyuse(); });
    optcreate();
}

QWidget* TForm2::MakeGeneralTab()
{
    auto* page = new QWidget;
    MakeLabel("min%", page, 8, 10, 40);
    Edit1 = MakeEdit(page, 48, 8, 60);
    MakeLabel("max%", page, 124, 10, 40);
    Edit2 = MakeEdit(page, 164, 8, 60);
    MakeLabel("Show top", page, 8, 40, 60);
    Edit3 = MakeEdit(page, 72, 38, 50);
    MakeLabel("results", page, 128, 40, 60);
    RadioGroup1 = MakeRadioGroup("Sort", {"by phrase", "by density", "by prominence"}, page, 6, 68);
    RadioGroup2 = MakeRadioGroup("Display", {"All", "Words only", "Phrases only"}, page, 130, 68);

    auto* exclusions = new QGroupBox("Do NOT include the following in results", page);
    exclusions->setGeometry(6, 166, 240, 110);
    CheckBox3 = MakeCheckBox("Title", exclusions, 8, 22);
    CheckBox4 = MakeCheckBox("MetaDescription", exclusions, 8, 44);
    CheckBox5 = MakeCheckBox("MetaKeywords", exclusions, 8, 66);
    CheckBox6 = MakeCheckBox("Alt tag", exclusions, 128, 22);
    for (auto [text, y] : {std::pair{"Comments tag", 44}, std::pair{"Title attributes", 66}})
        MakeCheckBox(text, exclusions, 128, y)->setEnabled(false);
    CheckBox9 = MakeCheckBox("Stay on top", page, 8, 286);
    return page;
}

QWidget* TForm2::MakeIgnoreTab()
{
    auto* page = new QWidget;
    Edit4 = MakeEdit(page, 8, 8, 150);
    Image4 = MakeButton("Add", page, 164, 7);
    Image5 = MakeButton("Del", page, 206, 7);
    Image7 = MakeButton("Load", page, 8, 36, 56);
    Image6 = MakeButton("Save", page, 68, 36, 56);
    Image8 = MakeButton("Clear", page, 128, 36, 56);
    CheckBox10 = MakeCheckBox("Add", page, 192, 38);
    CheckListBox1 = new QListWidget(page);
    CheckListBox1->setGeometry(8, 66, 238, 262);
    CheckListBox1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    return page;
}

QWidget* TForm2::MakeProxyTab()
{
    auto* page = new QWidget;
    CheckBox1 = MakeCheckBox("Use proxy", page, 8, 8);
    // Adds a label and its field to m_proxyControls, the list that proxyuse enables and disables
    // together. CheckBox1 stays out of that list, since once disabled it could not be used to turn
    // the proxy on again.
    const auto row = [&](const QString& label, int y) {
        m_proxyControls.push_back(MakeLabel(label, page, 8, y + 2));
        QLineEdit* edit = MakeEdit(page, 90, y, 150);
        m_proxyControls.push_back(edit);
        return edit;
    };
    Edit5 = row("IP:", 40);
    Edit6 = row("Port:", 70);
    Edit7 = row("Username:", 100);
    Edit8 = row("Password:", 130);
    Edit8->setEchoMode(QLineEdit::Password);
    CheckBox2 = MakeCheckBox("Save password", page, 8, 162);
    m_proxyControls.push_back(CheckBox2);
    return page;
}

// Runs last in the constructor because it needs the finished controls: the mask is cut from the
// size already given to PageControl1, and ShowParameters and proxyuse write to the fields of the
// tabs.
void TForm2::optcreate()
{
    MakeBorderless(*this, 273, 421);
    PageControl1->setMask(RoundedRegion(PageControl1->width(), PageControl1->height(), 23));
    ShowParameters(m_parameters.sortChoice);
    proxyuse();
}

void TForm2::paintEvent(QPaintEvent*) { paintopt(); }

void TForm2::paintopt() { PaintRoundedBorder(*this, 3, Qt::black, 23); }

// Overwrites the three fields with the shared parameters, so text typed but not confirmed with OK
// is gone afterwards. sortChoice is passed separately because the main window may show its current
// list column instead; columns 3 and 4 end up on the last button.
void TForm2::ShowParameters(int sortChoice)
{
    Edit1->setText(QString::fromStdString(FormatDecimal(m_parameters.minimumDensity)));
    Edit2->setText(QString::fromStdString(FormatDecimal(m_parameters.maximumDensity)));
    Edit3->setText(QString::number(m_parameters.rows));
    SelectChoice(*RadioGroup1, sortChoice);
}

Options TForm2::CollectOptions() const
{
    Options options;
    // checkedId gives -1 while no button is checked. The constructor checks one in RadioGroup1
    // through ShowParameters; RadioGroup2 gets its first from ApplyOptions.
    options.sort = RadioGroup1->checkedId();
    options.display = RadioGroup2->checkedId();
    // Taken from the parameters, not from Edit1 to Edit3: text that was not confirmed with OK
    // never gets into the options, while the other controls count as they stand, however the
    // dialog was closed.
    options.minimumDensity = m_parameters.minimumDensity;
    options.maximumDensity = m_parameters.maximumDensity;
    options.rows = m_parameters.rows;
    options.excludeTitle = CheckBox3->isChecked();
    options.excludeMetaDescription = CheckBox4->isChecked();
    options.excludeMetaKeywords = CheckBox5->isChecked();
    options.excludeAltTag = CheckBox6->isChecked();
    options.stayOnTop = CheckBox9->isChecked();
    options.ignoreList = IgnoreList();
    // The values go in by position, and the four texts would compile in any order. The password is
    // passed on even when it is not to be saved.
    options.proxy = ProxySettings{CheckBox1->isChecked(), Text(*Edit5), Text(*Edit6),
                                  CheckBox2->isChecked(), Text(*Edit7), Text(*Edit8)};
    return options;
}

// Leaves out the densities and the row count: the caller puts those into the shared parameters and
// then calls ShowParameters.
void TForm2::ApplyOptions(const Options& options)
{
    SelectChoice(*RadioGroup1, options.sort);
    SelectChoice(*RadioGroup2, options.display);
    CheckBox3->setChecked(options.excludeTitle);
    CheckBox4->setChecked(options.excludeMetaDescription);
    CheckBox5->setChecked(options.excludeMetaKeywords);
    CheckBox6->setChecked(options.excludeAltTag);
    CheckBox9->setChecked(options.stayOnTop);
    SetIgnoreList(options.ignoreList);
    CheckBox1->setChecked(options.proxy.use);
    Edit5->setText(QString::fromStdString(options.proxy.address));
    Edit6->setText(QString::fromStdString(options.proxy.port));
    Edit7->setText(QString::fromStdString(options.proxy.user));
    CheckBox2->setChecked(options.proxy.savePassword);
    Edit8->setText(QString::fromStdString(options.proxy.password));
    // Setting CheckBox1 above does not emit clicked, so the proxy fields are brought in line with
    // it here.
    proxyuse();
}

std::vector<IgnoreItem> TForm2::IgnoreList() const
{
    std::vector<IgnoreItem> items;
    for (int i = 0; i < CheckListBox1->count(); ++i) {
        const QListWidgetItem* item = CheckListBox1->item(i);
        items.push_back(IgnoreItem{ToCp1252(item->text()), item->checkState() == Qt::Checked});
    }
    return items;
}

void TForm2::SetIgnoreList(const std::vector<IgnoreItem>& items)
{
    CheckListBox1->clear();
    for (const IgnoreItem& item : items)
        AddIgnoreItem(item);
}

// Appends a row without looking for an equal one, so duplicates stay. Passing the list to the
// constructor inserts the row and gives the list ownership.
void TForm2::AddIgnoreItem(const IgnoreItem& item)
{
    auto* row = new QListWidgetItem(FromCp1252(item.text), CheckListBox1);
    row->setFlags(row->flags() | Qt::ItemIsUserCheckable);
    row->setCheckState(item.ticked ? Qt::Checked : Qt::Unchecked);
}

void TForm2::Image2Click()
{
    if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || Edit3->text().isEmpty()) {
        m_messages("Error", "All fields should be filled");
        return;
    }
    try {
        // All three texts are converted before any is stored, so with "1", "5" and "abc" the last
        // conversion throws and the parameters keep all their old values.
        const double minimum = DecimalOrThrow(Text(*Edit1));
        const double maximum = DecimalOrThrow(Text(*Edit2));
        const int rows = IntegerOrThrow(Text(*Edit3));
        m_parameters.minimumDensity = minimum;
        m_parameters.maximumDensity = maximum;
        m_parameters.rows = rows;
    } catch (const ConversionError& e) {
        m_messages(kProgramTitle, QString::fromStdString(e.what()));
        return;
    }
    m_parameters.sortChoice = RadioGroup1->checkedId();
    // accept goes through done, so a bad port can still keep the dialog open; the parameters above
    // are stored by then.
    accept();
}

void TForm2::Image3Click() { reject(); }

// QDialog's accept and reject both end here, as do Escape and closing the window. Returning
// without the base call leaves the dialog open and its exec running, so the port check applies to
// leaving with X as much as to OK.
void TForm2::done(int result)
{
    if (!PortConverts())
        return;
    QDialog::done(result);
}

// Tells whether the port text is empty or an integer; the number itself is dropped, and its range
// is not checked here. On failure the tab that holds the field is brought to the front before the
// field takes the focus, and the error is then reported.
bool TForm2::PortConverts()
{
    if (Edit6->text().isEmpty())
        return true;
    try {
        IntegerOrThrow(Text(*Edit6));
        return true;
    } catch (const ConversionError& e) {
        PageControl1->setCurrentWidget(Edit6->parentWidget());
        Edit6->setFocus();
        m_messages(kProgramTitle, QString::fromStdString(e.what()));
        return false;
    }
}

void TForm2::Image4Click()
{
    QString text = Edit4->text();
    qsizetype blanks = 0;
    // Strips leading characters up to code 32, which covers tabs and other control characters as
    // well as spaces. Blanks at the end stay: "  two words " becomes "two words ".
    while (blanks < text.size() && text[blanks].unicode() <= 32)
        ++blanks;
    text.remove(0, blanks);
    Edit4->setText(text);
    if (text.isEmpty())
        return;
    // The check is made on the converted text, since that is the form the ignore list stores.
    const std::string item = ToCp1252(text);
    if (!IsStorableIgnoreItem(item)) {
        m_messages("Error", "The ignore list cannot hold this text: it is longer than 255 characters, "
                            "holds \"=\" or starts with \"[\".");
        return;
    }
    AddIgnoreItem(IgnoreItem{item, true});
}

// Deleting an item also takes it out of its list widget. selectedItems returns a list of its own,
// so the deletions do not disturb the loop over it.
void TForm2::Image5Click() { qDeleteAll(CheckListBox1->selectedItems()); }

void TForm2::Image8Click() { CheckListBox1->clear(); }

// Disabled fields keep their texts, so CollectOptions still returns the proxy's address and user
// while the proxy is off.
void TForm2::proxyuse()
{
    for (QWidget* control : m_proxyControls)
        control->setEnabled(CheckBox1->isChecked());
}

void TForm2::Image6Click()
{
    if (const std::string name = ChosenFile(*SaveDialog1).toStdString(); !name.empty())
        SaveIgnoreListTo(name);
}

void TForm2::ClearUnlessAdding()
{
    if (!CheckBox10->isChecked())
        CheckListBox1->clear();
}

void TForm2::Image7Click()
{
    // Clearing comes before the dialog is shown, so unless the "Add" box is ticked the list is
    // empty even after a cancelled choice.
    ClearUnlessAdding();
    if (const std::string name = ChosenFile(*OpenDialog1).toStdString(); !name.empty())
        LoadIgnoreListFrom(name);
}

void TForm2::SaveIgnoreListTo(const std::string& name)
{
    try {
        SaveIgnoreList(CompleteIgnoreFileName(name), IgnoreList());
    } catch (const IgnoreFileError& e) {
        m_messages(kProgramTitle, QString::fromStdString(e.what()));
    }
}

void TForm2::LoadIgnoreListFrom(const std::string& name)
{
    // Declared outside the try block so that items read before an error are still added below,
    // after the message. The rows go behind those already listed; clearing is left to the caller.
    std::vector<IgnoreItem> items;
    try {
        LoadIgnoreList(CompleteIgnoreFileName(name), items);
    } catch (const IgnoreFileError& e) {
        m_messages(kProgramTitle, QString::fromStdString(e.what()));
    }
    for (const IgnoreItem& item : items)
        AddIgnoreItem(item);
}

} // namespace zerrit
