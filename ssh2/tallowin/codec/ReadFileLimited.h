// Reads a whole file of bounded size, such as a public-key file to import.
#pragma once

#include "foundation/KvLibPath.h"

#include <cryptopp/secblock.h>

#include <windows.h>

// The file's bytes; a file of 4 GiB or more, or larger than limit, raises
// CryptoPP::InvalidDataFormat "the file is too big" when failWhenLarger is set and gives its
// first limit bytes otherwise. File errors raise KvLib::FileException.
CryptoPP::SecByteBlock ReadFileLimited(const KvLib::WindowsPath& path, DWORD limit, bool failWhenLarger);

// The limit of imported public-key files.
inline constexpr DWORD KeyFileSizeLimit = 0x40000;
