// KvLib::Handle and KvLib::FileHandle's base: a Win32 handle shared by reference count.
// All objects sharing a handle share one heap count cell, changed only by interlocked operations,
// so copies may be made and dropped on different threads; the release that brings the count to 0
// closes the handle when it is owned. A copy shares the handle but starts with a clean result.
#pragma once

#include "foundation/KvLibResult.h"

namespace KvLib {

template <class Policy>
class BasicHandle : public WindowsResult<Policy> {
public:
    // No handle yet (INVALID_HANDLE_VALUE), owned: a handle stored later is closed by the last copy.
    BasicHandle() : BasicHandle(INVALID_HANDLE_VALUE, true) {}
    // Wraps handle; owns says whether the last holder closes it.
    BasicHandle(HANDLE handle, bool owns) : m_handle(handle), m_owns(owns), m_count(new LONG(1)) {}
    BasicHandle(const BasicHandle& other)
        : WindowsResult<Policy>(), m_handle(other.m_handle), m_owns(other.m_owns), m_count(other.m_count)
    {
        AddRef();
    }
    // Releases this share, then shares other's handle; this object's result state stays.
    BasicHandle& operator=(const BasicHandle& other)
    {
        if (this == &other)
            return *this;
        Release();
        m_handle = other.m_handle;
        m_owns = other.m_owns;
        m_count = other.m_count;
        AddRef();
        return *this;
    }
    ~BasicHandle() override { Release(); }

    HANDLE Get() const { return m_handle; }

    void AddRef()
    {
        if (m_count != nullptr)
            InterlockedIncrement(m_count);
    }
    // Drops this object's share; the last one closes an owned handle (its result is not looked at)
    // and frees the count. The handle value stays in the object.
    void Release()
    {
        if (m_count == nullptr || InterlockedDecrement(m_count) != 0) {
            m_count = nullptr;
            return;
        }
        if (m_owns)
            CloseHandle(m_handle);
        delete m_count;
        m_count = nullptr;
    }

protected:
    // Stores a handle this object has just opened, owned; copies made before keep their own
    // (empty) share. Used only on an object holding no handle, so nothing is closed here.
    void Attach(HANDLE handle)
    {
        if (m_count == nullptr || *m_count != 1) {
            Release();
            m_count = new LONG(1);
        }
        m_handle = handle;
        m_owns = true;
    }

private:
    HANDLE m_handle;     // INVALID_HANDLE_VALUE when there is none
    bool m_owns;         // whether the last holder closes m_handle
    LONG* m_count;       // holders of m_handle; null once this object released its share
};

using Handle = BasicHandle<StatusBase>;

} // namespace KvLib
