// The frame both transfer directions share: the private copy of the settings, the records, the
// window and block size, the remote handle, and the entry point that turns every outcome into
// its reports (failure or abort, then completion).
#pragma once

#include "sftp/EngineSupport.h"

#include <string>

namespace SFTP {

class TransferJob {
public:
    TransferJob(DravoManager3& manager, const TransferSettings& settings, TransferInterface& sink);
    virtual ~TransferJob() = default;

    // Start report, the work, a failure or abort, the completion report; no exception leaves it.
    void Run();

protected:
    virtual void Work() = 0;

    void CheckAbort() const { DravoManager3::CheckAbort(m_settings); }
    // The progress report; remembers whether it was the finished one.
    void ReportProgress();
    // The failure goes to the sink as a warning; false from it aborts.
    void Warn(const Failure& failure);
    // Text mode is honoured on the wire from version 4 only.
    bool TextModeAvailable() const { return m_manager.Version() >= 4; }
    std::string LocalNewline() const { return "\n"; }

    DravoManager3& m_manager;
    TransferSettings m_settings;
    TransferInterface& m_sink;
    TransferInterface::BasicInfo m_basic;
    TransferInterface::ProgressInfo m_progress;
    TransferWindow m_window;
    BlockSizer m_sizer;
    RemoteHandle m_remote;
    Stopwatch m_timer;
    std::string m_sourceNewline;
    std::string m_targetNewline;
    std::string m_carry;
    bool m_textMode = false;
};

} // namespace SFTP
