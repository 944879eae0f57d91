// Evaluator: the interface of every settings node. One object holds (or is) a settings value,
// answers the command language and runs the editor page that shows it. The page operations reach
// the windows through the EvaluatorWindows that the editor's window library installs; without it
// no page exists and they act on nothing. Command-language failures raise EvaluationErr and leave
// values already changed as they are.
#pragma once

#include "foundation/TextClasses.h"

#include <windows.h>

#include <string>
#include <vector>

class ExpressionResult;
class RootEvaluator;

// Texts of the member columns of the list editors (narrow, ANSI code page).
using ColumnTexts = std::vector<std::string>;

class Evaluator {
public:
    Evaluator(const Evaluator&) = delete;
    virtual ~Evaluator() = default;

    // Copies the texts (caption and path by their characters) and the window state.
    Evaluator& operator=(const Evaluator& other);

    // Command language.
    virtual std::u16string TypeName() const = 0;
    virtual std::u16string Summary() const = 0;
    // deep false resets only this node's own primitive values; deep true also nested nodes.
    virtual void SetDefaults(bool deep) = 0;
    virtual bool IsDefault() const = 0;
    // instruction: trimmed, not empty, relative to this node.
    virtual void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) = 0;
    // memberPath: this node's dotted path from the top; indent: put before every answer line.
    virtual void ProcessQuery(const std::u16string& query, RootEvaluator& root,
                              const std::u16string& memberPath, const std::u16string& indent,
                              ExpressionResult& result) = 0;

    // Page operations.
    // Clears the window state; destroys no window (called after the page is gone, and by every constructor).
    virtual void ResetWindowState();
    // Called when the page window has been destroyed.
    virtual void DestroyWindowState();
    // root: the window object that shows this evaluator; cookie: handed on unchanged to nested evaluators.
    virtual void SetRoot(RootEvaluator* root, UINT_PTR cookie);
    // Creates the page (hidden) and its tree item, and the pages of nested records and lists.
    virtual void CreateWindow(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                              HWND parentWindow, Evaluator* parent);
    // mode 0 reloads the controls; 1 resets this page to defaults first; 2 every descendant too.
    virtual void RefreshControls(INT mode);
    virtual void CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions, const std::string& prefix);
    virtual INT GetWindowHeight();
    virtual void Hide();
    // Places the page in the Configuration tab of m_root and shows it, with the header.
    virtual void Show();
    virtual void Resize(INT width, INT height);
    // Page commands 2, 3 and 4 of the main window's accelerators.
    virtual void OnButton(UINT command);
    virtual void OnEnterKey();
    virtual void OnLoadDefaults(UINT notifyCode);
    virtual RECT* GetWindowRect(RECT* rect);
    // m_inline := 1, and the window becomes the parent of the page.
    virtual void SetParentWindow(HWND parent);
    virtual void EnableControls(bool enable);
    virtual bool IsMemberMap() const;
    virtual bool HasSubPages() const;
    virtual void UpdateControlStates();
    virtual bool HasHelpText() const;
    virtual void ToggleAllHelp(bool expand);
    virtual bool HasOwnWindow() const;
    virtual INT GetLabelWidth();
    // Re-checks every control as final input; false stops OK.
    virtual bool CommitControls();
    virtual bool QueryClose();
    virtual bool OnCommand(HWND window, WPARAM wParam, LPARAM lParam);
    virtual INT OnNotify(HWND window, WPARAM controlId, NMHDR* header);

    // The page window from an in-memory template (child, clip children, vertical scroll, tab stop,
    // control, no-fail create; a static edge when withEdge), stored in m_hWnd. Raises CryptoPP::OS_Error
    // "CreateDialogIndirectParam call failed" on failure.
    HWND CreatePageDialog(HWND parent, DLGPROC procedure, LPARAM parameter, bool withEdge);

    // Texts of the page: the description shown with it (the help text of the member through which the
    // parent reaches it), the caption (tree item and header title) and the dotted member path.
    std::u16string m_description;
    cpstring m_caption;
    cpstring m_path;

    // Window state, owned by the page code; ResetWindowState clears it.
    INT m_inline = 0;  // 1 while the page is embedded in its parent's page
    RootEvaluator* m_root = nullptr;
    UINT_PTR m_rootCookie = 0;
    HWND m_splitterWindow = nullptr;
    HWND m_hWnd = nullptr;
    HFONT m_font = nullptr;  // not owned
    HTREEITEM m_treeItem = nullptr;
    Evaluator* m_parent = nullptr;
    bool m_enabled = true;

protected:
    Evaluator();

private:
    void ClearWindowState();
};
