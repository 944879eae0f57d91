// The keyword table: every counted word and phrase with its count, element set and position sum.
//
// Entries belong to 256 x 256 chains keyed by the 1252 upper case of their first two bytes, newest first;
// that order decides the order of the result rows. Each entry records its chain, and a walk lists the
// entries chain by chain from one counting pass over them. A hash index over the upper-cased texts finds
// an entry; its cells are four bytes, looked at four at a time. Texts that are mostly met once (phrases)
// are not looked up one by one: each occurrence becomes an entry of its own, and Flush groups the entries
// by hash and folds every repeat into the first entry of its text, a longer phrase only where the phrase
// a word shorter was met again. An entry's text is not copied: it is the text of the occurrence that made
// the entry, kept in Texts(), where texts are compared eight bytes at a time.
#pragma once

#include "zerrit/engine/ByteChunks.h"
#include "zerrit/engine/Cp1252.h"
#include "zerrit/engine/FreshMemory.h"
#include "zerrit/engine/TextStore.h"

#include <emmintrin.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <new>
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
    // As Add, without copying: text lies in Texts(). hash: CaseBlindHash(text).
    bool AddKept(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position);

    // Counts an occurrence as Add would, in the same order, but looks for its entry only at Flush: until
    // then it is an entry of its own. text (2 to kMaxKeywordLength bytes) lies in Texts() and equals no
    // text given to Add or AddKept since the last Flush. hash: CaseBlindHash(text).
    // extendsLast: text is the text given to AddLater just before, a blank and a word after it, and so is
    // every other text given to AddLater that equals it. Then it can have been met before only where that
    // shorter text was, and Flush looks for it only there.
    void AddLater(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position,
                  bool extendsLast)
    {
        const std::uint32_t slot = MakeEntry(text, hash, elements, position);
        m_extendsLast.As<std::uint64_t>()[slot / 64] |= std::uint64_t{extendsLast} << slot % 64;
        ++m_laterEntries;
    }
    // Folds the occurrences given to AddLater into the entries of their texts, and counts what CountIfMade
    // has gathered. Returns how many of the entries that AddLater's occurrences made since the last Flush
    // are entries of texts met for the first time.
    std::uint32_t Flush();
    // Counts an occurrence as AddKept would, when its entry is already made (counting adds to an entry in
    // any order; only making entries keeps the order of the occurrences): text (2 to kMaxKeywordLength
    // bytes) lies in Texts(). Returns false, having counted nothing, when there is no such entry yet. The
    // counts of a text met again and again are gathered beside its hash, and go to its entry when other
    // texts take their place or at Flush: the entry is not touched for every occurrence.
    [[gnu::always_inline]] bool CountIfMade(std::string_view text, std::uint32_t hash, std::uint16_t elements,
                                            std::uint64_t position)
    {
        // Two places for each hash, the newer text first, both compared at once.
        RecentEntry* const pair = &m_recent[hash % (kRecentEntries / 2) * 2];
        const std::uint64_t prefix = Prefix(text);
        const auto holds = [&](const RecentEntry& recent) {
            return (recent.hash == hash) & (recent.size == text.size()) & (recent.prefix == prefix);
        };
        RecentEntry* recent = holds(pair[0]) ? &pair[0] : holds(pair[1]) ? &pair[1] : nullptr;
        if (recent == nullptr ||
            (text.size() > 8 && !SameText(std::string_view(EntryAt(recent->slot).text).substr(8), text.substr(8)))) {
            if (m_indexStale)
                RebuildIndex();
            const Found found = Find(text, hash);
            if (found.slot == kNone)
                return false;
            AddGathered(pair[1]);
            pair[1] = pair[0];
            recent = &pair[0];
            *recent = RecentEntry{hash, found.slot, prefix, static_cast<std::uint8_t>(text.size())};
        }
        AddCounts(*recent, 1, elements, position);
        return true;
    }

    // Bytes that live as long as the table (and move with it).
    TextStore& Texts() { return m_texts; }

    // The hash of a text ignoring 1252 letter case, built from the blank-separated parts so that a phrase's
    // hash follows from its words' hashes: CaseBlindHash("a b") == FinishHash(JoinHash(WordHash("a"),
    // WordHash("b"))), and CaseBlindHash(w) == FinishHash(WordHash(w)) for w without a blank (byte 32).
    // The text lies in a TextStore: it is read eight bytes at a time.
    static std::uint32_t CaseBlindHash(std::string_view text);
    static std::uint64_t WordHash(std::string_view word)
    {
        std::uint64_t hash = kWordHashStart;
        for (size_t i = 0; i < word.size(); i += 8) {
            const size_t size = std::min<size_t>(word.size() - i, 8);
            hash = WordHashStep(hash, UpperCaseChunk(chunks::Load8(word.data() + i) & chunks::FirstBytes(size)));
        }
        return hash;
    }
    // WordHash of a word continued by eight more bytes (fewer at its end), from kWordHashStart.
    static constexpr std::uint64_t kWordHashStart = 14695981039346656037ull;
    static std::uint64_t WordHashStep(std::uint64_t hash, std::uint64_t upperChunk)
    {
        return Mix(hash ^ upperChunk, kJoinFactor);
    }
    // The 1252 upper case of eight bytes of a word (the bytes after its end zero).
    static std::uint64_t UpperCaseChunk(std::uint64_t bytes)
    {
        return (bytes & chunks::kHighBits) == 0 ? chunks::UpperCaseAscii(bytes) : UpperCaseBytes(bytes);
    }
    static std::uint64_t JoinHash(std::uint64_t phrase, std::uint64_t word) { return Mix(phrase ^ kPhraseSeed, word); }
    // Mix spreads every bit over the whole hash: its low bits serve as they are.
    static std::uint32_t FinishHash(std::uint64_t phrase) { return static_cast<std::uint32_t>(phrase); }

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
        for (std::uint32_t slot = 0; slot < m_size; ++slot) {
            const unsigned chain = ChainAt(slot);
            if (IsWalked(chain))
                visit(EntryAt(slot), std::uint64_t{chain} << 32 | (kNone - slot));
        }
    }

    size_t Size() const { return m_size - m_folded; }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;
    static constexpr std::uint64_t kJoinFactor = 0x9E3779B97F4A7C15ull;
    static constexpr std::uint64_t kPhraseSeed = 0xA0761D6478BD642Full;
    // The two halves of the 128-bit product, one on the other: every bit of a and b reaches every bit.
    static std::uint64_t Mix(std::uint64_t a, std::uint64_t b)
    {
        const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
        return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
    }
    // UpperCaseChunk byte by byte, for bytes from 0x80 on.
    static std::uint64_t UpperCaseBytes(std::uint64_t bytes);

    // Entries live in blocks that are never reallocated: they keep their addresses, and the table grows
    // without copying them or holding room it does not use.
    static constexpr unsigned kEntryBlockBits = 19;
    static constexpr std::uint32_t kEntriesPerBlock = 1u << kEntryBlockBits;
    // A block is whole large pages (only those touched are cleared and mapped), none of them part empty.
    static_assert(kEntriesPerBlock * sizeof(KeywordEntry) % FreshMemory::kLargePage == 0);
    // The chains of the entries go in blocks of one large page likewise (few faults, unlike a vector's
    // small pages).
    static constexpr unsigned kChainBlockBits = 20;
    static constexpr std::uint32_t kChainsPerBlock = 1u << kChainBlockBits;
    static_assert(kChainsPerBlock * sizeof(std::uint16_t) % FreshMemory::kLargePage == 0);
    // And the texts' hashes, for grouping and for building the index, in blocks of as many as the entries'.
    static_assert(kEntriesPerBlock * sizeof(std::uint32_t) % FreshMemory::kLargePage == 0);
    static_assert(kChainsPerBlock % kEntriesPerBlock == 0);
    std::uint16_t& ChainAt(std::uint32_t slot) const
    {
        return m_chainBlocks[slot >> kChainBlockBits].As<std::uint16_t>()[slot & (kChainsPerBlock - 1)];
    }
    std::uint32_t& HashAt(std::uint32_t slot) const
    {
        return m_hashBlocks[slot >> kEntryBlockBits].As<std::uint32_t>()[slot & (kEntriesPerBlock - 1)];
    }
    const KeywordEntry& EntryAt(std::uint32_t slot) const
    {
        return m_entryBlocks[slot >> kEntryBlockBits].As<KeywordEntry>()[slot & (kEntriesPerBlock - 1)];
    }
    KeywordEntry& EntryAt(std::uint32_t slot)
    {
        return m_entryBlocks[slot >> kEntryBlockBits].As<KeywordEntry>()[slot & (kEntriesPerBlock - 1)];
    }

    // Walk and Scan visit the chains whose bytes are both 33 to 255; an entry folded into another is left
    // in chain 0.
    static bool IsWalked(unsigned chain) { return chain >> 8 >= 33 && (chain & 0xFF) >= 33; }

    // Slots ahead of the one visited whose memory a walk fetches.
    static constexpr size_t kWalkAhead = 16;
    // The slots Walk visits, in its order.
    std::vector<std::uint32_t> WalkOrder() const;

    // An index position in 2^b positions: the entry's place in m_indexSlots plus one in the low b bits (0 when
    // empty), the hash's other bits above them, so that probing touches no entry until those bits match.
    // The places of an index at most three quarters full fit in b bits.
    // Positions go by aligned groups of kGroupCells, looked at together without a branch for each: a text's
    // entry is in the first group from its hash's one that had an empty position when the entry was made.
    using IndexCell = std::uint32_t;
    static constexpr size_t kGroupCells = 4;
    IndexCell* Cells() const { return m_index.As<IndexCell>(); }
    std::uint32_t SlotMask() const { return static_cast<std::uint32_t>(m_indexMask); }
    IndexCell CellOf(std::uint32_t hash, std::uint32_t place) const { return (hash & ~SlotMask()) | (place + 1); }
    std::uint32_t SlotOf(IndexCell cell) const { return m_indexSlots[(cell & SlotMask()) - 1]; }
    // The first position of the group where the positions of `hash` start, and of the group after `group`.
    size_t HomeGroup(std::uint32_t hash) const { return hash & m_indexMask & ~(kGroupCells - 1); }
    size_t NextGroup(size_t group) const { return (group + kGroupCells) & m_indexMask; }
    // Bit k for position k of the group: empty, or holding an entry whose hash bits match.
    struct GroupBits {
        unsigned empty = 0;
        unsigned matching = 0;
    };
    GroupBits LookAtGroup(size_t group, std::uint32_t hash) const
    {
        static_assert(kGroupCells * sizeof(IndexCell) == sizeof(__m128i));
        const __m128i cells = _mm_load_si128(reinterpret_cast<const __m128i*>(&Cells()[group]));
        const __m128i zero = _mm_setzero_si128();
        const __m128i hashBits = _mm_and_si128(_mm_xor_si128(cells, _mm_set1_epi32(static_cast<int>(hash))),
                                               _mm_set1_epi32(static_cast<int>(~SlotMask())));
        const auto bitsOf = [](__m128i lanes) {
            return static_cast<unsigned>(_mm_movemask_ps(_mm_castsi128_ps(lanes)));
        };
        const unsigned empty = bitsOf(_mm_cmpeq_epi32(cells, zero));
        return GroupBits{empty, bitsOf(_mm_cmpeq_epi32(hashBits, zero)) & ~empty};
    }

    // An entry last found by CountIfMade, with the counts gathered for it since.
    struct RecentEntry {
        std::uint32_t hash = 0;
        std::uint32_t slot = kNone;
        std::uint64_t prefix = 0; // the first eight bytes (fewer of a shorter text) as last spelt
        std::uint8_t size = 0;    // 0: no text
        std::uint16_t elements = 0;
        std::uint32_t count = 0;
        std::uint64_t positionSum = 0;
    };
    static constexpr size_t kRecentEntries = 8192;
    std::vector<RecentEntry> m_recent; // kRecentEntries, in pairs
    static std::uint64_t Prefix(std::string_view text)
    {
        return chunks::Load8(text.data()) & chunks::FirstBytes(std::min<size_t>(text.size(), 8));
    }
    // Adds occurrences' counts to an entry, or to the counts gathered for one.
    template <class Counted>
    static void AddCounts(Counted& to, std::uint32_t count, std::uint16_t elements, std::uint64_t positionSum)
    {
        to.count += count;
        to.elements |= elements;
        to.positionSum += positionSum;
    }
    // Adds the counts gathered in `recent` to its entry.
    void AddGathered(RecentEntry& recent);
    // Texts that lie in a TextStore, equal ignoring case, read TextStore::kSlack bytes at a time. Most
    // repeated occurrences are spelt as the first one: the bytes are compared before their upper case.
    static bool SameText(std::string_view a, std::string_view b)
    {
        static_assert(TextStore::kSlack == 8);
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); i += 8) {
            std::uint64_t differ = chunks::Load8(a.data() + i) ^ chunks::Load8(b.data() + i);
            if (const size_t left = a.size() - i; left < 8)
                differ &= chunks::FirstBytes(left); // only the first `left` bytes in memory belong to the texts
            if (differ != 0)
                return SameUpperCase(a.substr(i), b.substr(i));
        }
        return true;
    }
    static bool SameUpperCase(std::string_view a, std::string_view b);

    // Where Find stopped: the slot of the entry found (kNone if none) and its index position, or the empty
    // position where a new entry of that text goes.
    struct Found {
        std::uint32_t slot;
        size_t position;
    };

    // A new entry in the next slot, not entered in the index.
    [[gnu::always_inline]] std::uint32_t MakeEntry(std::string_view text, std::uint32_t hash, std::uint16_t elements,
                                                   std::uint64_t position)
    {
        const std::uint32_t slot = m_size++;
        if (slot % kEntriesPerBlock == 0)
            AddBlocks(slot);
        new (m_next.entry++) KeywordEntry{KeywordText(text), elements, 1, position};
        *m_next.chain++ = static_cast<std::uint16_t>(UpperCase1252(static_cast<unsigned char>(text[0])) << 8 |
                                                     UpperCase1252(static_cast<unsigned char>(text[1])));
        *m_next.hash++ = hash;
        return slot;
    }
    // Room for the kEntriesPerBlock entries, hashes and extension bits from `slot` on, and their chains.
    void AddBlocks(std::uint32_t slot);
    // Folds every entry into the first one of its text; returns how many were folded.
    std::uint32_t FoldRepeats();
    // Folds each repeat (a slot above the first slot whose text has the same hash) into the first slot of
    // its text; returns how many were folded. The repeats go by the top bits of their hash, then by slot.
    std::uint32_t FoldRepeated(const std::uint64_t* repeats, size_t count);
    // Adds the counts of `slot` to `into` and leaves `slot` folded.
    void Fold(std::uint32_t slot, std::uint32_t into);
    [[gnu::always_inline]] Found Find(std::string_view text, std::uint32_t hash) const
    {
        for (size_t group = HomeGroup(hash);; group = NextGroup(group)) {
            const GroupBits bits = LookAtGroup(group, hash);
            for (unsigned matching = bits.matching; matching != 0; matching &= matching - 1) {
                const size_t i = group + static_cast<size_t>(std::countr_zero(matching));
                if (const std::uint32_t slot = SlotOf(Cells()[i]); SameText(EntryAt(slot).text, text))
                    return Found{slot, i};
            }
            if (bits.empty != 0)
                return Found{kNone, group + static_cast<size_t>(std::countr_zero(bits.empty))};
        }
    }
    // Enters m_indexSlots[place] in the index.
    void InsertIndex(std::uint32_t place);
    // An index of `cells` positions, holding the entries of m_indexSlots.
    void GrowIndex(size_t cells);
    // An index of every entry not folded, after Flush.
    void RebuildIndex();

    // Slot i: entry i and the chain it belongs to (the upper case of its first two bytes), in the order the
    // entries were made.
    std::vector<FreshMemory> m_entryBlocks; // room for kEntriesPerBlock entries each
    std::vector<FreshMemory> m_chainBlocks; // room for kChainsPerBlock chains each
    std::vector<FreshMemory> m_hashBlocks;  // room for kEntriesPerBlock hashes each
    // Where the next slot's entry, chain and hash go, in the last blocks.
    struct {
        KeywordEntry* entry = nullptr;
        std::uint16_t* chain = nullptr;
        std::uint32_t* hash = nullptr;
    } m_next;
    std::uint32_t m_size = 0;               // slots in use
    std::uint32_t m_folded = 0;             // slots of entries folded into others
    std::uint32_t m_laterEntries = 0;       // entries AddLater made since the last Flush
    std::uint32_t m_flushedSize = 0;        // m_size at the last Flush
    // Bit k: slot k's text extends slot k - 1's (AddLater's extendsLast).
    FreshMemory m_extendsLast;
    TextStore m_texts;
    // Open addressing, probing group by group, at most three quarters full. It holds the entries that Add
    // and AddKept made, not those of AddLater: after a Flush that met such entries it is built again, of
    // every entry then made and not folded, when next needed.
    FreshMemory m_index;
    size_t m_indexMask = 0;                // the number of cells less one, a power of two less one
    std::vector<std::uint32_t> m_indexSlots; // the slots of the entries in the index
    bool m_indexStale = false;
};

} // namespace zerrit
