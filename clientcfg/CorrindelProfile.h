// The connection profile file of the graphical client: at most kProfileMaxBytes of one binary
// image, "Corrindel " and a format version, then the fields of ProfileSettings in a fixed order,
// each present from the version that introduced it (the field table is in ProfileDecode.cpp).
// A load either replaces `settings` with a fully decoded and validated record or leaves it as it
// was; the reason of the last failure is kept in lastError.
#pragma once

#include "clientcfg/ProfileSettings.h"

#include "foundation/Exceptions.h"

#include <cryptopp/queue.h>

inline constexpr DWORD kProfileMaxBytes = 512000;
inline constexpr char kProfileHeader[] = "Corrindel ";
inline constexpr char kNewestProfileVersion[] = "4.06a";

class CorrindelProfile {
public:
    class Err : public TException {
    public:
        explicit Err(const widestring& message) : TException(message) {}
    };

    // Reads the file's first kProfileMaxBytes bytes and decodes them.
    bool Load(const widestring& path);
    bool Decode(CryptoPP::ByteQueue& image);
    bool GetSettings(ProfileSettings& out) const;
    // The checks of a decoded record, in order; the first failure raises Err with its text when
    // throwAlways or throwOnError is set, else returns false. A port text naming no known service
    // raises the socket error of the services look-up.
    bool Validate(const ProfileSettings& record, bool throwAlways) const;

    bool throwOnError = false;
    ProfileSettings settings;
    widestring lastError;

private:
    bool Fail(const widestring& text);
};

// The text of the first validation check that record fails, or null when it passes every check.
const char* FirstValidationFailure(const ProfileSettings& record);

// A port text as a number: its value when it is exactly a decimal number (no sign, no leading
// zero), else the port of the TCP service of that name (CryptoPP::Socket::Err when unknown).
DWORD PortTextToNumber(const std::string& text);
