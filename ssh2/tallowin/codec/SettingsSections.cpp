/*
 * Writes the server, algorithms and session sections in the newest layout only, and reads them in
 * the layout of the file's version. The encoders take no version; the decoders skip each field
 * that the file's version lacks. The values are written without names, so every read must match
 * the writes in order and width, and one wrong gate shifts everything read after it. Adding a
 * field therefore needs a write, a read at the same place and a gate for older files.
 */
#include "ssh2/tallowin/codec/SettingsSections.h"

#include "ssh2/tallowin/codec/OldVersionFixups.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <algorithm>
#include <span>

using namespace CfgEncDec;
using CryptoPP::BufferedTransformation;

namespace {

// A stored level of 9 means that the event flags were chosen one by one. It is not handed to
// SetToLogLevel; the flags start from level 2 and the stored ones are laid over them.
constexpr BYTE CustomLevel = 9;
constexpr DWORD CustomLevelStart = 2;
// The same upper bound as the login attempt delay check in the settings validation, so a clamped
// value passes there.
constexpr DWORD MostLoginAttemptDelay = 999;

// From which version an algorithm flag is stored (null: always); a flag that an older file lacks
// keeps its default, or is cleared.
struct FlagGate {
    const char* since = nullptr;
    bool clearedWhenAbsent = false;
};

// Gates are matched to flags by index: the first two key exchange flags are stored from 3.30, the
// next three from 3.95. Reordering the flags of a set means reordering its gates.
constexpr FlagGate KexGates[] = {{"3.30"}, {"3.30"}, {"3.95"}, {"3.95"}, {"3.95"}};
// The 128-bit ciphers after the two 256-bit ones.
constexpr FlagGate EncrGates[] = {{}, {}, {"3.07", true}, {"3.07", true}};

void EncodeEvents(BufferedTransformation& out, bool enabled, BYTE level, const EventList& events)
{
    WriteBoolean(out, enabled);
    WriteByte(out, level);
    // The flags go out with their length in front, which DecodeEvents needs to cope with a file
    // that holds more or fewer events than this code knows.
    WriteStringBytes(out, events.m_flags.data(), events.m_flags.size());
}

void DecodeEvents(BufferedTransformation& in, bool& enabled, BYTE& level, EventList& events)
{
    ReadBoolean(in, enabled);
    ReadByte(in, level);
    // The level must be applied before the stored flags are read: they overwrite the front of the
    // array, and events beyond a shorter stored string keep what the level gave them.
    events.SetToLogLevel(level == CustomLevel ? CustomLevelStart : level);
    DWORD length = 0;
    ReadUint32(in, length);
    // With 40 stored flags and room for 30, 30 are read and the other 10 skipped; with 20 stored,
    // 20 are read and nothing is skipped.
    DWORD used = std::min<DWORD>(length, static_cast<DWORD>(events.m_flags.size()));
    ReadBytes(in, events.m_flags.data(), used);
    // Skip returns how many bytes it passed over, so a smaller number means that the stream ended
    // inside the flag string.
    if (in.Skip(length - used) != length - used)
        throw CEncodeDecodeException(u"unexpected end of packet");
}

void EncodeLogging(BufferedTransformation& out, const LoggingSection& logging)
{
    EncodeEvents(out, logging.m_logToEventLog, logging.m_eventLogLevel, logging.m_eventLogEventList);
    EncodeEvents(out, logging.m_logToFile, logging.m_logFileLevel, logging.m_logFileEventList);
    WriteWideString(out, logging.m_logFileDir);
    WriteBoolean(out, logging.m_logFileRolloverBySize);
    WriteUint32(out, logging.m_logFileRolloverMb);
    WriteBoolean(out, logging.m_logFileRolloverByTime);
    WriteByte(out, logging.m_logFileRolloverBaseHr);
    WriteByte(out, logging.m_logFileRolloverRepeatHr);
    WriteBoolean(out, logging.m_logFileUnicode);
    WriteUint32(out, logging.m_logFileCodePage);
    WriteUint32(out, logging.m_logFileWrapColumn);
}

// Files before 3.95 hold the log file's path where the directory and the rollover fields are.
void DecodeLogFileDir(BufferedTransformation& in, const SettingsVersion& version, LoggingSection& logging)
{
    if (version.Before("3.95")) {
        std::u16string path;
        ReadWideString(in, path);
        // When no directory can be derived from the old path, the default set by DecodeLogging
        // stays.
        if (std::optional<std::u16string> dir = LogDirOfOldLogPath(path))
            logging.m_logFileDir = *dir;
        // The rollover fields are not in such a file; reading on here would consume the Unicode
        // flag and what follows it.
        return;
    }
    ReadWideString(in, logging.m_logFileDir);
    ReadBoolean(in, logging.m_logFileRolloverBySize);
    ReadUint32(in, logging.m_logFileRolloverMb);
    ReadBoolean(in, logging.m_logFileRolloverByTime);
    ReadByte(in, logging.m_logFileRolloverBaseHr);
    ReadByte(in, logging.m_logFileRolloverRepeatHr);
}

void DecodeLogging(BufferedTransformation& in, const SettingsVersion& version, LoggingSection& logging)
{
    logging = LoggingSection();
    // Before 3.12 this one byte is all that the file holds about logging, so the function must
    // leave before the reads below.
    if (version.Before("3.12")) {
        BYTE level = 0;
        ReadByte(in, level);
        return ApplyOldLogLevel(logging, level);
    }
    DecodeEvents(in, logging.m_logToEventLog, logging.m_eventLogLevel, logging.m_eventLogEventList);
    DecodeEvents(in, logging.m_logToFile, logging.m_logFileLevel, logging.m_logFileEventList);
    DecodeLogFileDir(in, version, logging);
    ReadBoolean(in, logging.m_logFileUnicode);
    ReadUint32(in, logging.m_logFileCodePage);
    ReadUint32(in, logging.m_logFileWrapColumn);
}

void DecodeBindings(BufferedTransformation& in, const SettingsVersion& version, BindingList& bindings)
{
    // Both calls are needed for an empty start: one removes the committed bindings, the other an
    // entry still pending.
    bindings.DeleteAll();
    bindings.DiscardNew();
    DWORD count = 1;  // files before 3.95 hold exactly one binding, without a count
    if (version.AtLeast("3.95"))
        ReadUint32(in, count);
    for (DWORD i = 0; i < count; ++i) {
        Binding* binding = bindings.CreateNew();
        if (binding == nullptr)
            throw CEncodeDecodeException(u"out of memory while decoding bindings");
        ReadUint32(in, binding->m_interface);
        ReadUint32(in, binding->m_port);
        // Both fields must be final before CommitNew, which decides by them whether the binding
        // clashes with an earlier one.
        binding->OnMembersChanged();
        bindings.CommitNew();  // a refused binding stays pending and takes the next one
    }
    // Drops the entry left pending when the last binding was refused. Of three stored bindings
    // where the third repeats the first, two remain.
    bindings.DiscardNew();
}

template <class Set>
void EncodeFlags(BufferedTransformation& out, const Set& set)
{
    // No count is stored, so the number of flags in a set is part of the file layout: a new flag
    // needs a gate, or older files would be read out of step.
    for (size_t i = 0; i < set.FlagCount(); ++i)
        WriteBoolean(out, set.Flag(i));
}

// gates: those of the set's first flags; the others are always stored.
template <class Set>
void DecodeFlags(BufferedTransformation& in, const SettingsVersion& version, Set& set,
                 std::span<const FlagGate> gates = {})
{
    for (size_t i = 0; i < set.FlagCount(); ++i) {
        const FlagGate gate = i < gates.size() ? gates[i] : FlagGate{};
        // In a 3.05 file the first two cipher flags are read and the next two cleared, while the
        // five gated key exchange flags keep their values and consume no bytes.
        if (gate.since == nullptr || version.AtLeast(gate.since))
            ReadBoolean(in, set.Flag(i));
        else if (gate.clearedWhenAbsent)
            set.Flag(i) = false;
    }
}

} // namespace

void EncodeServerSection(BufferedTransformation& out, const ServerSection& server)
{
    // The count comes first because DecodeBindings reads one for files from 3.95 on; the interface
    // and port of each binding follow.
    WriteUint32(out, server.m_bindings.EntryCount());
    for (DWORD i = 0; i < server.m_bindings.EntryCount(); ++i) {
        WriteUint32(out, server.m_bindings.ElementAt(i)->m_interface);
        WriteUint32(out, server.m_bindings.ElementAt(i)->m_port);
    }
    WriteUint32(out, server.m_acceptDelayMs);
    WriteBoolean(out, server.m_omitVersion);
    EncodeLogging(out, server.m_logging);
    WriteUint32(out, server.m_gorvat.m_maxBufWidth);
    WriteUint32(out, server.m_gorvat.m_maxBufHeight);
    WriteUint32(out, server.m_gorvat.m_refreshDelay);
    WriteWideString(out, server.m_ext.m_sftpPlugins);
}

void DecodeServerSection(BufferedTransformation& in, const SettingsVersion& version, ServerSection& server,
                         SessionSection& session)
{
    DecodeBindings(in, version, server.m_bindings);
    if (version.AtLeast("3.30")) {
        ReadUint32(in, server.m_acceptDelayMs);
        ReadBoolean(in, server.m_omitVersion);
    }
    DecodeLogging(in, version, server.m_logging);
    // The opposite gate stands in DecodeSessionSection, so the re-exchange switch is read exactly
    // once for any version. The number after it has no use here but must be read to reach the
    // buffer sizes.
    if (version.Before("3.09")) {
        DWORD unused = 0;
        ReadBoolean(in, session.m_startReexchange);
        ReadUint32(in, unused);
    }
    ReadUint32(in, server.m_gorvat.m_maxBufWidth);
    ReadUint32(in, server.m_gorvat.m_maxBufHeight);
    ReadUint32(in, server.m_gorvat.m_refreshDelay);
    if (version.AtLeast("3.25"))
        ReadWideString(in, server.m_ext.m_sftpPlugins);
}

void EncodeAlgsSection(BufferedTransformation& out, const AlgsSection& algs)
{
    EncodeFlags(out, algs.m_kex);
    EncodeFlags(out, algs.m_encr);
    EncodeFlags(out, algs.m_mac);
    EncodeFlags(out, algs.m_cmpr);
}

void DecodeAlgsSection(BufferedTransformation& in, const SettingsVersion& version, AlgsSection& algs)
{
    DecodeFlags(in, version, algs.m_kex, KexGates);
    DecodeFlags(in, version, algs.m_encr, EncrGates);
    DecodeFlags(in, version, algs.m_mac);
    DecodeFlags(in, version, algs.m_cmpr);
    // The flags were written straight into the sets, so each set is notified once its last flag is
    // in. The settings checks look at the sets' name lists, not at the flags.
    algs.m_kex.OnMembersChanged();
    algs.m_encr.OnMembersChanged();
    algs.m_mac.OnMembersChanged();
    algs.m_cmpr.OnMembersChanged();
}

void EncodeSessionSection(BufferedTransformation& out, const SessionSection& session)
{
    WriteWideString(out, session.m_bannerFile);
    WriteUint32(out, session.m_loginTimeout);
    WriteUint32(out, session.m_maxLoginAttempts);
    WriteUint32(out, session.m_loginAttemptDelay);
    WriteUint32(out, session.m_ipBlockWindowSecs);
    WriteUint32(out, session.m_ipBlockThreshold);
    WriteUint32(out, session.m_ipBlockLockoutSecs);
    WriteByte(out, session.m_pwCacheAutoSave);
    WriteBoolean(out, session.m_clearPwFromCacheOnFailure);
    WriteByte(out, session.m_kerberos5Auth);
    WriteByte(out, session.m_ntlmAuth);
    WriteBoolean(out, session.m_startReexchange);
    WriteUint32(out, session.m_keepAliveTimeout);
    WriteUint32(out, session.m_sessionTimeout);
    WriteBoolean(out, session.m_tolerateFirstWindowFault);
    WriteUint32(out, session.m_maxSubsequentFaultBytes);
}

void DecodeSessionSection(BufferedTransformation& in, const SettingsVersion& version, SessionSection& session)
{
    ReadWideString(in, session.m_bannerFile);
    ReadUint32(in, session.m_loginTimeout);
    ReadUint32(in, session.m_maxLoginAttempts);
    if (version.AtLeast("3.12")) {
        ReadUint32(in, session.m_loginAttemptDelay);
        // A stored delay of 5000 becomes 999 instead of failing validation later. The other
        // numbers in this section are taken as they stand.
        session.m_loginAttemptDelay = std::min(session.m_loginAttemptDelay, MostLoginAttemptDelay);
    }
    if (version.AtLeast("3.30")) {
        ReadUint32(in, session.m_ipBlockWindowSecs);
        ReadUint32(in, session.m_ipBlockThreshold);
        ReadUint32(in, session.m_ipBlockLockoutSecs);
    }
    // The gates follow the position in the file, not the age of the fields: a 3.31 file goes from
    // the lockout seconds straight to the switch for clearing cached passwords, because the byte
    // between them came with 3.95.
    if (version.AtLeast("3.95"))
        ReadByte(in, session.m_pwCacheAutoSave);
    if (version.AtLeast("3.31"))
        ReadBoolean(in, session.m_clearPwFromCacheOnFailure);
    if (version.AtLeast("3.95")) {
        ReadByte(in, session.m_kerberos5Auth);
        ReadByte(in, session.m_ntlmAuth);
    }
    // Older files give the switch in the server section, and their keep-alive timeout keeps the
    // value the record already has.
    if (version.AtLeast("3.09")) {
        ReadBoolean(in, session.m_startReexchange);
        ReadUint32(in, session.m_keepAliveTimeout);
    }
    if (version.AtLeast("3.12"))
        ReadUint32(in, session.m_sessionTimeout);
    if (version.AtLeast("3.26")) {
        ReadBoolean(in, session.m_tolerateFirstWindowFault);
        ReadUint32(in, session.m_maxSubsequentFaultBytes);
    }
}
