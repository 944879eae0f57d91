/*
 * Checks how a typed name turns into a page to analyse: recognised as a web address, opened as a
 * local file, fetched over HTTP, or fetched through a proxy. The Fetch tests each get a new folder
 * holding page.html and a server over it, so files written during a test are served at once. Most
 * go through Analyse and judge the outcome by its word total and selected rows. An input that
 * cannot be read gives an empty outcome, while a failed HTTP request throws HttpError.
 */
#include "zerrit/engine/AnalysisRun.h"
#include "zerrit/engine/HttpClient.h"
#include "zerrit/engine/NumberText.h"
#include "zerrit/engine/WebAddress.h"
#include "zerrit/tests/Peers.h"
#include "zerrit/tests/TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace zerrit {
namespace {

using test::TestFolder;

TEST(WebAddress, RecognisedAndNormalised)
{
    struct Case {
        const char* typed;
        bool web;
        const char* fetched;
    };
    for (const Case& c : {Case{"www.example.org/a", true, "http://www.example.org/a"},
                          Case{"HTTP://Example.org/Path", true, "http://Example.org/Path"},
                          Case{"http://host/www.x/y", true, "http://www.x/y"},
                          Case{"Www.Host.org", true, "http://Www.Host.org"},
                          Case{"/home/me/page.html", false, ""}}) {
        EXPECT_EQ(IsWebAddress(c.typed), c.web) << c.typed;
        if (c.web) {
            EXPECT_EQ(NormaliseWebAddress(c.typed), c.fetched) << c.typed;
        }
    }
    EXPECT_EQ(NormaliseWebAddress("www." + std::string(300, 'a')).size(), kMaxAddressLength);
}

std::string WithBackslashes(std::string path)
{
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// A local file named in Windows forms opens through the platform's path mapping.
TEST(LocalFiles, WindowsPathsOpen)
{
    TestFolder dir;
    // The title counts too: one word there and three after it make the 4 expected below.
    testsupport::WriteFile(dir.File("index.html"), "<title>Mapped</title> mapped path words");
    const std::string path = dir.File("index.html");
    // Drive letter with backslashes, drive letter with slashes, backslashes alone, a small drive
    // letter and the native path must all reach the same file.
    for (const std::string& name : {"C:" + WithBackslashes(path), "C:" + path, WithBackslashes(path), "c:" + path, path}) {
        Options options;
        const auto outcome = Analyse(name, options);
        ASSERT_TRUE(outcome) << name;
        EXPECT_EQ(outcome->totals.wordsCounted, 4u) << name;
    }
    // A missing file and a folder give an empty outcome, not an exception.
    EXPECT_FALSE(Analyse("C:" + WithBackslashes(dir.File("missing.html")), Options()));
    EXPECT_FALSE(Analyse(dir.File(""), Options())) << "a folder";
}

// A page served over HTTP; the run's figures come from the fetched page.
class Fetch : public ::testing::Test {
protected:
    void SetUp() override
    {
        test::EnsureApplication();
        // Two words in the title and three in the text give the total of 5 that the tests expect.
        testsupport::WriteFile(m_dir.File("page.html"), "<title>Served page</title> served words served");
        m_server = std::make_unique<test::HttpServer>(m_dir.File(""));
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without a
        // server.
        ASSERT_TRUE(m_server->Running());
    }

    static std::vector<std::string> Keywords(const AnalysisOutcome& outcome)
    {
        std::vector<std::string> keywords;
        for (const RowFigures& row : SelectRows(*outcome.table, outcome.totals, outcome.filter))
            keywords.emplace_back(row.entry->text);
        return keywords;
    }

    static Options AllRows()
    {
        Options options;
        // In a page of five words each word is at least a fifth of the text, so a low upper limit
        // would filter out the rows the tests look for.
        options.maximumDensity = 100;
        return options;
    }

    // Declared before the server, so it is destroyed after it and the served folder outlasts the
    // server.
    TestFolder m_dir;
    std::unique_ptr<test::HttpServer> m_server;
};

TEST_F(Fetch, DirectAndNotReplacedByALocalFileOfTheSameName)
{
    // A local file named like the address, relative to the working folder.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(m_dir.File(""));
    const std::string url = m_server->Url("page.html");
    // Read as a relative path, the address means a folder "http:" with one named after the host
    // inside it; both must exist before the file can be written.
    std::filesystem::create_directories(std::filesystem::path(url).parent_path());
    testsupport::WriteFile(url, "local impostor text");
    const auto outcome = Analyse(url, AllRows());
    // Put back before the first ASSERT, which leaves the test when it fails and would leave later
    // tests in the wrong working folder.
    std::filesystem::current_path(before);

    ASSERT_TRUE(outcome);
    // The served page has 5 words and the local file 3, so the total alone tells which one was
    // read.
    EXPECT_EQ(outcome->totals.wordsCounted, 5u);
    const auto keywords = Keywords(*outcome);
    EXPECT_NE(std::find(keywords.begin(), keywords.end(), "words"), keywords.end());
    EXPECT_EQ(std::find(keywords.begin(), keywords.end(), "impostor"), keywords.end());
}

TEST_F(Fetch, HttpErrorsAndMissingFilesAreReported)
{
    // Caught by hand because the message must also name the status, which EXPECT_THROW does not
    // look at.
    try {
        HttpClient().Get(m_server->Url("missing.html"));
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_NE(std::string(e.what()).find("404"), std::string::npos) << e.what();
    }
    // No reply at all, here from a port where normally nothing listens, is reported with the same
    // exception type as an error status.
    EXPECT_THROW(HttpClient().Get("http://127.0.0.1:1/"), HttpError);
    EXPECT_FALSE(Analyse(m_dir.File("no-such-file.html"), AllRows()));
    // A file that exists but holds nothing is refused like a missing one.
    testsupport::WriteFile(m_dir.File("empty.html"), "");
    EXPECT_FALSE(Analyse(m_dir.File("empty.html"), AllRows()));
}

// The charset of the reply's Content-Type decides how its body reads, before the page's own META tag.
TEST_F(Fetch, ContentTypeCharsetDecidesTheDecoding)
{
    // The META tag names koi8-r while the bytes C3 A9 are UTF-8 for one accented letter, so a
    // decoder that followed the tag would match neither expected word.
    const std::string body = "<meta charset=koi8-r><p>Caf\xC3\xA9 served</p>";
    testsupport::WriteFile(m_dir.File("page.utf8"), body);
    testsupport::WriteFile(m_dir.File("page.latin1"), body);
    EXPECT_EQ(HttpClient().Get(m_server->Url("page.utf8")).contentType, "text/html; charset=UTF-8");
    struct Case {
        const char* file;
        const char* word;
    };
    // Read as UTF-8, C3 A9 is one letter, kept as the single byte E9; read as Latin-1, each byte
    // is a letter of its own and both stay.
    for (const Case& c : {Case{"page.utf8", "Caf\xE9"}, Case{"page.latin1", "Caf\xC3\xA9"}}) {
        const auto outcome = Analyse(m_server->Url(c.file), AllRows());
        ASSERT_TRUE(outcome) << c.file;
        const auto keywords = Keywords(*outcome);
        EXPECT_NE(std::find(keywords.begin(), keywords.end(), c.word), keywords.end()) << c.file;
    }
}

TEST_F(Fetch, ThroughAProxyWithBasicAuthentication)
{
    TestFolder proxyDir;
    test::AuthProxy proxy(proxyDir.File(""), "tester", "s3cret");
    ASSERT_TRUE(proxy.Running());

    Options options = AllRows();
    // The port is held as text, as a user types it, hence the conversion from the proxy's number.
    options.proxy = ProxySettings{true, "127.0.0.1", std::to_string(proxy.Port()), false, "tester", "s3cret"};
    const auto outcome = Analyse(m_server->Url("page.html"), options);
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->totals.wordsCounted, 5u);
    // A direct fetch would give the same 5 words; only the proxy's log shows that the request went
    // through it.
    EXPECT_NE(testsupport::ReadFile(proxyDir.File("tinyproxy.log")).find("page.html"), std::string::npos);

    options.proxy.password = "wrong";
    try {
        Analyse(m_server->Url("page.html"), options);
        ADD_FAILURE() << "no error";
    } catch (const HttpError& e) {
        EXPECT_NE(std::string(e.what()).find("401"), std::string::npos) << e.what();
    }

    // The text is turned into a number when the page is fetched, so a bad port surfaces from
    // Analyse as a ConversionError, not an HttpError.
    options.proxy.port = "31x";
    EXPECT_THROW(Analyse(m_server->Url("page.html"), options), ConversionError);
}

} // namespace
} // namespace zerrit
