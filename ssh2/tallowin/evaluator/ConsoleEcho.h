// The echo of a typed command line for the Query console. Lines that carry a plaintext secret
// (a password member's "Set" and an encrypted string's "Plain:" value) are echoed with the
// verb and a mask in place of the value; every other line is echoed as typed.
#pragma once

#include <string>

inline constexpr char16_t EchoMask[] = u"********";

std::u16string EchoTextOf(const std::u16string& line);

// text with every copy of the plaintext secret of line (the argument that EchoTextOf masks, quoted
// and unquoted) replaced by the mask; unchanged when line carries no secret.
std::u16string MaskSecretOf(const std::u16string& line, const std::u16string& text);
