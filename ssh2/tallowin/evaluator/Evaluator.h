// Evaluator: the interface of every settings node. One object holds (or is) a settings value,
// answers the command language (slots 1 to 6) and runs the editor page that shows it (slots 7 to
// 33). The page operations that have no base body are supplied by each concrete evaluator; the
// base bodies here only keep the window state. Command-language failures raise EvaluationErr and
// leave values already changed as they are.
#pragma once

#include "foundation/TextClasses.h"

#include <windows.h>

#include <string>
#include <vector>

class ExpressionResult;
class RootEvaluator;
struct tagRECT;

// Texts of the member columns of the list editors (narrow, ANSI code page).
using ColumnTexts = std::vector<std::string>;

class Evaluator {
public:
    Evaluator(const Evaluator&) = delete;
    virtual ~Evaluator() = default;

    // Copies the texts (title and subtitle by their characters) and the window state.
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
    virtual void ResetWindowState();
    virtual void DestroyWindowState();
    virtual void SetRoot(RootEvaluator* root, DWORD cookie);
    virtual void CreatePage(HWND parent, RootEvaluator* root, const cpstring& title,
                            const cpstring& subtitle, INT x, INT y) = 0;
    // mode 0 reloads the controls; 1 resets this page to defaults first; 2 every descendant too.
    virtual void RefreshControls(INT mode) = 0;
    virtual void CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions,
                                      const std::string& prefix) = 0;
    virtual INT GetWindowHeight() = 0;
    virtual void Hide();
    virtual void Show();
    virtual void Resize(INT width, INT height) = 0;
    virtual void OnAccelerator(UINT commandId) = 0;
    virtual void OnEnterKey() = 0;
    virtual void OnLoadDefaults() = 0;
    virtual tagRECT* GetWindowRect(tagRECT* rect) = 0;
    virtual void SetParentWindow(HWND parent);
    virtual void EnableControls(bool enable) = 0;
    virtual bool IsMemberMap() const;
    virtual bool HasSubPages() const;
    virtual void UpdateControlStates() = 0;
    virtual bool HasHelpText() const;
    virtual void ArrangeControls();
    virtual bool HasOwnWindow() const;
    virtual INT GetLabelWidth();
    virtual bool CommitControls();
    virtual void OnWindowDestroyed() = 0;
    virtual bool OnCommand(UINT message, WPARAM wParam, LPARAM lParam);
    virtual INT OnNotify(UINT message, WPARAM wParam, LPARAM lParam);

    std::u16string m_headerText;
    cpstring m_title;
    cpstring m_subtitle;

    // Window state, owned by the page code; ResetWindowState clears it.
    DWORD m_parented = 0;
    RootEvaluator* m_root = nullptr;
    DWORD m_rootCookie = 0;
    DWORD m_layoutTop = 0;
    HWND m_hwnd = nullptr;
    DWORD m_layoutHeight = 0;
    HTREEITEM m_treeItem = nullptr;
    DWORD m_layoutWidth = 0;
    BYTE m_visible = 1;

protected:
    Evaluator();

private:
    void ClearWindowState();
};
