// What the SSH targets put behind the packet decoder: a sink that keeps each delivered message and,
// when asked to, takes it as the session would (an identification line to ReceiveVersionLine, a
// KEXINIT decoded, and encoded and decoded again to the same bytes), and two transports keyed alike
// by a fixed exchange.
#pragma once

#include "fuzz/support/Check.h"

#include "ssh2/sshlib/KexInitPacket.h"
#include "ssh2/sshlib/SshErrors.h"
#include "ssh2/sshlib/Transport.h"
#include "ssh2/sshlib/VersionExchange.h"

#include <cryptopp/filters.h>
#include <cryptopp/sha.h>
#include <cryptopp/simple.h>

#include <string>
#include <vector>

namespace fuzz {

class SshMessageSink : public CryptoPP::Bufferless<CryptoPP::Sink> {
public:
    // interpret: lines and KEXINITs are taken as the session takes them.
    SshMessageSink(SSH::Transport& transport, bool interpret) : m_transport(transport), m_interpret(interpret) {}

    size_t Put2(const CryptoPP::byte* data, size_t length, int messageEnd, bool) override
    {
        m_current.append(reinterpret_cast<const char*>(data), length);
        if (messageEnd) {
            if (m_interpret)
                Take(m_current);
            payloads.push_back(std::move(m_current));
            m_current.clear();
        }
        return 0;
    }

    std::vector<std::string> payloads;

private:
    void Take(const std::string& message)
    {
        if (message.empty())
            return;
        CryptoPP::StringSource source(message, true);
        if (static_cast<CryptoPP::byte>(message[0]) == SSH::MsgVersionLine) {
            SSH::ReceiveVersionLine(m_transport, source);
        } else if (static_cast<CryptoPP::byte>(message[0]) == SSH::MsgKexInit) {
            SSH::KexInitPacket kexInit;
            kexInit.Decode(source); // from the message number on, as the session reads it
            const std::string encoded = Encoded(kexInit);
            SSH::KexInitPacket again;
            try {
                CryptoPP::StringSource reread(encoded, true);
                again.Decode(reread);
            } catch (const SSH::Err&) {
                Check(false, "an encoded KEXINIT decodes");
            }
            Check(Encoded(again) == encoded, "a decoded KEXINIT encodes, and that decodes and encodes to the same bytes");
        }
    }

    static std::string Encoded(const SSH::KexInitPacket& kexInit)
    {
        std::string bytes;
        CryptoPP::StringSink sink(bytes);
        kexInit.Encode(sink);
        return bytes;
    }

    SSH::Transport& m_transport;
    const bool m_interpret;
    std::string m_current;
};

// The algorithms a keyed target picks from.
inline const char* const kSshCiphers[] = {"none",        "aes256-cbc",     "aes128-cbc",     "blowfish-cbc",
                                          "3des-cbc",    "twofish-cbc",    "twofish256-cbc", "twofish128-cbc",
                                          "arcfour",     "cast128-cbc"};
inline const char* const kSshMacs[] = {"none", "hmac-sha1", "hmac-sha1-96", "hmac-md5", "hmac-md5-96"};
inline const char* const kSshCompressions[] = {"none", "zlib"};

// Keys both transports' stages for client-to-server packets from one fixed shared secret and
// exchange hash: what `sender` encodes, `receiver` decrypts and verifies.
inline void KeyAlike(SSH::Transport& sender, SSH::Transport& receiver, const std::string& cipher,
                     const std::string& mac, const std::string& compression)
{
    CryptoPP::SHA1 hash;
    const CryptoPP::Integer secret(0x1234567);
    const CryptoPP::SecByteBlock h(reinterpret_cast<const CryptoPP::byte*>("0123456789abcdefghij"), 20);
    const int direction = SSH::DirectionClientToServer;
    sender.m_outCipher->SetAlgorithm(cipher, hash, secret, h, h, direction, false);
    sender.m_outMac->SetAlgorithm(mac, hash, secret, h, h, direction, true, {});
    sender.m_outCompressor->SetAlgorithm(compression, true);
    receiver.m_inCipher->SetAlgorithm(cipher, hash, secret, h, h, direction, true);
    receiver.m_inMac->SetAlgorithm(mac, hash, secret, h, h, direction, false, {});
    receiver.m_inCompressor->SetAlgorithm(compression, false);
}

} // namespace fuzz
