/*
 * Opens a profile's password box; a missing password and an unopenable box both yield an empty
 * result.
 */
#include "clientcfg/StoredPassword.h"

#include "clientcfg/BuiltInKeys.h"
#include "clientcfg/SecretBox.h"

void OpenStoredPassword(const CryptoPP::SecByteBlock& box, CryptoPP::SecByteBlock& out)
{
    if (box.empty()) {
        out.CleanNew(0);
        return;
    }
    if (!TryOpenSecret(box, profilePasswordKey(), out))
        out.CleanNew(0);
}
