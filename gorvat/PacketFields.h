// The field writers and readers of the screen packets. All values are little-endian:
//   byte 1 | bool 1 (1 or 0; read: non-zero is true) | word16 2 | word32 4
//   cell 4: word16 character (one UTF-16 unit), word16 attributes
//   string 2 + n: word16 byte count n (even), n bytes of UTF-16LE text, no terminator
// Writers put the bytes as one blocking write without message end. Readers take from the front of
// the source and return the byte count; a source that holds too few bytes raises XolDecodeError
// and gives up nothing.
#pragma once

#include "gorvat/XolErrors.h"

#include <crypto++/cryptlib.h>

#include <windows.h>

namespace xol {

void XolWriteByte(CryptoPP::BufferedTransformation& target, BYTE value);
void XolWriteBool(CryptoPP::BufferedTransformation& target, bool value);
void XolWriteWord16(CryptoPP::BufferedTransformation& target, WORD value);
void XolWriteWord32(CryptoPP::BufferedTransformation& target, DWORD value);

size_t XolReadByte(CryptoPP::BufferedTransformation& source, BYTE& value);
size_t XolReadBool(CryptoPP::BufferedTransformation& source, bool& value);
size_t XolReadWord16(CryptoPP::BufferedTransformation& source, WORD& value);
size_t XolReadWord32(CryptoPP::BufferedTransformation& source, DWORD& value);
size_t XolReadCell(CryptoPP::BufferedTransformation& source, CHAR_INFO& cell);
// The read bytes are zeroed before they are released.
size_t XolReadString(CryptoPP::BufferedTransformation& source, widestring& text);

} // namespace xol
