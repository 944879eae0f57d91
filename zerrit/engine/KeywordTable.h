// The keyword table: every counted word and phrase with its count, element set and position sum.
//
// Entries belong to 256 x 256 chains keyed by the 1252 upper case of their first two bytes, newest first;
// that order decides the order of the result rows. Each entry records its chain, and a walk lists the
// entries chain by chain from one counting pass over them. A hash index over the upper-cased texts finds
// an entry. AddLater queues occurrences for a few steps and fetches
// the memory each will touch while the ones before it are counted.
#pragma once

#include <array>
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

struct KeywordEntry {
    std::string_view text;       // as first met, at most kMaxKeywordLength bytes
    std::uint32_t count = 0;
    std::uint16_t elements = 0;  // union of the occurrences' element sets
    std::uint64_t positionSum = 0;
};

class KeywordTable {
public:
    KeywordTable();

    void Clear();

    // Counts one occurrence of text (2 to kMaxKeywordLength bytes) found at word position `position`.
    // The entry is the one whose text equals `text` ignoring 1252 letter case; a new entry goes to the head
    // of its chain. Returns true when the entry is new.
    bool Add(std::string_view text, std::uint16_t elements, std::uint64_t position);

    // As Add, counted in the same order but a few calls later; *newEntries (which must outlive the
    // call of Flush) goes up by one when the entry is new. Walk and Size see the queued occurrences
    // only after Flush.
    // hash: CaseBlindHash(text).
    void AddLater(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position,
                  std::uint32_t* newEntries);
    void Flush();

    // The hash of the 1252 upper case of `more` continued from `hash` (the hash of what comes before).
    static constexpr std::uint32_t kHashStart = 2166136261u;
    static std::uint32_t CaseBlindHash(std::string_view more, std::uint32_t hash = kHashStart);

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

    size_t Size() const { return m_chains.size(); }

private:
    static constexpr std::uint32_t kNone = 0xFFFFFFFFu;

    // Entries live in blocks that are never reallocated: they keep their addresses, and the table grows
    // without copying them or holding room it does not use.
    static constexpr unsigned kEntryBlockBits = 16;
    static constexpr std::uint32_t kEntriesPerBlock = 1u << kEntryBlockBits;
    const KeywordEntry& EntryAt(std::uint32_t slot) const
    {
        return m_entryBlocks[slot >> kEntryBlockBits][slot & (kEntriesPerBlock - 1)];
    }
    KeywordEntry& EntryAt(std::uint32_t slot)
    {
        return m_entryBlocks[slot >> kEntryBlockBits][slot & (kEntriesPerBlock - 1)];
    }

    // Slots ahead of the one visited whose memory a walk fetches.
    static constexpr size_t kWalkAhead = 16;
    // The slots Walk visits, in its order.
    std::vector<std::uint32_t> WalkOrder() const;

    // An index position: the text's hash beside its slot, so that probing touches no slot until the
    // hashes match.
    struct IndexCell {
        std::uint32_t hash;
        std::uint32_t slot; // kNone when empty
    };

    // An occurrence waiting in the queue.
    struct Pending {
        char text[kMaxKeywordLength];
        std::uint8_t length;
        std::uint16_t elements;
        std::uint32_t hash;
        std::uint64_t position;
        std::uint32_t* newEntries;
    };
    static constexpr size_t kQueueLength = 16; // a power of two
    // Steps before its turn at which an occurrence's slot and then its text are fetched.
    static constexpr size_t kFetchSlotAhead = 10, kFetchTextAhead = 5;

    bool AddHashed(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position);
    void FetchSlot(const Pending& pending) const;
    void FetchText(const Pending& pending) const;
    void CountOldest();
    std::uint32_t Find(std::string_view text, std::uint32_t hash) const;
    void InsertIndex(std::uint32_t hash, std::uint32_t slot);
    void GrowIndex();

    // Slot i: entry i and the chain it belongs to (the upper case of its first two bytes), in the order the
    // entries were made.
    std::vector<std::vector<KeywordEntry>> m_entryBlocks; // each holds at most kEntriesPerBlock, reserved
    std::vector<std::uint16_t> m_chains;
    std::vector<std::string> m_textBlocks; // owners of the entry texts; a block never reallocates
    std::vector<IndexCell> m_index;       // open addressing, linear probing, at most three quarters full
    std::array<Pending, kQueueLength> m_queue{};
    size_t m_queueStart = 0, m_queued = 0;  // the oldest occurrence and how many wait
};

} // namespace zerrit
