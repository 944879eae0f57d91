// The security-package interface (see sspi.h).
#pragma once

#include <sspi.h>
