// Reads a whole file of bounded size, such as a key file to import.
#pragma once

#include "foundation/KvLibFile.h"
#include "foundation/KvLibPath.h"

#include <cryptopp/secblock.h>

#include <windows.h>

// The bytes from the file's current position on. A file whose 64-bit size exceeds limit raises
// CryptoPP::InvalidDataFormat "the file is too big" when failWhenLarger is set and gives its first
// limit bytes otherwise; a short read gives the bytes read. File errors raise KvLib::FileException.
void ReadWholeFile(CryptoPP::SecByteBlock& out, KvLib::File& file, DWORD limit, bool failWhenLarger);

// ReadWholeFile of the file at path, opened for reading (it must exist; others may read and write
// it) and closed again. The bytes are zeroed before any buffer that held them is freed.
void ReadWholeFileByPath(CryptoPP::SecByteBlock& out, const KvLib::WindowsPath& path, DWORD limit,
                         bool failWhenLarger);

// The limit of imported key files.
inline constexpr DWORD KeyFileSizeLimit = 0x40000;
