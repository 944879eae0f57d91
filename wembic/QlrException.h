// The emulator's exception family: a code, a format chosen from the class's table by that code
// ("Unknown error." for a code not in it) and the message formatted from the arguments into a
// fixed buffer of 2047 characters. IRsException is the resolver's, TEmException the emulator's;
// SocketError, outside the namespace, the program's connection failures.
#pragma once

#include <windows.h>

#include <cstddef>
#include <exception>

namespace qlr {

struct QlrFormat {
    BYTE code;
    const char* format; // printf form: %s takes a const char*, %d an int
};

class QlrException : public std::exception {
public:
    const char* what() const noexcept override { return m_message; }
    BYTE Code() const { return m_code; }

protected:
    // `table` points at `count` entries; the arguments are those of the code's format.
    QlrException(const QlrFormat* table, std::size_t count, int code, ...);

private:
    char m_message[2048];
    const QlrFormat* m_table;
    BYTE m_code;
};

// Codes 1 (description file, reason), 2 (reason, table number), 3 and 4 (illegal termination).
class IRsException : public QlrException {
public:
    template <class... Args>
    explicit IRsException(BYTE code, Args... args) : QlrException(kTable, kCount, code, args...)
    {
    }

private:
    static const QlrFormat kTable[];
    static const std::size_t kCount;
};

// Codes 1 (description file, reason), 2 (function, reason), 5 (state), 6 (function, error code).
class TEmException : public QlrException {
public:
    template <class... Args>
    explicit TEmException(BYTE code, Args... args) : QlrException(kTable, kCount, code, args...)
    {
    }

private:
    static const QlrFormat kTable[];
    static const std::size_t kCount;
};

} // namespace qlr

// Codes 7 (socket event), 8 (event selection), 9 (connection attempt), each with a reason text.
class SocketError : public qlr::QlrException {
public:
    template <class... Args>
    explicit SocketError(BYTE code, Args... args) : QlrException(kTable, kCount, code, args...)
    {
    }

private:
    static const qlr::QlrFormat kTable[];
    static const std::size_t kCount;
};
