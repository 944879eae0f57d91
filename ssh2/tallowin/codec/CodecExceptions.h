// The exceptions of the settings file codec and container: a wide message with its narrow form
// in the ANSI code page, made when the exception is built.
#pragma once

#include <exception>
#include <string>

class CUnicodeException : public std::exception {
public:
    explicit CUnicodeException(const std::u16string& message);

    const std::u16string& Message() const { return m_message; }
    // The narrow message; empty when the message is.
    const char* what() const noexcept override { return m_narrowMessage.c_str(); }

private:
    std::u16string m_message;
    std::string m_narrowMessage;
};

namespace CfgEncDec {

// Malformed or truncated settings data, and record encoder failures.
class CEncodeDecodeException : public CUnicodeException {
public:
    using CUnicodeException::CUnicodeException;
};

} // namespace CfgEncDec

// Failures of the settings file container and of the validation of a settings tree.
class PellmarCfgException : public CUnicodeException {
public:
    using CUnicodeException::CUnicodeException;
};
