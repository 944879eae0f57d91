// MemberMapEvaluator: the evaluator of a settings record described member by member. A record
// keeps its settings in ordinary fields and implements DescribeMembers; defaults, equality with
// defaults, instructions and queries all work from the member map built on first use.
#pragma once

#include "foundation/Exceptions.h"
#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/evaluator/MemberInfo.h"

#include <memory>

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

    // Page operations: the window layer supplies the page; until then the page has no controls.
    void CreatePage(HWND parent, RootEvaluator* root, const cpstring& title, const cpstring& subtitle, INT x,
                    INT y) override;
    void RefreshControls(INT mode) override;
    void CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions, const std::string& prefix) override;
    INT GetWindowHeight() override;
    void Resize(INT width, INT height) override;
    void OnAccelerator(UINT commandId) override;
    void OnEnterKey() override;
    void OnLoadDefaults() override;
    tagRECT* GetWindowRect(tagRECT* rect) override;
    void EnableControls(bool enable) override;
    bool IsMemberMap() const override;
    void UpdateControlStates() override;
    void OnWindowDestroyed() override;

    // Called after every successful instruction on the record.
    virtual void OnMembersChanged();
    virtual void DescribeMembers(MemberMap& map) = 0;

protected:
    MemberMapEvaluator();

private:
    MemberMap& Members() const;
    void StoreValue(MemberInfo& member, InputParser& parser);
    void CheckRestrictedValues(const MemberInfo& member, const ExpressionResult& argument, InputParser& parser,
                               RootEvaluator& root);
    void QueryMemberValue(MemberInfo& member, InputParser& parser, ExpressionResult& result);
    std::u16string DescribeMembersHelp(InputParser& parser);
    std::u16string ListValues(const std::u16string& query, InputParser& parser, RootEvaluator& root,
                              const std::u16string& memberPath, const std::u16string& indent);

    mutable std::unique_ptr<MemberMap> m_memberMap;
};

// The part of a "*" or "%" answer that stands for the nested member name: dotted lines for a
// short answer, a With block for three lines or more.
std::u16string DescribeEvaluatorMembers(const std::u16string& query, Evaluator& nested, RootEvaluator& root,
                                        const std::u16string& memberPath, const std::u16string& indent,
                                        const std::u16string& name);
