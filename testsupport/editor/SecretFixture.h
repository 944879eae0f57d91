// Shared set-up of the secret-container tests: the random source, and a block with fixed keys.
#pragma once

#include "foundation/CryptBlock.h"
#include "foundation/DuDarRandom.h"
#include "foundation/DuDarRandomScope.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

inline const BYTE kTestCipherKey[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
inline const BYTE kTestMacKey[16] = {0xA0, 0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7,
                                     0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD, 0xAE, 0xAF};

class FixedKeyBlock : public CryptBlock {
public:
    const BYTE* CipherKey() const override { return kTestCipherKey; }
    const BYTE* MacKey() const override { return kTestMacKey; }
};

// Holds the random source for one test and gives it back after it, so that each test of this binary
// starts with the source unused.
class RandomSourceTest : public testing::Test {
private:
    DuDarRandomScope m_randomSource;
};

inline std::vector<BYTE> Contents(const datavect<BYTE>& v) { return {v.begin(), v.end()}; }

inline void SetBytes(datavect<BYTE>& v, const std::vector<BYTE>& bytes)
{
    v.resize(0);
    v.resize(static_cast<DWORD>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        v[static_cast<DWORD>(i)] = bytes[i];
}

inline std::vector<std::string> Texts(ErrorInfo::TextList& list)
{
    std::vector<std::string> texts;
    for (DWORD i = 0; i < list.size(); ++i)
        texts.emplace_back(list[i].c_str(), list[i].size());
    return texts;
}
