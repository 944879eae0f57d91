/*
 * Stops at the first byte outside '0' to '9'; text must not be null.
 */
#include "ssh2/tallowin/support/DigitText.h"

bool IsAllDigits(const char* text)
{
    for (; *text; ++text)
        if (*text < '0' || *text > '9')
            return false;
    return true;
}
