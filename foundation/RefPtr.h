// A shared pointer whose holder keeps the object, a critical section and the count of RefPtr
// values pointing to it; the last release deletes the object through its virtual destructor.
// Copies may be made and dropped on different threads; the object itself is not guarded.
#pragma once

#include "foundation/CriticalSection.h"

#include "foundation/OutOfMemoryHandler.h"

#include <new>

template <class T>
class RefPtr {
public:
    class Holder {
    public:
        explicit Holder(T* object) : object_(object) {}
        ~Holder() { delete object_; }
        Holder(const Holder&) = delete;
        Holder& operator=(const Holder&) = delete;

        void AddRef()
        {
            CriticalSection::Guard guard(lock_);
            ++count_;
        }

        // Frees the holder (and deletes the object) when this was the last reference.
        void Release()
        {
            bool last;
            {
                CriticalSection::Guard guard(lock_);
                last = count_-- == 1;
            }
            if (last)
                delete this;
        }

        T* Object() const { return object_; }

    private:
        T* object_;           // may be null
        CriticalSection lock_; // guards count_
        unsigned int count_ = 0;
    };

    // A new holder for object (which may be null) with count 0, or null when memory is short.
    // Takes no reference and never deletes the object.
    static Holder* NewHolder(T* object) { return new (std::nothrow) Holder(object); }

    RefPtr() = default;

    // Takes ownership of object. When no holder can be had the object is deleted and
    // OutOfMemory raised, so no object is leaked behind an empty pointer.
    explicit RefPtr(T* object) : holder_(NewHolder(object))
    {
        if (!holder_) {
            delete object;
            throw OutOfMemory();
        }
        holder_->AddRef();
    }

    RefPtr(const RefPtr& other) : holder_(other.holder_)
    {
        if (holder_)
            holder_->AddRef();
    }

    // The new holder gains its reference before the old one loses its own, so self-assignment
    // keeps the object.
    RefPtr& operator=(const RefPtr& other)
    {
        if (other.holder_)
            other.holder_->AddRef();
        if (holder_)
            holder_->Release();
        holder_ = other.holder_;
        return *this;
    }

    ~RefPtr()
    {
        if (holder_)
            holder_->Release();
    }

    // The shared object; null for an empty pointer or a holder of a null object.
    T* Get() const { return holder_ ? holder_->Object() : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    bool IsEmpty() const { return holder_ == nullptr; }

private:
    Holder* holder_ = nullptr; // null for an empty pointer
};
