// The keyword table: every counted word and phrase with its count, element set and position sum.
//
// Entries belong to 256 x 256 chains keyed by the 1252 upper case of their first two bytes, newest first;
// that order decides the order of the result rows. Each entry records its chain, and a walk lists the
// entries chain by chain from one counting pass over them. A hash index over the upper-cased texts finds
// an entry; its cells are four bytes. AddLater queues occurrences for a few steps and fetches the memory each will touch while the
// ones before it are counted. An entry's text is not copied: it is the text of the occurrence that made
// the entry, kept in Texts(), where texts are compared eight bytes at a time.
#pragma once

#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/FreshMemory.h"
#include "zerrit/engine/TextStore.h"

#include <array>
#include <bit>
#include <cstring>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zerrit {

// Element set bits of an occurrence.
enum ElementBit : std::uint16_t {
    kInHeading1 = 1u << 0, // bits 0 to 5: H1 to H6
    kInTitle = 1u << 6,
    kInLink = 1u << 7,
    kFromImageAlt = 1u << 8,
    kFromMetaKeywords = 1u << 9,
    kFromMetaDescription = 1u << 10,
    kFromOtherMeta = 1u << 11,
};
constexpr std::uint16_t kAnyHeading = 0x3F;

// Texts are cut to this many bytes.
constexpr size_t kMaxKeywordLength = 255;

// A text of at most kMaxKeywordLength bytes, read as a std::string_view: where it starts and its length.
class KeywordText {
public:
    KeywordText() = default;
    explicit KeywordText(std::string_view text) : m_data(text.data()), m_size(static_cast<std::uint8_t>(text.size())) {}
    operator std::string_view() const { return std::string_view(m_data, m_size); }
    const char* data() const { return m_data; }
    size_t size() const { return m_size; }
    const char* begin() const { return m_data; }
    const char* end() const { return m_data + m_size; }

private:
    const char* m_data = nullptr;
    std::uint8_t m_size = 0;
};

// The fields after the text go into the text's padding where the compiler lays out potentially
// overlapping members so: an entry takes 24 bytes rather than 32.
struct KeywordEntry {
    [[no_unique_address]] KeywordText text; // as first met
    std::uint16_t elements = 0;             // union of the occurrences' element sets
    std::uint32_t count = 0;
    std::uint64_t positionSum = 0;
};

class KeywordTable {
public:
    KeywordTable();

    void Clear();

    // Counts one occurrence of text (2 to kMaxKeywordLength bytes) found at word position `position`.
    // The entry is the one whose text equals `text` ignoring 1252 letter case; a new entry goes to the head
    // of its chain and keeps a copy of text in Texts(). Returns true when the entry is new.
    bool Add(std::string_view text, std::uint16_t elements, std::uint64_t position);

    // As Add, counted in the same order but a few calls later, without copying: text (2 to kMaxKeywordLength
    // bytes) must be kept in Texts(). *newEntries (which must outlive the call of Flush) goes up by one when the entry is new.
    // Walk and Size see the queued occurrences only after Flush.
    // hash: CaseBlindHash(text).
    void AddLater(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position,
                  std::uint32_t* newEntries)
    {
        m_queue[m_queueEnd & (kQueueLength - 1)] = Pending{text, hash, elements, kNone, position, newEntries};
        __builtin_prefetch(&Cells()[hash & m_indexMask]);
        if (++m_queueEnd % kQueueBlock == 0)
            AdvanceQueue();
    }
    void Flush();
    // Counts an occurrence as AddLater would, at once, when its entry is already made (counting adds to an
    // entry in any order; only making entries keeps the order of the occurrences). Returns false, having
    // counted nothing, when there is no such entry yet.
    bool CountIfMade(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position)
    {
        RecentEntry& recent = m_recent[hash % m_recent.size()];
        if (recent.hash != hash || recent.slot == kNone || !SameText(EntryAt(recent.slot).text, text)) {
            const Found found = Find(text, hash);
            if (found.slot == kNone)
                return false;
            recent = RecentEntry{hash, found.slot};
        }
        KeywordEntry& entry = EntryAt(recent.slot);
        entry.count += 1;
        entry.elements |= elements;
        entry.positionSum += position;
        return true;
    }

    // Bytes that live as long as the table (and move with it).
    TextStore& Texts() { return m_texts; }

    // The hash of a text ignoring 1252 letter case, built from the blank-separated parts so that a phrase's
    // hash follows from its words' hashes: CaseBlindHash("a b") == FinishHash(JoinHash(WordHash("a"),
    // WordHash("b"))), and CaseBlindHash(w) == FinishHash(WordHash(w)) for w without a blank (byte 32).
    static std::uint32_t CaseBlindHash(std::string_view text);
    static std::uint64_t WordHash(std::string_view word)
    {
        std::uint64_t hash = kWordHashStart;
        for (const char c : word)
            hash = WordHashStep(hash, static_cast<unsigned char>(c));
        return hash;
    }
    // WordHash of a word continued by one more byte, from kWordHashStart.
    static constexpr std::uint64_t kWordHashStart = 14695981039346656037ull;
    static std::uint64_t WordHashStep(std::uint64_t hash, unsigned char c)
    {
        return (hash ^ UpperCase1252(c)) * 1099511628211ull;
    }
    static std::uint64_t JoinHash(std::uint64_t phrase, std::uint64_t word) { return phrase * kJoinFactor ^ word; }
    static std::uint32_t FinishHash(std::uint64_t phrase)
    {
        phrase ^= phrase >> 33;
        phrase *= 0xFF51AFD7ED558CCDull;
        phrase ^= phrase >> 33;
        phrase *= 0xC4CEB9FE1A85EC53ull;
        phrase ^= phrase >> 33;
        return static_cast<std::uint32_t>(phrase);
    }

    // Makes room for about `entries` entries without growing.
    void Reserve(size_t entries);

    // Calls visit(const KeywordEntry&) for every entry whose first two upper-cased bytes are 33 to 255,
    // chain by chain (first byte, then second byte ascending), each chain newest first.
    template <class Visit>
    void Walk(Visit&& visit) const
    {
        const std::vector<std::uint32_t> order = WalkOrder();
        for (size_t i = 0; i < order.size(); ++i) {
            if (i + kWalkAhead < order.size())
                __builtin_prefetch(&EntryAt(order[i + kWalkAhead]));
            visit(EntryAt(order[i]));
        }
    }

    // Calls visit(const KeywordEntry&, std::uint64_t place) for every entry that Walk visits, in the order
    // the entries were made (reading them front to back); Walk visits them by ascending place.
    template <class Visit>
    void Scan(Visit&& visit) const
    {
        for (std::uint32_t slot = 0; slot < m_chains.size(); ++slot) {
            const unsigned chain = m_chains[slot];
            if (IsWalked(chain))
                visit(EntryAt(slot), std::uint64_t{chain} << 32 | (kNone - slot));
        }
    }

    size_t Size() const { return m_chains.size(); }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint64_t kJoinFactor = 0x9E3779B97F4A7C15ull;

    // Entries live in blocks that are never reallocated: they keep their addresses, and the table grows
    // without copying them or holding room it does not use.
    static constexpr unsigned kEntryBlockBits = 19;
    static constexpr std::uint32_t kEntriesPerBlock = 1u << kEntryBlockBits;
    // A block is whole large pages (only those touched are cleared and mapped), none of them part empty.
    static_assert(kEntriesPerBlock * sizeof(KeywordEntry) % FreshMemory::kLargePage == 0);
    const KeywordEntry& EntryAt(std::uint32_t slot) const
    {
        return m_entryBlocks[slot >> kEntryBlockBits].As<KeywordEntry>()[slot & (kEntriesPerBlock - 1)];
    }
    KeywordEntry& EntryAt(std::uint32_t slot)
    {
        return m_entryBlocks[slot >> kEntryBlockBits].As<KeywordEntry>()[slot & (kEntriesPerBlock - 1)];
    }

    // Walk and Scan visit the chains whose bytes are both 33 to 255.
    static bool IsWalked(unsigned chain) { return chain >> 8 >= 33 && (chain & 0xFF) >= 33; }

    // Slots ahead of the one visited whose memory a walk fetches.
    static constexpr size_t kWalkAhead = 16;
    // The slots Walk visits, in its order.
    std::vector<std::uint32_t> WalkOrder() const;

    // An index position in 2^b positions: the slot plus one in the low b bits (0 when empty), the hash's
    // other bits above them, so that probing touches no entry until those bits match. The slots of an index
    // at most three quarters full fit in b bits; growing recomputes the hashes from the texts.
    using IndexCell = std::uint32_t;
    IndexCell* Cells() const { return m_index.As<IndexCell>(); }
    std::uint32_t SlotMask() const { return static_cast<std::uint32_t>(m_indexMask); }
    IndexCell CellOf(std::uint32_t hash, std::uint32_t slot) const { return (hash & ~SlotMask()) | (slot + 1); }
    // The slot a cell names if the hash matches its bits, else kNone (also when empty).
    std::uint32_t SlotIfMatches(IndexCell cell, std::uint32_t hash) const
    {
        return cell != 0 && ((cell ^ hash) & ~SlotMask()) == 0 ? (cell & SlotMask()) - 1 : kNone;
    }

    // An occurrence waiting in the queue.
    struct Pending {
        std::string_view text;
        std::uint32_t hash;
        std::uint16_t elements;
        std::uint32_t slot; // the entry the first index position names when the hashes match, or kNone
        std::uint64_t position;
        std::uint32_t* newEntries;
    };
    // The queue goes by blocks of kQueueBlock occurrences. An occurrence's index position is fetched when
    // it is queued. Each time a block is full, the oldest of four is counted, the texts of the entries that
    // the next one names are fetched, and the entries that the block before the full one names.
    static constexpr size_t kQueueBlock = 16;
    static constexpr size_t kQueueLength = 4 * kQueueBlock; // a power of two

    // The entries last found by CountIfMade, by their hashes.
    struct RecentEntry {
        std::uint32_t hash = 0;
        std::uint32_t slot = kNone;
    };
    std::array<RecentEntry, 8192> m_recent;
    // Texts that lie in a TextStore, equal ignoring case, read TextStore::kSlack bytes at a time. Most
    // repeated occurrences are spelt as the first one: the bytes are compared before their upper case.
    static bool SameText(std::string_view a, std::string_view b)
    {
        static_assert(TextStore::kSlack == 8);
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i += 8) {
            std::uint64_t differ = Load8(a.data() + i) ^ Load8(b.data() + i);
            if (const size_t left = a.size() - i; left < 8) {
                // Only the first `left` bytes in memory belong to the texts.
                const unsigned outside = 8 * static_cast<unsigned>(8 - left);
                differ &= std::endian::native == std::endian::little ? ~std::uint64_t{0} >> outside
                                                                     : ~std::uint64_t{0} << outside;
            }
            if (differ != 0)
                return SameUpperCase(a.substr(i), b.substr(i));
        }
        return true;
    }
    static bool SameUpperCase(std::string_view a, std::string_view b);
    static std::uint64_t Load8(const char* at)
    {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        return bytes;
    }

    // Where Find stopped: the slot of the entry found (kNone if none) and its index position, or the empty
    // position where a new entry of that text goes.
    struct Found {
        std::uint32_t slot;
        size_t position;
    };

    bool AddHashed(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position);
    // Counts the oldest full block and moves the two after it one stage on (see kQueueBlock).
    void AdvanceQueue();
    void Count(const Pending& pending);
    [[gnu::always_inline]] Found Find(std::string_view text, std::uint32_t hash) const
    {
        for (size_t i = hash & m_indexMask;; i = (i + 1) & m_indexMask) {
            const IndexCell cell = Cells()[i];
            if (cell == 0)
                return Found{kNone, i};
            if (const std::uint32_t slot = SlotIfMatches(cell, hash); slot != kNone && SameText(EntryAt(slot).text, text))
                return Found{slot, i};
        }
    }
    void InsertIndex(std::uint32_t slot);
    void GrowIndex(size_t cells);

    // Slot i: entry i and the chain it belongs to (the upper case of its first two bytes), in the order the
    // entries were made.
    std::vector<FreshMemory> m_entryBlocks; // room for kEntriesPerBlock entries each
    std::vector<std::uint16_t> m_chains;
    TextStore m_texts;
    FreshMemory m_index;     // open addressing, linear probing, at most three quarters full
    size_t m_indexMask = 0;  // the number of cells less one, a power of two less one
    size_t m_growAbove = 0;  // the entries that fill three quarters of the index
    std::array<Pending, kQueueLength> m_queue{};
    size_t m_queueStart = 0, m_queueEnd = 0; // occurrence numbers: the oldest waiting one and the next
};

} // namespace zerrit
