// datavect<T>: a growable block of plain elements that never raises an exception of its own.
// A failed allocation sets af_ to the byte count that could not be obtained and the operation
// returns it; the contents stay as they were. While af_ is set every operation that reads or
// changes contents fails its assertion (ending the calling thread); destruction, assignment into
// the vector (which then does nothing) and resize(0) (which clears af_) stay allowed.
// The free callback sees every block, and every released tail of a block, before it is given back.
#pragma once

#include "DuDarLib/DuDarAssert.h"

#include <windows.h>

#include <cstring>
#include <functional>
#include <new>
#include <type_traits>

// Called with (address, length in bytes) on memory before it is freed or released; may wipe it.
typedef void (*DuDarFreeCallback)(void* block, DWORD bytes);

// Free callback that zero-fills the block; the stores go through a volatile pointer, so they
// survive optimisation.
inline void WipeWithZeros(void* block, DWORD bytes)
{
    volatile unsigned char* p = static_cast<volatile unsigned char*>(block);
    while (bytes--)
        *p++ = 0;
}

// Largest block a container allocates, as in the 32-bit programs' address space; a larger request
// fails like an allocation the system refuses. A byte count beyond 32 bits is recorded as 0xFFFFFFFF.
inline constexpr unsigned long long DuDarMaxBlockBytes = 0x7FFFFFFF;

// A block from the ordinary allocation: null when it fails, unless the process installed an
// out-of-memory handler, whose exception then passes through unchanged.
inline void* DuDarAllocate(size_t bytes)
{
    if (std::get_new_handler() != nullptr)
        return ::operator new(bytes);
    return ::operator new(bytes, std::nothrow);
}

template <class U>
class DuDarVector;

template <class T>
class datavect {
    static_assert(std::is_trivially_copyable_v<T>, "datavect holds plain elements");

public:
    // A run of equal values for the range form of insert: the value, and an index bounding the run.
    struct repeat_iterator {
        const T* value;
        INT index;
    };

    datavect() = default;

    // Copies x's elements into a block of exactly their count and takes x's callback; a copy of an
    // empty vector has no callback; a copy of a failed vector takes over its af_ only.
    datavect(const datavect& x)
    {
        if (x.af_ != 0) {
            af_ = x.af_;
            return;
        }
        CopyElementsOf(x);
    }

    // Nothing when this vector failed; takes over x's af_ (keeping the contents) when x failed;
    // else frees the old block and copies x as the copy constructor does (an empty x keeps this
    // vector's callback). Assigning a vector to itself leaves it unchanged.
    datavect& operator=(const datavect& x)
    {
        if (af_ != 0 || this == &x)
            return *this;
        if (x.af_ != 0) {
            af_ = x.af_;
            return *this;
        }
        Release(p_, c_);
        p_ = nullptr;
        s_ = 0;
        c_ = 0;
        CopyElementsOf(x);
        return *this;
    }

    ~datavect() { Release(p_, c_); }

    void set_free_callback(DuDarFreeCallback callback) { fc_ = callback; }
    DuDarFreeCallback free_callback() const { return fc_; }

    // Grows the block to exactly n elements when it holds fewer.
    DWORD reserve(DWORD n)
    {
        DUDAR_ASSERT(!af_);
        return Grow(n);
    }

    // n = 0 clears af_ first. New elements are set to fill; a dropped tail (up to the capacity) is
    // given to the callback and the block is kept.
    DWORD resize(DWORD n, T fill = T())
    {
        if (n > 0)
            DUDAR_ASSERT(!af_);
        else
            af_ = 0;
        if (const DWORD failed = Grow(n))
            return failed;
        for (DWORD i = s_; i < n; ++i)
            p_[i] = fill;
        if (n < s_)
            GiveToCallback(p_ + n, c_ - n);
        s_ = n;
        return 0;
    }

    // Replaces the contents by n elements from src (which may lie in this vector's block).
    DWORD assign(const T* src, DWORD n)
    {
        DUDAR_ASSERT(!af_);
        if (n > c_) {
            const DWORD kept = s_;
            s_ = 0;
            if (const DWORD failed = Reallocate(2ull * n)) {
                s_ = kept;
                return failed;
            }
        }
        if (n != 0)
            std::memmove(p_, src, n * sizeof(T));
        s_ = n;
        return 0;
    }

    // Appends n elements from src (which may be elements of this vector).
    DWORD append(const T* src, DWORD n)
    {
        DUDAR_ASSERT(!af_);
        if (s_ + static_cast<unsigned long long>(n) > c_) {
            const bool own = IsInUse(src);
            const size_t offset = own ? static_cast<size_t>(src - p_) : 0;
            if (const DWORD failed = Reallocate(2ull * (c_ + static_cast<unsigned long long>(n))))
                return failed;
            if (own)
                src = p_ + offset;
        }
        if (n != 0)
            std::memmove(p_ + s_, src, n * sizeof(T));
        s_ += n;
        return 0;
    }

    DWORD push_back(T x)
    {
        DUDAR_ASSERT(!af_);
        if (s_ == c_)
            if (const DWORD failed = Reallocate(2ull * c_ + 2))
                return failed;
        p_[s_++] = x;
        return 0;
    }

    void pop_back()
    {
        DUDAR_ASSERT(!af_ && s_);
        --s_;
    }

    // Inserts count copies of value before where; returns the first of them, or null on failure.
    T* insert(T* where, INT count, T value)
    {
        DUDAR_ASSERT(!af_);
        DUDAR_ASSERT((where >= p_) && (where <= p_ + s_));
        DUDAR_ASSERT(count >= 0);
        if (count == 0)
            return where;
        const DWORD at = static_cast<DWORD>(where - p_);
        const DWORD tail = s_ - at;
        if (resize(s_ + static_cast<DWORD>(count), T()) != 0)
            return nullptr;
        std::memmove(p_ + at + count, p_ + at, tail * sizeof(T));
        for (INT k = 0; k < count; ++k)
            p_[at + k] = value;
        return p_ + at;
    }

    // Inserts last.index - first.index copies of *first.value before where.
    T* insert(T* where, repeat_iterator first, repeat_iterator last)
    {
        const long long difference = static_cast<long long>(last.index) - first.index;
        const INT count = difference < 0 ? -1 : difference > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<INT>(difference);
        return insert(where, count, count > 0 ? *first.value : T());
    }

    // Removes [p1, p2); the vacated elements behind the new end go to the callback. Returns p1.
    T* erase(T* p1, T* p2)
    {
        DUDAR_ASSERT(!af_);
        DUDAR_ASSERT((p1 >= p_) && (p1 <= p_ + s_));
        DUDAR_ASSERT((p2 >= p1) && (p2 <= p_ + s_));
        if (p1 == p2)
            return p1;
        const DWORD removed = static_cast<DWORD>(p2 - p1);
        std::memmove(p1, p2, static_cast<size_t>(p_ + s_ - p2) * sizeof(T));
        s_ -= removed;
        GiveToCallback(p_ + s_, removed);
        return p1;
    }

    T* begin()
    {
        DUDAR_ASSERT(!af_);
        return p_;
    }
    const T* begin() const
    {
        DUDAR_ASSERT(!af_);
        return p_;
    }
    T* end()
    {
        DUDAR_ASSERT(!af_);
        return p_ + s_;
    }
    const T* end() const
    {
        DUDAR_ASSERT(!af_);
        return p_ + s_;
    }
    DWORD size() const
    {
        DUDAR_ASSERT(!af_);
        return s_;
    }
    bool empty() const
    {
        DUDAR_ASSERT(!af_);
        return s_ == 0;
    }
    DWORD capacity() const
    {
        DUDAR_ASSERT(!af_);
        return c_;
    }

    T& operator[](DWORD i)
    {
        DUDAR_ASSERT(!af_ && i<s_);
        return p_[i];
    }
    const T& operator[](DWORD i) const
    {
        DUDAR_ASSERT(!af_ && i<s_);
        return p_[i];
    }
    T& back()
    {
        const DWORD i = s_ - 1;
        DUDAR_ASSERT(!af_ && i<s_);
        return p_[i];
    }

    DWORD af_ = 0;  // 0 while usable; else the byte count of the allocation that failed

protected:
    // Grows the block to exactly n elements when it holds fewer; no assertion.
    DWORD Grow(unsigned long long n) { return n > c_ ? Reallocate(n) : 0; }

    // True when p points into the elements in use (or just behind them).
    bool IsInUse(const T* p) const
    {
        const std::less_equal<const T*> notAfter;
        return p_ != nullptr && notAfter(p_, p) && notAfter(p, p_ + s_);
    }

    T* p_ = nullptr;               // the element block; null when there is none
    DWORD s_ = 0;                  // elements in use, never above c_
    DWORD c_ = 0;                  // elements the block holds
    DuDarFreeCallback fc_ = nullptr;

private:
    template <class U>
    friend class DuDarVector;

    // Moves the elements in use into a new block of exactly n elements.
    DWORD Reallocate(unsigned long long n)
    {
        const unsigned long long bytes = n * sizeof(T);
        T* block = bytes <= DuDarMaxBlockBytes ? static_cast<T*>(DuDarAllocate(bytes)) : nullptr;
        if (block == nullptr)
            return af_ = bytes > 0xFFFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(bytes);
        if (s_ != 0)
            std::memcpy(block, p_, s_ * sizeof(T));
        Release(p_, c_);
        p_ = block;
        c_ = static_cast<DWORD>(n);
        return 0;
    }

    void CopyElementsOf(const datavect& x)
    {
        if (x.s_ == 0 || Reallocate(x.s_) != 0)
            return;
        std::memcpy(p_, x.p_, x.s_ * sizeof(T));
        s_ = x.s_;
        fc_ = x.fc_;
    }

    void GiveToCallback(T* from, DWORD count) const
    {
        if (p_ != nullptr && c_ != 0 && fc_ != nullptr && count != 0)
            fc_(from, count * static_cast<DWORD>(sizeof(T)));
    }

    void Release(T* block, DWORD capacity) const
    {
        if (block == nullptr)
            return;
        if (capacity != 0 && fc_ != nullptr)
            fc_(block, capacity * static_cast<DWORD>(sizeof(T)));
        ::operator delete(block);
    }
};
