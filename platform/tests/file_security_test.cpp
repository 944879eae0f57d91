// Security descriptors: the text form, and what CreateFile makes of one for the files it creates.
#include "file_test_support.h"

#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// Sets the process's umask for a scope.
class UmaskScope {
public:
    // umask sets the new mask and returns the old one, so a single call both installs and saves.
    // The mask belongs to the whole process, so it also affects files that other threads create
    // during the scope.
    explicit UmaskScope(mode_t mask) : m_previous(umask(mask)) {}
    ~UmaskScope() { umask(m_previous); }
    // A copy would restore the mask a second time, at the end of its own lifetime.
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    mode_t m_previous;
};

// A descriptor built from text, freed with LocalFree.
class TextDescriptor {
public:
    // Conversion can fail without throwing, so callers check Ok() first. m_descriptor starts null
    // and LocalFree accepts null, so the destructor needs no test of its own.
    explicit TextDescriptor(const std::string& text)
    {
        m_ok = ConvertStringSecurityDescriptorToSecurityDescriptorA(text.c_str(), SDDL_REVISION_1, &m_descriptor,
                                                                      &m_size);
    }
    ~TextDescriptor() { LocalFree(m_descriptor); }
    TextDescriptor(const TextDescriptor&) = delete;
    TextDescriptor& operator=(const TextDescriptor&) = delete;

    bool Ok() const { return m_ok; }
    // Copies out the m_size bytes that the converter reported, so the result does not depend on
    // the descriptor's lifetime.
    std::vector<BYTE> Bytes() const
    {
        const auto* bytes = static_cast<const BYTE*>(m_descriptor);
        return {bytes, bytes + m_size};
    }
    // Returns a pointer to a member that is refilled on each call. It and the descriptor inside it
    // are valid only while this object lives.
    SECURITY_ATTRIBUTES* Attributes()
    {
        m_attributes = {sizeof m_attributes, m_descriptor, FALSE};
        return &m_attributes;
    }

private:
    PSECURITY_DESCRIPTOR m_descriptor = nullptr;
    ULONG m_size = 0;
    BOOL m_ok = FALSE;
    SECURITY_ATTRIBUTES m_attributes{};
};

// Names the effective user as an identifier in text; user 1000 gives S-1-22-1-1000.
std::string UserSidText() { return "S-1-22-1-" + std::to_string(geteuid()); }

// Drops the file type and keeps the permission and special bits. A failed stat returns 0, which is
// also the mode the EmptyList case expects, so it is the EXPECT here that tells the two apart.
mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    EXPECT_EQ(stat(path.c_str(), &st), 0);
    return st.st_mode & 07777;
}

// "D:P(A;;FA;;;OW)" laid out by hand: descriptor header, list header, one allowing entry.
const std::vector<BYTE> kOwnerOnlyBytes = {
    0x01, 0x00, 0x04, 0x90,                         // revision 1; self-relative, DACL present and protected
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // no owner, no group
    0x00, 0x00, 0x00, 0x00, 0x14, 0x00, 0x00, 0x00, // no SACL; DACL at 20
    0x02, 0x00, 0x1C, 0x00, 0x01, 0x00, 0x00, 0x00, // list revision 2, 28 bytes, one entry
    0x00, 0x00, 0x14, 0x00, 0xFF, 0x01, 0x1F, 0x00, // allow, 20 bytes, FILE_ALL_ACCESS
    0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x03, 0x04, 0x00, 0x00, 0x00, // S-1-3-4
};

TEST(SecurityDescriptorText, OwnerOnlyTextHasTheSelfRelativeLayout)
{
    TextDescriptor descriptor("D:P(A;;FA;;;OW)");
    ASSERT_TRUE(descriptor.Ok());
    // The lengths add up as 20 bytes of descriptor header, 8 of list header and 20 of entry, 48 in
    // all. The entry is 8 bytes of header and rights followed by a 12-byte identifier.
    EXPECT_EQ(descriptor.Bytes(), kOwnerOnlyBytes);
    // FA and OW are short names for 0x1F01FF and S-1-3-4, so the spelled-out text must give the
    // same bytes.
    TextDescriptor spelledOut("D:P(A;;0x1F01FF;;;S-1-3-4)");
    ASSERT_TRUE(spelledOut.Ok());
    EXPECT_EQ(spelledOut.Bytes(), kOwnerOnlyBytes);
}

TEST(SecurityDescriptorText, TextOutsideTheFormIsRefused)
{
    // Each text departs from the accepted form in one respect. In the long identifier the first
    // two numbers are revision and authority, leaving 1 to 16 as sub-authorities, one more than
    // the fifteen an identifier can hold.
    const char* refused[] = {
        "",                        // no DACL part
        "O:OWD:P(A;;FA;;;OW)",     // owner part
        "D:PAI(A;;FA;;;OW)",       // inheritance flags
        "D:P(A;OICI;FA;;;OW)",     // entry flags
        "D:P(OA;;FA;;;OW)",        // object entry
        "D:P(A;;FZ;;;OW)",         // unknown right
        "D:P(A;;F;;;OW)",          // half a right
        "D:P(A;;0xG;;;OW)",        // bad number
        "D:P(A;;FA;;;ZZ)",         // unknown identifier
        "D:P(A;;FA;;;S-1-x)",      // bad identifier
        "D:P(A;;FA;;;S-1-1-1-2-3-4-5-6-7-8-9-10-11-12-13-14-15-16)", // sixteen sub-authorities
        "D:P(A;;FA;;;OW",          // unclosed
        "D:P(A;;FA;;OW)",          // a field short
        "D:P(A;;FA;;;OW)x",        // trailing text
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        // Null again for each text, so the last check shows that a refusal stores no pointer and
        // there is nothing to free.
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorA(text, SDDL_REVISION_1, &descriptor, nullptr));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_EQ(descriptor, nullptr);
    }
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    // "D:P" is valid text, an empty protected list, so these two refusals can only come from the
    // revision and from the null output pointer.
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P", 2, &descriptor, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_UNKNOWN_REVISION));
    EXPECT_FALSE(ConvertStringSecurityDescriptorToSecurityDescriptorA("D:P", SDDL_REVISION_1, nullptr, nullptr));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
}

// One row of the table: the descriptor text, umask and attributes go in, and mode is what the new
// file must show. The name becomes part of the test's name, so it must be unique and made of
// letters and digits.
struct NewFileCase {
    const char* name;
    // A string and not a pointer, because the ProcessUser row builds its text at run time.
    std::string text;
    mode_t umask;
    DWORD attributes;
    mode_t mode;
};

class NewFileMode : public FileTest, public ::testing::WithParamInterface<NewFileCase> {};

// The bits come from the rights alone, the umask notwithstanding.
TEST_P(NewFileMode, OwnerOnlyListsGiveExactBits)
{
    const auto& c = GetParam();
    // The mask must be in place before the file is created. Locals are destroyed in reverse order,
    // so the file is closed and the descriptor freed before the old mask returns.
    UmaskScope mask(c.umask);
    TextDescriptor descriptor(c.text);
    ASSERT_TRUE(descriptor.Ok());
    HandleCloser file(CreateFileA(Path("f").c_str(), GENERIC_WRITE, 0, descriptor.Attributes(), CREATE_NEW,
                                  c.attributes, nullptr));
    ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ModeOf(Path("f")), c.mode);
    DWORD written = 0;
    // The handle got its access when the file was created, so the write must succeed even where
    // the resulting mode, such as 0400 or 0, gives the owner no write bit.
    EXPECT_TRUE(WriteFile(file.Get(), "x", 1, &written, nullptr));
}

// With umask 0277 an ordinary create would cut 0600 down to 0400, so 0600 there shows the mask is
// not applied. The read-only attribute takes the write bit from 0600 and leaves 0400. Two entries
// add up, 0400 for FR and 0200 for FW. FA and GA cover execution too, yet no execute bit appears.
// An empty list grants nothing, hence 0.
INSTANTIATE_TEST_SUITE_P(
    Table, NewFileMode,
    ::testing::Values(NewFileCase{"AllRights", "D:P(A;;FA;;;OW)", 022, FILE_ATTRIBUTE_NORMAL, 0600},
                      NewFileCase{"NoUmask", "D:P(A;;FA;;;OW)", 0, FILE_ATTRIBUTE_NORMAL, 0600},
                      NewFileCase{"UmaskDeniesWrite", "D:P(A;;FA;;;OW)", 0277, FILE_ATTRIBUTE_NORMAL, 0600},
                      NewFileCase{"ReadOnlyAttribute", "D:P(A;;FA;;;OW)", 022, FILE_ATTRIBUTE_READONLY, 0400},
                      NewFileCase{"ReadAndWrite", "D:P(A;;FRFW;;;OW)", 022, FILE_ATTRIBUTE_NORMAL, 0600},
                      NewFileCase{"ReadOnlyRights", "D:P(A;;FR;;;OW)", 022, FILE_ATTRIBUTE_NORMAL, 0400},
                      NewFileCase{"GenericAllWithoutExecute", "D:P(A;;GA;;;OW)", 022, FILE_ATTRIBUTE_NORMAL, 0600},
                      NewFileCase{"WriteOnly", "D:P(A;;FW;;;OW)", 0, FILE_ATTRIBUTE_NORMAL, 0200},
                      NewFileCase{"TwoEntries", "D:P(A;;FR;;;OW)(A;;FW;;;OW)", 022, FILE_ATTRIBUTE_NORMAL, 0600},
                      NewFileCase{"ProcessUser", "D:P(A;;FA;;;" + UserSidText() + ")", 022, FILE_ATTRIBUTE_NORMAL,
                                  0600},
                      NewFileCase{"EmptyList", "D:P", 022, FILE_ATTRIBUTE_NORMAL, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A descriptor built by hand: a self-relative header and, after it, the given DACL bytes.
std::vector<BYTE> HandDescriptor(WORD control, const std::vector<BYTE>& dacl, BYTE revision = 1)
{
    // The header takes 20 bytes, so a list placed after it starts at offset 20, as in
    // kOwnerOnlyBytes.
    std::vector<BYTE> bytes(sizeof(SECURITY_DESCRIPTOR_RELATIVE));
    SECURITY_DESCRIPTOR_RELATIVE header{};
    header.Revision = revision;
    header.Control = control;
    // Offset 0 means that no list follows. Together with SE_DACL_PRESENT that is a null DACL,
    // which is not the same as a list with no entries.
    header.Dacl = dacl.empty() ? 0 : static_cast<DWORD>(bytes.size());
    std::memcpy(bytes.data(), &header, sizeof header);
    bytes.insert(bytes.end(), dacl.begin(), dacl.end());
    return bytes;
}

TEST_F(FileTest, DescriptorsWithoutAListKeepTheDefaultBits)
{
    // Without a list the usual rule applies, 0666 less umask 022, giving 0644. An empty list,
    // "D:P", gives mode 0 instead, so the two must not be confused.
    UmaskScope mask(022);
    std::vector<BYTE> noDacl = HandDescriptor(SE_SELF_RELATIVE, {});
    std::vector<BYTE> nullDacl = HandDescriptor(SE_SELF_RELATIVE | SE_DACL_PRESENT | SE_DACL_PROTECTED, {});
    struct Case {
        // The name also serves as the file's name, so every case creates its own file, as
        // CREATE_NEW requires.
        const char* name;
        void* descriptor;
    } cases[] = {{"null descriptor", nullptr}, {"no DACL", noDacl.data()}, {"null DACL", nullDacl.data()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, c.descriptor, FALSE};
        HandleCloser file(CreateFileA(Path(c.name).c_str(), GENERIC_WRITE, 0, &attributes, CREATE_NEW, 0, nullptr));
        ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(ModeOf(Path(c.name)), 0644u);
    }
}

TEST_F(FileTest, ListsTheLayerCannotHonourCreateNothing)
{
    // Each hand-made case alters a copy of a valid descriptor, so the error can be traced to the
    // bytes changed.
    std::vector<BYTE> badRevision = kOwnerOnlyBytes;
    badRevision[0] = 2;
    std::vector<BYTE> absolute = kOwnerOnlyBytes;
    // Byte 3 is the high half of the little-endian control word 0x9004; clearing its top bit
    // leaves 0x1004, still present and protected.
    absolute[3] &= 0x7F; // SE_SELF_RELATIVE cleared
    // The entry starts at 28, after the 20-byte header and the 8-byte list header, and its size is
    // at 30. With 21 the list would need 8 + 21 = 29 bytes but declares 28.
    std::vector<BYTE> entryOverrunsList = kOwnerOnlyBytes;
    entryOverrunsList[30] = 0x15; // entry size 21 in a 28-byte list
    // Both sizes shrink by one, so the entry still fills its list exactly, 8 + 19 = 27, and only
    // the identifier is too long.
    std::vector<BYTE> shortIdentifier = kOwnerOnlyBytes;
    shortIdentifier[22] = 0x1B;   // list of 27 bytes
    shortIdentifier[30] = 0x13;   // entry of 19: the identifier needs 12 after 8
    std::vector<BYTE> listRevision = kOwnerOnlyBytes;
    listRevision[20] = 1;
    // These four are well formed but ask for something other than a protected list that only
    // allows the owner, hence ERROR_NOT_SUPPORTED. The objects must outlive the loop, since the
    // table holds their raw pointers. Had a text failed to convert, its pointer would be null and
    // the file would be created, failing the case.
    TextDescriptor unprotected("D:(A;;FA;;;OW)");
    TextDescriptor everyone("D:P(A;;FA;;;WD)");
    TextDescriptor ownerAndSystem("D:P(A;;FA;;;OW)(A;;FA;;;SY)");
    TextDescriptor denying("D:P(D;;FW;;;OW)");
    struct Case {
        const char* name;
        void* descriptor;
        DWORD error;
    } cases[] = {
        {"bad revision", badRevision.data(), ERROR_INVALID_SECURITY_DESCR},
        {"absolute form", absolute.data(), ERROR_INVALID_SECURITY_DESCR},
        {"entry overruns list", entryOverrunsList.data(), ERROR_INVALID_ACL},
        {"identifier overruns entry", shortIdentifier.data(), ERROR_INVALID_ACL},
        {"list revision", listRevision.data(), ERROR_INVALID_ACL},
        {"unprotected", unprotected.Attributes()->lpSecurityDescriptor, ERROR_NOT_SUPPORTED},
        {"everyone", everyone.Attributes()->lpSecurityDescriptor, ERROR_NOT_SUPPORTED},
        {"owner and system", ownerAndSystem.Attributes()->lpSecurityDescriptor, ERROR_NOT_SUPPORTED},
        {"denying entry", denying.Attributes()->lpSecurityDescriptor, ERROR_NOT_SUPPORTED},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SECURITY_ATTRIBUTES attributes{sizeof attributes, c.descriptor, FALSE};
        EXPECT_EQ(CreateFileA(Path("f").c_str(), GENERIC_WRITE, 0, &attributes, CREATE_ALWAYS, 0, nullptr),
                  INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), c.error);
        // All cases use the same name, so this also confirms that the next one starts without the
        // file.
        EXPECT_FALSE(Exists("f"));
    }
}

// As on Windows, a descriptor is for files the call creates: an existing file keeps its bits.
TEST_F(FileTest, AnExistingFileKeepsItsBitsUnderADescriptor)
{
    WriteText("f", "old");
    ASSERT_EQ(chmod(Path("f").c_str(), 0644), 0);
    TextDescriptor descriptor("D:P(A;;FA;;;OW)");
    // CREATE_ALWAYS empties the existing file but does not create it, so 0644 must stay where the
    // descriptor would have given 0600. Each handle shares nothing and is closed at the end of its
    // turn, or the next open would clash with it.
    for (DWORD disposition : {CREATE_ALWAYS, OPEN_ALWAYS, OPEN_EXISTING}) {
        SCOPED_TRACE(disposition);
        HandleCloser file(CreateFileA(Path("f").c_str(), GENERIC_WRITE, 0, descriptor.Attributes(), disposition, 0,
                                      nullptr));
        ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
        EXPECT_EQ(ModeOf(Path("f")), 0644u);
    }
}

TEST_F(FileTest, WideCreateHonoursTheDescriptorToo)
{
    // With no mask a descriptor that was ignored would leave 0666, so 0600 shows it was used.
    UmaskScope mask(0);
    TextDescriptor descriptor("D:P(A;;FA;;;OW)");
    HandleCloser file(CreateFileW(Widen(Path("w")).c_str(), GENERIC_WRITE, 0, descriptor.Attributes(), CREATE_ALWAYS,
                                  0, nullptr));
    ASSERT_NE(file.Get(), INVALID_HANDLE_VALUE);
    EXPECT_EQ(ModeOf(Path("w")), 0600u);
}

} // namespace
