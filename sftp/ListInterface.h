// The remote listing's reports: Start first, End last whatever the outcome; false from Start,
// DirectoryStart, Entries or Failure aborts the listing.
#pragma once

#include "foundation/TextClasses.h"
#include "sftp/FileAttributes.h"

#include <cstdint>
#include <vector>

class ListRequest;

namespace SFTP {

class DravoManager3;

class ListInterface {
public:
    struct BasicInfo {
        ListRequest* request = nullptr; // the engine's copy, valid during the callback
        DravoManager3* manager = nullptr;
        bool aborted = false;
        widestring root;      // the directory as requested
        widestring directory; // the one being listed: root joined with relative
        widestring relative;  // empty for the root
    };
    struct EntriesInfo : BasicInfo {
        std::vector<NameEntry> entries;
    };
    struct FailureInfo : BasicInfo {
        uint32_t operation = 0; // 256 open, 257 read, 0 unexpected
        widestring text;
        bool hasStatus = false;
        uint32_t code = 0;
        bool isError = true;
    };

    virtual ~ListInterface() = default;
    virtual bool OnListStart(const BasicInfo&) { return true; }
    virtual bool OnDirectoryStart(const BasicInfo&) { return true; }
    virtual bool OnEntries(const EntriesInfo&) { return true; }
    virtual bool OnListFailure(const FailureInfo&) { return true; }
    virtual void OnListEnd(const BasicInfo&) {}
};

} // namespace SFTP
