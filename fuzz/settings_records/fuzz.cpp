// The settings file's record decoders one at a time: the first byte picks the record, the second the
// file version it is read as, the rest is the record. A record that decodes must encode, and its
// encoding must decode (as the current version) and encode to the same bytes.
#include "fuzz/support/Check.h"
#include "fuzz/support/FuzzBytes.h"

#include "ssh2/tallowin/codec/AccessListsCoding.h"
#include "ssh2/tallowin/codec/AccountRecord.h"
#include "ssh2/tallowin/codec/ClientKey.h"
#include "ssh2/tallowin/codec/CodecExceptions.h"
#include "ssh2/tallowin/codec/DomainOrderCoding.h"
#include "ssh2/tallowin/codec/GroupRecord.h"
#include "ssh2/tallowin/codec/HostAcceptRulesCoding.h"
#include "ssh2/tallowin/codec/ProxyProfilesBlob.h"
#include "ssh2/tallowin/codec/SettingsHeader.h"
#include "ssh2/tallowin/model/SettingsRoot.h"

#include <cryptopp/filters.h>

#include <functional>
#include <iterator>
#include <string>

namespace {

const char* const kVersions[] = {"3.07", "3.09", "3.12", "3.25", "3.26", "3.27", "3.28",
                                 "3.30", "3.31", "3.95", "4.01", CurrentSettingsVersion};

// One record kind: how a fresh value of it is read from a file of a version, and written.
struct RecordKind {
    std::function<void(CryptoPP::BufferedTransformation&, const std::string& version)> decode;
    std::function<void(CryptoPP::BufferedTransformation&)> encode;
};

// The values the kinds read into, made anew for every decode.
struct Records {
    SettingsRoot root;
    Group group{false};
    VirtGroup virtualGroup;
    Account account{false};
    VirtAccount virtualAccount;
    DWORD nextGroupPriority = 1;
    ClientKey::KeyData key;
};

std::vector<RecordKind> KindsOver(Records& r)
{
    return {
        {[&r](auto& in, auto& v) { DecodeGroup(in, r.group, &r.nextGroupPriority, v); },
         [&r](auto& out) { EncodeGroup(out, r.group); }},
        {[&r](auto& in, auto& v) { DecodeGroup(in, r.virtualGroup, &r.nextGroupPriority, v); },
         [&r](auto& out) { EncodeGroup(out, r.virtualGroup); }},
        {[&r](auto& in, auto& v) { DecodeAccount(in, r.account, v); },
         [&r](auto& out) { EncodeAccount(out, r.account); }},
        {[&r](auto& in, auto& v) { DecodeAccount(in, r.virtualAccount, v); },
         [&r](auto& out) { EncodeAccount(out, r.virtualAccount); }},
        {[&r](auto& in, auto&) {
             std::string bytes;
             CryptoPP::StringSink sink(bytes);
             in.TransferTo(sink);
             r.key.Decode(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
         },
         [&r](auto& out) {
             const CryptoPP::SecByteBlock bytes = r.key.Encode();
             out.Put(bytes.data(), bytes.size());
         }},
        {[&r](auto& in, auto&) { DecodeDomainOrder(in, r.root.m_domainOrder); },
         [&r](auto& out) { EncodeDomainOrder(out, r.root.m_domainOrder); }},
        {[&r](auto& in, auto&) { DecodeProxyProfiles(in, r.root.m_proxyProfiles); },
         [&r](auto& out) { EncodeProxyProfiles(out, r.root.m_proxyProfiles); }},
        {[&r](auto& in, auto&) { DecodeHostAcceptRules(in, r.root.m_access.m_hosts); },
         [&r](auto& out) { EncodeHostAcceptRules(out, r.root.m_access.m_hosts); }},
        {[&r](auto& in, auto&) { DecodeOldHostList(in, r.root.m_access.m_hosts); },
         [&r](auto& out) { EncodeHostAcceptRules(out, r.root.m_access.m_hosts); }},
        {[&r](auto& in, auto& v) { DecodeAccessLists(in, r.root.m_access, v, EmptyProxyReferenceNames{}); },
         [&r](auto& out) { EncodeAccessLists(out, r.root.m_access); }},
    };
}

// The record's encoding after decoding the bytes as that version; false when the decoder refused
// them. The encoder may refuse a value the decoder took only where it says so (an empty list).
bool DecodeThenEncode(size_t kind, std::string_view bytes, const std::string& version, std::string& encoded)
{
    Records records;
    const RecordKind row = KindsOver(records)[kind];
    try {
        CryptoPP::StringSource in(reinterpret_cast<const CryptoPP::byte*>(bytes.data()), bytes.size(), true);
        row.decode(in, version);
    } catch (const CryptoPP::Exception& refused) {
        fuzz::CheckReason(refused.what(), "a refused record");
        return false;
    } catch (const CUnicodeException& refused) {
        fuzz::CheckReason(refused.what(), "a refused record");
        return false;
    }
    encoded.clear();
    CryptoPP::StringSink out(encoded);
    try {
        row.encode(out);
    } catch (const CfgEncDec::CEncodeDecodeException&) {
        return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::FuzzBytes input(data, size);
    Records probe;
    const size_t kind = input.TakeChoice(KindsOver(probe).size());
    const std::string version = kVersions[input.TakeChoice(std::size(kVersions))];
    std::string encoded;
    if (!DecodeThenEncode(kind, input.TakeRest(), version, encoded))
        return 0;
    std::string again;
    // The old host list is written in the host rules' form.
    const size_t oldHostList = 8, hostRules = 7;
    const size_t readBack = kind == oldHostList ? hostRules : kind;
    fuzz::Check(DecodeThenEncode(readBack, encoded, CurrentSettingsVersion, again), "an encoded record decodes");
    fuzz::Check(again == encoded, "a decoded encoding encodes to the same bytes");
    return 0;
}
