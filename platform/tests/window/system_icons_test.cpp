// The system icons: LoadIconA knows the IDI_ identifiers with a null instance only, and a static of
// style SS_ICON shows the icon STM_SETICON gives it.
#include "window_test_support.h"

#include <win/icons.h>
#include <window_layer.h>

#include <QLabel>

#include <gtest/gtest.h>

namespace {

TEST(SystemIcons, KnownIdentifiersOnly)
{
    EXPECT_NE(LoadIconA(nullptr, IDI_QUESTION), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, IDI_QUESTION), LoadIconA(nullptr, IDI_QUESTION));  // shared
    EXPECT_NE(LoadIconA(nullptr, IDI_QUESTION), LoadIconA(nullptr, IDI_ERROR));
    SetLastError(0);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
    EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(1), IDI_QUESTION), nullptr);
}

TEST(SystemIcons, StaticShowsTheIconItIsGiven)
{
    window_test::Recorder parent;
    HWND icon = parent.Child("Static", WS_CHILD | WS_VISIBLE | SS_ICON, 0, "", 40, 40);
    const HICON question = LoadIconA(nullptr, IDI_QUESTION);
    EXPECT_EQ(SendMessageA(icon, STM_SETICON, reinterpret_cast<WPARAM>(question), 0), 0);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(icon, STM_GETICON, 0, 0)), question);
    auto* label = qobject_cast<QLabel*>(platform::WidgetOfWindow(icon));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->pixmap().isNull());
    EXPECT_EQ(SendMessageA(icon, STM_SETICON, 0, 0), reinterpret_cast<LRESULT>(question));
    EXPECT_TRUE(label->pixmap().isNull());
}

} // namespace
