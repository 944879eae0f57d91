/*
 * Holds the four algorithm tables and the shared code that turns a table into page members, stored
 * booleans and SSH name lists. The row index ties these together: row i describes m_flags[i],
 * supplies its key for the page and for coding, and the names it adds to a list. The flags are the
 * source and the lists are derived from them by OnMembersChanged, so code that writes through Flag
 * or FindFlag has to call it before the lists are read again. The derived sets own the lists and
 * lend them to the shared code through NameList.
 */
#include "ssh2/tallowin/model/AlgorithmSets.h"

#include "ssh2/tallowin/model/RecordCoding.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace {

// Row order is both the order of the names in the lists and the order in which the flags are
// stored, so moving or inserting a row changes the meaning of records already written. The two
// rows with list 1 go to the separate GSS list.
const AlgorithmFlag KexTable[] = {
    {u"dhG1Sha1", u"diffie-hellman-group1-sha1", true, "diffie-hellman-group1-sha1", 0, false,
     u"Diffie-Hellman key exchange with the 1024-bit group 1 and SHA-1; the server is authenticated by its "
     u"host key. Many clients need it."},
    {u"dhG14Sha1", u"diffie-hellman-group14-sha1", true, "diffie-hellman-group14-sha1", 0, false,
     u"Diffie-Hellman key exchange with the 2048-bit group 14 and SHA-1; the server is authenticated by its "
     u"host key."},
    {u"dhGexSha1", u"diffie-hellman-gex-sha1", true, "diffie-hellman-group-exchange-sha1", 0, false,
     u"Diffie-Hellman group exchange with SHA-1: the client asks for a group size and the server picks the "
     u"best of its pregenerated groups (group 1 or group 14)."},
    {u"gssG1Sha1Krb5", u"gss-group1-sha1 with Kerberos 5", true, "gss-group1-sha1-toWM5Slw5Ew8Mqkay+al2g==", 1,
     true,
     u"GSS-API key exchange over group 1 with the Kerberos 5 mechanism; the server is authenticated by "
     u"Kerberos 5. This is a key exchange method: it does not itself authenticate the client."},
    {u"gssGexSha1Krb5", u"gss-gex-sha1 with Kerberos 5", true, "gss-gex-sha1-toWM5Slw5Ew8Mqkay+al2g==", 1, false,
     u"GSS-API group-exchange key exchange with the Kerberos 5 mechanism."},
};

// Nine rows fill m_flags exactly, so a further row needs a larger MaxFlags. One flag may add
// several names: twofish256-cbc contributes both of its names or neither.
const AlgorithmFlag EncrTable[] = {
    {u"aes256-cbc", u"", true, "aes256-cbc", 0, false, u"AES with a 256-bit key in CBC mode."},
    {u"twofish256-cbc", u"", true, "twofish256-cbc,twofish-cbc", 0, false,
     u"Twofish with a 256-bit key in CBC mode, offered under both of its names."},
    {u"aes128-cbc", u"", true, "aes128-cbc", 0, false, u"AES with a 128-bit key in CBC mode."},
    {u"twofish128-cbc", u"", true, "twofish128-cbc", 0, false, u"Twofish with a 128-bit key in CBC mode."},
    {u"blowfish-cbc", u"", true, "blowfish-cbc", 0, false, u"Blowfish with a 128-bit key in CBC mode."},
    {u"3des-cbc", u"", true, "3des-cbc", 0, false, u"Three-key triple DES in CBC mode."},
    {u"arcfour", u"", true, "arcfour", 0, false, u"The Arcfour stream cipher with a 128-bit key."},
    {u"cast128-cbc", u"", true, "cast128-cbc", 0, false, u"CAST-128 in CBC mode."},
    {u"none", u"", false, "none", 0, false, u"Allows sessions without encryption."},
};

const AlgorithmFlag MacTable[] = {
    {u"hmac-sha1", u"", true, "hmac-sha1", 0, false, u"HMAC-SHA1."},
    {u"hmac-md5", u"", true, "hmac-md5", 0, false, u"HMAC-MD5."},
    {u"hmac-sha1-96", u"", true, "hmac-sha1-96", 0, false, u"HMAC-SHA1 truncated to 96 bits."},
    {u"hmac-md5-96", u"", true, "hmac-md5-96", 0, false, u"HMAC-MD5 truncated to 96 bits."},
    {u"none", u"", false, "none", 0, false, u"Allows sessions without data integrity protection."},
};

const AlgorithmFlag CmprTable[] = {
    {u"zlib", u"", true, "zlib", 0, false, u"zlib (LZ77) compression of session data."},
    {u"none", u"", true, "none", 0, false, u"Allows sessions without compression."},
};

// Converts each UTF-16 unit to one char, which keeps the text intact only for ASCII keys such as
// those in the tables.
std::string NarrowKey(const char16_t* key)
{
    return std::string(key, key + std::char_traits<char16_t>::length(key));
}

} // namespace

AlgorithmSet::AlgorithmSet(const char* className, const AlgorithmFlag* table, size_t flagCount)
    : m_className(className), m_table(table), m_flagCount(flagCount)
{
}

// The assignment here is the one of AlgorithmSet and copies flags only. The lists cannot be
// rebuilt at this point, because they belong to the derived set, which is not constructed yet; its
// defaulted copy constructor copies them afterwards.
AlgorithmSet::AlgorithmSet(const AlgorithmSet& other)
    : MemberMapEvaluator(other), m_className(other.m_className), m_table(other.m_table),
      m_flagCount(other.m_flagCount)
{
    *this = other;
}

AlgorithmSet::~AlgorithmSet() = default;

AlgorithmSet& AlgorithmSet::operator=(const AlgorithmSet& other)
{
    // Copies all MaxFlags slots, including those past m_flagCount. Table and count stay as they
    // are, so both sides must be sets of the same kind.
    std::copy(std::begin(other.m_flags), std::end(other.m_flags), std::begin(m_flags));
    return *this;
}

void AlgorithmSet::SetDefaults(bool deep)
{
    MemberMapEvaluator::SetDefaults(deep);
    // Comes after the base call, since the lists must reflect the flags as the defaults leave
    // them.
    OnMembersChanged();
}

void AlgorithmSet::OnMembersChanged()
{
    // Both lists are built aside and stored at the end. With the MAC defaults (four on, none off)
    // the first becomes "hmac-sha1,hmac-md5,hmac-sha1-96,hmac-md5-96" and the second stays empty.
    std::string lists[2];
    for (size_t i = 0; i < m_flagCount; ++i) {
        std::string& names = lists[m_table[i].list];
        if (m_flags[i])
            names.append(names.empty() ? "" : ",").append(m_table[i].sshNames);
    }
    // Goes through the rows rather than through lists 0 and 1, so that only lists named in the
    // table are stored. A set with a single list ignores the NameList argument, and storing the
    // empty list 1 would wipe the names just written for list 0. Repeated stores of the same list
    // do no harm.
    for (size_t i = 0; i < m_flagCount; ++i)
        NameList(m_table[i].list) = lists[m_table[i].list];
}

void AlgorithmSet::DescribeMembers(MemberMap& map)
{
    for (size_t i = 0; i < m_flagCount; ++i) {
        const AlgorithmFlag& flag = m_table[i];
        if (flag.separatorBefore)
            map.InsertSeparator();
        // The map receives the address of the flag itself, so a change made through the map lands
        // in m_flags and the lists need OnMembersChanged afterwards.
        map.Insert(MemberInfo(flag.key, &m_flags[i], flag.defaultOn).SetCaption(flag.caption).SetHelp(flag.help));
    }
}

// Compares the exact key, case included; the pointer refers to this set's own flag.
bool* AlgorithmSet::FindFlag(const std::u16string& key)
{
    for (size_t i = 0; i < m_flagCount; ++i)
        if (key == m_table[i].key)
            return &m_flags[i];
    return nullptr;
}

DWORD AlgorithmSet::Encode(EncodeContext& context) const
{
    RecordEncoder encoder(context, m_className);
    for (size_t i = 0; i < m_flagCount; ++i)
        encoder.Boolean(m_flags[i], NarrowKey(m_table[i].key).c_str());
    return encoder.Result();
}

DWORD AlgorithmSet::Decode(DecodeContext& context)
{
    RecordDecoder decoder(context, m_className);
    for (size_t i = 0; i < m_flagCount; ++i)
        decoder.Boolean(m_flags[i], NarrowKey(m_table[i].key).c_str());
    // Runs even when a read failed, so the lists match whatever flags the set now holds.
    OnMembersChanged();
    return decoder.Result();
}

// Each set applies its defaults in its own constructor, because SetDefaults ends in NameList,
// which is pure virtual while the AlgorithmSet constructor runs.
KexAlgs::KexAlgs() : AlgorithmSet("KexAlgs", KexTable, std::size(KexTable)) { SetDefaults(false); }
EncrAlgs::EncrAlgs() : AlgorithmSet("EncrAlgs", EncrTable, std::size(EncrTable)) { SetDefaults(false); }
MacAlgs::MacAlgs() : AlgorithmSet("MacAlgs", MacTable, std::size(MacTable)) { SetDefaults(false); }
CmprAlgs::CmprAlgs() : AlgorithmSet("CmprAlgs", CmprTable, std::size(CmprTable)) { SetDefaults(false); }
