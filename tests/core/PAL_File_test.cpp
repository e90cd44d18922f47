// Whole files: the atomic write replaces a file only when the new one is
// complete and leaves no temporary file behind on failure; the whole read
// refuses what is missing, not a file, or over its cap.
#include "PAL_File.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amble-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

}  // namespace

TEST_F(FileTest, AnAtomicWriteReplacesTheFileWhole) {
    const std::vector<uint8_t> first(1000, 1), second(10, 2);
    // Engine paths: the backslash becomes the host's separator.
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "\\slot", first.data(), first.size()));
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "\\slot", second.data(), second.size()));
    std::vector<uint8_t> read;
    ASSERT_TRUE(PAL::ReadWholeFile(dir_ + "\\slot", 1 << 20, read));
    EXPECT_EQ(read, second) << "a shorter file is not the old one's head";
    EXPECT_EQ(Entries(), (std::vector<std::string>{"slot"})) << "no temporary file stays";
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "/empty", nullptr, 0));
    EXPECT_TRUE(PAL::ReadWholeFile(dir_ + "/empty", 0, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(FileTest, AFailedWriteLeavesThePreviousStateAndNoTemporaryFile) {
    const std::vector<uint8_t> bytes(100, 7);
    struct Row {
        std::string path;
        const char* reason;
    };
    std::filesystem::create_directories(dir_ + "/folder");
    const Row rows[] = {
        {dir_ + "/missing/slot", "the folder does not exist: the temporary file cannot be made"},
        {dir_ + "/folder", "the target is a folder: the rename fails"},
        {dir_ + "/", "no file name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        EXPECT_FALSE(PAL::WriteFileAtomically(row.path, bytes.data(), bytes.size()));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"folder"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/folder"));
    }
}

TEST_F(FileTest, AWholeReadRefusesWhatItCannotTakeWhole) {
    std::ofstream(dir_ + "/ten", std::ios::binary) << "0123456789";
    std::filesystem::create_directories(dir_ + "/folder");
    struct Row {
        std::string path;
        std::size_t cap;
        bool read;
        const char* reason;
    };
    const Row rows[] = {
        {dir_ + "/ten", 10, true, "exactly the cap"},
        {dir_ + "/ten", 9, false, "one byte over the cap"},
        {dir_ + "/none", 100, false, "missing"},
        {dir_ + "/folder", 100, false, "a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_EQ(PAL::ReadWholeFile(row.path, row.cap, out), row.read);
        EXPECT_EQ(out.size(), row.read ? 10u : 0u);
    }
}
