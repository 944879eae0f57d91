/*
 * Loads a file into a secure buffer whose size is bounded before anything is allocated.
 */
#include "foundation/ReadFileLimited.h"

#include <cryptopp/cryptlib.h>

void ReadWholeFile(CryptoPP::SecByteBlock& out, KvLib::File& file, DWORD limit, bool failWhenLarger)
{
    ULONGLONG size = 0;
    file.GetSize(size);
    if (size > limit) {
        if (failWhenLarger)
            throw CryptoPP::InvalidDataFormat("the file is too big");
        size = limit;
    }
    // size is at most limit here, so both casts keep its value.
    CryptoPP::SecByteBlock bytes(static_cast<size_t>(size));
    DWORD read = static_cast<DWORD>(size);
    if (read != 0)
        file.Read(bytes.data(), read);
    bytes.resize(read);
    // out changes only now, so a failed read leaves its old content in place.
    out.swap(bytes);
}

void ReadWholeFileByPath(CryptoPP::SecByteBlock& out, const KvLib::WindowsPath& path, DWORD limit,
                         bool failWhenLarger)
{
    KvLib::File file(path, GENERIC_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ReadWholeFile(out, file, limit, failWhenLarger);
}
