// Driving the modal event list and key windows in tests: a root window that owns them, steps run in
// turn inside whichever modal loop is running (nested dialogs included), message boxes recorded and
// answered, and the file dialog answered with a path.
#pragma once

#include "ssh2/tallowin/ownwindows/OwnWindowsInstalled.h"
#include "ssh2/tallowin/pages/PageWindows.h"
#include "ssh2/tallowin/pages/RootWindow.h"

#include <message_box_responder.h>
#include <window_layer.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ownwindowtest {

using Step = std::function<void()>;

// Runs body (which runs a modal loop) with the steps run one after the other inside whichever modal
// loop is running (a step may open a nested dialog: the next step runs inside that one). Fails the
// test when not every step ran.
void RunWithSteps(const std::function<void()>& body, std::vector<Step> steps);

// A root window with an OK button (disabled, not modified), the page framework with these windows
// registered, and recorded boxes.
class OwnWindowTest {
public:
    explicit OwnWindowTest(Evaluator& member);
    ~OwnWindowTest();

    // RunWithSteps of member.Show().
    void ShowWith(std::vector<Step> steps);

    // The answers to the next message boxes in order; after them each box gets its default button.
    std::vector<int> boxAnswers;
    std::vector<platform::MessageBoxRequest> boxes;
    // What the next file dialogs answer (nullopt: Cancel), and what they were asked.
    std::vector<std::optional<std::string>> fileAnswers;
    std::vector<platform::FileDialogRequest> fileDialogs;

    bool RootModified() const { return m_root.IsModified() && IsWindowEnabled(m_root.m_okButton); }
    RootWindow& Root() { return m_root; }

private:
    Evaluator& m_member;
    PageWindowsInstalled m_pages;
    OwnWindowsInstalled m_windows;
    RootWindow m_root;
    platform::MessageBoxResponder m_previousBoxes;
    platform::FileDialogResponder m_previousFiles;
};

// A click on a button or notifying static: WM_COMMAND with its id and BN_CLICKED to its parent.
void Click(HWND control);
// A click on a column header of a list view, as the header tells its parent's parent.
void ClickHeader(HWND dialog, HWND listView, int column);
// The texts of a list view row, column by column.
std::vector<std::string> RowTexts(HWND listView, int row, int columns);
std::string TextOf(HWND window);
// The top-level window that has the focus (the dialog a step runs in).
HWND ActiveDialog();

} // namespace ownwindowtest
