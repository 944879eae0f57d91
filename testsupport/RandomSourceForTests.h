// The random source held for the whole run of a test binary, as the SFTP client's main holds it.
// Included by a test file of each binary whose code protects secrets; one registration a binary.
#pragma once

#include "foundation/DuDarRandomScope.h"

#include <gtest/gtest.h>

#include <optional>

namespace testsupport {

class RandomSourceForTests : public testing::Environment {
public:
    void SetUp() override { m_scope.emplace(); }
    void TearDown() override { m_scope.reset(); }

private:
    std::optional<DuDarRandomScope> m_scope;
};

inline testing::Environment* const randomSourceForTests =
    testing::AddGlobalTestEnvironment(new RandomSourceForTests);

} // namespace testsupport
