// The primitives of the settings file on a byte stream, all big-endian:
//
//   byte         1 byte
//   boolean      1 byte: written 0 or 1; any non-zero byte reads as true
//   uint32       4 bytes, most significant first
//   uint64       the high uint32, then the low one
//   string       uint32 n, then n bytes
//   wide string  a string of the UTF-16 code units, each low byte first; n must be even
//   mpint        a string holding a signed big-endian integer
//
// Writers put blocking and report nothing. Readers check every length against the bytes the
// stream still holds before anything is allocated, and raise CfgEncDec::CEncodeDecodeException
// ("unexpected end of packet", "unexpected end of unicode string"); a failed read leaves the
// stream where the failing step stopped.
#pragma once

#include "DuDarLib/datavect.h"
#include "ssh2/tallowin/codec/CodecExceptions.h"

#include <cryptopp/cryptlib.h>
#include <cryptopp/integer.h>
#include <cryptopp/secblock.h>

#include <windows.h>

#include <cstdint>
#include <string>

namespace CfgEncDec {

using CryptoPP::BufferedTransformation;

void WriteByte(BufferedTransformation& out, BYTE value);
void WriteBoolean(BufferedTransformation& out, bool value);
void WriteUint32(BufferedTransformation& out, DWORD value);
void WriteUint64(BufferedTransformation& out, std::uint64_t value);
void WriteStringBytes(BufferedTransformation& out, const void* data, size_t length);
void WriteString(BufferedTransformation& out, const std::string& text);
void WriteDataString(BufferedTransformation& out, const datavect<BYTE>& bytes);
void WriteByteBlock(BufferedTransformation& out, const CryptoPP::SecByteBlock& bytes);
void WriteWideString(BufferedTransformation& out, const std::u16string& text);
// Signals the end of the message to the stream.
void WriteMessageEnd(BufferedTransformation& out);

void ReadByte(BufferedTransformation& in, BYTE& value);
void ReadBoolean(BufferedTransformation& in, bool& value);
void ReadUint32(BufferedTransformation& in, DWORD& value);
void ReadUint64(BufferedTransformation& in, std::uint64_t& value);
// Exactly length bytes into the caller's buffer.
void ReadBytes(BufferedTransformation& in, BYTE* buffer, size_t length);
// A string into bytes sized to exactly its length; the old block goes through the free callback.
void ReadDataString(BufferedTransformation& in, datavect<BYTE>& bytes);
// A string into a block sized to exactly its length (blocks wipe what they release).
void ReadBlockString(BufferedTransformation& in, CryptoPP::SecByteBlock& bytes);
void ReadString(BufferedTransformation& in, std::string& text);
void ReadWideString(BufferedTransformation& in, std::u16string& text);
void ReadMpint(BufferedTransformation& in, CryptoPP::Integer& value);
// Fails with "input configuration data is partially corrupted" when any byte is left.
void CheckFullyConsumed(BufferedTransformation& in);

} // namespace CfgEncDec
