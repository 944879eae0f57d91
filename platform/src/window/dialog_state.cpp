// Dialog base units follow Windows: the average width of the 52 Latin letters, rounded, and the font's
// line height; one horizontal dialog unit is a quarter of the first, one vertical unit an eighth of
// the second.
#include "window/dialog_state.h"

#include "kernel/fail.h"

#include <QFontMetrics>

#include <map>

namespace platform::window {
namespace {

std::map<HWND, DialogState>& States()
{
    static std::map<HWND, DialogState> states;
    return states;
}

constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

} // namespace

DialogState* FindDialogState(HWND dialog)
{
    auto& states = States();
    const auto found = states.find(dialog);
    return found == states.end() ? nullptr : &found->second;
}

DialogState& AddDialogState(HWND dialog)
{
    return States()[dialog];
}

void RemoveDialogState(HWND dialog)
{
    States().erase(dialog);
}

QFont DialogFont(const char* face, WORD pointSize)
{
    QFont font(QString::fromUtf8(face && *face ? face : "MS Shell Dlg"));
    const int points = pointSize ? pointSize : 8;
    font.setPixelSize((points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch);
    return font;
}

void MeasureBaseUnits(DialogState& state)
{
    const QFontMetrics metrics(state.font);
    const int letters = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    state.baseUnitX = (letters / 26 + 1) / 2;
    state.baseUnitY = metrics.height();
}

} // namespace platform::window

BOOL WINAPI MapDialogRect(HWND hDlg, LPRECT lpRect)
{
    using namespace platform::window;
    const DialogState* state = FindDialogState(hDlg);
    if (!state)
        return platform::Fail(ERROR_INVALID_WINDOW_HANDLE);
    if (!lpRect)
        return platform::Fail(ERROR_INVALID_PARAMETER);
    auto scale = [](LONG value, int base, int divisor) {
        return static_cast<LONG>((static_cast<long long>(value) * base) / divisor);
    };
    lpRect->left = scale(lpRect->left, state->baseUnitX, 4);
    lpRect->right = scale(lpRect->right, state->baseUnitX, 4);
    lpRect->top = scale(lpRect->top, state->baseUnitY, 8);
    lpRect->bottom = scale(lpRect->bottom, state->baseUnitY, 8);
    return TRUE;
}
