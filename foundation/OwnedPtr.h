// A pointer that deletes its object, or its array, at destruction when it owns it.
#pragma once

template <class T>
class OwnedPtr {
public:
    // array: pointer is the first element of an array made with new[].
    OwnedPtr(T* pointer, bool owns, bool array) : pointer_(pointer), owns_(owns), array_(array) {}
    ~OwnedPtr()
    {
        if (!pointer_ || !owns_)
            return;
        if (array_)
            delete[] pointer_;
        else
            delete pointer_;
        pointer_ = nullptr;
    }
    // One owner only: a copy would delete the object twice.
    OwnedPtr(const OwnedPtr&) = delete;
    OwnedPtr& operator=(const OwnedPtr&) = delete;

    T* Get() const { return pointer_; }
    T* operator->() const { return pointer_; }

private:
    T* pointer_;
    bool owns_;
    bool array_;
};
