// Runs a test's steps inside a modal dialog's loop: a get-message hook takes a thread message of its
// own and runs the next step, so each step sees the open dialog and what the previous step's messages
// did to it.
#pragma once

#include <windows.h>
#include <win/window_relations.h>

#include <functional>
#include <string>
#include <vector>

namespace dialogtest {

using Step = std::function<void()>;

class ModalSteps {
public:
    // The steps run once the loop that runs next (the dialog's) takes its first message.
    explicit ModalSteps(std::vector<Step> steps);
    ~ModalSteps();
    ModalSteps(const ModalSteps&) = delete;
    ModalSteps& operator=(const ModalSteps&) = delete;

    std::size_t StepsRun() const { return m_next; }

private:
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);

    std::vector<Step> m_steps;
    std::size_t m_next = 0;
    HHOOK m_hook = nullptr;
};

// Types the characters into the window as WM_CHAR messages.
void TypeText(HWND window, const char* text);
std::string WindowText(HWND window);

} // namespace dialogtest
