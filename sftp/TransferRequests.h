// What callers hand to the transfer engine: the abort event shared by every copy of a request,
// the options of a transfer, one transfer, and one listing.
#pragma once

#include "foundation/KvLibEvent.h"
#include "foundation/TextClasses.h"

#include <cstdint>

// How a file is moved.
enum TransferMode : uint32_t {
    Binary = 0,      // no conversion
    AutoLf = 1,      // text files converted; uploads get LF
    AutoStd = 2,     // text files converted; uploads use the server's newline in SFTP text mode
    Text = 4,        // every file is text
    Directory = 256, // create the directory (with missing parents), move nothing
};

// Copies share the abort event: setting it on any copy cancels the transfer of every copy.
class TransferRequestBase {
public:
    virtual ~TransferRequestBase() = default;
    KvLib::Event m_abortEvent{false, true};
};

class TransferOptions : public TransferRequestBase {
public:
    TransferMode m_mode = Binary;
    bool m_resume = false;
    bool m_overwrite = false;
    uint32_t m_targetBlockMs = 500;   // target duration of one data request
    uint8_t m_extraRequests = 2;      // data requests outstanding beyond the first
    uint32_t m_minBlockSize = 1000;
    uint32_t m_maxBlockSize = 32768;
    uint32_t m_initialBlockSize = 1000;
};

class TransferSettings : public TransferOptions {
public:
    uint32_t m_direction = 0; // 0 download, nonzero upload
    widestring m_localPath;
    widestring m_remotePath;
};

class ListRequest : public TransferRequestBase {
public:
    widestring m_directory;
    uint8_t m_extraRequests = 2; // READDIR requests outstanding beyond the first
    bool m_recursive = false;    // also every subdirectory, breadth first
    bool m_skipDirectories = false;
};
