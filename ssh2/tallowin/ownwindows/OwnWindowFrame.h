// The parts that the event list window and the client key windows share: the root window they
// belong to, running a serialised template modally, the size grip, the sizing corner and the size
// taken from the work area. Window failures raise CryptoPP::OS_Error (RaiseWindowError).
#pragma once

#include "ssh2/tallowin/support/window/DialogTemplate.h"

#include <windows.h>

#include <vector>

class Evaluator;
class OwnWindowEvaluator;
class RootWindow;

// The root window that shows the member (its SetRoot); null before that.
RootWindow* OwnerRoot(const Evaluator& member);
// The root's window and instance, null without a root.
HWND OwnerWindow(const Evaluator& member);
HINSTANCE OwnerInstance(const Evaluator& member);
// Enables the root's OK button and sets its modified flag.
void MarkRootModified(const Evaluator& member);
// The root's enabled flag (true without a root).
bool RootEnabled(const Evaluator& member);
// The root's balloons-available flag (false without a root).
bool RootOffersBalloons(const Evaluator& member);

// A template with a font of the given size and face, a caption and no items yet.
DialogTemplate OwnWindowTemplate(DWORD style, WORD width, WORD height, WORD pointSize, const char* face,
                                 const cpstring& caption);
void AddTemplateItem(DialogTemplate& dialog, const char* className, const char* text, DWORD style, DWORD exStyle,
                     WORD x, WORD y, WORD width, WORD height, WORD id);
std::vector<BYTE> SerializeTemplate(DialogTemplate& dialog);

// CreatePage of a member with a window of its own: the caption, path and parent kept, the templates replaced.
void KeepWindowTemplates(OwnWindowEvaluator& member, const cpstring& caption, const cpstring& path, Evaluator* parent,
                         std::vector<std::vector<BYTE>> templates);
// Runs the member's first template modally, owned by its root's window, with the member (an
// Evaluator*) as the creation parameter. When it ends, by a result or an exception, closed forgets the
// window's controls and the member's window handle is cleared.
INT_PTR RunOwnWindow(OwnWindowEvaluator& member, DLGPROC procedure, void (*closed)(const Evaluator& member));

// DialogBoxIndirectParamA of the bytes; raises "DialogBoxIndirect call failed" when it gives -1.
INT_PTR RunTemplateModal(HINSTANCE instance, const std::vector<BYTE>& bytes, HWND owner, DLGPROC procedure,
                         LPARAM parameter);

// The window's font (WM_GETFONT); raises "WM_GETFONT message returned invalid font handle" without one.
HFONT RequireWindowFont(HWND window);
// A child window; raises "CreateWindow call failed" when it cannot be made.
HWND CreateChild(HWND parent, HINSTANCE instance, const char* className, const char* text, DWORD style, int x, int y,
                 int width, int height, WORD id);
// Adds a report-view column with its title, alignment (LVCFMT_...) and pixel width.
void InsertColumn(HWND listView, int index, const char* title, int format, int width);
// The 15 x 15 size grip at 0, 0, painted as one.
HWND CreateSizeGrip(HWND window, HINSTANCE instance);

// The dialog procedure of a window of its own. The creation parameter is the member (an Evaluator*),
// kept in DWL_USER; WM_INITDIALOG without one raises CryptoPP::InvalidArgument with missingMember, and
// messages before it are left to the dialog manager. WM_INITDIALOG runs init; WM_SIZE with a size,
// WM_NOTIFY (its answer as the message result) and WM_COMMAND go to the member's Resize, OnNotify and
// OnCommand; WM_NCHITTEST answers the sizing corner.
INT_PTR OwnWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, const char* missingMember,
                      void (*init)(Evaluator& member, HWND window));

// WM_NCHITTEST: within 20 pixels of both the right and the bottom edge of the window rectangle the
// answer is HTBOTTOMRIGHT (set as the dialog's message result) and true; otherwise false.
bool AnswerSizingCorner(HWND window, LPARAM point);

// Sizes the window, without moving it, to whole hundredths of the work area times the percentages
// (800 x 500 when the work area cannot be read), then centres it on the work area.
void SizeToWorkArea(HWND window, int widthPercent, int heightPercent);
// Resizes the window, without moving it, to a size in the dialog's dialog units.
bool SizeWindowInDialogUnits(HWND dialog, HWND window, int width, int height);

// A window's text in the ANSI code page, and the same for a UTF-8 text.
std::string WindowTextOf(HWND window);
std::string Utf8ToAnsi(const std::string& text);
std::string AnsiToUtf8(const std::string& text);
