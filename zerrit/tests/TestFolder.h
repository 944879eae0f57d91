// A temporary folder for one test, named after it and removed with the object; also points the
// data-protection key and the registry there.
#pragma once

#include "testsupport/Files.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QtGlobal>

#include <string>

namespace zerrit::test {

class TestFolder : public testsupport::TempDir {
public:
    TestFolder() : testsupport::TempDir(TestName())
    {
        qputenv("SUITE_DPAPI_KEY_FILE", QByteArray::fromStdString(File("dpapi.key")));
        qputenv("SUITE_REGISTRY_FILE", QByteArray::fromStdString(File("registry.db")));
    }

private:
    // "zerrit_SUITE_CASE", the folder's name before the unique part mkdtemp adds: a run of the same
    // test at the same time (a second tree's suite) gets a folder of its own.
    static std::string TestName()
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("zerrit_") + info->test_suite_name() + "_" + info->name();
        for (char& c : name)
            if (c == '/')
                c = '_';
        return name;
    }
};

inline std::string DataFile(const std::string& name) { return std::string(ZERRIT_TEST_DATA) + "/" + name; }

} // namespace zerrit::test
