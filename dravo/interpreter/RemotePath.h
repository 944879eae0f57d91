// Remote paths as the interpreter forms them: relative to the current remote directory, and
// rebuilt without empty components, "." and "..".
#pragma once

#include "foundation/TextClasses.h"

// Empty: the directory; "/...": as it is; else the path joined to the directory with "/".
widestring ResolveAgainst(const widestring& directory, const widestring& path);
// An absolute path without empty components and "."; ".." drops itself and the component before
// it (alone when first); "/" when nothing is kept. A relative path is returned unchanged.
widestring NormalizeAbsolutePath(const widestring& path);
