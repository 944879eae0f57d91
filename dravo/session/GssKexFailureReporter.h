// Prints a server's GSS-API key-exchange error as an error line.
#pragma once

#include "dravo/console/Console.h"
#include "ssh2/sshlib/GssKexFailureReporter.h"

class GssKexFailureReporter : public SSH::GssKexFailureReporter {
public:
    void OnKexFailure(uint32_t majorStatus, uint32_t minorStatus, const std::string& message,
                      const std::string& language) override;

private:
    Console m_console;
};

// "<prefix> Major status: M, minor status: m[, message: text]." with the message trimmed and
// filtered for the terminal.
widestring FormatGssStatus(const char16_t* prefix, uint32_t majorStatus, uint32_t minorStatus,
                           const std::string& message);
