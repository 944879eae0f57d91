// DuDarString appends, assignment, comparison and checked access.
#include "DuDarLib/DuDarString.h"

#include <cstring>

// The base is default-constructed on purpose: datavect's own copy constructor would bring the free
// callback along.
DuDarString::DuDarString(const DuDarString& str) : datavect<char>()
{
    if (str.af_ != 0) {
        af_ = str.af_;
        return;
    }
    append(str, 0, npos);
}

DWORD DuDarString::append(const char* text, INT length)
{
    DUDAR_ASSERT(!af_);
    const size_t count = length >= 0 ? static_cast<size_t>(length) : text != nullptr ? std::strlen(text) : 0;
    return AppendBytes(text, count);
}

DWORD DuDarString::append(const DuDarString& str, DWORD off, DWORD count)
{
    DUDAR_ASSERT(!af_ && !str.af_);
    DUDAR_ASSERT(off <= str.size());
    // Held in 64 bits so that off + extend cannot wrap in the check below. With str "abc" and off
    // 1, npos gives 2; an explicit count of 3 is still accepted and copies the terminator as an
    // ordinary character.
    const unsigned long long extend = count == npos ? str.size() - off : count;
    if (extend > 0)
        DUDAR_ASSERT(off + extend <= str.size() + 1);
    // The range may take in the terminator, which an empty str does not store.
    return AppendBytes(str.s_ != 0 ? str.p_ + off : "", extend);
}

DuDarString& DuDarString::Assign(const DuDarString& str)
{
    // Without the self test, resize(0) would drop the text before it could be copied.
    if (af_ != 0 || &str == this)
        return *this;
    if (str.af_ != 0) {
        af_ = str.af_;
        return *this;
    }
    resize(0);
    append(str, 0, npos);
    return *this;
}

LONG DuDarString::Compare(const DuDarString& other) const
{
    const DWORD shorter = size() < other.size() ? size() : other.size();
    const auto* x = reinterpret_cast<const unsigned char*>(c_str());
    const auto* y = reinterpret_cast<const unsigned char*>(other.c_str());
    for (DWORD i = 0; i < shorter; ++i) {
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    }
    return static_cast<LONG>(static_cast<long long>(size()) - other.size());
}

const char* DuDarString::c_str() const
{
    DUDAR_ASSERT(!af_);
    return s_ != 0 ? p_ : "";
}

char& DuDarString::operator[](DWORD i)
{
    DUDAR_ASSERT(!af_ && i<length());
    return p_[i];
}

const char& DuDarString::operator[](DWORD i) const
{
    DUDAR_ASSERT(!af_ && i<length());
    return p_[i];
}

DWORD DuDarString::AppendBytes(const char* bytes, unsigned long long count)
{
    // Leaving here keeps an empty string at s_ = 0, with no terminator stored.
    if (count == 0)
        return 0;
    const DWORD oldSize = size();
    // Grow may free the block that bytes points into, so a source inside this string is remembered
    // as an offset and rebased afterwards.
    const bool own = IsInUse(bytes);
    const size_t offset = own ? static_cast<size_t>(bytes - p_) : 0;
    if (const DWORD failed = Grow(oldSize + count + 1))
        return failed;
    if (own)
        bytes = p_ + offset;
    // Source and target can overlap when a string appends itself with its terminator: "ab" with
    // count 3 reads positions 0 to 2 and writes 2 to 4, then s_ becomes 6.
    std::memmove(p_ + oldSize, bytes, count);
    s_ = static_cast<DWORD>(oldSize + count + 1);
    p_[s_ - 1] = '\0';
    return 0;
}
