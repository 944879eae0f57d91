// The SSH_MSG_KEXINIT record (RFC 4253 section 7.1), fields in wire order.
#pragma once

#include <cryptopp/cryptlib.h>

#include <array>
#include <string>

namespace SSH {

inline constexpr CryptoPP::byte MsgKexInit = 20;

// Direction masks of the per-direction setters.
inline constexpr int DirectionMaskClientToServer = 1;
inline constexpr int DirectionMaskServerToClient = 2;
inline constexpr int DirectionMaskBoth = 3;

struct KexInitPacket {
    // Writes message number 20 and the fields; reserved is written as 0.
    void Encode(CryptoPP::BufferedTransformation& target) const;
    // Reads message number 20 and the fields; reserved is read and discarded.
    void Decode(CryptoPP::BufferedTransformation& source);

    void SetKexAlgorithms(const std::string& list) { kexAlgorithms = list; }
    void SetServerHostKeyAlgorithms(const std::string& list) { serverHostKeyAlgorithms = list; }
    void SetEncryptionAlgorithms(const std::string& list, int directionMask);
    void SetMacAlgorithms(const std::string& list, int directionMask);
    void SetCompressionAlgorithms(const std::string& list, int directionMask);

    std::array<CryptoPP::byte, 16> cookie{};
    std::string kexAlgorithms;
    std::string serverHostKeyAlgorithms;
    std::string encryptionClientToServer;
    std::string encryptionServerToClient;
    std::string macClientToServer;
    std::string macServerToClient;
    std::string compressionClientToServer;
    std::string compressionServerToClient;
    std::string languagesClientToServer;
    std::string languagesServerToClient;
    bool firstKexPacketFollows = false;
};

} // namespace SSH
