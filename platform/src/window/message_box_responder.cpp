// A message-box backend that hands each box to the responder of the tests.
#include <message_box_responder.h>

#include "kernel/codepage_registry.h"
#include "kernel/message_box.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

std::mutex g_lock;
MessageBoxResponder g_responder;
MessageBoxBackend g_shown = nullptr;  // the backend in place before the responder

int AnswerByResponder(HWND owner, std::u16string_view text, std::u16string_view caption, UINT type, int defaultButton)
{
    MessageBoxResponder responder;
    {
        std::lock_guard guard(g_lock);
        responder = g_responder;
    }
    MessageBoxRequest request{owner, WideToUtf8(text), WideToUtf8(caption), type,
                              defaultButton};
    return responder ? responder(request) : defaultButton;
}

} // namespace

MessageBoxResponder SetMessageBoxResponder(MessageBoxResponder responder)
{
    std::lock_guard guard(g_lock);
    MessageBoxResponder previous = std::exchange(g_responder, std::move(responder));
    if (g_responder && !previous)
        g_shown = SetMessageBoxBackend(AnswerByResponder);
    else if (!g_responder && previous)
        SetMessageBoxBackend(g_shown);
    return previous;
}

} // namespace platform
