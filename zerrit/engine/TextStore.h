// Bytes kept for the life of their owner, in blocks that never move: a view into the store stays valid
// while the store lives, however much is added after it. Each block ends in kSlack bytes that are never
// kept, so that the bytes of a kept text may be read kSlack at a time.
#pragma once

#include "zerrit/engine/FreshMemory.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace zerrit {

class TextStore {
public:
    static constexpr size_t kSlack = 8;
    static constexpr size_t kBlockSize = FreshMemory::kLargePage - kSlack; // a block with its slack fills a page

    TextStore() = default;
    TextStore(TextStore&& other) noexcept;
    TextStore& operator=(TextStore&& other) noexcept;

    // Frees every block.
    void Clear();

    // Where the next kept byte goes; Room() bytes may be written there before Keep.
    char* End() { return m_end; }
    size_t Room() const { return static_cast<size_t>(m_limit - m_end); }

    // Goes on in a new block with room for at least `size` bytes; the bytes kept so far stay where they are.
    void StartBlock(size_t size);

    // Keeps the `size` (at most Room()) bytes written at End().
    void Keep(size_t size) { m_end += size; }

    // A kept copy of text.
    std::string_view Copy(std::string_view text);

private:
    std::vector<FreshMemory> m_blocks;
    char* m_end = nullptr;   // in the last block
    char* m_limit = nullptr; // the last block's end
};

} // namespace zerrit
