/*
 * Joins the four algorithm sets into one section and passes copying, page description and coding
 * on to them in the fixed order key exchange, encryption, MAC, compression. It keeps no values of
 * its own, so each set remains responsible for its flags and lists.
 */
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

// Self is const when encoding and mutable when decoding. Sharing one body keeps the written and
// the read order the same; changing the order here changes the stored form.
template <class Coder, class Self>
DWORD AlgsSection::Code(Coder&& coder, Self& self)
{
    return coder.Nested(self.m_kex, "m_kex")
        .Nested(self.m_encr, "m_encr")
        .Nested(self.m_mac, "m_mac")
        .Nested(self.m_cmpr, "m_cmpr")
        .Result();
}

DWORD AlgsSection::Encode(EncodeContext& context) const
{
    return Code(RecordEncoder(context, "AlgsSection"), *this);
}

DWORD AlgsSection::Decode(DecodeContext& context)
{
    return Code(RecordDecoder(context, "AlgsSection"), *this);
}
