// A local HTML file opened for one analysis run.
#pragma once

#include <string>
#include <string_view>

namespace zerrit {

class LocalFile {
public:
    // True when the file exists, can be read and is not empty. The name is a Windows or Linux path in UTF-8,
    // opened through the platform's path mapping.
    bool OpenLocalFile(const std::string& fileName);
    void CloseLocalFile();

    // Every byte of the open file.
    std::string_view Bytes() const;

private:
    std::string m_contents;
    bool m_open = false;
};

} // namespace zerrit
