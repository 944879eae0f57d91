/*
 * Moves one settings tree between memory, a stream and a file. Load reads the file's bytes and
 * passes them to Decode; Save runs Encode into memory and then writes the file. Decode fills a
 * separate tree, validates it and only then copies it over m_settings through TakeOver, which
 * SetSettings uses too. What the coders raise is caught by Guarded and ends in Fail, which records
 * the status and then throws or returns false.
 */
#include "ssh2/tallowin/codec/PellmarSettings.h"

#include "foundation/TextConversion.h"
#include "ssh2/tallowin/codec/AccessListsCoding.h"
#include "ssh2/tallowin/codec/CodecExceptions.h"
#include "ssh2/tallowin/codec/DomainOrderCoding.h"
#include "ssh2/tallowin/codec/GroupAccountValidation.h"
#include "ssh2/tallowin/codec/HostAcceptRulesCoding.h"
#include "ssh2/tallowin/codec/OldVersionFixups.h"
#include "ssh2/tallowin/codec/ProxyProfilesBlob.h"
#include "ssh2/tallowin/codec/SettingsFile.h"
#include "ssh2/tallowin/codec/SettingsHeader.h"
#include "ssh2/tallowin/codec/SettingsSections.h"
#include "ssh2/tallowin/codec/SettingsValidation.h"
#include "ssh2/tallowin/codec/StreamPrimitives.h"

#include <cryptopp/filters.h>

#include <memory>

namespace {

std::u16string FromUtf8(const char* text)
{
    utf8string narrow;
    narrow.assign(text);
    widestring wide;
    Utf8ToWide(narrow, wide);
    return wide;
}

// The order of these calls is the file format: DecodeTree reads the sections in the same order, so
// a change here needs its counterpart there, with a version gate for existing files.
void EncodeTree(CryptoPP::BufferedTransformation& out, const SettingsRoot& tree)
{
    WriteSettingsHeader(out);
    EncodeServerSection(out, tree.m_server);
    EncodeAlgsSection(out, tree.m_algs);
    EncodeSessionSection(out, tree.m_session);
    EncodeDomainOrder(out, tree.m_domainOrder);
    EncodeProxyProfiles(out, tree.m_proxyProfiles);
    EncodeAccessLists(out, tree.m_access);
    EncodeHostAcceptRules(out, tree.m_access.m_hosts);
    CfgEncDec::WriteMessageEnd(out);
}

void DecodeTree(CryptoPP::BufferedTransformation& in, SettingsRoot& tree)
{
    const SettingsVersion version(ReadSettingsHeader(in));
    // Takes the session section as well as the server section, so it can fill fields of both; the
    // session's own section is decoded afterwards.
    DecodeServerSection(in, version, tree.m_server, tree.m_session);
    DecodeAlgsSection(in, version, tree.m_algs);
    DecodeSessionSection(in, version, tree.m_session);
    if (version.AtLeast("4.03"))
        DecodeDomainOrder(in, tree.m_domainOrder);
    EmptyProxyReferenceNames fallbackProfiles;  // for empty proxy references of older files
    if (version.AtLeast("3.26")) {
        DecodeProxyProfiles(in, tree.m_proxyProfiles);
        // Runs after the profiles are read and before the access lists, whose rules receive the
        // chosen names. Files before 3.26 skip this block, and their names stay empty.
        fallbackProfiles = FallbackProxyProfiles(tree.m_proxyProfiles, version);
    }
    DecodeAccessLists(in, tree.m_access, version.Text(), fallbackProfiles);
    if (version.AtLeast("3.27"))
        DecodeHostAcceptRules(in, tree.m_access.m_hosts);
    else
        DecodeOldHostList(in, tree.m_access.m_hosts);
    CfgEncDec::CheckFullyConsumed(in);
}

} // namespace

// m_settings is declared before m_root and so is already constructed when m_root is bound to it.
PellmarSettings::PellmarSettings(bool throwOnError) : m_root(m_settings), m_throwOnError(throwOnError) {}

void PellmarSettings::ClearWithClauses()
{
    while (!m_root.WithClauses().empty())
        m_root.ProcessInstruction(u"EndWith");
}

bool PellmarSettings::Fail(const std::u16string& status)
{
    m_status = status;
    if (m_throwOnError)
        throw PellmarCfgException(m_status);
    return false;
}

// Only the text is gathered in the handlers; Fail runs after them, so in throwing mode a
// PellmarCfgException leaves here whatever the step raised. Text from a std::exception is
// converted from UTF-8.
template <class Step>
bool PellmarSettings::Guarded(Step&& step, const char16_t* unknownFailure)
{
    std::u16string failure;
    try {
        step();
        return true;
    } catch (const CUnicodeException& e) {
        failure = e.Message();
    } catch (const std::exception& e) {
        failure = FromUtf8(e.what());
    } catch (...) {
        failure = unknownFailure;
    }
    return Fail(failure);
}

bool PellmarSettings::TakeOver(const SettingsRoot& tree)
{
    // The flag is set anew by each copy, so a later successful take-over makes the tree usable
    // again.
    m_undefined = !m_settings.Assign(tree);
    return !m_undefined;
}

bool PellmarSettings::Encode(CryptoPP::BufferedTransformation& out)
{
    ClearWithClauses();
    if (m_undefined)
        return Fail(u"cannot encode undefined settings data");
    return Guarded([&] { EncodeTree(out, m_settings); }, u"error while encoding settings");
}

bool PellmarSettings::Decode(CryptoPP::BufferedTransformation& in)
{
    ClearWithClauses();
    return Guarded(
        [&] {
            // Decoding goes to a tree of its own, so input that breaks off or fails validation
            // leaves m_settings untouched.
            auto decoded = std::make_unique<SettingsRoot>();
            DecodeTree(in, *decoded);
            // The result can be ignored because true makes a failed check throw, which Guarded
            // turns into the status.
            Validate(*decoded, true);
            if (!TakeOver(*decoded))
                throw PellmarCfgException(u"out of memory while taking over the decoded settings");
        },
        u"error occured while decoding settings");
}

bool PellmarSettings::Save(const KvLib::WindowsPath& path)
{
    std::string bytes;
    bytes.reserve(SettingsFileLimit);  // a file of any size the editor can save grows in place
    CryptoPP::StringSink sink(bytes);
    // The whole encoding is made in memory first, so a failure here returns before the file is
    // touched.
    if (!Encode(sink))
        return false;
    std::u16string failure = WriteSettingsFile(path.AnsiForm(), bytes);
    return failure.empty() || Fail(failure);
}

bool PellmarSettings::Load(const KvLib::WindowsPath& path)
{
    ClearWithClauses();
    std::string bytes;
    if (std::u16string failure = ReadSettingsFile(path.AnsiForm(), bytes); !failure.empty())
        return Fail(failure);
    CryptoPP::StringStore store(bytes);
    return Decode(store);
}

bool PellmarSettings::Passes(const std::optional<std::u16string>& failure, bool throwOnError) const
{
    // Either flag is enough to throw: a container built to throw does so even when the caller
    // passes false.
    if (failure && (throwOnError || m_throwOnError))
        throw PellmarCfgException(*failure);
    return !failure;
}

bool PellmarSettings::Validate(const SettingsRoot& tree, bool throwOnError) const
{
    return Passes(FirstSettingsFailure(tree), throwOnError);
}

bool PellmarSettings::ValidateGroup(const SettingsRoot& tree, const Group& group, bool throwOnError) const
{
    return Passes(FirstGroupFailure(tree.m_proxyProfiles, group), throwOnError);
}

bool PellmarSettings::ValidateAccount(const SettingsRoot& tree, const Account& account, bool throwOnError) const
{
    return Passes(FirstAccountFailure(tree.m_proxyProfiles, account), throwOnError);
}

// The flag is tested first, so a part-way copy is not handed out; a failed copy into working also
// gives false.
bool PellmarSettings::GetSettings(SettingsRoot& working) const { return !m_undefined && working.Assign(m_settings); }

bool PellmarSettings::SetSettings(const SettingsRoot& working)
{
    if (!Validate(working, false))
        return false;
    // Fail is reached only when the copy failed, and the tree is then marked undefined.
    return TakeOver(working) || Fail(u"out of memory while taking over the settings");
}
