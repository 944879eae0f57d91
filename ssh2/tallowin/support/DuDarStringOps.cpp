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

DWORD AssignDuDarString(DuDarString& target, const DuDarString& source)
{
    if (target.af_ != 0 || &target == &source)
        return target.af_;
    if (source.af_ != 0)
        return target.af_ = source.af_;
    target.resize(0);
    return target.append(source, 0, DuDarString::npos);
}

LONG CompareDuDarStrings(const DuDarString& a, const DuDarString& b)
{
    const DWORD shorter = a.size() < b.size() ? a.size() : b.size();
    const unsigned char* x = reinterpret_cast<const unsigned char*>(a.c_str());
    const unsigned char* y = reinterpret_cast<const unsigned char*>(b.c_str());
    for (DWORD i = 0; i < shorter; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return static_cast<LONG>(static_cast<long long>(a.size()) - b.size());
}
