// The program's parameters: the connection parameters of the client settings and dravo's own
// (the command list, continue-on-error, background transfers, the version text).
#pragma once

#include "clientcfg/ClientParameters.h"

#include <vector>

class CmdLine;

class ProgramParameters : public ClientParameters {
public:
    // -cmd, -cmdFile, -ce and -bg. Raises CmdLine::Err for an empty command list; a command file
    // that cannot be read raises its file error.
    void CheckParameters(CmdLine& commandLine, ParameterMessageSink& messages) override;

    std::vector<widestring> commands;
    bool continueOnError = false;
    bool backgroundDefault = false;
    widestring versionText;
};

// The commands of a -cmd value: split at ';' outside double quotes, trimmed, empty ones dropped;
// the quotes stay.
void SplitCommandList(const widestring& text, std::vector<widestring>& commands);
// The trimmed non-empty lines of a command file (UTF-16 or UTF-8 by its mark, else the ANSI code
// page).
void ReadCommandFile(const widestring& path, std::vector<widestring>& commands);
