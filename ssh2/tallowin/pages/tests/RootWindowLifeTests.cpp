// A main window left by an exception out of its message loop ends with its window object, before the
// evaluator tree goes: no page of it is painted, and no hook of it runs, afterwards.
#include "PageSession.h"

#include "ssh2/tallowin/model/SettingsRoot.h"
#include "ssh2/tallowin/pages/MessageHooks.h"
#include "ssh2/tallowin/pages/PageWindows.h"
#include "ssh2/tallowin/pages/WindowErrors.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

TEST(RootWindowLife, AnExceptionOutOfTheLoopDestroysTheWindowWithItsObject)
{
    PageWindowsInstalled pages;
    HWND window = nullptr, tree = nullptr, page = nullptr;
    auto settings = std::make_unique<SettingsRoot>();
    settings->SetDefaults(true);
    const auto run = [&] {
        RootWindow root(*settings);
        root.ResetWindowState();
        INT x = 0, y = 0, width = 900, height = 700;
        root.RunModal(nullptr, nullptr, AnsiText("Pellmar Settings"), x, y, width, height, GetModuleHandleA(nullptr));
    };
    const std::vector<steptest::Step> steps{[&](RootWindow& root) {
        window = root.m_window;
        tree = root.m_navigationTree;
        page = settings->m_server.m_bindings.m_hwnd;
        throw std::runtime_error("a window procedure failed");
    }};
    EXPECT_THROW(steptest::RunWithSteps(steps, run), std::runtime_error);
    ASSERT_NE(window, nullptr);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(IsWindow(tree));
    EXPECT_FALSE(IsWindow(page));
    EXPECT_EQ(settings->m_server.m_bindings.m_hwnd, nullptr);  // the page told its evaluator
    EXPECT_EQ(AcceleratorTarget(), nullptr);
    EXPECT_EQ(ModelessDialogList(), nullptr);
    settings.reset();
    pagetest::Pump();
}

} // namespace
