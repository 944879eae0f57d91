// A counted reference to a ThreadObject through the object's own reference count: a running
// thread holds a reference of its own, so the object outlives every owner that lets go early.
#pragma once

#include "foundation/ThreadObject.h"

#include <utility>

template <class T>
class ThreadRef {
public:
    ThreadRef() = default;
    explicit ThreadRef(T* object) : m_object(object)
    {
        if (m_object)
            m_object->AddRef();
    }
    ThreadRef(const ThreadRef& other) : ThreadRef(other.m_object) {}
    ThreadRef& operator=(const ThreadRef& other)
    {
        ThreadRef(other).Swap(*this); // takes the new reference before dropping the old one
        return *this;
    }
    ~ThreadRef()
    {
        if (m_object)
            m_object->Release();
    }

    T* Get() const { return m_object; }
    T* operator->() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }

private:
    void Swap(ThreadRef& other) { std::swap(m_object, other.m_object); }
    T* m_object = nullptr;
};
