/*
 * Counts bytes up to the terminating zero, testing for null before the first read.
 */
#include "ssh2/tallowin/support/DuDarStringOps.h"

DWORD DuDarStrLen(const char* text)
{
    DWORD length = 0;
    if (text != nullptr) {
        while (text[length] != '\0')
            ++length;
    }
    return length;
}
