// Bindings: the clash test, the numeric sort order, the interface text, and the binding list's
// commits, instructions, defaults, copies and stored form.
#include "ModelTestSupport.h"

#include "ssh2/tallowin/model/ServerSection.h"

using namespace modeltest;

namespace {

// Members written directly leave m_interfaceText behind, so OnMembersChanged has to follow to
// bring the text in line with the address.
Binding Make(DWORD address, DWORD port)
{
    Binding binding;
    binding.m_interface = address;
    binding.m_port = port;
    binding.OnMembersChanged();
    return binding;
}

// The first octet lands in the top byte, so Ip(192, 168, 1, 5) is 0xC0A80105. Comparing such
// values as numbers therefore compares addresses octet by octet from the left.
constexpr DWORD Ip(DWORD a, DWORD b, DWORD c, DWORD d) { return a << 24 | b << 16 | c << 8 | d; }

struct ClashCase {
    DWORD firstAddress, firstPort, secondAddress, secondPort;
    bool distinct;
};

// Two bindings are distinct when their ports differ, or when both name a specific interface and
// the two are different. Address 0 overlaps every interface on the same port.
TEST(Binding, ClashTest)
{
    const ClashCase cases[] = {
        {0, 22, Ip(192, 168, 1, 5), 22, false},                 // all interfaces overlap every one
        {Ip(192, 168, 1, 5), 22, Ip(192, 168, 1, 6), 22, true},  // different interfaces
        {0, 22, 0, 2222, true},                                  // different ports
        {Ip(192, 168, 1, 5), 22, Ip(192, 168, 1, 5), 22, false}, // the same binding
        {Ip(10, 0, 0, 1), 22, 0, 22, false},
    };
    for (const ClashCase& c : cases) {
        const Binding first = Make(c.firstAddress, c.firstPort);
        const Binding second = Make(c.secondAddress, c.secondPort);
        EXPECT_EQ(Binding::IsDistinctFrom(first, second), c.distinct) << first.m_interfaceText << " " << second.m_interfaceText;
        // The relation has to be symmetric, so each pair is also tested the other way round.
        EXPECT_EQ(Binding::IsDistinctFrom(second, first), c.distinct);
    }
}

TEST(Binding, InterfacesSortAsNumbersThenPorts)
{
    const Binding ordered[] = {Make(0, 443), Make(Ip(9, 255, 255, 255), 80), Make(Ip(10, 0, 0, 1), 22),
                               Make(Ip(10, 0, 0, 1), 2222), Make(Ip(192, 168, 0, 1), 1)};
    for (size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_EQ(Binding::CompareSortOrder(ordered[i], ordered[i + 1]), -1) << i;
        EXPECT_EQ(Binding::CompareSortOrder(ordered[i + 1], ordered[i]), 1) << i;
    }
    EXPECT_EQ(Binding::CompareSortOrder(Make(Ip(10, 0, 0, 1), 22), Make(Ip(10, 0, 0, 1), 22)), 0);
}

TEST(Binding, DefaultsAndTheInterfaceTextAfterAnInstruction)
{
    Binding binding;
    // No OnMembersChanged call is made here: the constructor itself must leave the text matching
    // the address.
    EXPECT_EQ(binding.m_interface, 0u);
    EXPECT_EQ(binding.m_port, 22u);
    EXPECT_EQ(binding.m_interfaceText, "0.0.0.0");
    Console console(binding);
    EXPECT_EQ(console.Query(u"*"), "interface 0.0.0.0\r\nport 22\r\n");
    ASSERT_EQ(console.Run(u"interface 127.0.0.1"), "");
    EXPECT_EQ(binding.m_interfaceText, "127.0.0.1");
    ExpectRange(binding, {u"port", 1, 65535});
    EXPECT_NE(console.Query(u"?").find(" >! interface, IP address, default=0.0.0.0\r\n"), std::string::npos);
    EXPECT_NE(console.Query(u"?").find(" >! port, word32, default=22\r\n"), std::string::npos);

    const Binding copy(binding);
    EXPECT_EQ(copy.m_interfaceText, "127.0.0.1");
    EXPECT_EQ(copy.m_port, binding.m_port);
    // The console needs an object it can modify and copy is const, so a second copy is made on the
    // heap. The temporary unique_ptr lives until the full expression ends, long enough for the
    // query.
    EXPECT_EQ(Console(*std::make_unique<Binding>(copy)).Query(u"*"), console.Query(u"*"));
}

class BindingListTest : public ::testing::Test {
protected:
    // The entries as "id=address:port" words.
    std::string Entries() const
    {
        std::string text;
        const BindingList& list = m_server.m_bindings;
        for (DWORD i = 0; i < list.EntryCount(); ++i)
            text += (i ? " " : "") + std::to_string(list.EntryIdAt(i)) + "=" + list.ElementAt(i)->m_interfaceText + ":" +
                    std::to_string(list.ElementAt(i)->m_port);
        return text;
    }

    // Fills the pending entry and tries to insert it. The result is 0 when it went into the list
    // and 3 when it clashes, in which case it stays pending until the next CreateNew replaces its
    // content.
    DWORD CommitNew(DWORD address, DWORD port)
    {
        Binding* pending = m_server.m_bindings.CreateNew();
        pending->m_interface = address;
        pending->m_port = port;
        pending->OnMembersChanged();
        return m_server.m_bindings.CommitNew();
    }

    ServerSection m_server;
    // Declared after m_server because members are initialised in declaration order and the console
    // is built on the section.
    Console m_console{m_server};
};

TEST_F(BindingListTest, ANewSectionHoldsOneDefaultBinding)
{
    EXPECT_EQ(Entries(), "1=0.0.0.0:22");
    EXPECT_EQ(m_server.m_bindings.PendingId(), 0u);
}

TEST_F(BindingListTest, ACommitThatClashesStaysPending)
{
    EXPECT_EQ(CommitNew(Ip(10, 0, 0, 1), 22), 3u);
    EXPECT_EQ(m_server.m_bindings.PendingElement()->m_interfaceText, "10.0.0.1");
    EXPECT_EQ(CommitNew(0, 22), 3u);  // an identical binding clashes too: never 1
    EXPECT_EQ(Entries(), "1=0.0.0.0:22");
    const std::string failure = m_console.Run(u"bindings.NewCommit");
    EXPECT_NE(failure.find("An unexpected error occured while inserting the new entry"), std::string::npos) << failure;
    EXPECT_EQ(m_server.m_bindings.PendingElement()->m_interfaceText, "0.0.0.0");
}

TEST_F(BindingListTest, EntriesKeepTheirSortOrder)
{
    ASSERT_EQ(m_console.Run(u"bindings.Clear"), "");
    // Ids are handed out in commit order, starting at 1 again after Clear, so the expected text
    // shows insertion order through the ids and sort order through the positions.
    for (auto [address, port] : {std::pair{Ip(10, 0, 0, 1), 22u}, std::pair{Ip(9, 0, 0, 1), 80u},
                                 std::pair{0u, 2222u}, std::pair{0u, 443u}})
        EXPECT_EQ(CommitNew(address, port), 0u);
    EXPECT_EQ(Entries(), "4=0.0.0.0:443 3=0.0.0.0:2222 2=9.0.0.1:80 1=10.0.0.1:22");
    EXPECT_EQ(CommitNew(0, 22), 3u);
}

TEST_F(BindingListTest, AnInstructionThatMakesAClashMovesTheEntryToNew)
{
    ASSERT_EQ(m_console.Run(u"bindings.Clear"), "");
    ASSERT_EQ(CommitNew(Ip(10, 0, 0, 1), 22), 0u);
    ASSERT_EQ(CommitNew(Ip(10, 0, 0, 2), 2222), 0u);
    EXPECT_EQ(m_console.Run(u"bindings.2.port 22"), "");
    const std::string failure = m_console.Run(u"bindings.2.interface 10.0.0.1");
    EXPECT_NE(failure.find("The entry with ID 2 has non-unique content after processing this instruction."),
              std::string::npos)
        << failure;
    EXPECT_EQ(Entries(), "1=10.0.0.1:22");
    // The entry keeps its id while pending.
    EXPECT_EQ(m_server.m_bindings.PendingId(), 2u);
}

// The commits take ids 2 and 3. SetDefaults must drop them and restart the numbering, not merely
// add a default binding.
TEST_F(BindingListTest, DefaultsLeaveOneBindingWithIdOne)
{
    ASSERT_EQ(CommitNew(0, 2222), 0u);
    ASSERT_EQ(CommitNew(0, 443), 0u);
    ASSERT_EQ(m_console.Run(u"SetDefaults"), "");
    EXPECT_EQ(Entries(), "1=0.0.0.0:22");
    EXPECT_TRUE(m_server.m_bindings.IsDefault());
}

TEST_F(BindingListTest, ACopyKeepsIdsAndTheNextId)
{
    ASSERT_EQ(CommitNew(0, 2222), 0u);
    ASSERT_EQ(CommitNew(0, 443), 0u);
    m_server.m_bindings.EraseEntry(m_server.m_bindings.IndexOf(1));
    ServerSection copy;
    copy = m_server;
    EXPECT_EQ(copy.CopyFailure(), 0u);
    std::string copied;
    for (DWORD i = 0; i < copy.m_bindings.EntryCount(); ++i)
        copied += std::to_string(copy.m_bindings.EntryIdAt(i)) + " ";
    EXPECT_EQ(copied, "3 2 ");
    // The member holds the last id given out: 3 is already in use by the binding on port 443. The
    // copy must carry it over so that it does not hand out an id twice.
    EXPECT_EQ(copy.m_bindings.m_nextId, 3u);
}

TEST_F(BindingListTest, StoredFormAndDecodingDropsClashes)
{
    ASSERT_EQ(CommitNew(Ip(192, 168, 1, 5), 2222), 0u);
    BufferEncodeContext out;
    // A four-byte count, then eight bytes for each of the two bindings. Ids are not stored.
    // Numbers are big-endian: port 2222 is 0x08AE.
    EXPECT_EQ(m_server.m_bindings.Encode(out), 4u + 16u);
    EXPECT_EQ(out.m_bytes, (Bytes{0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 22, 192, 168, 1, 5, 0, 0, 0x08, 0xAE}));

    // The same binding twice, then one on 10.0.0.1:22 that clashes with 0.0.0.0:22.
    const Bytes stored = {0, 0, 0, 4,  0,  0, 0, 0, 0, 0, 0, 22, 10, 0, 0, 1, 0, 0, 0, 80,
                          0, 0, 0, 0, 0, 0, 0, 22, 10, 0, 0, 1, 0,  0, 0, 22};
    DecodeContext in(stored.data(), static_cast<DWORD>(stored.size()));
    BindingList read;
    // Dropped records still count as read: 4 + 4 * 8 = 36 bytes. Otherwise whatever follows the
    // list would be decoded from the wrong offset.
    EXPECT_EQ(read.Decode(in), stored.size());
    ASSERT_EQ(read.EntryCount(), 2u);
    EXPECT_EQ(read.EntryIdAt(0), 1u);
    EXPECT_EQ(read.ElementAt(1)->m_interfaceText, "10.0.0.1");
    // In contrast to a clashing instruction, a clash found while decoding does not move the record
    // to the pending entry; it leaves just a warning.
    EXPECT_EQ(read.PendingId(), 0u);
    EXPECT_EQ(in.m_errorInfo.warnings.size(), 2u);
    EXPECT_FALSE(in.m_errorInfo.HasErrors());
}

TEST_F(BindingListTest, ATruncatedListNamesTheBindingField)
{
    // Eighteen bytes: the count, one whole binding, the second address and two of the four bytes
    // of the second port.
    const Bytes stored = {0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 22, 10, 0, 0, 1, 0, 0};
    DecodeContext in(stored.data(), static_cast<DWORD>(stored.size()));
    BindingList read;
    EXPECT_EQ(read.Decode(in), 0u);
    EXPECT_EQ(Errors(in), "DecodeWord32(): premature end of input data|called from Binding::Decode() at m_port|"
                          "called from BindingList::Decode() at m_entries");
}

} // namespace
