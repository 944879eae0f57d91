// MemberMapEvaluator: the evaluator of a settings record described member by member. A record
// keeps its settings in ordinary fields and implements DescribeMembers; defaults, equality with
// defaults, instructions and queries all work from the member map built on first use.
#pragma once

#include "foundation/Exceptions.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/evaluator/MemberInfo.h"

#include <map>
#include <memory>
#include <vector>

class InputParser;

class MemberMapEvaluator : public Evaluator {
public:
    // A copy is a fresh evaluator whatever the source: the record copies its own fields, and
    // the copy's member map is built on first use over the copy's fields.
    MemberMapEvaluator(const MemberMapEvaluator&);
    ~MemberMapEvaluator() override;

    // The member map, described on the first call.
    MemberMap& GetMemberMap();
    // Raises WException when the record has no such member.
    MemberInfo& AccessMemberInfo(const std::u16string& name);

    std::u16string TypeName() const override;
    std::u16string Summary() const override;
    void SetDefaults(bool deep) override;
    bool IsDefault() const override;
    void ProcessInstruction(const std::u16string& instruction, RootEvaluator& root) override;
    void ProcessQuery(const std::u16string& query, RootEvaluator& root, const std::u16string& memberPath,
                      const std::u16string& indent, ExpressionResult& result) override;

    // Page operations: the page itself is built by the installed EvaluatorWindows.
    void ResetWindowState() override;
    void DestroyWindowState() override;
    // Modes 1 and 2 reset the values to defaults first (2: nested records too), then the controls reload.
    void RefreshControls(INT mode) override;
    // ListColumns, paths first.
    void CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions, const std::string& prefix) override;
    bool IsMemberMap() const override;
    bool HasSubPages() const override;
    bool HasHelpText() const override;

    // The columns of the list pages: for every primitive member in member order, and for the members of
    // nested records with their key as prefix, the member's caption (its name when it has none) and its
    // dotted path below prefix.
    void ListColumns(ColumnTexts& titles, ColumnTexts& expressions, const std::string& prefix);

    // Clears the page state below (all but m_confirmWarningHeight) after the base reset; frees no handle.
    void ResetPageState();

    // Called after every successful instruction on the record.
    virtual void OnMembersChanged();
    virtual void DescribeMembers(MemberMap& map) = 0;

protected:
    MemberMapEvaluator();

private:
    MemberMap& Members() const;
    // Instructions: the verb of the table, then a member.
    void SetDefaultsInstruction(InputParser& parser, RootEvaluator& root);
    void MemberInstruction(InputParser& parser, RootEvaluator& root);
    void StoreValue(MemberInfo& member, InputParser& parser);
    void CheckRestrictedValues(const MemberInfo& member, const ExpressionResult& argument, InputParser& parser,
                               RootEvaluator& root);
    void QueryMemberValue(MemberInfo& member, InputParser& parser, ExpressionResult& result);
    // Queries of the table ("?"; "*" and "%", the parser's whole input), with the arguments of
    // ProcessQuery; after them a member path.
    std::u16string DescribeMembersHelp(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                                       const std::u16string& indent);
    std::u16string ListValues(InputParser& parser, RootEvaluator& root, const std::u16string& memberPath,
                              const std::u16string& indent);

    mutable std::unique_ptr<MemberMap> m_memberMap;

public:
    // Page state, kept by the page code.
    struct HelpToggle {
        HWND button = nullptr;
        bool expanded = false;
        HWND helpBox = nullptr;
    };
    std::map<HWND, HelpToggle> m_helpToggles;
    std::map<HWND, Evaluator*> m_nestedLinks;
    std::map<HWND, std::map<INT, DWORD>> m_enumCombos;  // combo box: list index to enumeration value
    std::vector<Evaluator*> m_inlinePages;
    std::vector<HWND> m_separators;
    HWND m_allHelpLink = nullptr;
    HWND m_confirmWarning = nullptr;
    HBRUSH m_backgroundBrush = nullptr;  // owned; deleted by DestroyWindowState
    bool m_allHelpExpanded = false;
    bool m_resetDescendants = false;
    INT m_contentBottom = 0;
    INT m_scrollOffset = 0;
    INT m_confirmWarningHeight = 0;
    INT m_labelWidth = 0;
};

// The part of a "*" or "%" answer that stands for the nested member name: dotted lines for a
// short answer, a With block for three lines or more.
std::u16string DescribeEvaluatorMembers(const std::u16string& query, Evaluator& nested, RootEvaluator& root,
                                        const std::u16string& memberPath, const std::u16string& indent,
                                        const std::u16string& name);
