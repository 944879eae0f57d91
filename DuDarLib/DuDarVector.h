// DuDarVector<T>: a vector of owned heap objects on a datavect<T*>, that never raises.
// push_back stores a new copy of its argument; the vector deletes its elements when destroyed.
// A failed allocation sets af_ (the pointer block's byte count, or sizeof(T) for an element).
#pragma once

#include "DuDarLib/datavect.h"

template <class T>
class DuDarVector {
public:
    // Walks the elements of one vector by index.
    class iterator {
    public:
        iterator(const DuDarVector* vector, DWORD index) : ptrs_(vector), i_(index) {}

        const T& operator*() const
        {
            DUDAR_ASSERT(ptrs_);
            return (*ptrs_)[i_];
        }
        const T* operator->() const { return &**this; }
        iterator& operator++()
        {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& x) const { return ptrs_ == x.ptrs_ && i_ == x.i_; }

        // Elements from this iterator up to x, both on one vector.
        DWORD CountTo(const iterator& x) const
        {
            DUDAR_ASSERT(ptrs_ == x.ptrs_);
            return x.i_ > i_ ? x.i_ - i_ : 0;
        }

        const DuDarVector* ptrs_;  // the vector whose elements it walks
        DWORD i_;
    };

    DuDarVector() = default;
    DuDarVector(const DuDarVector&) = delete;
    DuDarVector& operator=(const DuDarVector&) = delete;

    // Deletes every element from the first to the last, then frees the pointer block.
    ~DuDarVector() { DeleteElements(Order::FirstToLast); }

    // The free callback of the pointer block.
    void set_free_callback(DuDarFreeCallback callback) { storage_.set_free_callback(callback); }

    // Grows the storage by exactly one slot and stores a new copy of x in it.
    DWORD push_back(const T& x)
    {
        DUDAR_ASSERT(!af_);
        const DWORD n = storage_.size();
        if (const DWORD failed = storage_.resize(n + 1, nullptr))
            return af_ = failed;
        T* copy = NewCopy(x);
        if (copy == nullptr)
            return af_ = sizeof(T);
        storage_[n] = copy;
        return 0;
    }

    T& operator[](DWORD i)
    {
        DUDAR_ASSERT(!af_);
        return *storage_[i];
    }
    const T& operator[](DWORD i) const
    {
        DUDAR_ASSERT(!af_);
        return *storage_[i];
    }
    DWORD size() const { return storage_.size(); }

    iterator begin() const { return iterator(this, 0); }
    iterator end() const { return iterator(this, storage_.size()); }

    // Replaces the elements by copies of the range [first, last) of one vector (this one too).
    DWORD assign(iterator first, iterator last)
    {
        DUDAR_ASSERT(!af_);
        const DWORD n = first.CountTo(last);
        if (first.ptrs_ == this) {
            DuDarVector copy;
            if (const DWORD failed = copy.assign(first, last))
                return af_ = failed;
            return assign(copy.begin(), copy.end());
        }
        DeleteElements(Order::LastToFirst);
        if (const DWORD failed = storage_.resize(n, nullptr))
            return af_ = failed;
        for (DWORD k = 0; k < n; ++k, ++first) {
            T* copy = NewCopy(*first);
            if (copy == nullptr)
                return af_ = sizeof(T);
            storage_[k] = copy;
        }
        return 0;
    }

    DWORD af_ = 0;  // 0 while usable; else the byte count of the allocation that failed

private:
    // A heap copy of x from the containers' allocation; null when that fails.
    static T* NewCopy(const T& x)
    {
        void* memory = DuDarAllocate(sizeof(T));
        if (memory == nullptr)
            return nullptr;
        try {
            return new (memory) T(x);
        } catch (...) {
            ::operator delete(memory);
            throw;
        }
    }

    enum class Order { FirstToLast, LastToFirst };

    // Deletes every non-null element and clears its slot, in the given order.
    void DeleteElements(Order order)
    {
        const DWORD n = storage_.s_;
        for (DWORD k = 0; k < n; ++k) {
            T*& slot = storage_.p_[order == Order::FirstToLast ? k : n - 1 - k];
            delete slot;
            slot = nullptr;
        }
    }

    datavect<T*> storage_;
};
