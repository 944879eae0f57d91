// The root of the system's own exceptions and its thin subclasses. A TException carries its
// message as wide or narrow text; the narrow form of a wide message is made on first use in the
// ANSI code page of that moment, so what() always has narrow text.
#pragma once

#include "foundation/TextClasses.h"

#include <exception>

class TException : public std::exception {
public:
    explicit TException(const widestring& message);
    explicit TException(const cpstring& message);
    TException(const TException&) = default;

    // The narrow message, converting a wide one on first use (an empty wide message is converted
    // again at every call). Not for concurrent use: it may fill the cache.
    const cpstring& BuildAnsiMessage() const;
    const char* what() const noexcept override;

    // The narrow message of exception, as above.
    static cpstring NarrowMessage(const TException& exception);

private:
    bool messageIsWide_;
    widestring wideMessage_;         // empty when the message was given narrow
    mutable cpstring narrowMessage_; // the given message, or the cache of the wide one
};

// A TException whose message is given narrow.
class AException : public TException {
public:
    explicit AException(const cpstring& message) : TException(message) {}
};

// A TException whose message is given wide.
class WException : public TException {
public:
    explicit WException(const widestring& message) : TException(message) {}
};

// A Windows error code with its message: "Windows error <code>", then ": " and the system text.
class SystemError : public TException {
public:
    explicit SystemError(DWORD code);
    // "The system function " + callName + " failed: " + the description of code.
    SystemError(const cpstring& callName, DWORD code);
    DWORD Code() const { return code_; }

private:
    DWORD code_;
};
