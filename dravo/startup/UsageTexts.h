// The interpreter's help texts: the usage text of a command (by subject word and, for type, get,
// put, chown and chgrp, the session's SFTP version) or the command overview for any other word.
#pragma once

#include "foundation/TextClasses.h"

#include <cstdint>

const widestring& UsageText(const widestring& subject, uint32_t sftpVersion);
// Writes the text in the default colour.
void PrintUsageText(const widestring& subject, uint32_t sftpVersion);
// "Press [Esc] to cancel the transfer." in the highlight colour.
void PrintForegroundHint();
