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
    // Called when the page window has been destroyed, after OnWindowDestroyed.
    virtual void DestroyWindowState();
    // root: the window object that shows this evaluator; cookie: handed on unchanged to nested evaluators.
    virtual void SetRoot(RootEvaluator* root, UINT_PTR cookie);
    // Creates the page (hidden) and its tree item, and the pages of nested records and lists;
    // caption and path become m_title and m_subtitle.
    virtual void CreatePage(HTREEITEM parentItem, const cpstring& caption, const cpstring& path, bool inlinePage,
                            HWND parentWindow, Evaluator* parent);
    // mode 0 reloads the controls; 1 resets this page to defaults first; 2 every descendant too.
    virtual void RefreshControls(INT mode);
    virtual void CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions, const std::string& prefix);
    virtual INT GetWindowHeight();
    virtual void Hide();
    // Places the page in the Configuration tab of m_root and shows it, with the header.
    virtual void Show();
    virtual void Resize(INT width, INT height);
    // The main window's accelerator commands that are not its own (page commands 2, 3 and 4).
    virtual void OnAccelerator(UINT command);
    virtual void OnEnterKey();
    virtual void OnLoadDefaults(UINT notifyCode);
    virtual RECT* GetWindowRect(RECT* rect);
    // m_parented := 1, and the window becomes the parent of the page.
    virtual void SetParentWindow(HWND parent);
    virtual void EnableControls(bool enable);
    virtual bool IsMemberMap() const;
    virtual bool HasSubPages() const;
    virtual void UpdateControlStates();
    virtual bool HasHelpText() const;
    // Layout of the page inside the main window; the base does nothing.
    virtual void ArrangeControls();
    virtual bool HasOwnWindow() const;
    virtual INT GetLabelWidth();
    // Re-checks every control as final input; false stops OK.
    virtual bool CommitControls();
    // Called when the page window receives its destroy message, before DestroyWindowState.
    virtual void OnWindowDestroyed();
    virtual bool OnCommand(HWND window, WPARAM wParam, LPARAM lParam);
    virtual INT OnNotify(HWND window, WPARAM controlId, NMHDR* header);

    // The page window from an in-memory template (child, clip children, vertical scroll, tab stop,
    // control, no-fail create; a static edge when withEdge), stored in m_hwnd. Raises CryptoPP::OS_Error
    // "CreateDialogIndirectParam call failed" on failure.
    HWND CreatePageDialog(HWND parent, DLGPROC procedure, LPARAM parameter, bool withEdge);

    // Texts of the page header: the text block (the help text of the member through which the parent
    // reaches the page), the first label (the caption, also the tree item's text) and the second label
    // (the dotted member path).
    std::u16string m_headerText;
    cpstring m_title;
    cpstring m_subtitle;

    // Window state, owned by the page code; ResetWindowState clears it.
    INT m_parented = 0;  // 1 once SetParentWindow embedded the page in its parent's page
    RootEvaluator* m_root = nullptr;
    UINT_PTR m_rootCookie = 0;
    HWND m_splitterWindow = nullptr;
    HWND m_hwnd = nullptr;
    HFONT m_font = nullptr;  // not owned
    HTREEITEM m_treeItem = nullptr;
    Evaluator* m_parent = nullptr;
    bool m_visible = true;  // the page's controls enabled and its tree item selectable

protected:
    Evaluator();

private:
    void ClearWindowState();
};
