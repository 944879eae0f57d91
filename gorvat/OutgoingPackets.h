// The packets the viewer sends; each is written field by field into the encoder and ended with a
// blocking message end of propagation 1, which makes the encoder write it to the link.
//   0x80 key:         bool key down, byte repeat count (low 8 bits), word16 virtual key,
//                     word16 character, word32 control-key state
//   0x81 buffer size: word16 columns, word16 rows (what the user gave the console)
//   0x82 window size: word32 last commit serial, word16 right - left, word16 bottom - top
//   0x83 control:     byte 0 for Ctrl+C, 1 for Ctrl+Break
#pragma once

#include <crypto++/cryptlib.h>

#include <windows.h>

namespace xol {

enum OutgoingPacket : BYTE { kKeyPacket = 0x80, kBufferSizePacket, kWindowSizePacket, kControlPacket };

void SendKey(CryptoPP::BufferedTransformation& encoder, const KEY_EVENT_RECORD& key);
void SendBufferSize(CryptoPP::BufferedTransformation& encoder, COORD size);
void SendWindowSize(CryptoPP::BufferedTransformation& encoder, DWORD lastSerial, WORD width, WORD height);
void SendControl(CryptoPP::BufferedTransformation& encoder, BYTE event);

} // namespace xol
