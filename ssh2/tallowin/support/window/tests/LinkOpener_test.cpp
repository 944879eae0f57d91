// Which link targets are handed to the shell and which are refused.
#include "ssh2/tallowin/support/window/LinkOpener.h"

#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Global because the observer is a plain function. It is cleared before each case, so it holds the
// opens of one target only.
std::vector<std::string> g_linkOpened;

void RecordLinkOpen(const char* target) { g_linkOpened.emplace_back(target); }

struct LinkCase {
    const char* target;
    bool opens;
};

class LinkOpenerTest : public testing::TestWithParam<LinkCase> {
protected:
    void SetUp() override
    {
        g_linkOpened.clear();
        // Takes the place of the current observer during a case. TearDown restores the old one.
        previous = platform::SetShellOpenObserver(RecordLinkOpen);
    }
    void TearDown() override { platform::SetShellOpenObserver(previous); }

    platform::ShellOpenObserver previous = nullptr;
};

TEST_P(LinkOpenerTest, OpensOnlyWebAndMailAddresses)
{
    const LinkCase& c = GetParam();
    // The return value and the recorded opens are checked separately, so a refusal must both
    // return false and leave the record empty. An accepted target must arrive unchanged, with
    // "HTTPS" still in capitals.
    EXPECT_EQ(OpenLink(c.target), c.opens);
    EXPECT_EQ(g_linkOpened, c.opens ? std::vector<std::string>{c.target} : std::vector<std::string>{});
}

// Each case becomes a test of its own, so one failing target does not hide the others.
INSTANTIATE_TEST_SUITE_P(Targets, LinkOpenerTest, testing::Values(
    LinkCase{"http://example.org/", true},
    LinkCase{"HTTPS://example.org/path?q=1", true}, // scheme in any case
    LinkCase{"mailto:someone@example.org", true},
    LinkCase{"MailTo:someone@example.org", true},
    LinkCase{"http:example.org", false},           // no "//"
    LinkCase{"https://", false},                   // no host
    LinkCase{"http:///etc/passwd", false},
    LinkCase{"file:///etc/passwd", false},
    LinkCase{"javascript:alert(1)", false},
    LinkCase{"httpx://example.org/", false},       // scheme must match whole
    LinkCase{" http://example.org/", false},       // nothing before the scheme
    LinkCase{"C:\\Windows\\notepad.exe", false},   // a path
    LinkCase{"/usr/bin/xterm", false},
    LinkCase{"calc.exe", false},                   // a command
    LinkCase{"", false}));

// Runs without the fixture and its observer, so the return value alone is checked.
TEST(LinkOpener, NullTargetIsRefused) { EXPECT_FALSE(OpenLink(nullptr)); }

} // namespace
