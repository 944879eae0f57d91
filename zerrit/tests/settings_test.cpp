/*
 * Checks what the program keeps between runs: settings, the INI file beneath them, the places of
 * the settings file and help page, ignore list files, and the number texts they use. Most tests
 * write into a TestFolder of their own and then read back through a new IniFile, so that the
 * result comes from the disk and not from the object that saved it. Where the exact layout
 * matters, the file is compared byte for byte with a golden file or a literal, line ends included.
 */
#include "zerrit/engine/IgnoreList.h"
#include "zerrit/engine/IniFile.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/ProgramFiles.h"
#include "zerrit/engine/Settings.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <QtGlobal>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>

namespace zerrit {
namespace {

using test::DataFile;
using test::TestFolder;

// Turns the items into pairs, which EXPECT_EQ can compare and print, so that order, text and tick
// are checked in one go.
std::vector<std::pair<std::string, bool>> Items(const std::vector<IgnoreItem>& items)
{
    std::vector<std::pair<std::string, bool>> out;
    for (const IgnoreItem& item : items)
        out.emplace_back(item.text, item.ticked);
    return out;
}

TEST(Settings, MissingFileGivesTheDefaultsAndSavesTheGoldenFile)
{
    TestFolder dir;
    // The file does not exist yet; an IniFile on it reads as empty and every setting falls back to
    // its default.
    IniFile file(dir.File("zerrit.INI"));
    const Options options = LoadSettings(file);
    EXPECT_EQ(options.sort, 2);
    EXPECT_EQ(options.display, 0);
    EXPECT_EQ(options.minimumDensity, 0.0);
    EXPECT_EQ(options.maximumDensity, 1.0);
    EXPECT_EQ(options.rows, 30);
    EXPECT_FALSE(options.excludeTitle || options.excludeMetaDescription || options.excludeMetaKeywords ||
                 options.excludeAltTag || options.stayOnTop || options.proxy.use || options.proxy.savePassword);
    EXPECT_TRUE(options.ignoreList.empty());
    // The port is text throughout, so its default is the text "0" and not a number.
    EXPECT_EQ(options.proxy.port, "0");

    SaveSettings(file, options);
    EXPECT_EQ(testsupport::ReadFile(file.Path()), testsupport::ReadFile(DataFile("settings_defaults.ini")));
}

TEST(Settings, UpdatesAnExistingFileInPlaceAndReadsItBack)
{
    TestFolder dir;
    const std::string path = dir.File("zerrit.INI");
    // Works on a copy, which leaves the data file as it was for the next run.
    testsupport::WriteFile(path, testsupport::ReadFile(DataFile("settings_update_before.ini")));

    Options options;
    options.sort = 0;
    options.display = 1;
    // Stored in whole hundredths with the rest cut off: 2.555 becomes 255 and reads back as 2.55
    // below.
    options.minimumDensity = 2.555;
    options.maximumDensity = 10;
    options.rows = 10;
    options.excludeTitle = options.excludeMetaKeywords = options.stayOnTop = true;
    // Foo and FOO are one item regardless of case: the later spelling wins but keeps the first
    // one's place. x=y is left out, as its equals sign would be read as the end of the key.
    options.ignoreList = {{"Foo", true}, {"bar", false}, {"FOO", true}, {"x=y", true}, {"caf\xE9", true}};
    options.proxy = ProxySettings{true, "127.0.0.1", "8080", false, "me", "not saved"};
    IniFile file(path);
    SaveSettings(file, options);
    EXPECT_EQ(testsupport::ReadFile(path), testsupport::ReadFile(DataFile("settings_update_after.ini")));

    const Options loaded = LoadSettings(IniFile(path));
    EXPECT_EQ(loaded.sort, 0);
    EXPECT_EQ(loaded.display, 1);
    EXPECT_DOUBLE_EQ(loaded.minimumDensity, 2.55);
    EXPECT_DOUBLE_EQ(loaded.maximumDensity, 10.0);
    EXPECT_EQ(loaded.rows, 10);
    EXPECT_TRUE(loaded.excludeTitle && loaded.excludeMetaKeywords && loaded.stayOnTop);
    EXPECT_FALSE(loaded.excludeMetaDescription || loaded.excludeAltTag);
    EXPECT_EQ(Items(loaded.ignoreList),
              (std::vector<std::pair<std::string, bool>>{{"FOO", true}, {"bar", false}, {"caf\xE9", true}}));
    EXPECT_TRUE(loaded.proxy.use);
    EXPECT_EQ(loaded.proxy.address, "127.0.0.1");
    EXPECT_EQ(loaded.proxy.port, "8080");
    EXPECT_EQ(loaded.proxy.user, "me");
    // The save flag in the proxy settings is false, so the password is not written and reads back
    // empty.
    EXPECT_EQ(loaded.proxy.password, "");
}

TEST(Settings, TypedHundredthsSurviveTheRoundTrip)
{
    TestFolder dir;
    IniFile file(dir.File("z.INI"));
    // Products such as 0.29 * 100 land just below the whole number, at 28.999..., and plain
    // truncation would lose a hundredth on each save. The 1e-6 in the expected value lifts them
    // over, giving 29, while 2.555 still drops to 2.55.
    for (double typed : {0.29, 0.57, 1.15, 2.555, 100.0}) {
        Options options;
        options.minimumDensity = typed;
        SaveSettings(file, options);
        EXPECT_DOUBLE_EQ(LoadSettings(IniFile(file.Path())).minimumDensity, std::trunc(typed * 100 + 1e-6) / 100)
            << typed;
    }
}

TEST(Settings, PasswordIsSealedOnlyWhenSaveIsTicked)
{
    TestFolder dir;
    const std::string path = dir.File("z.INI");
    Options options;
    options.proxy = ProxySettings{true, "proxy", "3128", true, "user", "pa55word"};
    IniFile file(path);
    SaveSettings(file, options);
    const std::string stored = IniFile(path).ReadString("PROXY", "PASS", "");
    // A position of 0 from rfind means the stored value begins with the marker.
    EXPECT_EQ(stored.rfind("PROTECTED:", 0), 0u);
    EXPECT_EQ(testsupport::ReadFile(path).find("pa55word"), std::string::npos);
    EXPECT_EQ(LoadSettings(IniFile(path)).proxy.password, "pa55word");

    // A damaged seal gives no password; a plain value is taken as it is.
    IniFile edited(path);
    // Replaces the last two characters so that the final one is sure to change: a trailing 0
    // becomes 1, anything else becomes 0.
    edited.WriteString("PROXY", "PASS", stored.substr(0, stored.size() - 2) + (stored.back() == '0' ? "11" : "00"));
    edited.UpdateFile();
    EXPECT_EQ(LoadSettings(IniFile(path)).proxy.password, "");
    // Without the PROTECTED: marker the value is not unsealed, so a password typed into the file
    // by hand works.
    edited.WriteString("PROXY", "PASS", "plain");
    edited.UpdateFile();
    EXPECT_EQ(LoadSettings(IniFile(path)).proxy.password, "plain");

    options.proxy.savePassword = false;
    IniFile again(path);
    SaveSettings(again, options);
    EXPECT_EQ(IniFile(path).ReadString("PROXY", "PASS", "<none>"), "<none>");
}

TEST(Settings, BadPortStopsTheSaveAfterTheKeysBeforeIt)
{
    TestFolder dir;
    Options options;
    options.proxy.address = "proxy";
    options.proxy.port = "80x";
    IniFile file(dir.File("z.INI"));
    // The port is converted in the middle of the save, and the exception leaves a partly written
    // file.
    EXPECT_THROW(SaveSettings(file, options), ConversionError);
    // Reads from the disk: the address, written before the port, is there, while the SAVE key that
    // comes after it was not reached.
    const IniFile written(file.Path());
    EXPECT_EQ(written.ReadString("PROXY", "IP", ""), "proxy");
    EXPECT_EQ(written.ReadString("PROXY", "SAVE", "<none>"), "<none>");
}

TEST(Settings, BadIgnoreValueIsAConversionError)
{
    TestFolder dir;
    // An item's value is its tick and must be a number; any other text stops the whole load
    // instead of counting as not ticked.
    testsupport::WriteFile(dir.File("z.INI"), "[IGNORE]\r\nword=yes\r\n");
    EXPECT_THROW(LoadSettings(IniFile(dir.File("z.INI"))), ConversionError);
}

TEST(Settings, RepeatedIgnoreSectionIsReplacedWholeBySaving)
{
    // Only the first section is read; saving must not leave the second to be read next time.
    TestFolder dir;
    testsupport::WriteFile(dir.File("z.INI"), "[IGNORE]\r\nold=1\r\n[PROXY]\r\nUSE=0\r\n[IGNORE]\r\nUSER=\r\n");
    IniFile file(dir.File("z.INI"));
    const Options options = LoadSettings(file);
    SaveSettings(file, options);
    const Options again = LoadSettings(IniFile(dir.File("z.INI")));
    // Only the first section's item may come back; a USER item here would mean that the second
    // section outlived the save.
    EXPECT_EQ(Items(again.ignoreList), (std::vector<std::pair<std::string, bool>>{{"old", true}}));
}

TEST(IniFile, FollowsTheProfileRules)
{
    TestFolder dir;
    // Mixed on purpose: bare line feeds, blanks around the equals sign, a quoted value and a
    // trailing blank.
    testsupport::WriteFile(dir.File("a.ini"), "[One]\nKey = \"quoted value\" \n[two]\nx=1\n");
    IniFile file(dir.File("a.ini"));
    // Section and key names match in any case, the blanks around the value go, and so does one
    // pair of quotes.
    EXPECT_EQ(file.ReadString("ONE", "key", ""), "quoted value");
    EXPECT_EQ(file.ReadInteger("Two", "X", 7), 1);
    EXPECT_EQ(file.ReadInteger("Two", "missing", 7), 7);
    EXPECT_TRUE(file.ReadBool("two", "x", false));
    file.WriteString("one", "KEY", "plain");
    file.WriteString("one", "new", "v");
    file.WriteString("three", "k", "v");
    file.DeleteKey("TWO", "x");
    file.UpdateFile();
    // An existing section keeps its spelling, while a rewritten key takes the caller's. A new key
    // goes to the end of its section and a new section to the end of the file. Deleting the last
    // key leaves the header behind, and all line ends become CR LF.
    EXPECT_EQ(testsupport::ReadFile(file.Path()), "[One]\r\nKEY=plain\r\nnew=v\r\n[two]\r\n[three]\r\nk=v\r\n");
}

TEST(IniFile, ValuesReadBackAsTheyWereWritten)
{
    TestFolder dir;
    const std::string path = dir.File("q.ini");
    // Reading trims blanks and strips one pair of quotes, so a value that would lose something
    // gets an extra pair: "both" in quotes is stored with two. A single opening quote has no
    // partner to be stripped with and is stored bare, as is the empty value.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"plain", "k=plain"},        {" lead", "k=\" lead\""},     {"trail\t", "k=\"trail\t\""},
        {"\"both\"", "k=\"\"both\"\""}, {"'single'", "k=\"'single'\""}, {"\"open", "k=\"open"},
        {"\x0b\x14\"", "k=\"\x0b\x14\"\""}, {"", "k="},
    };
    for (const auto& [value, line] : cases) {
        // Emptied for each case, so the file holds just the one section and key.
        testsupport::WriteFile(path, "");
        IniFile file(path);
        file.WriteString("S", "k", value);
        file.UpdateFile();
        EXPECT_EQ(testsupport::ReadFile(path), "[S]\r\n" + line + "\r\n") << value;
        // Reading the empty value must give an empty text and not the default, which would mean
        // the key was missing.
        EXPECT_EQ(IniFile(path).ReadString("S", "k", "<none>"), value) << line;
    }
}

// The variables are put back as they were when the test ends.
class SavedVariables {
public:
    // Remembers for each name its value or that it was not set, since a variable set to nothing
    // differs from one that is absent. The names are kept as pointers and must outlive the object,
    // as string literals do.
    explicit SavedVariables(std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt);
    }
    ~SavedVariables()
    {
        // A variable that was not set before is removed again, not left behind empty.
        for (const auto& [name, value] : m_saved)
            value ? qputenv(name, *value) : qunsetenv(name);
    }

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// The settings file is the user's, where the user's settings go, unless ZERRIT_INI names another; the
// folders are made private.
TEST(ProgramFiles, SettingsFileInTheUsersSettingsFolderUnlessOverridden)
{
    // Taken before the first qputenv, so what it puts back is the environment from before the
    // test.
    const SavedVariables saved{"ZERRIT_INI", "XDG_CONFIG_HOME", "HOME"};
    TestFolder dir;
    struct Case {
        std::string zerritIni;
        std::string configHome;
        std::string file;
    };
    const std::string home = dir.File("home");
    std::filesystem::create_directories(home);
    // An empty ZERRIT_INI counts as not set, and an empty XDG_CONFIG_HOME leads to .config in the
    // home folder. In the last case ZERRIT_INI wins although a settings folder is named too.
    for (const Case& c : {Case{"", dir.File("config"), dir.File("config/suite/zerrit.INI")},
                          Case{"", "", home + "/.config/suite/zerrit.INI"},
                          Case{"/tmp/other.ini", dir.File("config"), "/tmp/other.ini"}}) {
        qputenv("ZERRIT_INI", QByteArray::fromStdString(c.zerritIni));
        qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(c.configHome));
        qputenv("HOME", QByteArray::fromStdString(home));
        EXPECT_EQ(SettingsFilePath(), c.file);
        // Only the folder chosen by default is checked: its owner has full rights and nobody else
        // has any. The override's folder, /tmp, is not looked at.
        if (c.zerritIni.empty()) {
            const auto folder = std::filesystem::path(c.file).parent_path();
            EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
        }
    }
}

TEST(ProgramFiles, HelpPageFollowsTheInstallFolderStoredInTheRegistry)
{
    struct Case {
        const char* name;
        bool key;          // HKEY_CURRENT_USER\Zerrit exists
        const char* path;  // its PATH value; nullptr: none
        const char* help;
    };
    // The stored folder is put in front of the relative help path exactly as it is. Without its
    // final backslash the two names run together, as the last case expects, so whoever writes PATH
    // must end it with one.
    for (const Case& c : {
             Case{"no key", false, nullptr, "documentation\\index.html"},
             Case{"no value", true, nullptr, "documentation\\index.html"},
             Case{"empty value", true, "", "documentation\\index.html"},
             Case{"folder", true, "C:\\opt\\zerrit\\", "C:\\opt\\zerrit\\documentation\\index.html"},
             Case{"no separator added", true, "C:\\opt\\zerrit", "C:\\opt\\zerritdocumentation\\index.html"},
         }) {
        TestFolder dir; // an empty registry
        if (c.key) {
            HKEY key;
            ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Zerrit", 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            if (c.path) {
                // The length includes the terminating zero, as REG_SZ data does, so the empty
                // value is stored as one byte and still exists.
                ASSERT_EQ(RegSetValueExA(key, "PATH", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.path),
                                         static_cast<DWORD>(std::strlen(c.path) + 1)),
                          ERROR_SUCCESS);
            }
            RegCloseKey(key);
        }
        EXPECT_EQ(HelpFilePath(), c.help) << c.name;
    }
}

TEST(IgnoreFiles, NamesChooseTheForm)
{
    struct Case {
        const char* name;
        const char* path;
        bool text;
    };
    // The small letters .txt choose the text form, even in the middle of a name as in a.txt.bak.
    // Any other name means the binary form and gets .ign unless it already ends so; words.TXT is
    // one of these.
    for (const Case& c : {Case{"words.txt", "words.txt", true}, Case{"words.TXT", "words.TXT.ign", false},
                          Case{"list.ign", "list.ign", false}, Case{"list", "list.ign", false},
                          Case{"a.txt.bak", "a.txt.bak", true}}) {
        const IgnoreFileName file = CompleteIgnoreFileName(c.name);
        EXPECT_EQ(file.path, c.path) << c.name;
        EXPECT_EQ(file.text, c.text) << c.name;
    }
}

TEST(IgnoreFiles, BothFormsRoundTrip)
{
    TestFolder dir;
    // 255 characters is the longest item allowed, the most that the binary form's one length byte
    // can express.
    const std::vector<IgnoreItem> items = {{"alpha", true}, {"beta", false}, {std::string(255, 'z'), true}};
    for (const char* name : {"list.txt", "list"}) {
        const IgnoreFileName file = CompleteIgnoreFileName(dir.File(name));
        SaveIgnoreList(file, items);
        // Starts with an item already in the list to show that loading appends and does not
        // replace.
        std::vector<IgnoreItem> loaded = {{"kept", false}};
        ASSERT_TRUE(LoadIgnoreList(file, loaded));
        // The text form has no place for the ticks, so beta, saved unticked, comes back ticked
        // from list.txt but unticked from list.ign.
        const bool text = file.text;
        EXPECT_EQ(Items(loaded), (std::vector<std::pair<std::string, bool>>{
                                     {"kept", false}, {"alpha", true}, {"beta", text}, {std::string(255, 'z'), true}}))
            << name;
    }
    EXPECT_EQ(testsupport::ReadFile(dir.File("list.txt")), "alpha\r\nbeta\r\n" + std::string(255, 'z') + "\r\n");
    const std::string binary = testsupport::ReadFile(dir.File("list.ign"));
    // Each record is a length byte, 255 bytes of text and a tick byte, 257 in all, whatever the
    // length of the item.
    ASSERT_EQ(binary.size(), 3u * 257u);
    // The literal is split because the a of alpha would otherwise be read as part of the hex
    // escape. The explicit length 7 takes in the zero that begins the padding.
    EXPECT_EQ(binary.substr(0, 7), std::string("\x05" "alpha\0", 7));
    EXPECT_EQ(binary[256], 1);
    // The second record starts at 257 and its tick is 256 bytes further on; beta is not ticked.
    EXPECT_EQ(binary[257 + 256], 0);
}

TEST(IgnoreFiles, RefusesUnstorableItemsAndReportsShortRecords)
{
    TestFolder dir;
    // Only the first and last lines can be items. The others hold an equals sign, begin with a
    // bracket, are empty or are one character too long, and are skipped without an error. The last
    // line counts although no line end follows it.
    testsupport::WriteFile(dir.File("odd.txt"), "good\r\nkey=value\r\n[section\r\n\r\n" + std::string(256, 'x') + "\nlast");
    std::vector<IgnoreItem> loaded;
    ASSERT_TRUE(LoadIgnoreList(CompleteIgnoreFileName(dir.File("odd.txt")), loaded));
    EXPECT_EQ(Items(loaded), (std::vector<std::pair<std::string, bool>>{{"good", true}, {"last", true}}));

    std::string record(257, '\0');
    record[0] = 3;
    record.replace(1, 3, "one");
    // Any value but zero counts as ticked, not just the 1 that saving writes.
    record[256] = 7;
    // One full record followed by 100 bytes of a second.
    testsupport::WriteFile(dir.File("short.ign"), record + record.substr(0, 100));
    loaded.clear();
    // The exception comes only at the short record, so the items read before it stay in the
    // caller's list.
    EXPECT_THROW(LoadIgnoreList(CompleteIgnoreFileName(dir.File("short.ign")), loaded), IgnoreFileError);
    EXPECT_EQ(Items(loaded), (std::vector<std::pair<std::string, bool>>{{"one", true}}));

    loaded.clear();
    // A file that is not there is reported by the return value when loading, whereas a save that
    // cannot create its file throws.
    EXPECT_FALSE(LoadIgnoreList(CompleteIgnoreFileName(dir.File("missing.txt")), loaded));
    EXPECT_THROW(SaveIgnoreList(CompleteIgnoreFileName(dir.File("no/such/dir/x.txt")), {{"a", true}}), IgnoreFileError);

    // None of these would survive as a key on a line of its own: a line break splits it, an equals
    // sign ends it, and a leading bracket looks like a section.
    for (const char* bad : {"", "a=b", "line\nend", "cr\r", "[lead"})
        EXPECT_FALSE(IsStorableIgnoreItem(bad)) << bad;
    // A bracket matters only as the first character.
    EXPECT_TRUE(IsStorableIgnoreItem("in[side]"));
    EXPECT_FALSE(IsStorableIgnoreItem(std::string(256, 'a')));
}

TEST(Numbers, FormatAndParseWithADotWhateverTheLocale)
{
    // Two decimals are always shown, and rounded: 2/3 gives 0.67. FormatDecimal drops the zeros it
    // does not need, so 1.0 is just 1.
    EXPECT_EQ(FormatFixed2(2.5), "2.50");
    EXPECT_EQ(FormatFixed2(2.0 / 3), "0.67");
    EXPECT_EQ(FormatFixed2(100.0 / 3), "33.33");
    EXPECT_EQ(FormatDecimal(2.55), "2.55");
    EXPECT_EQ(FormatDecimal(1.0), "1");
    EXPECT_EQ(ParseDecimal(" 1.5 "), 1.5);
    // Parse functions answer bad text with an empty result, while the OrThrow forms raise
    // ConversionError. A comma is refused even where the locale writes decimals with one.
    EXPECT_FALSE(ParseDecimal("1,5"));
    EXPECT_FALSE(ParseDecimal("nan"));
    EXPECT_FALSE(ParseDecimal(""));
    EXPECT_EQ(IntegerOrThrow("+42"), 42);
    // All digits, but far beyond the 2147483647 that a 32-bit integer can hold; it must be refused
    // and not wrapped round.
    EXPECT_THROW(IntegerOrThrow("99999999999"), ConversionError);
    EXPECT_THROW(DecimalOrThrow("abc"), ConversionError);
}

} // namespace
} // namespace zerrit
