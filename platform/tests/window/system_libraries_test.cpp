// The layer's system libraries reached by name (versions, themes), and COM initialisation.
#include "window_test_support.h"

#include <window_layer.h>

#include <QImage>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

// Looks up functions by name in the layer's system libraries, as programs do at run time, and
// checks versions, theming and COM initialisation. Proc turns an exported address into a typed
// pointer, or null if the name is unknown; its middle cast to a plain function pointer avoids a
// compiler warning about unrelated function types. VersionOf and the theme library test both go
// through it. The texture test compares single pixels, read by Probe, before and after the page's
// background changes. COM is tested in threads of its own, because its state belongs to a thread.
template <class Function>
Function* Proc(HMODULE module, const char* name)
{
    return reinterpret_cast<Function*>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// major × 65536 + minor through "DllGetVersion", as the programs read it.
DWORD VersionOf(const char* library)
{
    HMODULE module = LoadLibraryA(library);
    // A missing library gives 0, as does a missing export, so the version checks fail with a plain
    // number.
    if (!module)
        return 0;
    DWORD version = 0;
    if (auto* get = Proc<HRESULT CALLBACK(DLLVERSIONINFO*)>(module, "DllGetVersion")) {
        DLLVERSIONINFO info{};
        info.cbSize = sizeof info;
        // Version 5.80 becomes 5 * 65536 + 80 = 0x50050, so versions compare as ordinary numbers.
        if (get(&info) == S_OK)
            version = info.dwMajorVersion * 65536 + (info.dwMinorVersion & 0xFFFF);
        // The structure is 20 bytes, so a cbSize of 32 must be refused.
        info.cbSize = 32;
        EXPECT_EQ(get(&info), E_INVALIDARG);
    }
    // Released only after the last call through get, which points into this module.
    FreeLibrary(module);
    return version;
}

TEST(SystemLibraries, VersionsAllowThemesAndBalloons)
{
    EXPECT_EQ(sizeof(DLLVERSIONINFO), 20u);
    EXPECT_GE(VersionOf("Comctl32.dll"), 0x60000u);
    // The name also works in lower case and without its extension.
    EXPECT_GE(VersionOf("comctl32"), 0x50050u);
    EXPECT_GE(VersionOf("Shell32.dll"), 0x50000u);
    EXPECT_EQ(LoadLibraryA("riched32.dll"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
}

TEST(SystemLibraries, ThemeLibraryFromTheSystemDirectory)
{
    char directory[MAX_PATH] = {};
    ASSERT_GT(GetSystemDirectoryA(directory, sizeof directory), 0u);
    HMODULE theme = LoadLibraryA((std::string(directory) + "\\Uxtheme.dll").c_str());
    ASSERT_NE(theme, nullptr);
    auto* active = Proc<BOOL WINAPI()>(theme, "IsThemeActive");
    ASSERT_NE(active, nullptr);
    EXPECT_TRUE(active());
    EXPECT_NE(Proc<HRESULT WINAPI(HWND, DWORD)>(theme, "EnableThemeDialogTexture"), nullptr);
    // An export the layer does not offer must give null, so programs can tell that it is absent.
    EXPECT_EQ(GetProcAddress(theme, "OpenThemeData"), nullptr);
    EXPECT_TRUE(FreeLibrary(theme));
}

// Coordinates are relative to the window's own widget. The grab includes child windows, so a point
// under a child shows the child.
QColor Probe(HWND window, int x, int y)
{
    return QColor(platform::WidgetOfWindow(window)->grab().toImage().pixel(x, y));
}

// Paints only the top left 10 by 10 pixels; the rest of the page keeps the background that the
// texture call changes.
LRESULT CALLBACK PaintGreen(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_PAINT)
        return DefWindowProcA(window, message, wParam, lParam);
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT area{0, 0, 10, 10};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &area, green);
    DeleteObject(green);
    EndPaint(window, &paint);
    return 0;
}

TEST(SystemLibraries, DialogTextureChangesThePageBackgroundOnly)
{
    ASSERT_NE(window_test::RegisteredClass("ThemeTestPaintGreen", PaintGreen), nullptr);
    window_test::Recorder dialog(200, 120);
    HWND page = CreateWindowExA(0, "ThemeTestPaintGreen", "", WS_CHILD | WS_VISIBLE, 10, 10, 150, 90, dialog.window,
                                nullptr, nullptr, nullptr);
    HWND button = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE, 60, 40, 60, 30, page, nullptr, nullptr,
                                  nullptr);
    ShowWindow(dialog.window, SW_SHOW);
    // The point 100,20 lies outside the green square and above the button, which covers 60 to 120
    // by 40 to 70, so it shows pure background. The point 30,15 is the middle of the button.
    const QColor plain = Probe(page, 100, 20);
    const QColor buttonFace = Probe(button, 30, 15);

    ASSERT_EQ(EnableThemeDialogTexture(page, ETDT_USETABTEXTURE), S_OK);
    const COLORREF tab = GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(Probe(page, 100, 20), QColor(GetRValue(tab), GetGValue(tab), GetBValue(tab)));
    EXPECT_NE(Probe(page, 100, 20), plain);
    EXPECT_EQ(Probe(page, 5, 5), QColor(0, 200, 0));  // the page's own painting stays on top
    // The button is a child of the page but must keep its own face.
    EXPECT_EQ(Probe(button, 30, 15), buttonFace);
    EXPECT_EQ(EnableThemeDialogTexture(page, ETDT_ENABLETAB), S_OK);  // once is enough

    ASSERT_EQ(EnableThemeDialogTexture(page, ETDT_DISABLE), S_OK);
    // Disabling must bring back the very colour seen at the start.
    EXPECT_EQ(Probe(page, 100, 20), plain);
    EXPECT_EQ(EnableThemeDialogTexture(page, 0x8), E_INVALIDARG);
    EXPECT_EQ(EnableThemeDialogTexture(nullptr, ETDT_ENABLETAB), E_INVALIDARG);
}

TEST(Com, InitialisationCountsPerThreadAndKeepsTheModel)
{
    // A new thread starts without COM, whatever the main test thread has done before.
    std::thread([] {
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
        EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), RPC_E_CHANGED_MODE);
        // Two calls succeeded, S_OK and S_FALSE, so two are undone. The refused change of model
        // was not counted and needs no match.
        CoUninitialize();
        CoUninitialize();
        // Fully uninitialised: another model is taken now.
        EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
        // This thread takes the apartment model with S_OK while the outer one is multithreaded, so
        // neither count nor model is shared.
        std::thread([] { EXPECT_EQ(CoInitialize(nullptr), S_OK); }).join();  // threads count apart
        CoUninitialize();
        int reserved = 0;
        EXPECT_EQ(CoInitializeEx(&reserved, COINIT_APARTMENTTHREADED), E_INVALIDARG);
        EXPECT_EQ(CoInitializeEx(nullptr, 0x100), E_INVALIDARG);
    }).join();
    void* block = CoTaskMemAlloc(16);
    EXPECT_NE(block, nullptr);
    CoTaskMemFree(block);
    // Freeing null is allowed and does nothing.
    CoTaskMemFree(nullptr);
}

} // namespace
