// Reporting interfaces of the tests: each call recorded as a line, failures kept whole, and a
// hook that may answer false or act at a chosen call.
#pragma once

#include "sftp/DravoManager3.h"

#include "foundation/TextConversion.h"

#include <functional>
#include <string>
#include <vector>

namespace SftpTest {

// Brings the engine's wide strings to UTF-8, the form in which the tests write paths and expected
// messages.
inline std::string Narrow(const widestring& text)
{
    utf8string out;
    WideToUtf8(text, out);
    return out;
}

// Each callback first stores its data and then adds a line through Note, which asks the hook. A
// hook may therefore read progress, failures or completion and find the current call already
// there. The lines keep the order of the calls, which tests compare.
class TransferRecorder : public SFTP::TransferInterface {
public:
    bool OnTransferStart(const BasicInfo&) override { return Note("start"); }
    bool OnTargetCreated(const TargetCreatedInfo& info) override
    {
        return Note(std::string(info.isFile ? "file " : "dir ") + Narrow(info.path));
    }
    bool OnTransferProgress(const ProgressInfo& info) override
    {
        progress.push_back(info);
        // The last report of a transfer gets a name of its own, so a hook that counts "progress"
        // lines does not count it.
        return Note(info.finished ? "finished" : "progress");
    }
    void OnTransferComplete(const CompletionInfo& info) override
    {
        completion = info;
        // The hook's answer is dropped here: the callback returns nothing, and at completion there
        // is nothing left to stop.
        Note("complete");
    }
    bool OnTransferFailure(const FailureInfo& info) override
    {
        failures.push_back(info);
        return Note("failure " + std::to_string(info.operation));
    }

    // The first failure's operation, text and code, for messages.
    std::string FirstFailure() const
    {
        if (failures.empty())
            return "no failure";
        return std::to_string(failures[0].operation) + " " + Narrow(failures[0].text) + " (" +
               std::to_string(failures[0].code) + ")";
    }
    bool Saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

    std::vector<std::string> lines;
    std::vector<ProgressInfo> progress;
    std::vector<FailureInfo> failures;
    CompletionInfo completion;
    // Called with every line; its answer is the callback's.
    std::function<bool(const std::string&)> hook;

private:
    bool Note(const std::string& line)
    {
        // Recorded before the hook is asked, so the line at which a transfer was told to stop is
        // in the list too. Without a hook the answer is true and the transfer goes on.
        lines.push_back(line);
        return hook ? hook(line) : true;
    }
};

// The counterpart for listings: besides the lines it gathers the entries of all directories in one
// list of relative paths, so a test can compare a whole tree.
class ListRecorder : public SFTP::ListInterface {
public:
    bool OnListStart(const BasicInfo&) override { return Note("start"); }
    bool OnDirectoryStart(const BasicInfo& info) override { return Note("dir " + Narrow(info.relative)); }
    bool OnEntries(const EntriesInfo& info) override
    {
        for (const SFTP::NameEntry& entry : info.entries)
            names.push_back(JoinRelative(info.relative, Narrow(entry.filename)));
        return Note("entries");
    }
    bool OnListFailure(const FailureInfo& info) override
    {
        failures.push_back(info);
        // Unlike the transfer recorder's line, this one holds the code as well, as in "failure
        // <operation> <code>".
        return Note("failure " + std::to_string(info.operation) + " " + std::to_string(info.code));
    }
    void OnListEnd(const BasicInfo& info) override
    {
        aborted = info.aborted;
        Note("end");
    }

    std::vector<std::string> lines;
    std::vector<std::string> names;
    std::vector<FailureInfo> failures;
    bool aborted = false;
    std::function<bool(const std::string&)> hook;

private:
    static std::string JoinRelative(const widestring& relative, const std::string& name)
    {
        // An entry of the top directory keeps its bare name, since relative is empty there; an
        // entry "c" under "a/b" becomes "a/b/c".
        return relative.empty() ? name : Narrow(relative) + "/" + name;
    }
    bool Note(const std::string& line)
    {
        lines.push_back(line);
        return hook ? hook(line) : true;
    }
};

} // namespace SftpTest
