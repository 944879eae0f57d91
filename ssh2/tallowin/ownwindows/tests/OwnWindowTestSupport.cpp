/*
 * Lets a test act on a modal window from inside its message loop. RunWithSteps posts a thread
 * message, a message hook runs one step for each such message, and the body returns once a step
 * has closed the window. OwnWindowTest gives the tested member a stand-alone root and answers
 * message boxes and file dialogs from queues, recording each request. One global pointer holds the
 * running script, so scripts cannot be nested.
 */
#include "OwnWindowTestSupport.h"

#include <win/window_relations.h>

#include <gtest/gtest.h>

namespace ownwindowtest {
namespace {

constexpr UINT kStepMessage = WM_APP + 78;

struct Script {
    std::vector<Step> steps;
    std::size_t next = 0;
};
Script* g_script = nullptr;

// The next step's message is posted before the step runs, so that a step which opens a nested modal
// dialog finds it in that dialog's loop.
LRESULT CALLBACK StepHook(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* message = reinterpret_cast<const MSG*>(lParam);
    // The hook also sees messages that are only peeked at and left in the queue. Accepting just
    // PM_REMOVE keeps one message from running two steps.
    if (code >= 0 && wParam == PM_REMOVE && message && !message->hwnd && message->message == kStepMessage &&
        g_script && g_script->next < g_script->steps.size()) {
        // The index moves on before the step runs, so a loop opened inside the step continues with
        // the following one.
        Step step = g_script->steps[g_script->next++];
        if (g_script->next < g_script->steps.size())
            PostMessageA(nullptr, kStepMessage, 0, 0);
        step();
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

OwnWindowTest::OwnWindowTest(Evaluator& member) : m_member(member), m_root(member)
{
    m_root.m_window = CreateWindowExA(0, "STATIC", "root", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr,
                                      nullptr, nullptr);
    // Starts disabled, like the OK button of an unmodified window.
    m_root.m_okButton = CreateWindowExA(0, "Button", "OK", WS_CHILD | WS_VISIBLE | WS_DISABLED, 5, 5, 50, 20,
                                        m_root.m_window, nullptr, nullptr, nullptr);
    m_root.m_balloonsAvailable = 1;
    member.SetRoot(&m_root, reinterpret_cast<UINT_PTR>(&m_root));
    m_previousBoxes = platform::SetMessageBoxResponder([this](const platform::MessageBoxRequest& request) {
        boxes.push_back(request);
        // The request is already recorded, so the first one has size 1 and takes boxAnswers[0].
        // Once the answers run out the default button is used, and a file dialog counts as
        // cancelled.
        if (boxes.size() <= boxAnswers.size())
            return boxAnswers[boxes.size() - 1];
        return request.defaultButton;
    });
    m_previousFiles = platform::SetFileDialogResponder([this](const platform::FileDialogRequest& request) {
        fileDialogs.push_back(request);
        if (fileDialogs.size() <= fileAnswers.size())
            return fileAnswers[fileDialogs.size() - 1];
        return std::optional<std::string>();
    });
}

OwnWindowTest::~OwnWindowTest()
{
    // The responders capture this, so the previous ones must be back before the object is gone.
    // Destroying the root window also destroys its OK button.
    platform::SetFileDialogResponder(m_previousFiles);
    platform::SetMessageBoxResponder(m_previousBoxes);
    m_member.SetRoot(nullptr, 0);
    DestroyWindow(m_root.m_window);
}

void RunWithSteps(const std::function<void()>& body, std::vector<Step> steps)
{
    Script script{std::move(steps)};
    g_script = &script;
    HHOOK hook = SetWindowsHookExA(WH_GETMESSAGE, StepHook, nullptr, GetCurrentThreadId());
    if (!script.steps.empty())
        PostMessageA(nullptr, kStepMessage, 0, 0);
    body();
    UnhookWindowsHookEx(hook);
    g_script = nullptr;
    MSG left{};
    // Removes a step message left over when the window closed early, which would otherwise start a
    // step of the next script.
    while (PeekMessageA(&left, nullptr, kStepMessage, kStepMessage, PM_REMOVE)) {
    }
    EXPECT_EQ(script.next, script.steps.size()) << "the window closed before every step ran";
}

void OwnWindowTest::ShowWith(std::vector<Step> steps)
{
    RunWithSteps([this] { m_member.Show(); }, std::move(steps));
}

// Sends the command a real click would cause, without needing the mouse or a visible window. It
// also works for the static links, because STN_CLICKED and BN_CLICKED are both 0.
void Click(HWND control)
{
    ASSERT_NE(control, nullptr);
    SendMessageA(GetParent(control), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(control), BN_CLICKED),
                 reinterpret_cast<LPARAM>(control));
}

// Imitates the header's notification and sends it straight to the dialog, since a header reports
// to its list view.
void ClickHeader(HWND dialog, HWND listView, int column)
{
    NMHEADERA click{};
    click.hdr.hwndFrom = ListView_GetHeader(listView);
    click.hdr.idFrom = 0;
    click.hdr.code = HDN_ITEMCLICK;
    click.iItem = column;
    click.iButton = 0;
    SendMessageA(dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&click));
}

std::vector<std::string> RowTexts(HWND listView, int row, int columns)
{
    std::vector<std::string> texts;
    for (int column = 0; column < columns; ++column) {
        char text[260] = {};
        ListView_GetItemText(listView, row, column, text, sizeof text);
        texts.emplace_back(text);
    }
    return texts;
}

std::string TextOf(HWND window)
{
    char text[512] = {};
    GetWindowTextA(window, text, sizeof text);
    return text;
}

HWND ActiveDialog()
{
    return GetForegroundWindow();
}

} // namespace ownwindowtest
