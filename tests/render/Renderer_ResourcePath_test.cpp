/*
 * Checks how stored resource file names are rebuilt under the Resources folder beside the
 * executable, and how sprite image names resolve through the engine's base path. Each row gives
 * either the expected path or a refusal, and a refusal must leave the output empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "Engine_LoadPaths.h"
#include "PAL_System.h"
#include "Renderer_ResourcePath.h"

TEST(ResourcePath, StoredNamesAreRebuiltUnderTheResourceFolder) {
    const std::string exe = PAL::GetExecutableDirectory();
    // The stored name is cut at the last occurrence of the anchor, matched without regard to case.
    // The remainder is joined with backslashes under exe\Resources, so C:\Fonts\x\Fonts\y keeps
    // Fonts\y. Forward slashes and doubled separators are normalised, and ".." before the anchor
    // is ignored. Names with no anchor, nothing after it, or "." or ".." after it are refused.
    const struct {
        const char* stored;
        const char* anchor;
        bool ok;
        std::string expected;
    } rows[] = {
        {"C:\\Game\\Resources\\Fonts\\Arial\\Arial", "Fonts", true, exe + "\\Resources\\Fonts\\Arial\\Arial"},
        {"/home/x/Resources/Fonts/Arial/Arial", "Fonts", true, exe + "\\Resources\\Fonts\\Arial\\Arial"},
        {"D:\\old\\resources\\fonts\\A\\A", "Fonts", true, exe + "\\Resources\\Fonts\\A\\A"},
        {"..\\TileMaps\\finalS1\\tileMap0\\tileBank_tileMap0.png", "TileMaps", true,
         exe + "\\Resources\\TileMaps\\finalS1\\tileMap0\\tileBank_tileMap0.png"},
        {"C:\\a\\Resources\\Animations\\spr_gob.png", "Resources", true, exe + "\\Resources\\Animations\\spr_gob.png"},
        {"C:\\Fonts\\x\\Fonts\\y", "Fonts", true, exe + "\\Resources\\Fonts\\y"},
        {"\\\\server\\share\\Fonts\\\\A", "Fonts", true, exe + "\\Resources\\Fonts\\A"},
        {"C:\\Game\\Resources\\Fonts\\..\\..\\secret", "Fonts", false, ""},
        {"Fonts\\.\\A", "Fonts", false, ""},
        {"/etc/passwd", "Fonts", false, ""},
        {"C:\\Game\\Resources\\Fonts", "Fonts", false, ""},
        {"C:\\Game\\Resources\\Fonts\\", "Fonts", false, ""},
        {"", "Fonts", false, ""},
    };
    for (const auto& r : rows) {
        // The output starts non-empty to show that it is overwritten on success and cleared on
        // refusal.
        std::string out = "unchanged";
        EXPECT_EQ(Renderer::RebuildResourcePath(r.stored, r.anchor, out), r.ok) << r.stored;
        EXPECT_EQ(out, r.expected) << r.stored;
    }
}

// Sprite images are found under the base path the game framework sets while
// it loads, and still never outside the resource folder.
TEST(ResourcePath, AnimationImagesResolveThroughTheBasePath) {
    const std::string exe = PAL::GetExecutableDirectory();
    // With no base path, the file name goes under Resources\Animations. Otherwise the base path is
    // itself rebuilt under the executable's Resources folder, and only the file name of the stored
    // entry is appended, so a\hero.png gives hero.png.
    const struct {
        std::string basePath;
        const char* stored;
        bool ok;
        std::string expected;
    } rows[] = {
        {"", "C:\\old\\hero.png", true, exe + "\\Resources\\Animations\\hero.png"},  // no base path
        {exe + "\\Resources\\Animations\\Level1", "hero.png", true, exe + "\\Resources\\Animations\\Level1\\hero.png"},
        {"C:\\Other\\Resources\\Sprites", "a\\hero.png", true, exe + "\\Resources\\Sprites\\hero.png"},
        {"Resources\\Sprites", "hero.png", true, exe + "\\Resources\\Sprites\\hero.png"},
        {exe + "\\Resources\\..\\..", "hero.png", false, ""},  // climbs out
        {exe + "\\Resources\\Sprites", "..", false, ""},
        {"/tmp/elsewhere", "hero.png", false, ""},  // outside any resource folder
        {exe + "\\Resources\\Sprites", "", false, ""},
    };
    for (const auto& r : rows) {
        // SetBasePathSource takes a pointer to the row's string, so it is reset to null after the
        // loop, before the rows go out of scope.
        Engine::SetBasePathSource(&r.basePath);
        std::string out = "unchanged";
        EXPECT_EQ(Engine::AnimationImagePath(r.stored, out), r.ok) << r.basePath << " + " << r.stored;
        EXPECT_EQ(out, r.expected) << r.basePath << " + " << r.stored;
    }
    Engine::SetBasePathSource(nullptr);
}
