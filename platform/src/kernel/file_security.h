// What a new file's security descriptor means for its permission bits.
#pragma once

#include <windows.h>

#include <optional>
#include <sys/types.h>

namespace platform {

// The exact permission bits a file created with `attributes` gets, or nullopt for the default ones
// (no attributes, no descriptor, no DACL or a null DACL). Only a protected DACL whose entries all
// allow rights to the owner (owner rights, or the process's user) has bits: the owner's read and
// write bits its rights grant. Returns ERROR_SUCCESS, ERROR_INVALID_SECURITY_DESCR or
// ERROR_INVALID_ACL for an ill-formed descriptor, or ERROR_NOT_SUPPORTED for any other DACL.
DWORD NewFileMode(const SECURITY_ATTRIBUTES* attributes, std::optional<mode_t>& mode);

} // namespace platform
