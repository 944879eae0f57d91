#include "zerrit/engine/KeywordTable.h"

#include "zerrit/engine/Cp1252.h"

#include <algorithm>

namespace zerrit {
namespace {

constexpr size_t kTextBlockSize = 1u << 20;
constexpr size_t kInitialIndexSize = 1u << 12;

bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (UpperCase1252(static_cast<unsigned char>(a[i])) != UpperCase1252(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

unsigned ChainOf(std::string_view text)
{
    return unsigned{UpperCase1252(static_cast<unsigned char>(text[0]))} << 8 |
           UpperCase1252(static_cast<unsigned char>(text[1]));
}

} // namespace

KeywordTable::KeywordTable() { Clear(); }

void KeywordTable::Clear()
{
    m_queued = 0;
    m_entryBlocks.clear();
    m_chains.clear();
    m_textBlocks.clear();
    m_index.assign(kInitialIndexSize, IndexCell{0, kNone});
}

std::uint32_t KeywordTable::Find(std::string_view text, std::uint32_t hash) const
{
    const size_t mask = m_index.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const IndexCell& cell = m_index[i];
        if (cell.slot == kNone)
            return kNone;
        if (cell.hash == hash && EqualIgnoringCase(EntryAt(cell.slot).text, text))
            return cell.slot;
    }
}

void KeywordTable::InsertIndex(std::uint32_t hash, std::uint32_t slot)
{
    const size_t mask = m_index.size() - 1;
    size_t i = hash & mask;
    while (m_index[i].slot != kNone)
        i = (i + 1) & mask;
    m_index[i] = IndexCell{hash, slot};
}

void KeywordTable::GrowIndex()
{
    std::vector<IndexCell> old(m_index.size() * 2, IndexCell{0, kNone});
    old.swap(m_index);
    for (const IndexCell& cell : old)
        if (cell.slot != kNone)
            InsertIndex(cell.hash, cell.slot);
}

std::uint32_t KeywordTable::CaseBlindHash(std::string_view more, std::uint32_t hash)
{
    for (char c : more)
        hash = (hash ^ UpperCase1252(static_cast<unsigned char>(c))) * 16777619u;
    return hash;
}

void KeywordTable::Reserve(size_t entries)
{
    size_t cells = m_index.size();
    while (cells * 3 < entries * 4)
        cells *= 2;
    if (cells != m_index.size()) {
        std::vector<IndexCell> old(cells, IndexCell{0, kNone});
        old.swap(m_index);
        for (const IndexCell& cell : old)
            if (cell.slot != kNone)
                InsertIndex(cell.hash, cell.slot);
    }
    m_chains.reserve(entries);
}

bool KeywordTable::Add(std::string_view text, std::uint16_t elements, std::uint64_t position)
{
    Flush();
    return AddHashed(text, CaseBlindHash(text), elements, position);
}

void KeywordTable::AddLater(std::string_view text, std::uint32_t hash, std::uint16_t elements,
                            std::uint64_t position, std::uint32_t* newEntries)
{
    if (m_queued == kQueueLength)
        CountOldest();
    Pending& pending = m_queue[(m_queueStart + m_queued) % kQueueLength];
    text.copy(pending.text, kMaxKeywordLength);
    pending.length = static_cast<std::uint8_t>(std::min(text.size(), kMaxKeywordLength));
    pending.elements = elements;
    pending.hash = hash;
    pending.position = position;
    pending.newEntries = newEntries;
    __builtin_prefetch(&m_index[pending.hash & (m_index.size() - 1)]);
    ++m_queued;
    if (m_queued > kFetchSlotAhead)
        FetchSlot(m_queue[(m_queueStart + m_queued - 1 - kFetchSlotAhead) % kQueueLength]);
    if (m_queued > kFetchTextAhead)
        FetchText(m_queue[(m_queueStart + m_queued - 1 - kFetchTextAhead) % kQueueLength]);
}

void KeywordTable::FetchSlot(const Pending& pending) const
{
    const IndexCell& cell = m_index[pending.hash & (m_index.size() - 1)];
    if (cell.slot != kNone && cell.hash == pending.hash)
        __builtin_prefetch(&EntryAt(cell.slot));
}

void KeywordTable::FetchText(const Pending& pending) const
{
    const IndexCell& cell = m_index[pending.hash & (m_index.size() - 1)];
    if (cell.slot != kNone && cell.hash == pending.hash)
        __builtin_prefetch(EntryAt(cell.slot).text.data());
}

void KeywordTable::CountOldest()
{
    const Pending& pending = m_queue[m_queueStart];
    if (AddHashed(std::string_view(pending.text, pending.length), pending.hash, pending.elements, pending.position))
        *pending.newEntries += 1;
    m_queueStart = (m_queueStart + 1) % kQueueLength;
    --m_queued;
}

void KeywordTable::Flush()
{
    while (m_queued > 0)
        CountOldest();
}

bool KeywordTable::AddHashed(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position)
{
    if (const std::uint32_t found = Find(text, hash); found != kNone) {
        KeywordEntry& entry = EntryAt(found);
        entry.count += 1;
        entry.elements |= elements;
        entry.positionSum += position;
        return false;
    }
    if (m_textBlocks.empty() || m_textBlocks.back().capacity() - m_textBlocks.back().size() < text.size()) {
        m_textBlocks.emplace_back();
        m_textBlocks.back().reserve(kTextBlockSize);
    }
    std::string& block = m_textBlocks.back();
    const size_t offset = block.size();
    block.append(text);

    const auto slot = static_cast<std::uint32_t>(m_chains.size());
    if (slot % kEntriesPerBlock == 0) {
        m_entryBlocks.emplace_back();
        m_entryBlocks.back().reserve(kEntriesPerBlock);
    }
    m_entryBlocks.back().push_back(KeywordEntry{std::string_view(block).substr(offset, text.size()), 1, elements, position});
    m_chains.push_back(static_cast<std::uint16_t>(ChainOf(text)));
    InsertIndex(hash, slot);
    if (m_chains.size() * 4 > m_index.size() * 3)
        GrowIndex();
    return true;
}

std::vector<std::uint32_t> KeywordTable::WalkOrder() const
{
    constexpr unsigned kChains = 65536;
    const auto walked = [](unsigned chain) { return chain >> 8 >= 33 && (chain & 0xFF) >= 33; };
    std::vector<std::uint32_t> next(kChains, 0);  // first the chain sizes, then where each chain's next slot goes
    for (const std::uint16_t chain : m_chains)
        ++next[chain];
    std::uint32_t total = 0;
    for (unsigned chain = 0; chain < kChains; ++chain) {
        const std::uint32_t size = walked(chain) ? next[chain] : 0;
        next[chain] = total;
        total += size;
    }
    std::vector<std::uint32_t> order(total);
    for (size_t slot = m_chains.size(); slot-- > 0;) {
        const unsigned chain = m_chains[slot];
        if (walked(chain))
            order[next[chain]++] = static_cast<std::uint32_t>(slot);
    }
    return order;
}

} // namespace zerrit
