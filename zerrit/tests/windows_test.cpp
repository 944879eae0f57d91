/*
 * Exercises the main window, its options window and the file dialogs by filling fields and calling
 * click handlers directly, then checks the list, the saved settings and the recorded messages. A
 * test first writes the files it needs, since the settings are read while the window is being
 * opened. It then acts on the window and reads back the widgets or a fresh IniFile over the same
 * path. Messages collect in the fixture for the whole test, so their indexes count across several
 * actions.
 */
#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/IniFile.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/ResultRows.h"
#include "zerrit/windows/MainWindow.h"
#include "zerrit/tests/Peers.h"
#include "zerrit/tests/TestFolder.h"
#include "zerrit/windows/FileDialogs.h"
#include "zerrit/windows/QtText.h"

#include <gtest/gtest.h>

#include <shellapi.h>
#include <windows.h>

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>

#include <algorithm>
#include <filesystem>
#include <random>

namespace zerrit {
namespace {

using test::DataFile;
using test::TestFolder;

// A main window over a settings file in a temporary folder; message boxes are recorded, not shown.
class Windows : public ::testing::Test {
protected:
    // The application object has to exist before a widget is created. PPP=6 limits the list to six
    // rows, which is the count several tests expect. HIGH is kept in hundredths: a field of 4.5 is
    // saved as 450, so 10000 here means 100.
    void SetUp() override
    {
        test::EnsureApplication();
        testsupport::WriteFile(m_dir.File("zerrit.INI"), "[GENERAL]\r\nHIGH=10000\r\nPPP=6\r\nSORT=1\r\n");
    }

    // The sink is set before LoadSettings, so a message raised during loading is recorded too. It
    // captures the fixture, so the window must be destroyed before the fixture; the tests ensure
    // this by holding it in a local variable.
    std::unique_ptr<TForm1> OpenMainWindow()
    {
        auto window = std::make_unique<TForm1>(m_dir.File("zerrit.INI"));
        window->SetMessageSink([this](const QString& caption, const QString& text) {
            m_messages.push_back((caption + ": " + text).toStdString());
        });
        window->LoadSettings();
        return window;
    }

    // Reads one column from top to bottom in display order, as UTF-8. An empty list gives an empty
    // vector, so a caller that indexes the result must know that there are rows.
    static std::vector<std::string> Column(const TForm1& window, int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < window.ListView1->topLevelItemCount(); ++i)
            texts.push_back(window.ListView1->topLevelItem(i)->text(column).toStdString());
        return texts;
    }

    // Callers read the list straight afterwards, so the click handler has to finish the whole
    // analysis before it returns.
    static void RunOn(TForm1& window, const std::string& address)
    {
        window.Edit1->setText(QString::fromStdString(address));
        window.Image5Click();
    }

    TestFolder m_dir;
    std::vector<std::string> m_messages;
};

TEST_F(Windows, AnalysesALocalFileSortsByAColumnAndCutsTheRows)
{
    auto window = OpenMainWindow();
    RunOn(*window, DataFile("page.html"));
    EXPECT_TRUE(m_messages.empty());
    EXPECT_TRUE(window->Label2->text().startsWith("Total words/phrases found: "));
    // Sort choice "by density" sorts by the count column, highest first; six rows are kept.
    EXPECT_EQ(window->SortColumn(), 1);
    const auto counts = Column(*window, 1);
    ASSERT_EQ(counts.size(), 6u);
    // Counts are compared as numbers, because as text "9" would rank above "10". The strict >
    // still accepts equal neighbours; >= would not be a valid ordering for is_sorted.
    EXPECT_TRUE(std::is_sorted(counts.begin(), counts.end(),
                               [](const std::string& a, const std::string& b) { return std::stoi(a) > std::stoi(b); }));
    EXPECT_EQ(Column(*window, 0)[0], "Garden");
    EXPECT_EQ(Column(*window, 4)[0], "H T K D ");

    window->columnclick(0);
    const auto keywords = Column(*window, 0);
    // Starts at 1 to compare each keyword with the one before it. Equal neighbours pass, and the
    // comparison follows the locale, as byte order would put all capitals before small letters.
    for (size_t i = 1; i < keywords.size(); ++i)
        EXPECT_LE(QString::localeAwareCompare(QString::fromStdString(keywords[i - 1]), QString::fromStdString(keywords[i])), 0);
    window->columnclick(4);
    const auto tags = Column(*window, 4);
    // Walking backwards and finding ascending order means that the column is descending from the
    // top.
    EXPECT_TRUE(std::is_sorted(tags.rbegin(), tags.rend()));
}

// Every row formatted, stably sorted by its texts and cut: what the list must show.
std::vector<std::vector<std::string>> SortedAndCut(const std::string& html, int column, size_t kept)
{
    DocumentAnalyzer analyzer({});
    analyzer.ProcessDocument(html);
    std::vector<ResultRow> rows = BuildRows(analyzer.Table(), analyzer.Totals(), {0, 100, Display::All});
    // The result is dereferenced without a check, so every count and prominence text must parse as
    // a decimal.
    const auto number = [](const std::string& text) { return *ParseDecimal(text); };
    std::stable_sort(rows.begin(), rows.end(), [&](const ResultRow& a, const ResultRow& b) {
        switch (column) {
        case 0: return QString::localeAwareCompare(FromCp1252(a.keyword), FromCp1252(b.keyword)) < 0;
        case 1: return number(a.count) > number(b.count);
        // The arguments are swapped, b before a, which turns the ascending comparison into a
        // descending one.
        case 4: return QString::localeAwareCompare(QString::fromStdString(b.tags), QString::fromStdString(a.tags)) < 0;
        default: return number(a.prominence) > number(b.prominence);
        }
    });
    // Without the min, resize would pad a shorter result with empty rows: 12 rows and a limit of
    // 40 must stay 12.
    rows.resize(std::min(rows.size(), kept));
    std::vector<std::vector<std::string>> texts;
    for (const ResultRow& row : rows)
        texts.push_back({Utf8From1252(row.keyword), row.count, row.density, row.prominence, row.tags});
    return texts;
}

TEST_F(Windows, ListShowsTheFirstRowsOfAStableSortOfAllRows)
{
    // Few words in many repeats: long runs of equal counts and prominences, and keywords that differ
    // only in letter case or accents.
    std::mt19937 random(3);
    // The literal for the accented word is split because a hex escape takes in every hex digit
    // that follows: unsplit, the "a" would be read as part of \xE9.
    const std::vector<std::string> words = {"apple", "Apple", "pear", "p\xE9" "ar", "plum", "<a>fig</a>", "kiwi,",
                                            "<h1>lime</h1>", "date", "Date", "nut", "yam"};
    std::string html;
    for (int i = 0; i < 3000; ++i)
        html += words[random() % words.size()] + " ";
    testsupport::WriteFile(m_dir.File("ties.html"), html);
    // Choices beyond the three name a column directly: 4 sorts by the tags.
    for (const int sort : {0, 1, 2, 4}) {
        // Rewritten before the window opens, as the sort choice is read from the file at that
        // point. PPP=40 has to match the 40 passed to SortedAndCut below.
        testsupport::WriteFile(m_dir.File("zerrit.INI"),
                               "[GENERAL]\r\nHIGH=10000\r\nPPP=40\r\nSORT=" + std::to_string(sort) + "\r\n");
        auto window = OpenMainWindow();
        RunOn(*window, m_dir.File("ties.html"));
        std::vector<std::vector<std::string>> shown;
        for (int i = 0; i < window->ListView1->topLevelItemCount(); ++i) {
            shown.emplace_back();
            for (int column = 0; column < 5; ++column)
                shown.back().push_back(window->ListView1->topLevelItem(i)->text(column).toStdString());
        }
        // The expected order uses the column the window reports, so the test covers the order of
        // the rows and not how a choice maps to a column.
        EXPECT_EQ(shown, SortedAndCut(html, window->SortColumn(), 40)) << "sort choice " << sort;
    }
}

TEST_F(Windows, EnterInTheAddressBoxAnalyses)
{
    auto window = OpenMainWindow();
    window->Edit1->setText(QString::fromStdString(DataFile("page.html")));
    // Tab comes first to show that a key press as such does not start the analysis. sendEvent
    // delivers at once and does not take ownership, so the events can live on the stack and the
    // list can be read right after.
    QKeyEvent other(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window->Edit1, &other);
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 0);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(window->Edit1, &enter);
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 6);
}

TEST_F(Windows, FileDialogsOfferTheFiltersWithTheSecondSelected)
{
    // The text alternates between a label and its patterns. "*.*" has to become "*", because as a
    // plain wildcard it would demand a dot in the name.
    EXPECT_EQ(NameFilters("Html files|*.htm;*.html|All files|*.*"),
              (QStringList{"Html files (*.htm *.html)", "All files (*)"}));
    auto window = OpenMainWindow();
    const QStringList ignoreFilters = {"Ignore list (*.ign)", "Text file (*.txt)", "All files (*)"};
    for (const auto& [dialog, filters] :
         {std::pair<QFileDialog*, QStringList>{window->OpenDialog1, {"Html files (*.htm *.html)", "All files (*)"}},
          std::pair<QFileDialog*, QStringList>{window->Options().OpenDialog1, ignoreFilters},
          std::pair<QFileDialog*, QStringList>{window->Options().SaveDialog1, ignoreFilters}}) {
        EXPECT_EQ(dialog->nameFilters(), filters);
        EXPECT_EQ(dialog->selectedNameFilter(), filters[1]);
    }
    EXPECT_EQ(window->Options().SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
}

// Global so that the observer, a lambda without captures, can reach it. It outlives a single test
// and is therefore cleared before use.
std::vector<std::string> g_openedByShell;

TEST_F(Windows, HelpOpensTheDocumentationOfTheStoredFolderOrOfTheCurrentOne)
{
    std::filesystem::create_directories(m_dir.File("documentation"));
    testsupport::WriteFile(m_dir.File("documentation/index.html"), "<p>help</p>");
    g_openedByShell.clear();
    const platform::ShellOpenObserver previous =
        platform::SetShellOpenObserver([](const char* target) { g_openedByShell.emplace_back(target); });
    auto window = OpenMainWindow();
    const std::filesystem::path installed = std::filesystem::path(m_dir.File("documentation")).parent_path();
    const std::filesystem::path current = std::filesystem::current_path();
    std::filesystem::current_path(installed);
    // This click must come before the registry value is written, as a stored folder would decide
    // the result.
    window->Image8Click(); // no folder stored: the current one
    // With the old current folder back, the second click can find the page only through the stored
    // path. Windows also refuses to delete a folder that is some process's current one, which
    // would hinder removing the temporary folder.
    std::filesystem::current_path(current);

    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Zerrit", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::string stored = installed.string() + "\\";
    // The size counts the terminating null, which REG_SZ data has to include: a path of 20
    // characters is stored as 21 bytes.
    ASSERT_EQ(RegSetValueExA(key, "PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(stored.c_str()),
                             static_cast<DWORD>(stored.size() + 1)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    window->Image8Click();
    platform::SetShellOpenObserver(previous);
    // The canonical form is absolute and free of links and dot parts, so both clicks must yield
    // this same string, whichever way the folder was found.
    const std::string page = std::filesystem::canonical(m_dir.File("documentation/index.html")).string();
    EXPECT_EQ(g_openedByShell, (std::vector<std::string>{page, page}));
}

TEST_F(Windows, MissingFileLeavesListAndTotalsAlone)
{
    auto window = OpenMainWindow();
    RunOn(*window, m_dir.File("missing.html"));
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 0);
    // This is the label's text before a run; a completed one starts with "Total words/phrases
    // found: " under the same settings.
    EXPECT_EQ(window->Label2->text(), "Total words found:");
    EXPECT_TRUE(m_messages.empty());
}

TEST_F(Windows, OptionsClosedWithXKeepTheControlsButNotTheNumbers)
{
    {
        // This window is destroyed at the end of the block, so what the second one shows can only
        // have come from the settings file.
        auto window = OpenMainWindow();
        window->PrepareOptionsWindow();
        TForm2& options = window->Options();
        options.RadioGroup2->button(1)->setChecked(true); // words only
        options.CheckBox4->setChecked(true);
        options.Edit1->setText("0.5");
        // The leading spaces are there to be trimmed: the field reads "spade" after the click, and
        // that is also the key saved under IGNORE.
        options.Edit4->setText("   spade");
        options.Image4Click();
        EXPECT_EQ(options.Edit4->text(), "spade");
        options.Image3Click();
        window->OptionsWindowClosed();
    }
    const IniFile saved(m_dir.File("zerrit.INI"));
    EXPECT_EQ(saved.ReadString("GENERAL", "DISPLAY", ""), "1");
    EXPECT_EQ(saved.ReadString("GENERAL", "DES", ""), "1");
    // The typed 0.5 is dropped when the window is closed this way, while the ticked box, the radio
    // choice and the added word are saved.
    EXPECT_EQ(saved.ReadString("GENERAL", "LOW", ""), "0");
    EXPECT_EQ(saved.ReadString("IGNORE", "spade", ""), "1");

    auto window = OpenMainWindow();
    EXPECT_TRUE(window->Options().CheckBox4->isChecked());
    EXPECT_EQ(window->Options().Edit1->text(), "0");
    RunOn(*window, DataFile("page.html"));
    for (const std::string& keyword : Column(*window, 0)) {
        // With words only chosen, no phrase may appear, and a phrase would show itself by a space.
        EXPECT_EQ(keyword.find(' '), std::string::npos) << keyword;
        EXPECT_NE(keyword, "spade");
    }
}

TEST_F(Windows, ClosingSavesTheStoredIgnoreItemsWithoutTheOptionsWindow)
{
    testsupport::WriteFile(m_dir.File("zerrit.INI"), "[IGNORE]\r\nkept=1\r\noff=0\r\n");
    // The temporary window is closed and destroyed within this statement, so the file is complete
    // when it is read next. The settings file has no GENERAL section, so the PPP of 30 checked
    // below is the default being written out.
    OpenMainWindow()->close();
    const IniFile saved(m_dir.File("zerrit.INI"));
    EXPECT_EQ(saved.ReadString("IGNORE", "kept", ""), "1");
    EXPECT_EQ(saved.ReadString("IGNORE", "off", ""), "0");
    EXPECT_EQ(saved.ReadString("GENERAL", "PPP", ""), "30");
}

TEST_F(Windows, OkChecksTheNumberFields)
{
    auto window = OpenMainWindow();
    TForm2& options = window->Options();
    // An empty field and a malformed number are separate cases with separate messages. Edit3 is
    // filled again before Edit2 is spoiled, since otherwise the empty field would still be there
    // to complain about.
    options.Edit3->clear();
    options.Image2Click();
    options.Edit3->setText("12");
    options.Edit2->setText("abc");
    options.Image2Click();
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[0], "Error: All fields should be filled");
    EXPECT_EQ(m_messages[1], "Zerrit: 'abc' is not a valid floating-point number");
    EXPECT_NE(options.result(), QDialog::Accepted);

    options.Edit2->setText("4.5");
    options.Image2Click();
    EXPECT_EQ(options.result(), QDialog::Accepted);
    window->OptionsWindowClosed();
    // The maximum is saved in hundredths, 4.5 * 100 = 450, whereas the row limit is saved as
    // typed.
    EXPECT_EQ(IniFile(m_dir.File("zerrit.INI")).ReadString("GENERAL", "HIGH", ""), "450");
    EXPECT_EQ(IniFile(m_dir.File("zerrit.INI")).ReadString("GENERAL", "PPP", ""), "12");
}

TEST_F(Windows, IgnoreListFilesFromTheOptionsWindow)
{
    auto window = OpenMainWindow();
    TForm2& options = window->Options();
    options.SetIgnoreList({{"alpha", true}, {"beta", false}});
    options.SaveIgnoreListTo(m_dir.File("words.TXT"));
    // The saved name gets .ign appended even though it already has an extension. The file holds
    // 257 bytes for each item, so two items make 514.
    EXPECT_EQ(testsupport::ReadFile(m_dir.File("words.TXT.ign")).size(), 2u * 257u);
    testsupport::WriteFile(m_dir.File("more.txt"), "gamma\r\ndelta\r\n");

    // While the box is ticked, ClearUnlessAdding leaves the list alone and loading appends: 2 + 2
    // = 4. Unticked, the same pair of calls replaces the list, which brings it back to 2.
    options.CheckBox10->setChecked(true);
    options.ClearUnlessAdding();
    options.LoadIgnoreListFrom(m_dir.File("more.txt"));
    EXPECT_EQ(options.IgnoreList().size(), 4u);

    options.CheckBox10->setChecked(false);
    options.ClearUnlessAdding();
    options.LoadIgnoreListFrom(m_dir.File("words.TXT"));
    const auto items = options.IgnoreList();
    ASSERT_EQ(items.size(), 2u);
    // The unticked state of "beta" has to survive saving and loading, not just the word.
    EXPECT_FALSE(items[1].ticked);

    // Items are stored as keys, as in kept=1, so an equals sign inside one could not be told from
    // the separator. The item is refused with a message and the list keeps its two entries.
    options.Edit4->setText("a=b");
    options.Image4Click();
    EXPECT_EQ(options.IgnoreList().size(), 2u);
    EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(Windows, OptionsFadeInOverSeventeenTicks)
{
    auto window = OpenMainWindow();
    window->PrepareOptionsWindow();
    EXPECT_EQ(window->Options().windowOpacity(), 0.0);
    EXPECT_TRUE(window->Timer1->isActive());
    // The ticks are called by hand, so the test does not wait for the timer. After 16 the window
    // must still be partly transparent; the 17th has to reach exactly 1.0 and stop the timer.
    for (int tick = 0; tick < 16; ++tick)
        window->fade();
    EXPECT_LT(window->Options().windowOpacity(), 1.0);
    window->fade();
    EXPECT_EQ(window->Options().windowOpacity(), 1.0);
    EXPECT_FALSE(window->Timer1->isActive());
}

TEST_F(Windows, WebPageThroughTheProxyAndWrongCredentialsGiveTheErrorBox)
{
    TestFolder served;
    testsupport::WriteFile(served.File("page.html"), testsupport::ReadFile(DataFile("page.html")));
    test::HttpServer server(served.File(""));
    TestFolder proxyDir;
    test::AuthProxy proxy(proxyDir.File(""), "tester", "s3cret");
    ASSERT_TRUE(server.Running() && proxy.Running());

    auto window = OpenMainWindow();
    TForm2& options = window->Options();
    options.CheckBox1->setChecked(true);
    options.Edit5->setText("127.0.0.1");
    options.Edit6->setText(QString::number(proxy.Port()));
    options.Edit7->setText("tester");
    options.Edit8->setText("s3cret");
    options.CheckBox2->setChecked(false);
    window->SaveSettings();
    EXPECT_EQ(IniFile(m_dir.File("zerrit.INI")).ReadString("PROXY", "PASS", "<none>"), "<none>");

    // The password lives in the options window between runs even when it is not saved.
    RunOn(*window, server.Url("page.html"));
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty vector.
    EXPECT_TRUE(m_messages.empty()) << m_messages.front();
    EXPECT_EQ(window->ListView1->topLevelItemCount(), 6);

    options.Edit8->setText("wrong");
    window->SaveSettings();
    RunOn(*window, server.Url("page.html"));
    // The first run left no message, so the single one here belongs to the run with the wrong
    // password.
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_NE(m_messages[0].find("401"), std::string::npos) << m_messages[0];
}

} // namespace
} // namespace zerrit
