// The GUI's test assets (tests/support/GuiAssets.h) go only into a folder of
// their own. The GUI benchmark once ran beside a Resources link to the
// game's own Resources and wrote its test skins, font and cursors over the
// game's: a checksum of a stand-in game folder shows that a link is refused
// and the game's files stay as they were.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Core_Hash.h"
#include "GuiAssets.h"

namespace fs = std::filesystem;

namespace {

// Every file's relative path and bytes under `folder`, hashed (FNV-1a).
uint64_t TreeChecksum(const fs::path& folder) {
    Core::Fnv1a64 hash;
    auto mix = [&hash](const std::string& bytes) { hash.Add(bytes); };
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        mix(fs::relative(file, folder).string());
        std::ifstream in(file, std::ios::binary);
        mix(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    return hash.value;
}

// A stand-in for a build's game Resources: a file at each place the default
// assets would take, and one of the game's own beside them.
void MakeGameResources(const fs::path& folder) {
    for (const char* file : {"Skins/DefaultFormSkin/DefaultFormSkin.gui", "Skins/DefaultFormSkin/DefaultFormSkin.png",
                             "Cursors/Arrow.png", "Fonts/DefaultFont/DefaultFont.fbf", "Scripts/Prelude.lua"}) {
        fs::create_directories((folder / file).parent_path());
        std::ofstream(folder / file) << "the game's " << file;
    }
}

class TestAssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amble-gui-assets-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        temp_ = pattern;
        game_ = temp_ / "game" / "Resources";
        MakeGameResources(game_);
        fs::create_directories(temp_ / "bench");
    }
    void TearDown() override {
        std::error_code ignored;
        fs::remove_all(temp_, ignored);  // removes the link, not what it leads to
    }

    fs::path temp_;
    fs::path game_;
};

struct Writer {
    const char* what;
    std::function<bool(const std::string& root)> write;
};

const Writer kWriters[] = {
    // What the GUI benchmark and GuiHarness write before they open.
    {"every default asset", [](const std::string& root) { return TestSupport::WriteDefaultGuiAssetsUnder(root); }},
    // What single tests write for themselves.
    {"one skin",
     [](const std::string& root) {
         std::vector<TestSupport::GuiSkinRecord> records;
         std::vector<uint8_t> pixels;
         TestSupport::DefaultSkin(7, records, pixels);
         return TestSupport::WriteGuiSkinUnder(root, "DefaultFormSkin", records, TestSupport::kSkinImageWidth,
                                               TestSupport::kSkinImageHeight, pixels);
     }},
    {"the default font", [](const std::string& root) { return TestSupport::WriteDefaultFontUnder(root); }},
};

}  // namespace

TEST_F(TestAssetsTest, AssetsGoIntoAFolderOfTheirOwnAndNeverThroughALinkToTheGames) {
    const uint64_t before = TreeChecksum(game_);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.what);
        // The benchmark's folder as the game benchmarks lay theirs out: a
        // Resources link to the game's. Refused, the game's files unchanged.
        const fs::path link = temp_ / "bench" / "Resources";
        fs::create_directory_symlink(game_, link);
        EXPECT_FALSE(writer.write(link.string()));
        EXPECT_EQ(TreeChecksum(game_), before) << "the game's Resources changed";
        fs::remove(link);

        // A folder of its own: written.
        const fs::path own = temp_ / "own" / "Resources";
        fs::create_directories(own);
        EXPECT_TRUE(writer.write(own.string()));
        EXPECT_FALSE(fs::is_empty(own));
        fs::remove_all(own);
    }
}
