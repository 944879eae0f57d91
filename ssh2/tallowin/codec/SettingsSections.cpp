#include "ssh2/tallowin/codec/SettingsSections.h"

#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <algorithm>

using namespace CfgEncDec;
using CryptoPP::BufferedTransformation;

namespace {

constexpr BYTE CustomLevel = 9;
constexpr DWORD CustomLevelStart = 2;

void EncodeEvents(BufferedTransformation& out, bool enabled, BYTE level, const EventList& events)
{
    WriteBoolean(out, enabled);
    WriteByte(out, level);
    WriteStringBytes(out, events.m_flags.data(), events.m_flags.size());
}

void DecodeEvents(BufferedTransformation& in, bool& enabled, BYTE& level, EventList& events)
{
    ReadBoolean(in, enabled);
    ReadByte(in, level);
    events.SetToLogLevel(level == CustomLevel ? CustomLevelStart : level);
    DWORD length = 0;
    ReadUint32(in, length);
    DWORD used = std::min<DWORD>(length, static_cast<DWORD>(events.m_flags.size()));
    ReadBytes(in, events.m_flags.data(), used);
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

void DecodeLogging(BufferedTransformation& in, LoggingSection& logging)
{
    logging = LoggingSection();
    DecodeEvents(in, logging.m_logToEventLog, logging.m_eventLogLevel, logging.m_eventLogEventList);
    DecodeEvents(in, logging.m_logToFile, logging.m_logFileLevel, logging.m_logFileEventList);
    ReadWideString(in, logging.m_logFileDir);
    ReadBoolean(in, logging.m_logFileRolloverBySize);
    ReadUint32(in, logging.m_logFileRolloverMb);
    ReadBoolean(in, logging.m_logFileRolloverByTime);
    ReadByte(in, logging.m_logFileRolloverBaseHr);
    ReadByte(in, logging.m_logFileRolloverRepeatHr);
    ReadBoolean(in, logging.m_logFileUnicode);
    ReadUint32(in, logging.m_logFileCodePage);
    ReadUint32(in, logging.m_logFileWrapColumn);
}

void DecodeBindings(BufferedTransformation& in, BindingList& bindings)
{
    bindings.DeleteAll();
    bindings.DiscardNew();
    DWORD count = 0;
    ReadUint32(in, count);
    for (DWORD i = 0; i < count; ++i) {
        Binding* binding = bindings.CreateNew();
        if (binding == nullptr)
            throw CEncodeDecodeException(u"out of memory while decoding bindings");
        ReadUint32(in, binding->m_interface);
        ReadUint32(in, binding->m_port);
        binding->OnMembersChanged();
        bindings.CommitNew();  // a refused binding stays pending and takes the next one
    }
    bindings.DiscardNew();
}

template <class Set>
void EncodeFlags(BufferedTransformation& out, const Set& set)
{
    for (size_t i = 0; i < set.FlagCount(); ++i)
        WriteBoolean(out, set.Flag(i));
}

template <class Set>
void DecodeFlags(BufferedTransformation& in, Set& set)
{
    for (size_t i = 0; i < set.FlagCount(); ++i)
        ReadBoolean(in, set.Flag(i));
}

} // namespace

void EncodeServerSection(BufferedTransformation& out, const ServerSection& server)
{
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

void DecodeServerSection(BufferedTransformation& in, ServerSection& server)
{
    DecodeBindings(in, server.m_bindings);
    ReadUint32(in, server.m_acceptDelayMs);
    ReadBoolean(in, server.m_omitVersion);
    DecodeLogging(in, server.m_logging);
    ReadUint32(in, server.m_gorvat.m_maxBufWidth);
    ReadUint32(in, server.m_gorvat.m_maxBufHeight);
    ReadUint32(in, server.m_gorvat.m_refreshDelay);
    ReadWideString(in, server.m_ext.m_sftpPlugins);
}

void EncodeAlgsSection(BufferedTransformation& out, const AlgsSection& algs)
{
    EncodeFlags(out, algs.m_kex);
    EncodeFlags(out, algs.m_encr);
    EncodeFlags(out, algs.m_mac);
    EncodeFlags(out, algs.m_cmpr);
}

void DecodeAlgsSection(BufferedTransformation& in, AlgsSection& algs)
{
    DecodeFlags(in, algs.m_kex);
    DecodeFlags(in, algs.m_encr);
    DecodeFlags(in, algs.m_mac);
    DecodeFlags(in, algs.m_cmpr);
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

void DecodeSessionSection(BufferedTransformation& in, SessionSection& session)
{
    ReadWideString(in, session.m_bannerFile);
    ReadUint32(in, session.m_loginTimeout);
    ReadUint32(in, session.m_maxLoginAttempts);
    ReadUint32(in, session.m_loginAttemptDelay);
    ReadUint32(in, session.m_ipBlockWindowSecs);
    ReadUint32(in, session.m_ipBlockThreshold);
    ReadUint32(in, session.m_ipBlockLockoutSecs);
    ReadByte(in, session.m_pwCacheAutoSave);
    ReadBoolean(in, session.m_clearPwFromCacheOnFailure);
    ReadByte(in, session.m_kerberos5Auth);
    ReadByte(in, session.m_ntlmAuth);
    ReadBoolean(in, session.m_startReexchange);
    ReadUint32(in, session.m_keepAliveTimeout);
    ReadUint32(in, session.m_sessionTimeout);
    ReadBoolean(in, session.m_tolerateFirstWindowFault);
    ReadUint32(in, session.m_maxSubsequentFaultBytes);
}
