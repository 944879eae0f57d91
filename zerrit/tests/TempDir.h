// A temporary folder for one test, removed with the object; also points the data-protection key there.
#pragma once

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace zerrit::test {

class TempDir {
public:
    TempDir()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        static int serial = 0;
        std::string name = std::string("zerrit_") + info->test_suite_name() + "_" + info->name() + "_" +
                           std::to_string(++serial);
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = std::filesystem::temp_directory_path() / name;
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
        qputenv("SUITE_DPAPI_KEY_FILE", QByteArray::fromStdString(File("dpapi.key")));
        qputenv("SUITE_REGISTRY_FILE", QByteArray::fromStdString(File("registry.db")));
    }
    ~TempDir() { std::filesystem::remove_all(m_path); }

    std::string File(const std::string& name) const { return (m_path / name).string(); }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static void Write(const std::string& path, const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    std::filesystem::path m_path;
};

inline std::string DataFile(const std::string& name) { return std::string(ZERRIT_TEST_DATA) + "/" + name; }

} // namespace zerrit::test
