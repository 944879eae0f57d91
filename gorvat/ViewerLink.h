// The viewer's end of the local link: a TCP connection to 127.0.0.1 made by the SSH library's
// connecting socket, and the two chains over it:
//   outgoing: XolPacketEncoder -> Multiplexer -> the socket's sink (16384 bytes buffered at most)
//   incoming: the socket's source -> DeMultiplexer -> ChannelSwitch ("" only) -> XolPacketDecoder
//             -> a MessageQueue holding one message per complete packet
// Data of any channel but the default one is dropped.
#pragma once

#include "gorvat/PacketDecoder.h"
#include "gorvat/PacketEncoder.h"

#include "foundation/PlainConnectingSocket.h"

#include <memory>

namespace xol {

class ViewerLink {
public:
    // Connects, waiting as long as the attempt takes; a failed attempt raises XolSystemError
    // "Connection attempt" with its code.
    explicit ViewerLink(unsigned port);

    // Where outgoing packets are written.
    CryptoPP::BufferedTransformation& Encoder() { return *m_encoder; }
    // Complete incoming packets, one message each.
    CryptoPP::BufferedTransformation& Packets() { return *m_decoder.AttachedTransformation(); }

    // Passes every byte received so far down the incoming chain, without waiting. True when the
    // peer closed or reset the connection and every received byte has been passed on.
    bool PumpReceived();
    // A hard flush of the outgoing chain that does not wait: true while bytes remain unsent.
    bool FlushOutgoing() { return m_encoder->Flush(true, -1, false); }

    // The socket's receive side and the outgoing chain's send side.
    void GetWaitObjects(CryptoPP::WaitObjectContainer& container);

private:
    PlainConnectingSocket m_socket;
    XolPacketDecoder m_decoder;
    std::unique_ptr<XolPacketEncoder> m_encoder;
};

} // namespace xol
