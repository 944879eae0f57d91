// queue: lists a background queue, removes one of its transfers by id, or clears it. Only at the
// interactive prompt; in command-list mode or with redirected input it fails without a word.
#include "dravo/console/MessagePrinting.h"
#include "dravo/console/ScopedLock.h"
#include "dravo/interpreter/CommandInterpreter.h"
#include "dravo/interpreter/InterpreterText.h"
#include "foundation/CmdLine.h"
#include "foundation/UInt64ToString.h"

#include <cstdint>

namespace {

enum class QueueAction { List, RemoveOne, Clear };

// Every refusal is thrown while the arguments are still being read, before a queue is touched.
[[noreturn]] void Refuse(const char* text) { throw CmdLine::Err(cpstring(text, cpstring::UpToZero, GetACP())); }

bool IsOneOf(const widestring& word, std::initializer_list<const char16_t*> names)
{
    for (const char16_t* name : names)
        if (word == name)
            return true;
    return false;
}

// A transfer id of decimal digits only; a value beyond 32 bits names no transfer and becomes 0.
bool ParseTransferId(const widestring& text, uint32_t& id)
{
    if (text.empty())
        return false;
    uint64_t value = 0;
    for (const WCHAR unit : text) {
        if (unit < u'0' || unit > u'9')
            return false;
        // Stops adding digits once the value has passed 32 bits, so the 64-bit value can't
        // overflow however long the text is; the remaining characters are still checked. The
        // largest value reached is 4294967295 * 10 + 9.
        if (value <= UINT32_MAX)
            value = value * 10 + static_cast<uint64_t>(unit - u'0');
    }
    // "4294967295" is kept as it is, while "4294967296" becomes 0. That is still a well-formed id,
    // so the user reads that the transfer does not exist, not that the parameter is invalid.
    id = value <= UINT32_MAX ? static_cast<uint32_t>(value) : 0;
    return true;
}

widestring IdText(uint32_t id) { return UInt64ToWideString(id, 10, 0); }

} // namespace

// Reads and checks the whole command line first, then picks the queue and carries out one of the
// three actions.
void CommandInterpreter::CommandQueue(CmdLine& commandLine)
{
    if (!IsInteractive()) {
        RecordCommandFailure();
        return;
    }
    widestring selection;
    if (!commandLine.GetParam(1, selection, true))
        Refuse("Missing 'queue-selection'.");
    bool download = false;
    if (IsOneOf(selection, {u"get", u"download"}))
        download = true;
    else if (!IsOneOf(selection, {u"put", u"upload"}))
        Refuse("Invalid 'queue-selection'.");
    widestring actionWord;
    QueueAction action = QueueAction::List;
    uint32_t id = 0;
    // Without an action word, or with one of the listing words, the action stays List and no third
    // parameter is read; one that was typed is then left for CheckUnreferenced.
    if (commandLine.GetParam(2, actionWord, true) && !IsOneOf(actionWord, {u"ls", u"list", u"dir"})) {
        if (!IsOneOf(actionWord, {u"rm", u"remove", u"del"}))
            Refuse("Invalid 'queue-action'.");
        widestring target;
        if (!commandLine.GetParam(3, target, true))
            Refuse("Missing remove parameter.");
        // Tested before the number, since neither word would pass as an id.
        if (target == u"all" || target == u"*")
            action = QueueAction::Clear;
        else if (ParseTransferId(target, id))
            action = QueueAction::RemoveOne;
        else
            Refuse("Invalid remove parameter specified.");
    }
    // Stands before the first use of the queue, so a surplus argument stops the command before it
    // removes anything.
    commandLine.CheckUnreferenced(false);

    TransferQueue& queue = download ? BackgroundDownloadQueue() : BackgroundUploadQueue();
    const widestring word = download ? u"download" : u"upload";
    const int32_t width = ConsoleWidth();
    // The entry's source and target lines; the target fitted into width - targetMargin columns
    // and followed by ending.
    const auto writePaths = [&](const QueueEntryInfo& entry, int32_t targetMargin, const char16_t* ending) {
        const auto fitted = [width](const widestring& path, int32_t margin) {
            return FormatColumns(path, width - margin, u"...");
        };
        if (download) {
            // The label has 8 columns and the margin is 9, which keeps the line one column short
            // of the width. The local label is one shorter, hence 8 there and targetMargin + 1 for
            // the remote target.
            WriteWithPath(u" remote ", fitted(entry.m_remotePath, 9), u"\n");
            WriteWithPath(u"  -> local ", fitted(entry.m_localPath, targetMargin), ending);
        } else {
            WriteWithPath(u" local ", fitted(entry.m_localPath, 8), u"\n");
            WriteWithPath(u"  -> remote ", fitted(entry.m_remotePath, targetMargin + 1), ending);
        }
    };
    switch (action) {
    case QueueAction::Clear:
        // Ends without a line break, so that WriteOk completes the same line.
        m_console.WriteColored(Concat(u"clearing background ", word, u" queue"), ColourMap{{0, 0}}, false);
        queue.CancelAll();
        WriteOk();
        return;
    case QueueAction::RemoveOne: {
        WriteWithPath(Concat(u"removing background ", word, u" transfer: "), IdText(id), u"\n");
        QueueEntryInfo entry;
        bool removed = false;
        {
            // The lock spans both calls, so the entry printed below is the one that was cancelled
            // and can't leave the queue in between. It is released before the console output.
            ScopedLock lock(queue);
            entry = queue.GetEntry(id);
            // Id 0 is never passed to Cancel: it stands for a number too large for an id, and a
            // typed 0 is treated the same way.
            removed = id != 0 && queue.Cancel(id);
        }
        if (!removed) {
            PrintMessage(Concat(u"Error removing background ", word, u" transfer: Nonexistent transfer ID supplied."),
                         MessageWarning);
            return;
        }
        // A margin of 15, where the listing uses 12, leaves three more columns free on the target
        // line, which WriteOk then completes.
        writePaths(entry, 15, u"");
        WriteOk();
        return;
    }
    case QueueAction::List:
        break;
    }
    // Works on a copy, so the queue is not locked while the lines are printed; a transfer may
    // finish in the meantime and still be shown.
    const std::vector<QueueEntryInfo> entries = queue.GetSnapshot();
    if (entries.empty()) {
        PrintMessage(Concat(download ? u"Download" : u"Upload", u" queue is empty."), MessageInfo);
        return;
    }
    m_console.WriteColored(Concat(u"listing background ", word, u" queue:\n"), ColourMap{{0, 0}}, false);
    for (const QueueEntryInfo& entry : entries) {
        const widestring idText = IdText(entry.m_id);
        const widestring after = entry.m_running ? u" (transfer in progress)\n" : u"\n";
        // The text before the id is 13 columns long. For id 42 the second colour starts at 13 and
        // the first one returns at 15.
        ColourMap colours{{0, 0}, {13, 1}, {static_cast<uint32_t>(13 + idText.size()), 0}};
        m_console.WriteColored(Concat(u"transfer ID: ", idText, after), colours, false);
        writePaths(entry, 12, u"\n");
    }
}
