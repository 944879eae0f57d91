// The local source of an upload, read one block ahead: the next block is read while the request
// window waits for a reply, so the slot that reply frees is refilled with no file read between.
// The blocks handed out are those that direct reads of the same sizes would have returned.
#pragma once

#include "foundation/KvLibFile.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace SFTP {

class ReadAhead {
public:
    // The file is read from its current position on; not owned.
    explicit ReadAhead(KvLib::FileHandle& file) : m_file(file) {}

    // Reads up to size bytes when nothing is buffered and the end was not met. A failed read
    // stays in the file, for Take to report.
    void Prefetch(uint32_t size);
    // The next block of up to size bytes, empty at the end of the file; false when a read failed
    // (the file holds the error) and block is then untouched.
    bool Take(uint32_t size, std::string& block);
    // What Take(size) would hand out next when that is read already, else empty; valid until the
    // next call.
    std::string_view Peek(uint32_t size) const;

private:
    // Tops the buffered bytes up to size with one read, unless the end was met.
    void Fill(uint32_t size);
    size_t Buffered() const { return m_buffer.size() - m_head; }

    KvLib::FileHandle& m_file;
    std::string m_buffer;
    size_t m_head = 0; // bytes of m_buffer handed out already
    bool m_end = false;
};

} // namespace SFTP
