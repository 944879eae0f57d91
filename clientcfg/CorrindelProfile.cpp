/*
 * Loads a connection profile: Load reads the file into a byte queue, and Decode checks header and
 * version, reads the fields and validates them. Decoding fills a local record that replaces
 * settings only after the last check. Failures of both steps end in Fail, which stores the text
 * before it throws or returns false.
 */
#include "clientcfg/CorrindelProfile.h"

#include "clientcfg/ProfileDecode.h"
#include "clientcfg/ProfileReader.h"

#include "foundation/KvLibExceptions.h"
#include "foundation/KvLibFile.h"
#include "foundation/TextConversion.h"

namespace {

widestring WideFromUtf8(const char* text)
{
    utf8string utf8;
    utf8.assign(text);
    return ToWideString(utf8);
}

widestring WideFromAnsi(const char* text) { return ToWideString(cpstring(text, cpstring::UpToZero, GetACP())); }

} // namespace

bool CorrindelProfile::Fail(const widestring& text)
{
    lastError = text;
    if (throwOnError)
        throw Err(lastError);
    return false;
}

bool CorrindelProfile::Load(const widestring& path)
{
    CryptoPP::SecByteBlock bytes(kProfileMaxBytes);
    DWORD read = 0;
    try {
        KvLib::File file(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ);
        // read goes in as the buffer size and comes back as the number of bytes read.
        read = kProfileMaxBytes;
        file.Read(bytes.data(), read);
    } catch (const KvLib::FileException& e) {
        return Fail(WideFromAnsi(e.what()));
    }
    CryptoPP::ByteQueue image;
    image.Put(bytes.data(), read);
    return Decode(image);
}

bool CorrindelProfile::Decode(CryptoPP::ByteQueue& image)
{
    widestring failure;
    try {
        ProfileSettings working;
        std::string header;
        EncDec::GetString(image, header);
        // sizeof counts the terminator, so the prefix is 11 - 1 = 10 characters; "Corrindel 4.06a"
        // leaves "4.06a" as the version.
        const size_t prefix = sizeof kProfileHeader - 1;
        if (header.size() < prefix || header.compare(0, prefix, kProfileHeader) != 0)
            throw EncDec::CEncodeDecodeException("invalid profile data");
        const ProfileVersion version(std::string_view(header).substr(prefix));
        // This has to come before the fields, because the version decides which of them are
        // present.
        if (version.NewerThan(kNewestProfileVersion))
            throw EncDec::CEncodeDecodeException("unsupported profile format version");
        DecodeProfileFields(image, version, working);
        EncDec::ExpectEnd(image);
        if (const char* check = FirstValidationFailure(working))
            throw EncDec::CEncodeDecodeException(check);
        settings = working;
        return true;
    } catch (const EncDec::CEncodeDecodeException& e) {
        failure = WideFromUtf8(e.GetWhat().c_str());
    } catch (...) {
        failure = WideFromUtf8("error while decoding settings");
    }
    return Fail(failure);
}

bool CorrindelProfile::GetSettings(ProfileSettings& out) const
{
    // The result is true even when no load has succeeded; out then receives the initial values.
    out = settings;
    return true;
}
