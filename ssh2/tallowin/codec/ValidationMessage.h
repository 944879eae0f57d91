// The message of a failed record check: a prefix and the collector's reasons, each line beginning
// "[Error] ", "[Warning] " or "[Info] ", separated by "\n", converted from the ANSI code page.
#pragma once

#include "DuDarLib/ErrorInfo.h"

#include <string>

std::u16string CompositeMessage(const char16_t* prefix, ErrorInfo& errors);
