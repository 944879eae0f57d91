// The registration of the program's parameters, usage lines, examples and return codes.
#pragma once

#include "dravo/startup/ParameterSet.h"

// The common connection parameters; the three flags enable -profile, -unat and -noRegistry.
void BuildCommonUsage(ParameterSet& set, bool withProfile, bool withUnattended, bool withNoRegistry);
void RegisterCommonParameters(ParameterSet& set, bool withProfile, bool withUnattended, bool withNoRegistry);
// All of the program's entries, common ones included.
void RegisterClientParameters(ParameterSet& set);
