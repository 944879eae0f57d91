// The parents of the paths a transfer creates directories for. Remote paths separate at '/',
// local ones at '\' and '/'.
#pragma once

#include "foundation/TextClasses.h"

namespace SFTP {

// The parent of a path ("" when it has no separator).
widestring RemoteParent(const widestring& path);
widestring LocalParent(const widestring& path);
// The local path with '/' as its only separator.
widestring LocalForm(const widestring& path);

} // namespace SFTP
