#include "zerrit/engine/LocalFile.h"

#include <fstream>
#include <iterator>

namespace zerrit {

bool LocalFile::OpenLocalFile(const std::string& fileName)
{
    CloseLocalFile();
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        return false;
    m_contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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
