// The viewer's incoming stream: XolPacketDecoder, fed in chunks the input chooses, and every packet
// applied to a ScreenMirror as the viewer applies it (commits draw into no console). Each packet body
// must encode through XolPacketEncoder and decode again to the same body; a body that does not
// decode is refused with a reason.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "gorvat/PacketDecoder.h"
#include "gorvat/PacketEncoder.h"
#include "gorvat/PacketFields.h"
#include "gorvat/ScreenMirror.h"
#include "gorvat/XolErrors.h"

#include <crypto++/filters.h>
#include <crypto++/mqueue.h>

#include <string>
#include <vector>

namespace {

using xol::XolPacketDecoder;

std::string TakeMessage(CryptoPP::BufferedTransformation& packets)
{
    std::string body;
    CryptoPP::StringSink sink(body);
    packets.TransferTo(sink);
    packets.GetNextMessage();
    return body;
}

// The bodies of the whole packets in the bytes, up to an error packet.
std::vector<std::string> Bodies(std::string_view bytes, size_t chunk)
{
    CryptoPP::MessageQueue* packets = new CryptoPP::MessageQueue;
    XolPacketDecoder decoder(packets);
    std::vector<std::string> bodies;
    try {
        for (size_t at = 0; at < bytes.size(); at += chunk) {
            decoder.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data() + at), std::min(chunk, bytes.size() - at));
            while (packets->AnyMessages())
                bodies.push_back(TakeMessage(*packets));
        }
    } catch (const xol::XolErrorPacket&) {
    }
    return bodies;
}

void Apply(xol::ScreenMirror& mirror, const std::string& body)
{
    CryptoPP::StringSource packet(body, true);
    try {
        BYTE type = 0;
        xol::XolReadByte(packet, type);
        mirror.ApplyPacket(type, packet);
    } catch (const xol::XolDecodeError& refused) {
        fuzz::CheckReason(refused.what(), "a refused packet");
    } catch (const xol::XolSystemError&) {
    } catch (const xol::XolScreenSizeError&) {
    }
}

std::string Encode(const std::vector<std::string>& bodies)
{
    std::string bytes;
    xol::XolPacketEncoder encoder(false, new CryptoPP::StringSink(bytes));
    for (const std::string& body : bodies) {
        encoder.Put(reinterpret_cast<const CryptoPP::byte*>(body.data()), body.size());
        encoder.MessageEnd();
    }
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const size_t chunk = 1 + input.TakeByte();
    const std::vector<std::string> bodies = Bodies(input.TakeRest(), chunk);
    xol::ScreenMirror mirror(INVALID_HANDLE_VALUE);
    for (const std::string& body : bodies)
        Apply(mirror, body);
    fuzz::Check(Bodies(Encode(bodies), 4096) == bodies, "encoded packets decode to the same bodies");
    return 0;
}
