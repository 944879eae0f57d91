// A temporary folder for one test, removed with the object; also points the data-protection key there.
#pragma once

#include "testsupport/TempTree.h"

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
        // A folder of this process's own: another run of the same test at the same time (a second tree's
        // suite) would otherwise share it, and remove it.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zerrit_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = testsupport::MakeTempTree(name);
        qputenv("SUITE_DPAPI_KEY_FILE", QByteArray::fromStdString(File("dpapi.key")));
        qputenv("SUITE_REGISTRY_FILE", QByteArray::fromStdString(File("registry.db")));
    }
    ~TempDir() { testsupport::RemoveTempTree(m_path.string()); }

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
