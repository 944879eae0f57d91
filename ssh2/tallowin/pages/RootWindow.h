// RootWindow: the window object of one evaluator tree, over its command-language root. Mode 0 is the
// modal main window (Configuration and Query tabs, OK, Cancel, size grip); mode 1 a modeless entry
// editor window that forwards OK and Cancel to the list page that opened it. The pages come from the
// evaluators; this object holds the window, its tabs, header, console and balloon, and the message
// hooks of the main window. Window failures raise CryptoPP::OS_Error naming the failed call.
#pragma once

#include "foundation/TextClasses.h"
#include "ssh2/tallowin/evaluator/RootEvaluator.h"

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

class SplitterBar;

class RootWindow : public RootEvaluator {
public:
    enum Mode : INT { MainWindow = 0, EntryEditor = 1 };

    explicit RootWindow(Evaluator& top);
    // Destroys the window when it is still open.
    ~RootWindow();

    // The main window, modal; true when it ended with OK. The last window rectangle comes back in
    // x, y, width and height.
    bool RunModal(HICON smallIcon, HICON bigIcon, const cpstring& title, INT& x, INT& y, INT& width, INT& height,
                  HINSTANCE instance);
    INT_PTR RunDialog(HWND parent);
    std::vector<BYTE> BuildWindowTemplate() const;
    // An entry editor's window, modeless; it opens with the focus on the first control of its page.
    void CreateModeless(HWND parent);
    // Clears the window state (see the fields); the top evaluator, title, rectangle, header controls
    // and the title, path and page fonts stay.
    void ResetWindowState();
    // Stores the flag, enables the Load Defaults link, OK only when enabling and modified, then the
    // pages (and the console input of the main window).
    void EnableControls(bool enable);
    // Enables OK and sets the modified flag.
    void MarkModified();
    bool IsModified() const { return m_modified != 0; }

    bool ShowBalloonTip(HWND control, const std::u16string& text, const std::u16string& title);
    bool HideBalloonTip();
    void PositionBalloonTip(HWND control);
    void RefreshTopPage();
    // Commits the pages and ends the window (or forwards IDOK); always false.
    bool OnOK(HWND window, WPARAM wParam, LPARAM lParam);
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    // Configuration tab.
    HWND CreateConfigurationPage(HWND parent, DLGPROC procedure, LPARAM parameter);
    static INT_PTR CALLBACK ConfigurationPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    // evaluatorType 0: a node whose children are asked on demand; 1: a leaf.
    HTREEITEM InsertEvaluator(HTREEITEM parent, const cpstring& text, INT evaluatorType, Evaluator* evaluator);
    // Mode 0: the top evaluator's page; mode 1: the edited evaluator's page, the window sized to it.
    void FillNavigationTree();
    // Mode 1, once the edited evaluator's page exists: the window sized to the page and the label
    // width (and the tree, when shown), within the work area's height, then centred in the work area.
    void FitEntryEditorWindow();
    void SetHeaderTitle(const cpstring& text);
    void SetHeaderPath(const cpstring& text);
    INT SetHeaderDescription(const std::u16string& text, INT width);
    void PlaceHeaderButton();

    // Query tab.
    HWND CreateQueryPage(HWND parent, DLGPROC procedure, LPARAM parameter);
    static INT_PTR CALLBACK QueryPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ConsoleInputProc(HWND input, UINT message, WPARAM wParam, LPARAM lParam);
    void AppendConsoleText(const std::string& text, COLORREF colour, bool bold);
    // Enter on the console input: the line runs as a query or an instruction and is echoed with its answer.
    void RunConsoleLine(const std::string& line);

    // Runs when OK has committed the pages of the main window, before the window ends; a std::exception
    // it raises is shown in a box owned by the window, which stays open.
    std::function<void()> m_onAccept;

    // Window state.
    BYTE m_modified = 0;
    INT m_mode = MainWindow;
    HWND m_ownerWindow = nullptr;
    Evaluator* m_editedEvaluator = nullptr;
    HINSTANCE m_instance = nullptr;
    HWND m_configurationPage = nullptr;
    HWND m_queryPage = nullptr;
    HWND m_window = nullptr;
    HWND m_tabControl = nullptr;
    HWND m_sizeGrip = nullptr;
    HWND m_navigationTree = nullptr;
    HWND m_consoleInput = nullptr;
    HWND m_consoleOutput = nullptr;
    HWND m_okButton = nullptr;
    HWND m_cancelButton = nullptr;
    HWND m_hintBar = nullptr;
    HWND m_balloonTip = nullptr;
    HWND m_balloonControl = nullptr;
    HWND m_headerTitle = nullptr;
    HWND m_headerPath = nullptr;
    HWND m_headerDescription = nullptr;
    HWND m_loadDefaultsLink = nullptr;
    HFONT m_consoleFont = nullptr;
    HFONT m_consoleInputFont = nullptr;
    HFONT m_dialogFont = nullptr;  // not owned
    HFONT m_titleFont = nullptr;
    HFONT m_pathFont = nullptr;
    HFONT m_boldFont = nullptr;
    HFONT m_underlinedFont = nullptr;
    HFONT m_boldUnderlinedFont = nullptr;
    HICON m_smallIcon = nullptr;
    HICON m_bigIcon = nullptr;
    cpstring m_title;
    INT m_rect[4] = {};  // before creation x, y, width, height; afterwards left, top, right, bottom
    SplitterBar* m_splitter = nullptr;
    Evaluator* m_currentPage = nullptr;
    INT m_historyIndex = 0;
    BYTE m_enabled = 1;
    BYTE m_showTree = 1;
    INT m_commonControlsVersion = 0;
    INT m_shellVersion = 0;
    BYTE m_balloonsAvailable = 0;
    BYTE m_comInitialised = 0;
    BYTE m_themesActive = 0;
    std::vector<HWND> m_modelessWindows;
    std::vector<std::string> m_consoleHistory;
    WNDPROC m_savedInputProc = nullptr;

private:
    void OnInitDialog(HWND window);
    void FocusFirstPageControl();
    void CreateFonts();
    void DeleteOwnedFonts();
    void Layout(INT width, INT height);
    INT_PTR OnCommandMessage(WPARAM wParam, LPARAM lParam);
    INT_PTR OnNotifyMessage(NMHDR& header);
    void SelectTab(INT tab);
    // A tab page's WM_INITDIALOG: the root (the creation parameter) in DWL_USER, the themed background.
    static RootWindow& AdoptTabPage(HWND page, LPARAM parameter);
    void WipeConsoleHistory();
};

// The window object of an evaluator's page (the RootWindow its SetRoot gave it); null before that.
RootWindow* RootWindowOf(const Evaluator& evaluator);
// Major × 65536 + minor of a module's "DllGetVersion", 0 without the export; raises when it cannot be loaded.
INT GetDllVersion(const char* name);
