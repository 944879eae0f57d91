// Filled in by its own step.
#pragma once

#include "win/types.h"
