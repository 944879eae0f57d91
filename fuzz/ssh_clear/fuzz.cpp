// The server's bytes before any key exchange: identification lines and then binary packets in the
// clear, through PacketDecoder in chunks the input chooses, each line taken by ReceiveVersionLine
// and a KEXINIT decoded, as the session takes them. A decoded KEXINIT encodes and decodes to the same
// bytes; refused bytes are refused with a reason.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"
#include "fuzz/support/SshMessages.h"

#include "ssh2/sshlib/PacketDecoder.h"

#include <cryptopp/osrng.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const size_t chunk = 1 + input.TakeByte();
    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport transport(rng, nullptr, 26214400, 10000, -1);
    SSH::PacketDecoder decoder(transport, new fuzz::SshMessageSink(transport, true));
    const std::string_view bytes = input.TakeRest();
    try {
        for (size_t at = 0; at < bytes.size(); at += chunk)
            decoder.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data() + at), std::min(chunk, bytes.size() - at));
    } catch (const SSH::Err& refused) {
        fuzz::CheckReason(refused.what(), "refused bytes");
    }
    return 0;
}
