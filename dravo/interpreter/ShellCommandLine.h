// The command line buffer of a local shell command: the prefix, the converted text and the
// terminating zero, sized from the converted text's own length (a multi-byte conversion may take
// more bytes than the text has characters).
#pragma once

#include <string>

#include <vector>

std::vector<char> ShellCommandLine(const char* prefix, const std::string& text);
