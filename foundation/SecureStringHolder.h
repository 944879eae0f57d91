// Holders that zero a narrow text when they go out of scope, and delete it when they own it.
#pragma once

#include "foundation/TextClasses.h"

// Holds a utf8string: either a new empty one it owns, or an existing one it does not.
class SecureStringHolder {
public:
    // A new empty utf8string, owned; zeroed on destruction when wipe is set.
    explicit SecureStringHolder(bool wipe);
    // An existing text; deleted on destruction when owns is set (it must then come from new).
    SecureStringHolder(utf8string& text, bool owns, bool wipe) : m_text(&text), m_owns(owns), m_wipe(wipe) {}
    SecureStringHolder(const SecureStringHolder&) = delete;
    SecureStringHolder& operator=(const SecureStringHolder&) = delete;
    virtual ~SecureStringHolder();

    utf8string& Text() const { return *m_text; }

private:
    utf8string* m_text;
    bool m_owns;
    bool m_wipe;
};

// The same for a cpstring, usually one on the caller's stack (owns clear, wipe set).
class SecureCpStringHolder {
public:
    SecureCpStringHolder(cpstring& text, bool owns, bool wipe) : m_text(&text), m_owns(owns), m_wipe(wipe) {}
    SecureCpStringHolder(const SecureCpStringHolder&) = delete;
    SecureCpStringHolder& operator=(const SecureCpStringHolder&) = delete;
    virtual ~SecureCpStringHolder();

    cpstring& Text() const { return *m_text; }

private:
    cpstring* m_text;
    bool m_owns;
    bool m_wipe;
};
