// The dialog manager's walks over a dialog's controls: the tab order (into containers and out), the
// groups of the arrow keys and the controls that mnemonics name.
#include "window/dialog_navigation.h"

#include "window/window_class.h"
#include "window/window_table.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

namespace platform::window {
namespace {

constexpr std::size_t kLongestWalk = 4096;

// A child window, enabled and shown (a hidden container's controls are never reached; a window the
// dialog owns is none of its controls).
bool IsUsable(const WindowObject& window)
{
    return (window.style & WS_CHILD) && !(window.style & WS_DISABLED) && window.widget && !window.widget->isHidden();
}

bool IsTabStop(HWND handle)
{
    const WindowObject* window = PeekWindowObject(handle);
    return window && (window->style & WS_TABSTOP) && IsUsable(*window);
}

// A child whose controls the dialog manager's keys go through as if they were the dialog's own.
bool IsContainer(const WindowObject& window)
{
    return (window.exStyle & WS_EX_CONTROLPARENT) && IsUsable(window) && !window.children.empty();
}

HWND EndChild(const WindowObject& parent, bool backwards)
{
    return parent.children.empty() ? nullptr : backwards ? parent.children.back() : parent.children.front();
}

// The sibling after (or before) the window; null at the end of its parent's children.
HWND Beside(const WindowObject& window, bool backwards)
{
    const WindowObject* parent = PeekWindowObject(window.parent);
    if (!parent)
        return nullptr;
    const auto& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), window.handle);
    if (at == siblings.end())
        return nullptr;
    if (backwards)
        return at == siblings.begin() ? nullptr : *(at - 1);
    return at + 1 == siblings.end() ? nullptr : *(at + 1);
}

// The control after (or before) `at` in the dialog's order, round the dialog; from the start (or the
// end) when `at` is null. Containers are gone through, never answered.
HWND StepInOrder(HWND dialog, const WindowObject& root, const WindowObject* at, bool backwards)
{
    HWND next = at ? Beside(*at, backwards) : EndChild(root, backwards);
    while (!next && at && at->parent != dialog) {
        at = PeekWindowObject(at->parent);
        next = at ? Beside(*at, backwards) : nullptr;
    }
    if (!next)
        next = EndChild(root, backwards);
    for (const WindowObject* inner = PeekWindowObject(next); inner && IsContainer(*inner); inner = PeekWindowObject(next))
        next = EndChild(*inner, backwards);
    return next;
}

const WindowObject* StartOfWalk(HWND dialog, HWND from)
{
    return from && IsChild(dialog, from) ? PeekWindowObject(from) : nullptr;
}

// Whether the text marks the key as its mnemonic: the character after the first single "&".
bool MarksKey(const std::string& text, char key)
{
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != '&')
            continue;
        if (text[i + 1] == '&') {
            ++i;
            continue;
        }
        return std::toupper(static_cast<unsigned char>(text[i + 1])) == std::toupper(static_cast<unsigned char>(key));
    }
    return false;
}

bool HasMnemonic(const WindowObject& window, char key)
{
    if (!IsUsable(window))
        return false;
    const LRESULT code = SendMessageA(window.handle, WM_GETDLGCODE, 0, 0);
    if ((code & DLGC_STATIC) && (window.style & SS_NOPREFIX))
        return false;
    std::string text(static_cast<std::size_t>(GetWindowTextLengthA(window.handle)) + 1, '\0');
    text.resize(static_cast<std::size_t>(GetWindowTextA(window.handle, text.data(), static_cast<int>(text.size()))));
    return MarksKey(text, key);
}

} // namespace

HWND NextTabStop(HWND dialog, HWND from, bool backwards)
{
    const WindowObject* root = PeekWindowObject(dialog);
    if (!root)
        return nullptr;
    const WindowObject* at = StartOfWalk(dialog, from);
    for (std::size_t step = 0; step < kLongestWalk; ++step) {
        const HWND next = StepInOrder(dialog, *root, at, backwards);
        if (!next || next == from)
            return IsTabStop(from) ? from : nullptr;
        if (IsTabStop(next))
            return next;
        at = PeekWindowObject(next);
    }
    return nullptr;
}

std::vector<HWND> GroupOf(HWND control)
{
    const WindowObject* window = PeekWindowObject(control);
    const WindowObject* parent = window ? PeekWindowObject(window->parent) : nullptr;
    if (!parent)
        return {control};
    const std::vector<HWND>& siblings = parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return {control};
    auto startsGroup = [](HWND handle) {
        const WindowObject* sibling = PeekWindowObject(handle);
        return sibling && (sibling->style & WS_GROUP);
    };
    auto first = at;
    while (first != siblings.begin() && !startsGroup(*first))
        --first;
    auto end = first + 1;
    while (end != siblings.end() && !startsGroup(*end))
        ++end;
    return {first, end};
}

HWND NextGroupItem(HWND from, bool backwards)
{
    const std::vector<HWND> group = GroupOf(from);
    const auto size = static_cast<std::ptrdiff_t>(group.size());
    const std::ptrdiff_t index = std::find(group.begin(), group.end(), from) - group.begin();
    for (std::ptrdiff_t step = 1; step < size; ++step) {
        const std::ptrdiff_t next = ((backwards ? index - step : index + step) % size + size) % size;
        if (const WindowObject* item = PeekWindowObject(group[static_cast<std::size_t>(next)]); item && IsUsable(*item))
            return item->handle;
    }
    return from;
}

HWND TabbedControl(HWND focus)
{
    const WindowObject* window = PeekWindowObject(focus);
    const WindowObject* parent = window ? PeekWindowObject(window->parent) : nullptr;
    return parent && parent->windowClass == &ComboClass() ? parent->handle : focus;
}

void FocusControl(HWND control)
{
    SetFocus(control);
    if (SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

void MoveDialogFocus(HWND dialog, WPARAM target, LPARAM byHandle)
{
    if (LOWORD(byHandle)) {
        if (IsWindow(reinterpret_cast<HWND>(target)))
            FocusControl(reinterpret_cast<HWND>(target));
        return;
    }
    // A dialog inside another moves the focus in the order of the outermost one.
    HWND outermost = dialog;
    for (const WindowObject* at = PeekWindowObject(dialog);
         at && (at->style & WS_CHILD) && (at->exStyle & WS_EX_CONTROLPARENT) && PeekWindowObject(at->parent);
         at = PeekWindowObject(at->parent))
        outermost = at->parent;
    if (HWND next = NextTabStop(outermost, TabbedControl(GetFocus()), target != 0))
        FocusControl(next);
}

bool PressMnemonic(HWND dialog, char key)
{
    const WindowObject* root = PeekWindowObject(dialog);
    if (!root)
        return false;
    const HWND focus = GetFocus();
    const WindowObject* at = StartOfWalk(dialog, focus);
    HWND first = nullptr;
    for (std::size_t step = 0; step < kLongestWalk; ++step) {
        const HWND next = StepInOrder(dialog, *root, at, false);
        if (!next || next == first)
            return false;
        first = first ? first : next;
        at = PeekWindowObject(next);
        if (!at || !HasMnemonic(*at, key))
            continue;
        const LRESULT code = SendMessageA(next, WM_GETDLGCODE, 0, 0);
        const bool groupBox = (code & DLGC_BUTTON) && (at->style & BS_TYPEMASK) == BS_GROUPBOX;
        if ((code & DLGC_STATIC) || groupBox) {
            if (HWND labelled = NextTabStop(dialog, next, false))
                FocusControl(labelled);
        } else if (code & DLGC_BUTTON) {
            SetFocus(next);
            SendMessageA(next, BM_CLICK, 0, 0);
        } else {
            FocusControl(next);
        }
        return true;
    }
    return false;
}

} // namespace platform::window
