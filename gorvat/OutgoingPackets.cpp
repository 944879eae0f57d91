// The outgoing packets, field by field.
#include "gorvat/OutgoingPackets.h"

#include "gorvat/PacketFields.h"

namespace xol {

void SendKey(CryptoPP::BufferedTransformation& encoder, const KEY_EVENT_RECORD& key)
{
    XolWriteByte(encoder, kKeyPacket);
    XolWriteBool(encoder, key.bKeyDown == 1);
    // Only the low byte travels: a count of 257 is sent as 1.
    XolWriteByte(encoder, BYTE(key.wRepeatCount & 0xFF));
    XolWriteWord16(encoder, key.wVirtualKeyCode);
    XolWriteWord16(encoder, key.uChar.UnicodeChar);
    XolWriteWord32(encoder, key.dwControlKeyState);
    encoder.MessageEnd(1, true);
}

void SendBufferSize(CryptoPP::BufferedTransformation& encoder, COORD size)
{
    XolWriteByte(encoder, kBufferSizePacket);
    // The cast keeps the bits of the signed coordinate, so -1 would be sent as 0xFFFF.
    XolWriteWord16(encoder, WORD(size.X));
    XolWriteWord16(encoder, WORD(size.Y));
    encoder.MessageEnd(1, true);
}

// Width and height go out as given; the caller has already taken the differences of the window's
// edges, without adding one.
void SendWindowSize(CryptoPP::BufferedTransformation& encoder, DWORD lastSerial, WORD width, WORD height)
{
    XolWriteByte(encoder, kWindowSizePacket);
    XolWriteWord32(encoder, lastSerial);
    XolWriteWord16(encoder, width);
    XolWriteWord16(encoder, height);
    encoder.MessageEnd(1, true);
}

void SendControl(CryptoPP::BufferedTransformation& encoder, BYTE event)
{
    XolWriteByte(encoder, kControlPacket);
    // CTRL_C_EVENT and CTRL_BREAK_EVENT are 0 and 1, so a code from the ControlEvents queue needs
    // no translation.
    XolWriteByte(encoder, event);
    encoder.MessageEnd(1, true);
}

} // namespace xol
