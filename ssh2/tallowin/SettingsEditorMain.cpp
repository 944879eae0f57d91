/*
 * Runs the settings editor from command line to exit code. The file is loaded into a settings
 * object, copied out into a working tree that the windows edit, and copied back and saved when the
 * user accepts. Errors on the way are thrown as exceptions, which the outer function turns into a
 * message box and an exit code. The order inside the run matters: handlers and the random
 * generator come first, then the file, then the window registrations, and the main window last.
 */
#include "ssh2/tallowin/SettingsEditorMain.h"

#include "DuDarLib/ErrorInfo.h"
#include "foundation/AssertionFailed.h"
#include "foundation/CmdLine.h"
#include "foundation/Exceptions.h"
#include "foundation/KvLibDir.h"
#include "foundation/OutOfMemoryHandler.h"
#include "foundation/StructuredException.h"
#include "foundation/TextConversion.h"
#include "ssh2/tallowin/pages/WindowErrors.h"
#include "ssh2/tallowin/pages/PageWindows.h"
#include "ssh2/tallowin/pages/PasswordWindows.h"
#include "ssh2/tallowin/pages/RootWindow.h"
#include "ssh2/tallowin/codec/PellmarSettings.h"
#include "ssh2/tallowin/ownwindows/OwnWindowsInstalled.h"
#include "ssh2/tallowin/lists/window/ListPageWindows.h"
#include "foundation/DuDarRandom.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <algorithm>
#include <exception>

const char kSettingsEditorUsage[] =
    "Use tallowin for Pellmar settings file management.\n"
    "\n"
    "Usage: tallowin settingsFile.zmk [-createNew] [-noBrowse]\n"
    "\n"
    "  settingsFile.zmk\tPellmar settings file to manage.\n"
    "  -createNew\tCreate new settings file, or overwrite the existing one.\n"
    "  -noBrowse\tDisable browse for file or folder abilities.\n"
    "\n";
const char kSettingsEditorBoxTitle[] = "Pellmar Settings Error";

// Centers a window of at most 800 x 690 in the work area. For 1920 x 1080 that gives x = 560, y =
// 195 and the full size; for null it gives 0, 0, 800, 500. Only the area's size is known here, so
// the position is relative to its top left corner.
MainWindowRect MainWindowRectFor(const SIZE* workArea)
{
    const SIZE area = workArea ? *workArea : SIZE{800, 500};
    const INT width = std::min<INT>(area.cx, 800);
    const INT height = std::min<INT>(area.cy, 690);
    return {(area.cx - width) / 2, (area.cy - height) / 2, width, height};
}

namespace {

// The settings file path as given, made absolute when that can be done.
cpstring FullPathOf(const cpstring& given)
{
    widestring full;
    KvLib::GetFullPathName<KvLib::StatusBase> result{KvLib::WindowsPath(given), full};
    if (result.Failed())
        return given;
    cpstring narrow(GetACP());
    WideToCodePage(full, narrow);
    return narrow;
}

int Run(HINSTANCE instance, LPWSTR commandLine)
{
    // Both handlers go in before any other work so that the whole run is covered by them.
    InstallStructuredExceptionTranslator();
    InstallOutOfMemoryHandler();
    ErrorInfo errors;
    // A failure here ends the program before any settings file is read or written. The collected
    // errors are joined with line breaks into one exception text.
    if (!DuDarRandom::Init(errors)) {
        const DuDarString text = errors.Format("\n");
        throw AException(AnsiText(std::string(text.c_str(), text.size())));
    }
    CmdLine line(commandLine, false, true);
    cpstring file(GetACP());
    // Parameter 1 is the settings file, as the program name comes first on the line. Asking for
    // help wins even when a file is given.
    if (line.IsHelpRequested() || !line.GetParam(1, file, false)) {
        MessageBoxA(nullptr, kSettingsEditorUsage, kSettingsEditorBoxTitle, MB_ICONINFORMATION);
        return 2;
    }
    if (!line.GetParam(1, file, true))
        throw AException(AnsiText("Missing settings file parameter"));
    const cpstring path = FullPathOf(file);
    const bool createNew = line.HasSwitch(AnsiText("createNew"), true);
    line.HasSwitch(AnsiText("noBrowse"), true);  // the browse links are offered either way

    PellmarSettings pellmarSettings(true);
    // The new file is written at once, before the window opens, so an existing file is already
    // replaced even if the user then cancels.
    if (createNew)
        pellmarSettings.Save(KvLib::WindowsPath(path));
    else
        pellmarSettings.Load(KvLib::WindowsPath(path));
    SettingsRoot settings;  // the working tree the windows edit
    ASSERT(pellmarSettings.GetSettings(settings));

    SIZE area{};
    const MainWindowRect rect = MainWindowRectFor(GetWorkAreaSize(area) ? &area : nullptr);
    // These registrations are declared before the main window and so are destroyed after it, in
    // reverse order. The windows can rely on them for as long as the root exists.
    PageWindowsInstalled pages;
    OwnWindowsInstalled ownWindows;  // the event list and client key windows
    PasswordWindowsRegistered passwords;  // the password dialog of password members
    ListPagesRegistered listPages;        // the list pages and their entry editors
    RootWindow root(settings);
    root.ResetWindowState();
    // OK validates and saves before the window ends: a refusal is shown and the edits stay open.
    root.m_onAccept = [&] {
        // The tree is copied back first; if that throws, Save is not reached and the file keeps
        // its contents. The captured locals outlive the modal loop that calls this.
        pellmarSettings.SetSettings(settings);
        pellmarSettings.Save(KvLib::WindowsPath(path));
    };
    HICON smallIcon = nullptr;  // the program carries no icon resources
    HICON bigIcon = nullptr;
    INT x = rect.x, y = rect.y, width = rect.width, height = rect.height;
    return root.RunModal(smallIcon, bigIcon, AnsiText("Pellmar Settings"), x, y, width, height, instance)
               ? 0
               : 1;
}

} // namespace

// Turns whatever Run throws into a message box and exit code 1. By the time the box appears,
// unwinding has already destroyed Run's window and registrations, which is why the box has no
// owner. The second handler takes exceptions not derived from std::exception, which carry no text
// to show.
int SettingsEditorMain(HINSTANCE instance, LPWSTR commandLine)
{
    try {
        return Run(instance, commandLine);
    } catch (const std::exception& failure) {
        MessageBoxA(nullptr, failure.what(), kSettingsEditorBoxTitle, MB_ICONERROR);
    } catch (...) {
        MessageBoxA(nullptr, "Program terminated by unrecognized exception.", kSettingsEditorBoxTitle, MB_ICONERROR);
    }
    return 1;
}
