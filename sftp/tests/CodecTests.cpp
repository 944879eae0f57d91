// The attribute codec of both layouts, listing lines, type rules, status texts and time
// conversions, as tables of cases.
#include "sftp/FileAttributes.h"
#include "sftp/ListingLine.h"
#include "sftp/SftpConstants.h"
#include "sftp/SftpStatus.h"
#include "ssh2/sshlib/SshErrors.h"

#include "foundation/TextConversion.h"
#include "testsupport/Bytes.h"

#include <cryptopp/queue.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using namespace SFTP;

namespace {

// Goes through a fresh queue and compares as hex, so a mismatch prints both byte strings in full
// and the expected values read as they stand on the wire.
std::string Encoded(const FileAttributes& a, uint32_t version)
{
    CryptoPP::ByteQueue queue;
    EncodeAttributes(queue, a, version);
    return testsupport::BytesToHex(testsupport::Drain(queue));
}

CryptoPP::ByteQueue QueueOfHex(const std::string& hex) { return testsupport::QueueOf(testsupport::HexToBytes(hex)); }

// Times are unsigned 64-bit values, so a time before 1970 arrives wrapped: -5 is passed as 2^64 -
// 5. Sub-second times stay off.
FileAttributes WithTimes(uint64_t atime, bool hasModify, uint64_t mtime)
{
    FileAttributes a;
    a.hasAccessTime = true;
    a.accessTime = atime;
    a.hasModifyTime = hasModify;
    a.modifyTime = mtime;
    return a;
}

struct EncodeCase {
    const char* what;
    FileAttributes attributes;
    uint32_t version;
    const char* hex;
};

// Turns on the numeric IDs and the owner names together, so that one value shows what each version
// leaves out. The ID and time fields hold distinct numbers, so swapping two of them changes the
// bytes. A change here also changes the two long hex rows and the round-trip checks.
FileAttributes Everything()
{
    FileAttributes a;
    a.type = 1;
    a.hasSize = true;
    a.size = 0x0102;
    a.hasUidGid = true;
    a.uid = 7;
    a.gid = 8;
    a.hasOwnerGroup = true;
    a.owner = "o";
    a.group = "g";
    a.hasPermissions = true;
    a.permissions = 0x81A4;
    a.hasSubsecondTimes = true;
    a.hasAccessTime = true;
    a.accessTime = 1;
    a.accessTimeNs = 2;
    a.hasCreateTime = true;
    a.createTime = 3;
    a.createTimeNs = 4;
    a.hasModifyTime = true;
    a.modifyTime = 5;
    a.modifyTimeNs = 6;
    a.hasAcl = true;
    a.acl = {{1, 2, 3, "w"}};
    a.hasExtended = true;
    a.extended = {{"t", "d"}};
    return a;
}

// In the full version 3 row, flags 8000000f announce size, uid/gid, permissions, the pair of times
// and the extended pairs; owner names, create time, nanoseconds and ACL are dropped and no type
// byte is sent. The version 4 flags 800001fd lack the uid/gid bit, 2, and a type byte follows
// them.
TEST(AttributeEncoding, FlagsAndFieldsFollowTheVersion)
{
    FileAttributes uidOnly;
    uidOnly.hasUidGid = true;
    uidOnly.uid = 1;
    FileAttributes ownerOnly;
    ownerOnly.hasOwnerGroup = true;
    ownerOnly.owner = "a";
    // Version 3 has 32-bit times behind one shared flag, so a time out of range is clamped: 2^32
    // cut to its low 32 bits would become 0, while the row expects ffffffff. In the full version 4
    // row the ACL string is 0x15 = 21 bytes long: 4 for the count, 12 for three numbers, 4 for the
    // name length and 1 for the name.
    const EncodeCase cases[] = {
        // access time alone: neither time below 4
        {"v3 atime only", WithTimes(9, false, 0), 3, "00000000"},
        {"v3 mtime -5 clamps to 0", WithTimes(1, true, static_cast<uint64_t>(-5)), 3, "000000080000000100000000"},
        {"v3 mtime 2^32 clamps", WithTimes(1, true, 0x100000000), 3, "0000000800000001ffffffff"},
        {"v4 uid/gid not sent", uidOnly, 4, "0000000005"},
        {"v3 owner/group not sent", ownerOnly, 3, "00000000"},
        {"v3 everything", Everything(), 3,
         "8000000f00000000000001020000000700000008000081a400000001000000050000000100000001740000000164"},
        {"v4 everything", Everything(), 4,
         "800001fd01000000000000010200000001"
         "6f0000000167000081a4000000000000000100000002000000000000000300000004000000000000000500000006"
         "00000015000000010000000100000002000000030000000177000000010000000174000000016"
         "4"},
    };
    for (const EncodeCase& c : cases)
        EXPECT_EQ(Encoded(c.attributes, c.version), c.hex) << c.what;
}

struct DecodeCase {
    const char* what;
    uint32_t version;
    const char* hex;
    uint8_t type;
    bool hasSize, hasPermissions, hasAccessTime, hasModifyTime, hasSubsecond;
};

// Version 3 carries no type byte, so the type has to come from the permissions: 0x41ed gives 2,
// 0xa1ff gives 3, and without permissions it is 5. In version 4 it is the byte after the flags.
TEST(AttributeDecoding, FlagsSetPresenceAndType)
{
    const DecodeCase cases[] = {
        {"v3 directory permissions", 3, "00000004000041ed", 2, false, true, false, false, false},
        {"v3 symlink permissions", 3, "000000040000a1ff", 3, false, true, false, false, false},
        {"v3 no permissions", 3, "00000001" "0000000000000010", 5, true, false, false, false, false},
        {"v3 acmodtime", 3, "000000080000000100000002", 5, false, false, true, true, false},
        // 0x12D: size, permissions, atime + ns, mtime + ns
        {"v4 0x12d", 4,
         "0000012d01" "0000000000000003" "000081a4" "0000000000000001" "00000002" "0000000000000005" "00000006", 1,
         true, true, true, true, true},
    };
    for (const DecodeCase& c : cases) {
        CryptoPP::ByteQueue q = QueueOfHex(c.hex);
        // A new object for each row, so that no presence flag of an earlier row can satisfy a
        // later check.
        FileAttributes a;
        DecodeAttributes(q, a, c.version);
        EXPECT_EQ(a.type, c.type) << c.what;
        EXPECT_EQ(a.hasSize, c.hasSize) << c.what;
        EXPECT_EQ(a.hasPermissions, c.hasPermissions) << c.what;
        EXPECT_EQ(a.hasAccessTime, c.hasAccessTime) << c.what;
        EXPECT_EQ(a.hasModifyTime, c.hasModifyTime) << c.what;
        EXPECT_EQ(a.hasSubsecondTimes, c.hasSubsecond) << c.what;
        // An empty queue proves that the decoder read exactly the fields the flags announce; a
        // leftover would shift whatever follows in a packet.
        EXPECT_EQ(q.CurrentSize(), 0u) << c.what;
    }
}

// Checks encoder and decoder against each other, including the fields that only one version
// carries: the numeric gid survives version 3, and the owner name, create time and ACL survive
// version 4.
TEST(AttributeDecoding, EverythingEncodedComesBackAtBothVersions)
{
    for (uint32_t version : {3u, 4u}) {
        CryptoPP::ByteQueue q;
        EncodeAttributes(q, Everything(), version);
        FileAttributes a;
        DecodeAttributes(q, a, version);
        EXPECT_EQ(a.size, 0x0102u);
        EXPECT_EQ(a.permissions, 0x81A4u);
        EXPECT_EQ(a.modifyTime, 5u);
        // Asserted rather than expected, because the next line indexes the vector.
        ASSERT_EQ(a.extended.size(), 1u);
        EXPECT_EQ(a.extended[0].data, "d");
        if (version == 4) {
            EXPECT_EQ(a.owner, "o");
            EXPECT_EQ(a.createTimeNs, 4u);
            ASSERT_EQ(a.acl.size(), 1u);
            EXPECT_EQ(a.acl[0].who, "w");
        } else {
            EXPECT_EQ(a.gid, 8u);
            EXPECT_FALSE(a.hasAcl);
        }
    }
}

// The length of the ACL string decides where the attributes go on, and the entry count decides
// what is read inside it. Spare bytes after the last entry are tolerated, but an entry that runs
// past the string ends in the disconnect exception.
TEST(AttributeDecoding, AclStringLongerThanItsEntriesIsAcceptedShorterIsRefused)
{
    // flags ACL, type 1, acl string of 4 + 16 + 3 spare bytes
    CryptoPP::ByteQueue longer = QueueOfHex("0000004001" "00000017" "00000001" "000000010000000200000003" "00000000" "aabbcc");
    FileAttributes a;
    DecodeAttributes(longer, a, 4);
    EXPECT_EQ(a.acl.size(), 1u);
    // The string holds 0x0c = 12 bytes: 4 for the count and 8 of an entry that needs at least 16,
    // three numbers and a name length.
    CryptoPP::ByteQueue shorter = QueueOfHex("0000004001" "0000000c" "00000001" "0000000100000002");
    EXPECT_THROW(DecodeAttributes(shorter, a, 4), SSH::CauseToDisconnect);
}

// The counts come from the peer, so they must be checked against the bytes at hand before they
// size anything: 0x7fffffff entries are claimed here with four bytes or none behind the count.
TEST(AttributeDecoding, CountsThePacketCannotHoldAreRefusedBeforeAnyAllocation)
{
    const char* cases[] = {
        "0000004001" "00000004" "7fffffff",          // ACL count
        "8000000001" "7fffffff" "00000000",          // extended count, v4
    };
    for (const char* hex : cases) {
        CryptoPP::ByteQueue q = QueueOfHex(hex);
        FileAttributes a;
        EXPECT_THROW(DecodeAttributes(q, a, 4), SSH::CauseToDisconnect) << hex;
        // No element may have been added before the exception.
        EXPECT_TRUE(a.acl.empty() && a.extended.empty()) << hex;
    }
}

// The entry has only a size and type 2, so the line is made up from defaults: the type gives the
// d, missing permissions become dashes, missing owners become no-user and no-group, and the date
// column stays blank.
TEST(NameEntries, Version4HasNoLongNameOnTheWireAndGetsAListingLine)
{
    CryptoPP::ByteQueue q = QueueOfHex("00000001" "78" "0000000102" "0000000000000007");
    RawNameEntry entry;
    DecodeNameEntry(q, entry, 4);
    EXPECT_TRUE(entry.longnameSynthesised);
    EXPECT_EQ(entry.filename, "x");
    EXPECT_EQ(entry.longname, "d---------   1 no-user  no-group        7              x");
    EXPECT_EQ(q.CurrentSize(), 0u);
}

// The top four bits of the mode decide the type: 0x8 is a regular file, 0x4 a directory, 0xA a
// symlink, and devices, pipes and sockets share type 4. A mode without those bits, such as 0x01A4,
// or with an unknown pattern, such as 0xE000, gives 5.
TEST(FileTypes, FromPermissionsAndFromTheLongName)
{
    const std::pair<uint32_t, uint8_t> modes[] = {{0x81A4, 1}, {0x41ED, 2}, {0xA1FF, 3}, {0x21B6, 4}, {0x61B0, 4},
                                                  {0x11B6, 4}, {0xC1FF, 4}, {0x01A4, 5}, {0xE000, 5}};
    for (const auto& [mode, type] : modes)
        EXPECT_EQ(TypeFromPermissions(mode), type) << std::hex << mode;
    // Only the first character counts, so a single letter is enough; an empty long name must give
    // 5 and not be read past its end.
    const std::pair<const char*, uint8_t> names[] = {{"-rw", 1}, {"drw", 2}, {"lrw", 3}, {"srw", 4}, {"b", 4},
                                                     {"c", 4},   {"p", 4},   {"?", 5},   {"", 5}};
    for (const auto& [longname, type] : names) {
        RawNameEntry entry;
        entry.longname = longname;
        EXPECT_EQ(TypeFromLongName(entry), type) << longname;
    }
    // A type that is already known wins over the long name, even when the two disagree.
    RawNameEntry known;
    known.attrs.type = 1;
    known.longname = "drw";
    EXPECT_EQ(TypeFromLongName(known), 1);
}

class ListingLines : public testing::Test {
protected:
    void SetUp() override
    {
        // The expected dates are written in UTC. With local time in a zone west of it, midnight of
        // 5 May would print as 4 May. The C library takes up the new zone at tzset.
        setenv("TZ", "UTC", 1);
        tzset();
    }
};

TEST_F(ListingLines, PermissionsOwnersSizesAndDates)
{
    FileAttributes a;
    a.hasPermissions = true;
    // The set-ID and sticky bits replace the x column: lower case when execute is also set, upper
    // case when it is not. 0x8DA4 is octal 6644, so both set-ID bits show as S; 0x43FF is 1777 and
    // ends in t, 0x43FE is 1776 and ends in T.
    const std::pair<uint32_t, const char*> modes[] = {
        {0x41ED, "drwxr-xr-x"}, {0x8DA4, "-rwSr-Sr--"}, {0x43FF, "drwxrwxrwt"}, {0x43FE, "drwxrwxrwT"},
        {0x8DED, "-rwsr-sr-x"}};
    for (const auto& [mode, text] : modes) {
        a.permissions = mode;
        a.type = TypeFromPermissions(mode);
        EXPECT_EQ(FormatListingLine(a, "n").substr(0, 10), text);
    }

    FileAttributes v4;
    v4.type = 1;
    v4.hasOwnerGroup = true;
    v4.owner = "root";
    v4.group = "wheel";
    v4.hasSize = true;
    v4.size = 123;
    EXPECT_EQ(FormatListingLine(v4, "name"), "----------   1     root    wheel      123              name");

    FileAttributes old;
    old.hasModifyTime = true;
    old.modifyTime = 1115251200; // 2005-05-05 00:00 UTC
    old.hasUidGid = true;
    old.uid = 1000;
    // Nine digits in a column eight wide: the number is kept whole and pushes the rest of the line
    // one place to the right.
    old.gid = 123456789;
    EXPECT_EQ(FormatListingLine(old, "f"), "----------   1     1000 123456789          May  5  2005 f");

    // A date in the current year prints hour and minute in place of the year, so the year has to
    // come from the clock and cannot be a constant.
    FileAttributes recent;
    recent.hasModifyTime = true;
    const time_t now = std::time(nullptr);
    std::tm broken = *std::gmtime(&now);
    broken.tm_mon = 0;
    broken.tm_mday = 2;
    broken.tm_hour = 3;
    broken.tm_min = 4;
    broken.tm_sec = 0;
    // timegm reads the fields as UTC, which matches the gmtime call they came from.
    recent.modifyTime = static_cast<uint64_t>(timegm(&broken));
    // The date starts at 42: 10 for the mode, 4 for the link count, three columns of a space and 8
    // characters, and one more space.
    EXPECT_EQ(FormatListingLine(recent, "f").substr(42), "Jan  2 03:04 f");
}

TEST(StatusTexts, CodesAndFullTexts)
{
    const std::pair<uint32_t, const char*> codes[] = {
        {0, "Operation completed successfully."}, {1, "End of file reached."}, {7, "Connection lost."},
        {12, "Write protected."}, {StatusTimeout, "Operation timed out."},
        {13, "Unrecognized SFTP status code 0xd."}, {0xFFFFFFFF, "Unrecognized SFTP status code 0xffffffff."}};
    for (const auto& [code, text] : codes)
        EXPECT_EQ(SftpStatus::CodeText(code), text);
    // The language is shown only when it is given, and a status without a message drops the whole
    // addition, even with a language set.
    EXPECT_EQ(SftpStatus(2, ToWideString(ascstring("x")), ascstring("en")).Text(),
              ToWideString(ascstring("No such file. Extended information (lang: en): x")));
    EXPECT_EQ(SftpStatus(2, ToWideString(ascstring("x")), ascstring()).Text(),
              ToWideString(ascstring("No such file. Extended information: x")));
    EXPECT_EQ(SftpStatus(3, widestring(), ascstring("en")).Text(), ToWideString(ascstring("Permission denied.")));
}

// The way back yields 999000000 ns from 999999999: the time is cut to whole milliseconds and not
// rounded up, which would move it into the next second.
TEST(SftpTimes, ConversionsKeepMillisecondsBothWays)
{
    FILETIME ft{};
    ASSERT_TRUE(SftpTimeToFileTime(ft, 1700000000, 999999999));
    SYSTEMTIME st{};
    ASSERT_TRUE(FileTimeToSystemTime(&ft, &st));
    EXPECT_EQ(st.wMilliseconds, 999);
    EXPECT_EQ(st.wYear, 2023);
    uint64_t seconds = 0;
    uint32_t ns = 0;
    ASSERT_TRUE(FileTimeToSftpTime(seconds, ns, ft));
    EXPECT_EQ(seconds, 1700000000u);
    EXPECT_EQ(ns, 999000000u);
    // This is 2^32 units of 100 ns, about 430 seconds after the start of 1601. Unsigned seconds
    // since 1970 cannot hold it, so the conversion must report failure.
    FILETIME before1970{};
    before1970.dwHighDateTime = 1;
    EXPECT_FALSE(FileTimeToSftpTime(seconds, ns, before1970));
}

} // namespace
