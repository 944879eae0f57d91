// DuDarRandomScope: the random source held for the life of a scope, as the SFTP client's main
// holds it for the whole run; DuDarRandomException, its failure to start.
#pragma once

#include "DuDarLib/ErrorInfo.h"

#include <exception>

// "DuDarRandom::Init() failed with the following error info:\n" and the collected texts, one a line.
class DuDarRandomException : public std::exception {
public:
    explicit DuDarRandomException(ErrorInfo& errors);

    // The message; empty when it could not be allocated.
    const char* what() const noexcept override;

private:
    DuDarString m_message;
};

class DuDarRandomScope {
public:
    // Starts the source (or adds a user); throws DuDarRandomException when that collected an error.
    DuDarRandomScope();
    // Drops the user again; the last one releases the source.
    ~DuDarRandomScope();

    DuDarRandomScope(const DuDarRandomScope&) = delete;
    DuDarRandomScope& operator=(const DuDarRandomScope&) = delete;

private:
    ErrorInfo m_errors;
};
