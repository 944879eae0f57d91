// The namespace of named kernel objects (events, mutexes). A name stays taken while its object lives.
#pragma once

#include "kernel_object.h"

#include "fail.h"

#include <functional>
#include <string>

namespace platform {

// The name as a key (UTF-8; the narrow form is taken as it is). An empty key means "unnamed".
// False with ERROR_FILENAME_EXCED_RANGE when the name is longer than MAX_PATH.
bool ObjectNameKey(LPCSTR name, std::string& key);
bool ObjectNameKey(LPCWSTR name, std::string& key);

// The live object of that name, or make()'s result entered under it; `existed` tells which.
std::shared_ptr<KernelObject> FindOrCreateNamed(const std::string& key, bool& existed,
                                                const std::function<std::shared_ptr<KernelObject>()>& make);

// The handle of a new T from make(), or for a key that names a live T, of that object with the last
// error ERROR_ALREADY_EXISTS (else ERROR_SUCCESS). A key taken by another kind of object fails with
// ERROR_INVALID_HANDLE.
template <class T>
HANDLE CreateOrOpenNamed(const std::string& key, const std::function<std::shared_ptr<KernelObject>()>& make)
{
    bool existed = false;
    auto object = key.empty() ? make() : FindOrCreateNamed(key, existed, make);
    if (!std::dynamic_pointer_cast<T>(object))
        return Fail(ERROR_INVALID_HANDLE, HANDLE(nullptr));
    HANDLE handle = InsertHandle(std::move(object));
    if (handle)
        SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

} // namespace platform
