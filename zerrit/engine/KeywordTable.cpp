#include "zerrit/engine/KeywordTable.h"

#include "zerrit/engine/Cp1252.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <numeric>
#include <utility>

namespace zerrit {
namespace {

constexpr size_t kInitialIndexSize = 1u << 12;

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
    m_recent.assign(kRecentEntries, RecentEntry{});
    m_entryBlocks.clear();
    m_chainBlocks.clear();
    m_hashBlocks.clear();
    m_next = {};
    m_size = m_folded = m_laterEntries = m_flushedSize = 0;
    m_extendsLast = FreshMemory();
    m_texts.Clear();
    m_index = FreshMemory(kInitialIndexSize * sizeof(IndexCell));
    m_indexMask = kInitialIndexSize - 1;
    m_indexSlots.clear();
    m_indexStale = false;
}

void KeywordTable::AddBlocks(std::uint32_t slot)
{
    m_entryBlocks.emplace_back(kEntriesPerBlock * sizeof(KeywordEntry));
    m_hashBlocks.emplace_back(kEntriesPerBlock * sizeof(std::uint32_t));
    // The bits of every slot so far, in one region that grows by copying (an eighth of a byte a slot).
    FreshMemory extendsLast((slot + kEntriesPerBlock) / 8);
    if (slot > 0)
        std::memcpy(extendsLast.As<char>(), m_extendsLast.As<char>(), slot / 8);
    m_extendsLast = std::move(extendsLast);
    if (slot % kChainsPerBlock == 0)
        m_chainBlocks.emplace_back(kChainsPerBlock * sizeof(std::uint16_t));
    m_next.entry = &EntryAt(slot);
    m_next.chain = &ChainAt(slot);
    m_next.hash = &HashAt(slot);
}

void KeywordTable::InsertIndex(std::uint32_t place)
{
    const std::uint32_t hash = HashAt(m_indexSlots[place]);
    size_t group = HomeGroup(hash);
    unsigned empty;
    while ((empty = LookAtGroup(group, hash).empty) == 0)
        group = NextGroup(group);
    Cells()[group + static_cast<size_t>(std::countr_zero(empty))] = CellOf(hash, place);
}

void KeywordTable::GrowIndex(size_t cells)
{
    m_index = FreshMemory(cells * sizeof(IndexCell));
    m_indexMask = cells - 1;
    for (std::uint32_t place = 0; place < m_indexSlots.size(); ++place)
        InsertIndex(place);
}

void KeywordTable::RebuildIndex()
{
    // Entries made since the last Flush are AddLater's: it is built when first needed.
    m_indexSlots.clear();
    for (std::uint32_t slot = 0; slot < m_flushedSize; ++slot)
        if (EntryAt(slot).count != 0)
            m_indexSlots.push_back(slot);
    size_t cells = kInitialIndexSize;
    while (cells * 3 < m_indexSlots.size() * 4)
        cells *= 2;
    GrowIndex(cells);
    m_indexStale = false;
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

bool KeywordTable::AddKept(std::string_view text, std::uint32_t hash, std::uint16_t elements, std::uint64_t position)
{
    if (m_indexStale)
        RebuildIndex();
    const Found found = Find(text, hash);
    if (found.slot != kNone) {
        AddCounts(EntryAt(found.slot), 1, elements, position);
        return false;
    }
    Cells()[found.position] = CellOf(hash, static_cast<std::uint32_t>(m_indexSlots.size()));
    m_indexSlots.push_back(MakeEntry(text, hash, elements, position));
    if (m_indexSlots.size() * 4 > (m_indexMask + 1) * 3)
        GrowIndex((m_indexMask + 1) * 2);
    return true;
}

bool KeywordTable::Add(std::string_view text, std::uint16_t elements, std::uint64_t position)
{
    // Compared where it would be kept, and kept only when it makes a new entry.
    if (m_texts.Room() < text.size())
        m_texts.StartBlock(text.size());
    std::memcpy(m_texts.End(), text.data(), text.size());
    text = std::string_view(m_texts.End(), text.size());
    const bool made = AddKept(text, CaseBlindHash(text), elements, position);
    if (made)
        m_texts.Keep(text.size());
    return made;
}

void KeywordTable::AddGathered(RecentEntry& recent)
{
    if (recent.count == 0)
        return;
    AddCounts(EntryAt(recent.slot), recent.count, recent.elements, recent.positionSum);
    recent.count = 0;
    recent.elements = 0;
    recent.positionSum = 0;
}

std::uint32_t KeywordTable::Flush()
{
    for (RecentEntry& recent : m_recent)
        AddGathered(recent);
    std::uint32_t made = 0;
    if (m_laterEntries != 0) {
        // Entries that Add made are never folded: no earlier entry has their text. The recent ones stay.
        const std::uint32_t folded = FoldRepeats();
        m_folded += folded;
        made = m_laterEntries - folded;
        m_laterEntries = 0;
        m_indexStale = true;
    }
    m_flushedSize = m_size;
    return made;
}

namespace {

// Bit k of a set of slots (64 a word), for the word `word` of the set shifted up by one slot.
std::uint64_t ShiftedUp(const std::vector<std::uint64_t>& bits, size_t word)
{
    return bits[word] << 1 | (word > 0 ? bits[word - 1] >> 63 : 0);
}

// Keys hold a hash above a slot; a repeat, a slot above the first slot of its hash.
constexpr unsigned kBucketBits = 11;
constexpr unsigned kBucketShift = 32 - kBucketBits;
constexpr size_t kBuckets = size_t{1} << kBucketBits;
std::uint32_t HashOfKey(std::uint64_t key) { return static_cast<std::uint32_t>(key >> 32); }
std::uint32_t SlotOfKey(std::uint64_t key) { return static_cast<std::uint32_t>(key); }
std::uint32_t BucketOf(std::uint32_t hash) { return hash >> kBucketShift; }
std::uint64_t RepeatOf(std::uint32_t slot, std::uint32_t first) { return std::uint64_t{slot} << 32 | first; }
std::uint32_t SlotOfRepeat(std::uint64_t repeat) { return static_cast<std::uint32_t>(repeat >> 32); }
std::uint32_t FirstOfRepeat(std::uint64_t repeat) { return static_cast<std::uint32_t>(repeat); }

// Finds, in each bucket of keys (in slot order, bucket b ending at ends[b]), the keys whose hash an
// earlier key of the bucket has, by a small hash table of the bucket's hashes that fits the cache, and
// writes the repeats at the front of keys, over keys already read: each key after the first of its hash
// makes one. Returns how many there are, bucket by bucket, by slot within a bucket.
size_t FindRepeats(std::uint64_t* keys, const std::vector<std::uint32_t>& ends)
{
    constexpr std::uint64_t kEmpty = ~std::uint64_t{0}; // no slot is kNone
    std::uint32_t largest = 0;
    for (size_t bucket = 0, start = 0; bucket < ends.size(); start = ends[bucket++])
        largest = std::max(largest, static_cast<std::uint32_t>(ends[bucket] - start));
    // The first key of each hash met, by the hash's low bits (a bucket shares its top bits); at most half
    // full.
    std::vector<std::uint64_t> firsts(std::bit_ceil(size_t{largest} * 2 + 1));
    size_t repeats = 0;
    for (size_t bucket = 0, start = 0; bucket < ends.size(); start = ends[bucket++]) {
        const size_t size = ends[bucket] - start;
        if (size < 2)
            continue;
        const size_t mask = std::bit_ceil(size * 2) - 1;
        std::fill_n(firsts.begin(), mask + 1, kEmpty);
        for (size_t i = start; i < start + size; ++i) {
            const std::uint64_t key = keys[i];
            size_t cell = HashOfKey(key) & mask;
            while (firsts[cell] != kEmpty && HashOfKey(firsts[cell]) != HashOfKey(key))
                cell = (cell + 1) & mask;
            // Without a branch: a key repeats an earlier one about a third of the time, in no pattern.
            const std::uint64_t first = firsts[cell];
            const bool repeat = first != kEmpty;
            keys[repeats] = RepeatOf(SlotOfKey(key), SlotOfKey(first));
            repeats += repeat ? 1 : 0;
            firsts[cell] = repeat ? first : key;
        }
    }
    return repeats;
}

} // namespace

std::uint32_t KeywordTable::FoldRepeats()
{
    // In rounds: first the entries that extend no other, then those that extend an entry of the round
    // before whose hash was met again. A round's keys go to buckets by the hash's top bits, in slot order,
    // where the repeats are found; then they are folded.
    const size_t words = m_size / 64 + 1;
    const auto* const extendsLast = m_extendsLast.As<std::uint64_t>();
    std::vector<std::uint64_t> repeated(words, 0);
    // Slots that extend the slot before them at least `round` times in a row; at least once more.
    std::vector<std::uint64_t> chains(words, ~std::uint64_t{0}), longer(words), taken(words);
    chains.back() = (std::uint64_t{1} << m_size % 64) - 1;
    const FreshMemory keyMemory(size_t{m_size} * sizeof(std::uint64_t));
    std::uint64_t* const keys = keyMemory.As<std::uint64_t>();
    std::uint32_t folded = 0;
    for (unsigned round = 0;; ++round) {
        for (size_t word = 0; word < words; ++word) {
            longer[word] = extendsLast[word] & ShiftedUp(chains, word);
            taken[word] = chains[word] & ~longer[word] & (round == 0 ? ~std::uint64_t{0} : ShiftedUp(repeated, word));
        }
        chains.swap(longer);
        const auto forEachTaken = [&](auto&& visit) {
            for (size_t word = 0; word < words; ++word)
                for (std::uint64_t bits = taken[word]; bits != 0; bits &= bits - 1) {
                    const auto slot = static_cast<std::uint32_t>(word * 64 + static_cast<size_t>(std::countr_zero(bits)));
                    visit(std::uint64_t{HashAt(slot)} << 32 | slot);
                }
        };
        std::vector<std::uint32_t> ends(kBuckets, 0);
        forEachTaken([&](std::uint64_t key) { ++ends[BucketOf(HashOfKey(key))]; });
        if (std::all_of(ends.begin(), ends.end(), [](std::uint32_t size) { return size == 0; }))
            return folded;
        std::exclusive_scan(ends.begin(), ends.end(), ends.begin(), std::uint32_t{0});
        forEachTaken([&](std::uint64_t key) { keys[ends[BucketOf(HashOfKey(key))]++] = key; });
        const size_t repeats = FindRepeats(keys, ends);
        for (size_t i = 0; i < repeats; ++i)
            for (const std::uint32_t slot : {SlotOfRepeat(keys[i]), FirstOfRepeat(keys[i])})
                repeated[slot / 64] |= std::uint64_t{1} << slot % 64;
        folded += FoldRepeated(keys, repeats);
    }
}

std::uint32_t KeywordTable::FoldRepeated(const std::uint64_t* repeats, size_t count)
{
    // The memory a repeat touches is fetched some repeats ahead: entries, then the texts they point to.
    constexpr size_t kEntriesAhead = 48, kTextsAhead = 24;
    const auto fetchText = [](const KeywordText& text) {
        __builtin_prefetch(text.data());
        __builtin_prefetch(text.end() - 1);
    };
    std::uint32_t folded = 0;
    std::vector<std::uint32_t> others; // slots whose text is not their first slot's (equal hashes, rare)
    for (size_t i = 0; i < count; ++i) {
        if (i + kEntriesAhead < count) {
            __builtin_prefetch(&EntryAt(SlotOfRepeat(repeats[i + kEntriesAhead])));
            __builtin_prefetch(&EntryAt(FirstOfRepeat(repeats[i + kEntriesAhead])));
        }
        if (i + kTextsAhead < count) {
            fetchText(EntryAt(SlotOfRepeat(repeats[i + kTextsAhead])).text);
            fetchText(EntryAt(FirstOfRepeat(repeats[i + kTextsAhead])).text);
        }
        const std::uint32_t slot = SlotOfRepeat(repeats[i]), first = FirstOfRepeat(repeats[i]);
        if (EntryAt(slot).count == 0)
            continue; // folded at an earlier Flush
        if (SameText(EntryAt(first).text, EntryAt(slot).text)) {
            Fold(slot, first);
            ++folded;
        } else {
            others.push_back(slot);
        }
    }
    // The others, by hash and then slot: each folds into the first of them with its hash and text.
    std::stable_sort(others.begin(), others.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return HashAt(a) < HashAt(b); });
    std::vector<std::uint32_t> firsts;
    for (size_t i = 0; i < others.size(); ++i) {
        const std::uint32_t slot = others[i];
        if (i > 0 && HashAt(others[i - 1]) != HashAt(slot))
            firsts.clear();
        const auto same = std::find_if(firsts.begin(), firsts.end(),
                                       [&](std::uint32_t first) { return SameText(EntryAt(first).text, EntryAt(slot).text); });
        if (same == firsts.end()) {
            firsts.push_back(slot);
        } else {
            Fold(slot, *same);
            ++folded;
        }
    }
    return folded;
}

void KeywordTable::Fold(std::uint32_t slot, std::uint32_t into)
{
    KeywordEntry& entry = EntryAt(slot);
    AddCounts(EntryAt(into), entry.count, entry.elements, entry.positionSum);
    entry.count = 0;
    ChainAt(slot) = 0;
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
