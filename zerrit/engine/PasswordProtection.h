// The proxy password as the settings file keeps it: sealed for the current user by the data-protection
// call, written as "PROTECTED:" and the hex digits of the sealed blob.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace zerrit {

// Throws std::runtime_error when the password cannot be sealed.
std::string ProtectPassword(std::string_view password);

// A value in the protected form gives its password (empty when the blob is damaged or was sealed for
// another user); any other value is the password itself.
std::string PasswordFromSetting(std::string_view value);

} // namespace zerrit
