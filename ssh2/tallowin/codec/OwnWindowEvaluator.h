// The base of the members edited in a window of their own (event lists, client key lists) rather
// than on their parent's page. Until the windows join, the page operations keep state only.
#pragma once

#include "ssh2/tallowin/evaluator/Evaluator.h"

class OwnWindowEvaluator : public Evaluator {
public:
    void CreatePage(HWND parent, RootEvaluator* root, const cpstring& title, const cpstring& subtitle, INT x,
                    INT y) override;
    void RefreshControls(INT mode) override;
    void CollectMemberColumns(ColumnTexts& paths, ColumnTexts& captions, const std::string& prefix) override;
    INT GetWindowHeight() override;
    void Resize(INT width, INT height) override;
    void OnAccelerator(UINT commandId) override;
    void OnEnterKey() override;
    void OnLoadDefaults() override;
    // An all-zero rectangle.
    tagRECT* GetWindowRect(tagRECT* rect) override;
    void EnableControls(bool enable) override;
    void UpdateControlStates() override;
    bool HasOwnWindow() const override;
    void OnWindowDestroyed() override;

protected:
    OwnWindowEvaluator() = default;
};
