/*
 * Appends bytes at a cursor in the last block and starts another block when the room runs out, so
 * views handed out earlier keep pointing at valid bytes.
 */
#include "zerrit/engine/TextStore.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace zerrit {

TextStore::TextStore(TextStore&& other) noexcept
    : m_blocks(std::move(other.m_blocks)), m_end(std::exchange(other.m_end, nullptr)),
      m_limit(std::exchange(other.m_limit, nullptr))
{
    other.m_blocks.clear();
}

TextStore& TextStore::operator=(TextStore&& other) noexcept
{
    // Without this test a self-move would clear its own blocks.
    if (this != &other) {
        m_blocks = std::move(other.m_blocks);
        other.m_blocks.clear();
        m_end = std::exchange(other.m_end, nullptr);
        m_limit = std::exchange(other.m_limit, nullptr);
    }
    return *this;
}

void TextStore::Clear()
{
    m_blocks.clear();
    m_end = m_limit = nullptr;
}

void TextStore::StartBlock(size_t size)
{
    // A request above kBlockSize gets a block of its own size; the slack lies past m_limit, so
    // Room() leaves it out.
    size = std::max(size, kBlockSize);
    m_blocks.emplace_back(size + kSlack);
    m_end = m_blocks.back().As<char>();
    m_limit = m_end + size;
}

std::string_view TextStore::Copy(std::string_view text)
{
    if (Room() < text.size())
        StartBlock(text.size());
    const std::string_view kept(End(), text.size());
    // An empty store has a null m_end, which memcpy must not get even for zero bytes.
    if (!text.empty())
        std::memcpy(End(), text.data(), text.size());
    Keep(text.size());
    return kept;
}

} // namespace zerrit
