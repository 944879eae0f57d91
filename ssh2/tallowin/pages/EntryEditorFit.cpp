// The size of an entry editor window, from the page it shows.
#include "ssh2/tallowin/pages/RootWindow.h"

#include "ssh2/tallowin/evaluator/Evaluator.h"
#include "ssh2/tallowin/support/window/WindowPlacement.h"

#include <win/system_metrics.h>

#include <algorithm>

namespace {

constexpr INT kMinimumEditorHeight = 450;
constexpr INT kEditorWidthBeyondLabels = 572;
constexpr INT kWidthWithoutTree = 180;

} // namespace

// Does nothing outside entry editor mode, or before both the edited evaluator and the window
// exist.
void RootWindow::FitEntryEditorWindow()
{
    if (m_mode != EntryEditor || !m_editedEvaluator || !m_window)
        return;
    const INT page = m_editedEvaluator->GetWindowHeight();
    const INT caption = GetSystemMetrics(SM_CYSIZE);
    SIZE area{};
    // An unreadable work area sets no limit.
    const bool pageFits = !GetWorkAreaSize(area) || area.cy >= caption + page + 150;
    // A page of 500 with a caption of 25 gives 645 if the work area is at least 675 high; an area
    // of 600 gives 570. The result is never below 450.
    const INT height = std::max(pageFits ? page + caption + 120 : area.cy - 30, kMinimumEditorHeight);
    // The tree's width counts even when it is hidden; the fixed deduction is then taken off.
    const INT width = GetWindowWidth(m_navigationTree) + m_editedEvaluator->GetLabelWidth() +
                      kEditorWidthBeyondLabels - (m_showTree ? 0 : kWidthWithoutTree);
    SetWindowPos(m_window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
    CenterWindow(m_window, CenterOnWorkArea);
}
