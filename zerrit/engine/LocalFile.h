// A local HTML file opened for one analysis run.
#pragma once

#include <string>
#include <string_view>

namespace zerrit {

class LocalFile {
public:
    // True when the file exists, can be read and is not empty. The file name is in UTF-8.
    bool OpenLocalFile(const std::string& fileName);
    void CloseLocalFile();

    // The bytes of the open file, up to its first NUL byte.
    std::string_view Document() const;

private:
    std::string m_contents;
    bool m_open = false;
};

} // namespace zerrit
