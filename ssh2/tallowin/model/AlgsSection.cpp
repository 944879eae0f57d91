#include "ssh2/tallowin/model/AlgsSection.h"

#include "ssh2/tallowin/model/RecordCoding.h"

AlgsSection::AlgsSection() = default;

AlgsSection::~AlgsSection() = default;

AlgsSection& AlgsSection::operator=(const AlgsSection& other)
{
    m_kex = other.m_kex;
    m_encr = other.m_encr;
    m_mac = other.m_mac;
    m_cmpr = other.m_cmpr;
    return *this;
}

void AlgsSection::DescribeMembers(MemberMap& map)
{
    map.Insert(MemberInfo(u"kex", &m_kex).SetCaption(u"Key exchange"));
    map.Insert(MemberInfo(u"encr", &m_encr).SetCaption(u"Encryption"));
    map.Insert(MemberInfo(u"mac", &m_mac).SetCaption(u"Data integrity protection"));
    map.Insert(MemberInfo(u"cmpr", &m_cmpr).SetCaption(u"Compression"));
}

DWORD AlgsSection::Encode(EncodeContext& context) const
{
    return RecordEncoder(context, "AlgsSection")
        .Part([this](EncodeContext& c) { return m_kex.Encode(c); }, "m_kex")
        .Part([this](EncodeContext& c) { return m_encr.Encode(c); }, "m_encr")
        .Part([this](EncodeContext& c) { return m_mac.Encode(c); }, "m_mac")
        .Part([this](EncodeContext& c) { return m_cmpr.Encode(c); }, "m_cmpr")
        .Result();
}

DWORD AlgsSection::Decode(DecodeContext& context)
{
    return RecordDecoder(context, "AlgsSection")
        .Part([this](DecodeContext& c) { return m_kex.Decode(c); }, "m_kex")
        .Part([this](DecodeContext& c) { return m_encr.Decode(c); }, "m_encr")
        .Part([this](DecodeContext& c) { return m_mac.Decode(c); }, "m_mac")
        .Part([this](DecodeContext& c) { return m_cmpr.Decode(c); }, "m_cmpr")
        .Result();
}
