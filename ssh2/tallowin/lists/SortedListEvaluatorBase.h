// SortedListEvaluatorBase: the evaluator side of every sorted list, whatever its element type. It
// answers the first operations of the evaluator interface and runs the list language: instructions
// and queries that address the list, its pending 'New' entry, an entry by id, the first entry that
// satisfies a test, or all entries, and the "*" and "%" answers that write the list back as
// instructions. It reaches the entries only through the model operations that
// SortedListEvaluator<T> implements; every refusal is an EvaluationErr.
#pragma once

#include "ssh2/tallowin/evaluator/Evaluator.h"

#include <windows.h>

#include <memory>
#include <string>

class InputParser;
class RootEvaluator;

class SortedListEvaluatorBase : public Evaluator {
public:
    std::u16string TypeName() const override;
    // "1 entry", else the count and " entries"; the pending entry is not counted.
    std::u16string Summary() const override;
    // ResetToDefaults; the argument is not used.
    void SetDefaults(bool deep) override;
    // With m_hasDefaultEntry: exactly one entry and its element is default; otherwise no entry.
    bool IsDefault() const override;
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;
    void ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string& memberPath,
                      const std::u16string& indent, ExpressionResult& result) override;

    // Page operations: the list page is built by the installed EvaluatorWindows; modes 1 and 2 reset
    // the list to its defaults first.
    void RefreshControls(INT mode) override;

    // The model, as the language uses it; SortedListEvaluator<T> gives each its contract.
    virtual DWORD EntryCount() const = 0;
    virtual DWORD EntryIdAt(DWORD index) const = 0;
    virtual Evaluator* ElementAt(DWORD index) const = 0;
    virtual DWORD IndexOf(DWORD id) const = 0;
    virtual void EraseEntry(DWORD index) = 0;
    virtual void DeleteAll() = 0;
    virtual DWORD PendingId() const = 0;
    virtual Evaluator* PendingElement() const = 0;
    virtual Evaluator* CreateNew() = 0;
    virtual DWORD CreateNewWithId(DWORD id) = 0;
    virtual void DiscardNew() = 0;
    virtual DWORD CommitNew() = 0;
    virtual DWORD ResetToDefaults() = 0;

    // What became of a listed entry that processed an instruction.
    struct EntryOutcome {
        LONG reposition;  // RepositionEntry's result
        DWORD keptNewId;  // when the entry no longer fitted while another entry was pending: that
                          // entry's id, the change being undone; otherwise 0
    };
    virtual EntryOutcome ProcessOnEntry(DWORD index, const std::u16string& instruction, RootEvaluator& root) = 0;

    // The entry editor's model side, as the list page uses it (SortedListEvaluator<T> gives each its
    // contract). The edited element is an entry's element or the pending element, never owned.
    virtual Evaluator* EditedElement() const = 0;
    // element becomes the edited element and its copy the backup; null ends the edit.
    virtual void SetEditedElement(Evaluator* element) = 0;
    // The edited element gets the backup's values back.
    virtual void RestoreEditedElement() = 0;
    // The index of the entry whose element is element, or DuDarNotFound's value.
    virtual DWORD IndexOfElement(const Evaluator* element) const = 0;
    // Inserts the pending entry (InsertEntry: clash, id and sort tests); its result.
    virtual DWORD InsertPending() = 0;
    // True when another entry clashes with the edited element (element types with a unique
    // constraint only).
    virtual bool EditedElementClashes() const = 0;
    // True when another entry is equal in sort order to the edited element.
    virtual bool EditedElementSortsEqual() const = 0;
    // Re-sorts the edited entry at m_editedIndex; the result of RepositionEntry. An entry that had to
    // leave the list is back with its backed-up values or, when even that failed, it is the pending
    // entry.
    virtual LONG RepositionEditedEntry() = 0;

    // Clears the page and editor state; the pending entry is model state and stays.
    void ResetWindowState() override;

    // When set, the default content of the list is one entry with a default element.
    bool m_hasDefaultEntry = false;

    // The list page and its entry editor, kept by the window layer.
    enum class EditorMode { None, Editing, Adding };
    EditorMode m_editorMode = EditorMode::None;
    // The entry editor's window object over this list, made by the window layer on the first Add or
    // Edit and deleted by the function it gives with it.
    std::unique_ptr<RootEvaluator, void (*)(RootEvaluator*)> m_editor{nullptr, nullptr};
    DWORD m_editedIndex = 0;  // the index in the entries of the entry being edited
    HWND m_addButton = nullptr;
    HWND m_removeButton = nullptr;
    HWND m_editButton = nullptr;
    HWND m_listView = nullptr;
    INT m_editedRow = -1;           // the list-view row of the entry being edited
    NMHEADERA m_lastColumnClick{};  // the last left click on a column header; hwndFrom null: never sorted

protected:
    SortedListEvaluatorBase() = default;

private:
    // Instructions: the verbs of the table, then an entry by id and the first entry a test matches.
    void SetDefaultsInstruction(InputParser& parser, RootEvaluator& root);
    void ClearInstruction(InputParser& parser, RootEvaluator& root);
    void EraseInstruction(InputParser& parser, RootEvaluator& root);
    void CreateNewWithIdInstruction(InputParser& parser, RootEvaluator& root);
    void NewInstruction(InputParser& parser, RootEvaluator& root);
    void NewCommitInstruction(InputParser& parser, RootEvaluator& root);
    void NewClearInstruction(InputParser& parser, RootEvaluator& root);
    void AllInstruction(InputParser& parser, RootEvaluator& root);
    void IdInstruction(InputParser& parser, RootEvaluator& root);
    void MatchInstruction(InputParser& parser, RootEvaluator& root);
    // The entry at index processes instruction, then CheckAfterInstruction.
    LONG RunOnEntry(DWORD index, const std::u16string& instruction, const std::u16string& quoted,
                    RootEvaluator& root);
    // The re-examination of the entry with id after it processed an instruction: RepositionInPlace
    // or RepositionMoved; an entry that no longer fits throws, quoting quoted.
    static LONG CheckAfterInstruction(const std::u16string& quoted, DWORD id, const EntryOutcome& outcome);

    // Queries: the verbs of the table (with the arguments of ProcessQuery), then an entry by id and
    // the first entry a test matches.
    void HelpQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                   const std::u16string& indent, ExpressionResult& result);
    void WriteBackQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                        const std::u16string& indent, ExpressionResult& result);
    void CountQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                    const std::u16string& indent, ExpressionResult& result);
    void NewQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                  const std::u16string& indent, ExpressionResult& result);
    void AllQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                  const std::u16string& indent, ExpressionResult& result);
    void IdQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                 ExpressionResult& result);
    void MatchQuery(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                    ExpressionResult& result);

    // Index of the first entry whose element satisfies test, or DuDarNotFound's value.
    DWORD FindMatch(const std::u16string& test, RootEvaluator& root) const;
    Evaluator& CreatedNew(InputParser& parser);
};
