// ScopeGuard: calls a function of one argument when the guard ends, unless it was dismissed
// because the guarded resource was handed on. The argument keeps its own type (a handle or a
// pointer stays pointer-sized). The function runs at most once; its exceptions are dropped.
#pragma once

template <class Result, class Arg>
class ScopeGuard {
public:
    ScopeGuard(Result (*function)(Arg), Arg argument) : m_function(function), m_argument(argument) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() { Fire(); }

    void Dismiss() { m_dismissed = true; }

    // Calls the function now unless dismissed; later calls and the destructor then do nothing.
    void Fire()
    {
        if (m_dismissed)
            return;
        m_dismissed = true;
        try {
            m_function(m_argument);
        } catch (...) {
        }
    }

private:
    bool m_dismissed = false;
    Result (*m_function)(Arg);
    Arg m_argument;
};
