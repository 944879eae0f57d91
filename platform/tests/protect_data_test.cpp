/*
 * Checks that data sealed with CryptProtectData comes back through CryptUnprotectData only with
 * the same bytes, entropy and key file. The fixture names the key file through an environment
 * variable, and the calls read their key from there, so switching the variable within a test
 * switches the key. Protect and Unprotect wrap the two calls and turn a failure to unseal into a
 * text, which lets the tests compare success and failure alike. The remaining cases cover refused
 * arguments and unusable key files.
 */
#include <windows.h>
#include <dpapi.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// Points the key file at a fresh temporary path for each test.
class ProtectData : public ::testing::Test {
protected:
    // The process id and test name keep concurrent runs apart. Only the folder is made here; the
    // key file is left for the first Protect to create.
    void SetUp() override
    {
        m_dir = std::filesystem::temp_directory_path() /
                ("protect_data_" + std::to_string(::getpid()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(m_dir);
        UseKeyFile("key");
    }
    void TearDown() override
    {
        ::unsetenv("SUITE_DPAPI_KEY_FILE");
        std::filesystem::remove_all(m_dir);
    }
    // Sets the path alone and creates nothing, so a test can name a file that does not exist.
    void UseKeyFile(const std::string& name)
    {
        m_keyFile = (m_dir / name).string();
        ::setenv("SUITE_DPAPI_KEY_FILE", m_keyFile.c_str(), 1);
    }

    // DATA_BLOB has no const form, hence the casts. Empty entropy is passed as a null pointer. The
    // output is allocated by the call, so it is copied and then released with LocalFree.
    std::vector<BYTE> Protect(const std::string& secret, const std::string& entropy = {})
    {
        DATA_BLOB in{static_cast<DWORD>(secret.size()), reinterpret_cast<BYTE*>(const_cast<char*>(secret.data()))};
        DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
        DATA_BLOB out{};
        EXPECT_TRUE(CryptProtectData(&in, u"note", entropy.empty() ? nullptr : &salt, nullptr, nullptr,
                                     CRYPTPROTECT_UI_FORBIDDEN, &out));
        std::vector<BYTE> blob(out.pbData, out.pbData + out.cbData);
        LocalFree(out.pbData);
        return blob;
    }

    // The unprotected text, or the last error as "error N".
    std::string Unprotect(std::vector<BYTE> blob, const std::string& entropy = {})
    {
        DATA_BLOB in{static_cast<DWORD>(blob.size()), blob.data()};
        DATA_BLOB salt{static_cast<DWORD>(entropy.size()), reinterpret_cast<BYTE*>(const_cast<char*>(entropy.data()))};
        DATA_BLOB out{};
        LPWSTR descr = nullptr;
        if (!CryptUnprotectData(&in, &descr, entropy.empty() ? nullptr : &salt, nullptr, nullptr, 0, &out))
            return "error " + std::to_string(GetLastError());
        // The description given to Protect must come back with the data.
        EXPECT_EQ(std::u16string(descr), u"note");
        std::string text(reinterpret_cast<char*>(out.pbData), out.cbData);
        LocalFree(out.pbData);
        LocalFree(descr);
        return text;
    }

    std::filesystem::path m_dir;
    std::string m_keyFile;
};

// Built the same way as the failure text of Unprotect, so the two compare directly.
const std::string kInvalidData = "error " + std::to_string(ERROR_INVALID_DATA);

TEST_F(ProtectData, RoundTripsAndCreatesAPrivateKeyFile)
{
    EXPECT_EQ(Unprotect(Protect("s3cret")), "s3cret");
    // Empty data must still seal and open, giving an empty text and not an error.
    EXPECT_EQ(Unprotect(Protect("")), "");
    EXPECT_EQ(Unprotect(Protect("with entropy", "salt"), "salt"), "with entropy");

    struct stat info {};
    ASSERT_EQ(::stat(m_keyFile.c_str(), &info), 0);
    // The mask drops the file type bits; only the owner may read or write the key.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(info.st_size, 32);
}

TEST_F(ProtectData, SealsWithAFreshNonceEachTime)
{
    // Text, entropy and key are equal, so only something chosen anew per call can make the blobs
    // differ.
    EXPECT_NE(Protect("same"), Protect("same"));
}

TEST_F(ProtectData, RefusesChangedBlobsOtherEntropyAndOtherKeys)
{
    const std::vector<BYTE> blob = Protect("s3cret", "salt");
    // Flips the lowest bit of one byte at a time over the whole blob, so no position, leading
    // bytes included, may go unchecked.
    for (size_t i = 0; i < blob.size(); ++i) {
        std::vector<BYTE> tampered = blob;
        tampered[i] ^= 0x01;
        EXPECT_EQ(Unprotect(tampered, "salt"), kInvalidData) << "byte " << i;
    }
    EXPECT_EQ(Unprotect(std::vector<BYTE>(blob.begin(), blob.end() - 1), "salt"), kInvalidData);
    EXPECT_EQ(Unprotect(blob, "pepper"), kInvalidData);
    EXPECT_EQ(Unprotect(blob), kInvalidData);
    EXPECT_EQ(Unprotect({'p', 'l', 'a', 'i', 'n'}), kInvalidData);

    // The blob is intact and the entropy is right; only the key differs, and the error is the same
    // as for changed data.
    UseKeyFile("other-key");
    EXPECT_EQ(Unprotect(blob, "salt"), kInvalidData);
}

TEST_F(ProtectData, FailsWithALastErrorOnBadArgumentsAndKeyFiles)
{
    DATA_BLOB out{};
    EXPECT_FALSE(CryptProtectData(nullptr, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));

    BYTE byte = 1;
    DATA_BLOB in{1, &byte};
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_LOCAL_MACHINE, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_SUPPORTED));

    // Five bytes where a key file holds 32: the file must be rejected, not padded or replaced.
    UseKeyFile("short-key");
    { std::FILE* f = std::fopen(m_keyFile.c_str(), "wb"); std::fputs("short", f); std::fclose(f); }
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_BAD_FORMAT));

    // The folder does not exist, so the key file cannot be created. The test asks only for some
    // error, not a particular one.
    UseKeyFile("missing-folder/key");
    EXPECT_FALSE(CryptProtectData(&in, nullptr, nullptr, nullptr, nullptr, 0, &out));
    EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
}

} // namespace
