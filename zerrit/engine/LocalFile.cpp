#include "zerrit/engine/LocalFile.h"

#include <array>
#include <filesystem>
#include <fstream>

namespace zerrit {

bool LocalFile::OpenLocalFile(const std::string& fileName)
{
    CloseLocalFile();
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    // Room for the whole of a file of known size, so that the blocks go in without moving what is read.
    std::error_code error;
    if (const auto size = std::filesystem::file_size(fileName, error); !error)
        m_contents.reserve(static_cast<size_t>(size));
    std::array<char, 1 << 16> block;
    while (in.read(block.data(), block.size()) || in.gcount() > 0)
        m_contents.append(block.data(), static_cast<size_t>(in.gcount()));
    m_open = !in.bad() && !m_contents.empty();
    if (!m_open)
        m_contents.clear();
    return m_open;
}

void LocalFile::CloseLocalFile()
{
    m_contents.clear();
    m_contents.shrink_to_fit();
    m_open = false;
}

std::string_view LocalFile::Document() const
{
    const std::string_view all(m_contents);
    return all.substr(0, all.find('\0'));
}

} // namespace zerrit
