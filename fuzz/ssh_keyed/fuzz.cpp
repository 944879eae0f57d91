// Binary packets under a fixed-key transport, so they decrypt and verify: the input picks a cipher,
// a MAC and a compression, then gives records of a kind byte, a 16-bit length and that many bytes.
// An even kind is a payload the PacketEncoder sends; an odd kind is a forged packet, its plaintext
// (length and padding fields included) encrypted and MACed by the same stages. The wire goes through
// PacketDecoder in chunks the input chooses. Without forged packets every payload must arrive as sent.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"
#include "fuzz/support/SshMessages.h"

#include "ssh2/sshlib/PacketDecoder.h"
#include "ssh2/sshlib/PacketEncoder.h"
#include "ssh2/sshlib/Wire.h"

#include <cryptopp/osrng.h>
#include <cryptopp/queue.h>

#include <iterator>

namespace {

void SendForged(SSH::Transport& sender, std::string_view plain, CryptoPP::BufferedTransformation& wire)
{
    const auto* bytes = reinterpret_cast<const CryptoPP::byte*>(plain.data());
    SSH::Mac& mac = *sender.m_outMac;
    SSH::Cipher& cipher = *sender.m_outCipher;
    mac.Detach(new CryptoPP::Redirector(wire, CryptoPP::Redirector::DATA_ONLY));
    SSH::WriteUint32(mac, sender.m_outSequence++);
    mac.Put(bytes, plain.size());
    cipher.Detach(new CryptoPP::Redirector(wire, CryptoPP::Redirector::DATA_ONLY));
    cipher.Put(bytes, plain.size());
    mac.MessageEnd();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    const char* cipher = fuzz::kSshCiphers[input.TakeChoice(std::size(fuzz::kSshCiphers))];
    const char* mac = fuzz::kSshMacs[input.TakeChoice(std::size(fuzz::kSshMacs))];
    const char* compression = fuzz::kSshCompressions[input.TakeChoice(std::size(fuzz::kSshCompressions))];
    const size_t chunk = 1 + input.TakeUint16();

    CryptoPP::AutoSeededRandomPool rng;
    SSH::Transport sender(rng, nullptr, 26214400, 10000, -1);
    SSH::Transport receiver(rng, nullptr, 26214400, 10000, -1);
    sender.m_sendState = 1;
    receiver.m_receiveState = 1;
    fuzz::KeyAlike(sender, receiver, cipher, mac, compression);

    CryptoPP::ByteQueue* wire = new CryptoPP::ByteQueue;
    SSH::PacketEncoder encoder(sender, wire);
    std::vector<std::string> sent;
    bool forged = false;
    while (!input.Empty()) {
        const bool forge = input.TakeByte() & 1;
        const std::string_view bytes = input.Take(input.TakeUint16());
        if (forge) {
            SendForged(sender, bytes, *wire);
            forged = true;
        } else {
            encoder.Put(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size());
            encoder.MessageEnd();
            sent.emplace_back(bytes);
        }
    }

    fuzz::SshMessageSink* received = new fuzz::SshMessageSink(receiver, false);
    SSH::PacketDecoder decoder(receiver, received);
    std::string block(4096, '\0');
    try {
        while (!wire->IsEmpty()) {
            const size_t length = wire->Get(reinterpret_cast<CryptoPP::byte*>(block.data()), std::min(chunk, block.size()));
            decoder.Put(reinterpret_cast<const CryptoPP::byte*>(block.data()), length);
        }
    } catch (const SSH::Err& refused) {
        fuzz::CheckReason(refused.what(), "a refused packet");
        fuzz::Check(forged, "packets the encoder sent are accepted");
        return 0;
    }
    if (!forged)
        fuzz::Check(received->payloads == sent, "payloads arrive as the encoder sent them");
    return 0;
}
