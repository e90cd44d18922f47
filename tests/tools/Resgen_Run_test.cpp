// The generator run by itself: it reports one line per kind of file, a
// second run writes exactly the bytes of the build's tree, a later run
// removes the files the tables no longer make, and a damaged table stops it
// with a message that names the fault; frame labels come only when asked.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <tuple>

#include "PAL_Image.h"
#include "ResgenTestSupport.h"
#include "RunCommand.h"

using namespace ResgenTest;
namespace fs = std::filesystem;

namespace {

using RunResult = TestSupport::CommandResult;

// Runs the generator on a data folder and a level folder into a Resources
// folder; `options` go before the folders.
RunResult Generate(const std::string& data, const std::string& levels, const std::string& resources,
                   const std::string& options = "") {
    const std::string command = std::string("'") + AMBLE_RESGEN + "' " + options + " '" + data + "' '" + levels +
                                "' '" + AMBLE_DEJAVU_SANS + "' '" + resources + "' 2>&1";
    return TestSupport::RunCommand(command);
}

class ScratchFolder : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amble-resgen-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    std::string folder_;
};

// Files of a tree, relative to it; hidden files (the build's stamp) and the
// copied scripts are not the generator's.
std::set<std::string> Files(const std::string& root) {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        const std::string relative = fs::relative(entry.path(), root).string();
        if (entry.path().filename().string()[0] == '.' || relative.rfind("Scripts/", 0) == 0) continue;
        files.insert(relative);
    }
    return files;
}

// Copies the data with the tables of sprite sheets and tile maps cut to their
// first row, so that runs stay short, and the level folder beside it without
// the shooters and the ground's rows (their lanes and rectangles lie in
// chunks the short data does not make).
void CopyShortData(const std::string& data, const std::string& levels) {
    fs::copy(AMBLE_RESGEN_DATA, data);
    for (const char* table : {"animations.tsv", "tilemaps.tsv"}) {
        std::string kept;
        int rows = 0;
        for (const std::string& line : SplitAt(ReadText(data + "/" + table), '\n'))
            if (!line.empty() && (line[0] == '#' || rows++ < 2)) kept += line + "\n";
        std::ofstream(data + "/" + table, std::ios::binary) << kept;
    }
    fs::copy(AMBLE_LEVELS, levels);
    for (const auto& entry : fs::directory_iterator(levels)) {
        const bool ground = entry.path().filename() == "ground.tsv";
        std::string kept;
        bool sawHeader = false;
        for (const std::string& line : SplitAt(ReadText(entry.path().string()), '\n')) {
            if (line.empty() || line.find("\tclass_arrowBlock\t") != std::string::npos) continue;
            if (ground && line[0] != '#' && sawHeader) continue;
            sawHeader = sawHeader || line[0] != '#';
            kept += line + "\n";
        }
        std::ofstream(entry.path(), std::ios::binary) << kept;
    }
}

// The data and level folder of the short data, with `from` replaced by `to`
// in one of their tables ("data/..." or "levels/...").
void CopyDamagedShortData(const std::string& folder, const std::string& table, const std::string& from,
                          const std::string& to) {
    CopyShortData(folder + "/data", folder + "/levels");
    const std::string path = folder + "/" + table;
    std::string text = ReadText(path);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << table << ": " << from;
    text.replace(at, from.size(), to);
    std::ofstream(path, std::ios::binary) << text;
}

TEST_F(ScratchFolder, ASecondRunWritesTheSameBytes) {
    const RunResult run = Generate(AMBLE_RESGEN_DATA, AMBLE_LEVELS, folder_);
    ASSERT_EQ(run.status, 0) << run.output;
    int lines = 0;
    for (const std::string& line : SplitAt(run.output, '\n')) lines += line.rfind("resgen: ", 0) == 0;
    EXPECT_EQ(lines, 8) << run.output;  // seven kinds and the total

    const std::set<std::string> again = Files(folder_);
    EXPECT_EQ(again, Files(AMBLE_RESOURCES_TREE));
    // The total it reports counts the files it wrote.
    const std::string total = "resgen: " + std::to_string(again.size()) + " files in " + folder_;
    EXPECT_NE(run.output.find(total), std::string::npos) << run.output;
    for (const std::string& file : again)
        EXPECT_TRUE(ReadText(folder_ + "/" + file) == ReadText(std::string(AMBLE_RESOURCES_TREE) + "/" + file)) << file;
}

// A file the last run wrote and this one does not (a renamed table row) is
// removed; files the generator never wrote (the copied scripts), and lines
// of the list that point outside the folder, are left alone.
TEST_F(ScratchFolder, ALaterRunRemovesOnlyTheFilesItsTablesNoLongerMake) {
    const std::string data = folder_ + "/data", levels = folder_ + "/levels", out = folder_ + "/Resources";
    CopyShortData(data, levels);
    ASSERT_EQ(Generate(data, levels, out).status, 0);
    const std::set<std::string> made = Files(out);

    const std::string stale = "Animations/spr_renamed.png", foreign = "Scripts/kept.lua", outside = "kept.txt";
    fs::create_directories(out + "/Scripts");
    for (const std::string& path : {out + "/" + stale, out + "/" + foreign, folder_ + "/" + outside})
        std::ofstream(path, std::ios::binary) << "x";
    std::ofstream(out + "/.resgen-files", std::ios::app) << stale << "\n../" << outside << "\n";

    ASSERT_EQ(Generate(data, levels, out).status, 0);
    EXPECT_FALSE(fs::exists(out + "/" + stale));
    EXPECT_TRUE(fs::exists(out + "/" + foreign));
    EXPECT_TRUE(fs::exists(folder_ + "/" + outside));
    EXPECT_EQ(Files(out), made);
}

// Frame labels are for debugging: by default no sheet carries its name or
// its frame numbers. Beside the short data's rows, a sheet copied under
// another name and a probe sheet (one look, no notes, two frames): by
// default the copy has the same bytes and the probe's two frames the same
// pixels; with --labels both differ, so the comparisons can see a label.
TEST_F(ScratchFolder, SpriteFramesShowNoNameOrNumberUnlessAsked) {
    const std::string data = folder_ + "/data", levels = folder_ + "/levels";
    CopyShortData(data, levels);
    std::string rows;
    for (const std::string& line : SplitAt(ReadText(std::string(AMBLE_RESGEN_DATA) + "/animations.tsv"), '\n')) {
        if (line.rfind("gob_idle_down\t", 0) == 0) rows += line + "\n" + "copied_gob" + line.substr(13) + "\n";
        if (line.rfind("col_horizontal2\t", 0) == 0) rows += line + "\n";
    }
    std::ofstream(data + "/animations.tsv", std::ios::app | std::ios::binary) << rows;

    for (const bool labels : {false, true}) {
        SCOPED_TRACE(labels ? "--labels" : "default");
        const std::string out = folder_ + (labels ? "/labelled" : "/plain");
        const RunResult run = Generate(data, levels, out, labels ? "--labels" : "");
        ASSERT_EQ(run.status, 0) << run.output;
        const std::string sheet = ReadText(out + "/Animations/gob_idle_down.png");
        EXPECT_EQ(sheet == ReadText(out + "/Animations/copied_gob.png"), !labels);
        PAL::Image probe;
        ASSERT_TRUE(PAL::LoadImageFile(out + "/Animations/col_horizontal2.png", probe));
        const std::size_t half = static_cast<std::size_t>(probe.width / 2) * 4;
        bool framesAlike = true;
        for (int y = 0; y < probe.height; ++y) {
            const auto row = probe.pixels.begin() + static_cast<std::ptrdiff_t>(y) * probe.width * 4;
            framesAlike = framesAlike && std::equal(row, row + static_cast<std::ptrdiff_t>(half),
                                                    row + static_cast<std::ptrdiff_t>(half));
        }
        EXPECT_EQ(framesAlike, !labels);
    }
}

// Each row damages one table of a copy of the short data or the level folder.
TEST_F(ScratchFolder, ADamagedTableStopsTheRunWithItsFault) {
    struct Damage {
        const char* table;  // in "data" or "levels"
        const char* from;
        const char* to;
        const char* message;
    } damages[] = {
        {"data/animations.tsv", "Animation0\t1x1\t1\t", "Animation0\t1x1\t2\t",
         "animations.tsv:7: frames: does not fit the grid"},
        // Sizes are checked before anything is allocated: these sheets
        // zero-filled 6.4 GB, or ended in a bare std::bad_alloc, before they
        // were refused without a place.
        {"data/animations.tsv", "Animation0\t1x1\t1\t516x354", "Animation0\t5x5\t1\t8000x8000",
         "animations.tsv:7: frame: a sheet of 40000 x 40000 pixels"},
        {"data/animations.tsv", "Animation0\t1x1\t1\t516x354", "Animation0\t256x256\t1\t8000x8000",
         "animations.tsv:7: frame: a sheet of 2048000 x 2048000 pixels"},
        {"data/fonts.tsv", "Font0\t16\t20\t256", "Font0\t16\t20\t100000",
         "fonts.tsv:6: image: \"100000\" lies outside 1 to 8192"},
        {"data/fonts.tsv", "Font0\t16\t20\t256", "Font0\t999999\t20\t256",
         "fonts.tsv:6: size: \"999999\" lies outside 6 to 200"},
        {"data/skins.tsv", "DefaultFormSkin\t1\t8\t32\t", "DefaultFormSkin\t1\t8\t100000\t",
         "skins.tsv:9: height: \"100000\" lies outside 1 to 8192"},
        // The level table: a Main layer's grid that no longer holds its
        // exit, a damaged grid, a track music.txt does not make.
        {"levels/levels.tsv", "-6532,-1792,8814,2469", "-6532,-1792,8000,2469",
         "floorplans.tsv:2: exit_segments_250: segment outside the Main layer's grid"},
        {"levels/levels.tsv", "-6532,-1792,8814,2469", "-6532,-1792,8814",
         "levels.tsv:31: grids: expected x,y,width,height"},
        {"levels/levels.tsv", "\tcave_edit.ogg\t", "\tcave.ogg\t",
         "levels.tsv:34: music: no track cave.ogg in music.txt"},
        // A level's chunks with no row of colours and ground: the message
        // names the table that lacks the row.
        {"data/themes.tsv", "\nfinalS1\t", "\nfinalS1x\t",
         "tilemaps.tsv:5: level: \"finalS1\" has no row in themes.tsv"},
        // The floor plans: an exit beyond its Main layer's grid, a level
        // without a table, a damaged number, one out of reach.
        {"levels/floorplans.tsv", "\t1772,-1120,1772,-1058\t", "\t9772,-1120,1772,-1058\t",
         "floorplans.tsv:2: exit_segments_250: segment outside the Main layer's grid"},
        {"levels/floorplans.tsv", "\n3\tfinalS1\t", "\n30\tfinalS1\t",
         "floorplans.tsv:2: level: no level table for level 30"},
        {"levels/floorplans.tsv", "\t1772,-1120,1772,-1058\t", "\t1772,-1120,1772,-10x8\t",
         "floorplans.tsv:2: exit_segments_250: \"-10x8\" is not a number"},
        {"levels/floorplans.tsv", "\t1772,-1120,1772,-1058\t", "\t1772,-1120,1772,-1e30\t",
         "floorplans.tsv:2: exit_segments_250: \"-1e30\" lies outside -1e+06 to 1e+06"},
        // The ground: a rectangle off the cells, an unknown operation, a
        // level without a table, and a wall one cell thick between two
        // floors, whose tile could stop only one of the moves into it.
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS1\tfloor\t401\t-704\t512\t-400\n",
         "ground.tsv:9: x0: 401 is not a multiple of 16"},
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS1\tlava\t400\t-704\t512\t-400\n",
         "ground.tsv:9: op: \"lava\" is not fill-wall, floor, wall or water"},
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS9\twall\t400\t-704\t512\t-400\n",
         "ground.tsv:9: level: no level table for \"finalS9\""},
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS1\twall\t400\t-704\t416\t-400\n",
         "ground.tsv:9: the wall cell (400,-704) has floor or water on two opposite sides"},
        // Ground was taken silently where it cannot be: beyond the level's
        // chunks (the short data has finalS1's chunk from (256,-768) to
        // (768,-256)), on a screen, in a stage without chunks, out of reach.
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS1\tfloor\t224\t-704\t288\t-672\n",
         "ground.tsv:9: x0: the rectangle reaches outside the tile maps of finalS1, at (224,-704)"},
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nTitle\twall\t0\t0\t16\t16\n",
         "ground.tsv:9: level: Title is a screen, which has no ground"},
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS2a\twall\t-256\t-256\t-224\t-224\n",
         "ground.tsv:9: level: finalS2a has no tile maps"},
        {"levels/ground.tsv", "x1\ty1\n", "x1\ty1\nfinalS1\twall\t400\t-704\t4000000000\t-400\n",
         "ground.tsv:9: x1: \"4000000000\" lies outside -1000000 to 1000000"},
        // Chunks: a corner whose far side overflowed an int, one off the
        // cells, the same row twice, and a chunk over another.
        {"data/tilemaps.tsv", "tileMap02370\t0\t256\t", "tileMap02370\t0\t2147483136\t",
         "tilemaps.tsv:5: x: \"2147483136\" lies outside -1000000 to 1000000"},
        {"data/tilemaps.tsv", "tileMap02370\t0\t256\t", "tileMap02370\t0\t264\t",
         "tilemaps.tsv:5: x: 264 is not a multiple of 16"},
        {"data/tilemaps.tsv", "\t-768\n", "\t-768\nfinalS1\ttileMap02370\t0\t768\t-768\n",
         "tilemaps.tsv:6: folder: the same folder as line 5"},
        {"data/tilemaps.tsv", "\t-768\n", "\t-768\nfinalS1\ttileMap12371\t1\t512\t-1024\n",
         "tilemaps.tsv:6: x: over the chunk of line 5"},
        {"data/themes.tsv", "ground\n", "ground\nfinalS1\t6fa35aff\t2f5d2aff\t1a1410ff\t2a6fd6ff\tgrass\n",
         "themes.tsv:6: level: a second theme for \"finalS1\""},
        // Colours for a level the game does not have were drawn unused.
        {"data/themes.tsv", "ground\n", "ground\nfinalS9\t6fa35aff\t2f5d2aff\t1a1410ff\t2a6fd6ff\tgrass\n",
         "themes.tsv:5: level: no level \"finalS9\" in levels.tsv"},
        // A shooter's place was cast to int whatever it was: undefined for
        // these three.
        {"levels/level03_finalS1.tsv", "\tclass_switch\tobj_tutMsg_1\t649\t", "\tclass_arrowBlock\tobj_tutMsg_1\tnan\t",
         "level03_finalS1.tsv:36: x: \"nan\" is not a number"},
        {"levels/level03_finalS1.tsv", "\tclass_switch\tobj_tutMsg_1\t649\t",
         "\tclass_arrowBlock\tobj_tutMsg_1\t1e30\t",
         "level03_finalS1.tsv:36: x: \"1e30\" lies outside -1e+06 to 1e+06"},
        {"levels/level03_finalS1.tsv", "\tclass_switch\tobj_tutMsg_1\t649\t", "\tclass_arrowBlock\tobj_tutMsg_1\t3e9\t",
         "level03_finalS1.tsv:36: x: \"3e9\" lies outside -1e+06 to 1e+06"},
        // Sounds: a frequency that the mix cannot sample, a missing column
        // (named at the header's line), a tempo that is no number.
        {"data/sounds.tsv", "checkPt.ogg\tsine\t1046.5\t", "checkPt.ogg\tsine\t1e300\t",
         "sounds.tsv:8: f0: \"1e300\" lies outside 1 to 11025"},
        {"data/sounds.tsv", "\tvolume\ttremolo\n", "\tvolume\ttremble\n", "sounds.tsv:7: no column \"tremolo\""},
        {"data/music.txt", "tempo 92", "tempo nan", "music.txt:10: tempo: \"nan\" is not a number"},
        // A byte order mark from an editor read as part of the first column.
        {"data/themes.tsv", "# Colours", "\xEF\xBB\xBF# Colours", "themes.tsv:1: starts with a UTF-8 byte order mark"},
        {"data/music.txt", "# ", "\xEF\xBB\xBF# ", "music.txt:1: starts with a UTF-8 byte order mark"},
        {"levels/levels.tsv", "# ", "\xEF\xBB\xBF# ", "levels.tsv:1: starts with a UTF-8 byte order mark"},
        {"levels/ground.tsv", "# ", "\xEF\xBB\xBF# ", "ground.tsv:1: starts with a UTF-8 byte order mark"},
        // A page or caption too long for its frame even at the smallest size
        // was left out of the picture without a word.
        {"data/animations.tsv", "Orvane engine\t\t",
         "Orvane engine\tCredits\\nand a line far too long for a frame of 516 pixels, drawn at seven pixels a line, a hundred and sixty characters or more, indeed some two hundred and forty of them, so that even the smallest size is wider\t",
         "animations.tsv:7: notes: page 1 does not fit its frame"},
        {"data/animations.tsv", "\\nAmbleroot\\n",
         "\\nAmbleroot\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n\\n",
         "animations.tsv:7: caption: does not fit its frame"},
        {"data/fonts.tsv", "Font0\t16\t20\t", "Font0\t16\t16\t", "does not fit its cell"},
        {"data/sounds.tsv", "checkPt.ogg\tsine\t1046.5\t1046.5\t0\t0.35",
         "checkPt.ogg\tsine\t1046.5\t1046.5\t1.3\t0.35", "effects last at most 1.5 s"},
        {"data/music.txt", "lead  A4 - C5 - E5 - D5 C5 | B4 - G4 - A4 - - -",
         "lead  A4 - C5 - E5 - D5 C5 | B4 - G4 - A4 - -", "voices differ in length"},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.message);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        ASSERT_NO_FATAL_FAILURE(CopyDamagedShortData(folder_, d.table, d.from, d.to));
        const RunResult run = Generate(folder_ + "/data", folder_ + "/levels", folder_ + "/Resources");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(d.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(folder_), std::string::npos) << "a table is named, not its path: " << run.output;
    }
}

// A table that is missing or holds no header: the message names the table,
// at line 1 for an empty one.
TEST_F(ScratchFolder, AMissingOrEmptyTableIsNamed) {
    const struct {
        const char* table;
        bool missing;  // else empty
        const char* message;
    } cases[] = {
        {"data/themes.tsv", true, "themes.tsv: cannot open"},
        {"data/themes.tsv", false, "themes.tsv:1: no header line"},
        {"data/music.txt", true, "music.txt: cannot open"},
        {"levels/levels.tsv", true, "levels.tsv: cannot open"},
        {"levels/levels.tsv", false, "levels.tsv:1: no header line"},
        {"levels/ground.tsv", true, "ground.tsv: missing"},
        {"levels/ground.tsv", false, "ground.tsv:1: no header line"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        CopyShortData(folder_ + "/data", folder_ + "/levels");
        const std::string path = folder_ + "/" + c.table;
        if (c.missing)
            fs::remove(path);
        else
            std::ofstream(path, std::ios::binary | std::ios::trunc).flush();
        const RunResult run = Generate(folder_ + "/data", folder_ + "/levels", folder_ + "/Resources");
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find(folder_), std::string::npos) << run.output;
    }
}

// Without ground.tsv every stage became open floor inside its ring.
TEST_F(ScratchFolder, AMissingGroundTableStopsTheRun) {
    CopyShortData(folder_ + "/data", folder_ + "/levels");
    fs::remove(folder_ + "/levels/ground.tsv");
    const RunResult run = Generate(folder_ + "/data", folder_ + "/levels", folder_ + "/Resources");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("ground.tsv: missing"), std::string::npos) << run.output;
}

// A message quotes a damaged cell in part: a cell of a megabyte was
// printed whole.
TEST_F(ScratchFolder, AHugeCellIsQuotedShort) {
    const std::string huge(1 << 20, '7');
    ASSERT_NO_FATAL_FAILURE(CopyDamagedShortData(folder_, "data/themes.tsv", "finalS1\t6fa35aff", "finalS1\t" + huge));
    const RunResult run = Generate(folder_ + "/data", folder_ + "/levels", folder_ + "/Resources");
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("themes.tsv:5: floor: expected RRGGBBAA in hexadecimal, found \"7777"), std::string::npos)
        << run.output.substr(0, 300);
    EXPECT_LT(run.output.size(), 300u);
}

// A run that stops on a bad table changes nothing in the tree it writes
// into: here a theme changes the tile banks, which are written before the
// music whose table is damaged.
TEST_F(ScratchFolder, AFailedRunLeavesThePreviousTreeWhole) {
    const std::string data = folder_ + "/data", levels = folder_ + "/levels", out = folder_ + "/Resources";
    CopyShortData(data, levels);
    ASSERT_EQ(Generate(data, levels, out).status, 0);
    std::map<std::string, std::string> before;
    for (const std::string& file : Files(out)) before[file] = ReadText(out + "/" + file);
    const std::string list = ReadText(out + "/.resgen-files");

    for (const auto& [table, from, to] :
         {std::tuple<const char*, const char*, const char*>{"/themes.tsv", "finalS1\t6fa35aff", "finalS1\t00ff00ff"},
          {"/music.txt", "tempo 92", "tempo 9200"}}) {
        std::string text = ReadText(data + table);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << table;
        std::ofstream(data + table, std::ios::binary) << text.replace(at, std::string(from).size(), to);
    }
    const RunResult run = Generate(data, levels, out);
    ASSERT_EQ(run.status, 1) << run.output;
    ASSERT_NE(run.output.find("resgen: tile maps"), std::string::npos) << run.output;  // the banks were drawn

    EXPECT_EQ(Files(out).size(), before.size());
    for (const auto& [file, bytes] : before) EXPECT_TRUE(ReadText(out + "/" + file) == bytes) << file;
    EXPECT_EQ(ReadText(out + "/.resgen-files"), list);
    EXPECT_FALSE(fs::exists(out + "/.resgen-new"));
}

}  // namespace
