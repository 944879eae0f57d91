#include "zerrit/engine/KeywordTable.h"

#include "zerrit/engine/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace zerrit {
namespace {

constexpr size_t kInitialIndexSize = 1u << 12;

unsigned ChainOf(std::string_view text)
{
    return unsigned{UpperCase1252(static_cast<unsigned char>(text[0]))} << 8 |
           UpperCase1252(static_cast<unsigned char>(text[1]));
}

} // namespace

bool KeywordTable::SameUpperCase(std::string_view a, std::string_view b)
{
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperCase1252(static_cast<unsigned char>(a[i])) != UpperCase1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

KeywordTable::KeywordTable() { Clear(); }

void KeywordTable::Clear()
{
    m_queueStart = m_queueEnd = 0;
    m_recent.assign(kRecentEntries, RecentEntry{});
    m_entryBlocks.clear();
    m_chainBlocks.clear();
    m_size = 0;
    m_texts.Clear();
    m_index = FreshMemory(kInitialIndexSize * sizeof(IndexCell));
    m_indexMask = kInitialIndexSize - 1;
}

void KeywordTable::InsertIndex(std::uint32_t slot)
{
    const std::uint32_t hash = CaseBlindHash(EntryAt(slot).text);
    size_t group = HomeGroup(hash);
    unsigned empty;
    while ((empty = LookAtGroup(group, hash).empty) == 0)
        group = NextGroup(group);
    Cells()[group + static_cast<size_t>(std::countr_zero(empty))] = CellOf(hash, slot);
}

void KeywordTable::GrowIndex(size_t cells)
{
    m_index = FreshMemory(cells * sizeof(IndexCell));
    m_indexMask = cells - 1;
    for (std::uint32_t slot = 0; slot < m_size; ++slot)
        InsertIndex(slot);
}

std::uint64_t KeywordTable::UpperCaseBytes(std::uint64_t bytes)
{
    std::uint64_t upper = 0;
    for (unsigned shift = 0; shift < 64; shift += 8)
        upper |= std::uint64_t{UpperCase1252(static_cast<unsigned char>(bytes >> shift))} << shift;
    return upper;
}

std::uint32_t KeywordTable::CaseBlindHash(std::string_view text)
{
    std::uint64_t phrase = 0;
    size_t start = 0;
    for (size_t blank = text.find(' ');; blank = text.find(' ', start)) {
        const std::uint64_t word = WordHash(text.substr(start, blank - start));
        phrase = start == 0 ? word : JoinHash(phrase, word);
        if (blank == std::string_view::npos)
            return FinishHash(phrase);
        start = blank + 1;
    }
}

void KeywordTable::Reserve(size_t entries)
{
    size_t cells = m_indexMask + 1;
    while (cells * 3 < entries * 4)
        cells *= 2;
    if (cells != m_indexMask + 1)
        GrowIndex(cells);
}

// Counts the occurrence into its entry, or makes the entry; returns true when it is new.
[[gnu::always_inline]] inline bool KeywordTable::AddHashed(std::string_view text, std::uint32_t hash,
                                                          std::uint16_t elements, std::uint64_t position)
{
    const Found found = Find(text, hash);
    if (found.slot != kNone) {
        KeywordEntry& entry = EntryAt(found.slot);
        entry.count += 1;
        entry.elements |= elements;
        entry.positionSum += position;
        return false;
    }
    const std::uint32_t slot = m_size++;
    if (slot % kEntriesPerBlock == 0)
        m_entryBlocks.emplace_back(kEntriesPerBlock * sizeof(KeywordEntry));
    if (slot % kChainsPerBlock == 0)
        m_chainBlocks.emplace_back(kChainsPerBlock * sizeof(std::uint16_t));
    new (&EntryAt(slot)) KeywordEntry{KeywordText(text), elements, 1, position};
    ChainAt(slot) = static_cast<std::uint16_t>(ChainOf(text));
    Cells()[found.position] = CellOf(hash, slot);
    if (size_t{m_size} * 4 > (m_indexMask + 1) * 3)
        GrowIndex((m_indexMask + 1) * 2);
    return true;
}

bool KeywordTable::Add(std::string_view text, std::uint16_t elements, std::uint64_t position)
{
    CountQueued();
    // Compared where it would be kept, and kept only when it makes a new entry.
    if (m_texts.Room() < text.size())
        m_texts.StartBlock(text.size());
    std::memcpy(m_texts.End(), text.data(), text.size());
    text = std::string_view(m_texts.End(), text.size());
    const bool made = AddHashed(text, CaseBlindHash(text), elements, position);
    if (made)
        m_texts.Keep(text.size());
    return made;
}

// Most occurrences repeat the entry their first index position names: that one is counted here, the others
// by AddHashed.
[[gnu::always_inline]] inline void KeywordTable::Count(const Pending& pending)
{
    if (pending.slot != kNone) {
        KeywordEntry& entry = EntryAt(pending.slot);
        if (SameText(entry.text, pending.text)) {
            entry.count += 1;
            entry.elements |= pending.elements;
            entry.positionSum += pending.position;
            return;
        }
    }
    if (AddHashed(pending.text, pending.hash, pending.elements, pending.position))
        *pending.newEntries += 1;
}

void KeywordTable::AdvanceQueue()
{
    const size_t full = m_queueEnd - m_queueStart; // whole blocks
    if (full == kQueueLength) {
        for (size_t i = 0; i < kQueueBlock; ++i)
            Count(m_queue[(m_queueStart + i) & (kQueueLength - 1)]);
        m_queueStart += kQueueBlock;
    }
    if (m_queueEnd - m_queueStart >= 3 * kQueueBlock) {
        for (size_t i = 0; i < kQueueBlock; ++i) {
            const Pending& pending = m_queue[(m_queueStart + i) & (kQueueLength - 1)];
            if (pending.slot != kNone) {
                // A text may end on the next line.
                const KeywordText& text = EntryAt(pending.slot).text;
                __builtin_prefetch(text.data());
                __builtin_prefetch(text.end() - 1);
            }
        }
    }
    if (m_queueEnd - m_queueStart >= 2 * kQueueBlock) {
        for (size_t i = 0; i < kQueueBlock; ++i) {
            Pending& pending = m_queue[(m_queueEnd - 2 * kQueueBlock + i) & (kQueueLength - 1)];
            pending.slot = FirstMatch(pending.hash);
            if (pending.slot != kNone) {
                // An entry may end on the next line.
                const KeywordEntry& entry = EntryAt(pending.slot);
                __builtin_prefetch(&entry);
                __builtin_prefetch(&entry.positionSum);
            }
        }
    }
}

void KeywordTable::CountQueued()
{
    for (; m_queueStart != m_queueEnd; ++m_queueStart)
        Count(m_queue[m_queueStart & (kQueueLength - 1)]);
    // The queue starts again at a whole block: AdvanceQueue counts a block when four whole ones wait.
    m_queueStart = m_queueEnd = 0;
}

void KeywordTable::AddGathered(RecentEntry& recent)
{
    if (recent.count == 0)
        return;
    KeywordEntry& entry = EntryAt(recent.slot);
    entry.count += recent.count;
    entry.elements |= recent.elements;
    entry.positionSum += recent.positionSum;
    recent.count = 0;
    recent.elements = 0;
    recent.positionSum = 0;
}

void KeywordTable::Flush()
{
    CountQueued();
    for (RecentEntry& recent : m_recent)
        AddGathered(recent);
}

std::vector<std::uint32_t> KeywordTable::WalkOrder() const
{
    constexpr unsigned kChains = 65536;
    std::vector<std::uint32_t> next(kChains, 0);  // first the chain sizes, then where each chain's next slot goes
    for (std::uint32_t slot = 0; slot < m_size; ++slot)
        ++next[ChainAt(slot)];
    std::uint32_t total = 0;
    for (unsigned chain = 0; chain < kChains; ++chain) {
        const std::uint32_t size = IsWalked(chain) ? next[chain] : 0;
        next[chain] = total;
        total += size;
    }
    std::vector<std::uint32_t> order(total);
    for (std::uint32_t slot = m_size; slot-- > 0;) {
        const unsigned chain = ChainAt(slot);
        if (IsWalked(chain))
            order[next[chain]++] = slot;
    }
    return order;
}

} // namespace zerrit
