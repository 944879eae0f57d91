// Singleton<T>: at most one T exists at a time. A concrete class derives from it virtually, so
// the check runs before anything of the class is built.
#pragma once

#include <exception>

template <class T>
class Singleton {
public:
    class AlreadyExists : public std::exception {};

    Singleton()
    {
        if (s_exists)
            throw AlreadyExists();
        s_exists = true;
    }
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;
    ~Singleton() { s_exists = false; }

private:
    static inline bool s_exists = false;  // not locked: instances are made during start-up
};
