// The transfer engine's reports to the front end. Start comes first and Complete last, whatever
// the outcome; a false answer from Start, TargetCreated or Progress aborts the transfer, a false
// answer from Failure only marks it aborted.
#pragma once

#include "foundation/TextClasses.h"

#include <cstdint>

class TransferSettings;

namespace SFTP {

class DravoManager3;

// Operation codes of failure records: local below 300, remote from 300.
enum TransferOperation : uint32_t {
    OpUnexpected = 0,
    OpResumeRefused = 1,
    OpOpenLocal = 100,
    OpReadLocal = 101,
    OpWriteLocal = 102,
    OpCreateLocalDir = 110,
    OpLocalSize = 120,
    OpGetLocalTime = 200,
    OpSetLocalTime = 201,
    OpOpenRemoteDir = 256,
    OpReadRemoteDir = 257,
    OpOpenRemote = 300,
    OpReadRemote = 301,
    OpWriteRemote = 302,
    OpCreateRemoteDir = 310,
    OpRemoteSize = 320,
    OpGetRemoteTime = 400,
    OpSetRemoteTime = 401,
};

class TransferInterface {
public:
    struct BasicInfo {
        TransferSettings* request = nullptr; // the engine's copy, valid during the callback
        DravoManager3* manager = nullptr;
        bool aborted = false;
    };
    struct TargetCreatedInfo : BasicInfo {
        widestring path;
        bool isFile = false;
    };
    struct ProgressInfo : BasicInfo {
        uint64_t bytesTransferred = 0; // payload bytes on the wire
        uint32_t elapsedMs = 0;        // since the data phase began
        uint64_t position = 0;         // of the target, counting a resumed part
        uint64_t total = 0;            // expected final size of the target
        bool finished = false;
        bool converted = false;        // newline conversion is active
    };
    struct CompletionInfo : BasicInfo {
        uint64_t bytesTransferred = 0;
        uint32_t elapsedMs = 0;
        bool converted = false;
    };
    struct FailureInfo : BasicInfo {
        uint32_t operation = 0;
        widestring text;
        bool hasStatus = false;       // code is an SFTP status code
        bool hasWindowsError = false; // code is a Windows error code
        uint32_t code = 0;
        bool isError = true;          // false: a warning, the transfer went on
    };

    virtual ~TransferInterface() = default;
    virtual bool OnTransferStart(const BasicInfo&) { return true; }
    virtual bool OnTargetCreated(const TargetCreatedInfo&) { return true; }
    virtual bool OnTransferProgress(const ProgressInfo&) { return true; }
    virtual void OnTransferComplete(const CompletionInfo&) {}
    virtual bool OnTransferFailure(const FailureInfo&) { return true; }
};

} // namespace SFTP
