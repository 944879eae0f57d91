// The command line into the connection parameters: every problem is recorded as a warning or an
// error under its parameter group; parsing stops early only where a value cannot be read.
#pragma once

#include "clientcfg/ClientParameters.h"
#include "dravo/startup/ParameterMessages.h"

#include <vector>

class CmdLine;

struct ParseOptions {
    bool profile = true;    // -profile
    bool unattended = true; // -unat
    bool noRegistry = true; // -noRegistry
};

// The connection parameters, the program's own (the parameters' CheckParameters), then the check
// for tokens nothing read; true when no error was recorded. Exceptions other than CmdLine::Err
// pass through.
bool ParseClientParameters(ClientParameters& params, CmdLine& commandLine, ParameterMessages& messages,
                           const ParseOptions& options);

// The parameters whose values are secrets: -pw, -pp, -keypairPassphrase, -proxyPassword.
std::vector<widestring> SecretParameterNames();

// -name or -name=y|yes|n|no (any case) into value; true when the switch was given. Raises
// CmdLine::Err for any other value.
bool ParseYesNo(CmdLine& commandLine, const widestring& name, bool& value);
// [username@]host[:port]; raises CmdLine::Err for an empty host or a port outside 1 to 65535.
void ParseHostParameter(ClientParameters& params, const widestring& target);
