// Terminal input bytes to console key records: UTF-8 characters, control characters and the usual
// xterm sequences (cursor keys, Home/End, Insert/Delete, PgUp/PgDn, F1-F12 with modifiers,
// Shift+Tab, Esc-prefixed Alt). Each key gives a key-down and a key-up record.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace platform::console {

class KeyDecoder {
public:
    // Decodes what the bytes complete; an unfinished sequence waits for more.
    std::vector<INPUT_RECORD> Feed(std::string_view bytes);
    // Whether bytes wait for the rest of a sequence (the reader then waits a short time only).
    bool Pending() const { return !m_pending.empty(); }
    // No more bytes came in time: a lone Esc is the Esc key, a cut sequence is dropped.
    std::vector<INPUT_RECORD> Expire();

private:
    std::string m_pending;
};

} // namespace platform::console
