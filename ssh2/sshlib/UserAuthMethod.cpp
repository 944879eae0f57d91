/*
 * Copies text into secret blocks and makes a changed password the current one after success.
 */
#include "ssh2/sshlib/UserAuthMethod.h"

namespace SSH {

CryptoPP::SecByteBlock SecretText(std::string_view text)
{
    return CryptoPP::SecByteBlock(reinterpret_cast<const CryptoPP::byte*>(text.data()), text.size());
}

bool UserAuthMethodPassword::Succeeded()
{
    if (change) {
        password = newPassword;
        // Emptied only after the copy above.
        newPassword.CleanNew(0);
        change = false;
    }
    return true;
}

} // namespace SSH
