// Web addresses typed into the address box.
#pragma once

#include <string>
#include <string_view>

namespace zerrit {

// Addresses and texts are cut to this many bytes.
constexpr size_t kMaxAddressLength = 255;

// True when the text, upper-cased, contains "HTTP://" or "WWW.".
bool IsWebAddress(std::string_view address);

// Drops everything up to and including the first "http://" (any case), then everything before the first
// "www." (any case), and puts "http://" in front; the result is cut to kMaxAddressLength bytes.
std::string NormaliseWebAddress(std::string_view address);

} // namespace zerrit
