// The level content generator run by itself: on the committed tables it
// prints one line of totals and writes its two includes (the level content
// and the level list); on a damaged copy of a table it stops with the file
// and line of the bad row and writes nothing.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LevelList.h"
#include "RunCommand.h"

namespace fs = std::filesystem;

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using RunResult = TestSupport::CommandResult;

RunResult Generate(const std::string& levels, const std::string& output, const std::string& list) {
    const std::string command = std::string("'") + AMBLE_GEN_LEVEL_CONTENT + "' '" + levels + "' '" + AMBLE_ACTORS +
                                "' '" + AMBLE_RESGEN_DATA + "/animations.tsv' '" + AMBLE_RESGEN_DATA +
                                "/tilemaps.tsv' '" + output + "' '" + list + "' 2>&1";
    return TestSupport::RunCommand(command);
}

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amble-levels-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        folder_ = pattern;
        levels_ = folder_ + "/levels";
        output_ = folder_ + "/LevelContentData.inc";
        list_ = folder_ + "/LevelListData.inc";
        fs::copy(AMBLE_LEVELS, levels_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    RunResult Generate() const { return ::Generate(levels_, output_, list_); }
    // Neither output, nor a temporary file beside it.
    void ExpectNothingWritten() const {
        for (const std::string& path : {output_, list_}) {
            EXPECT_FALSE(fs::exists(path)) << path;
            EXPECT_FALSE(fs::exists(path + ".tmp")) << path;
        }
    }

    std::string folder_, levels_, output_, list_;
};

// The totals as the committed tables give them: levels and layers from the
// level table, objects by kind, animations and bodies from the level
// tables' rows.
std::string TotalsOfTheTables() {
    const std::vector<gen::LevelRow> levels = gen::ReadLevelList(AMBLE_LEVELS);
    int layers = 0, objects = 0, sprites = 0, texts = 0, chunks = 0, margins = 0, animations = 0, bodies = 0;
    for (const gen::LevelRow& level : levels) {
        layers += level.Layers();
        const gen::Table table(std::string(AMBLE_LEVELS) + "/" + level.TableFile());
        for (const gen::Row& row : table.Rows()) {
            const std::string_view kind = table.Cell(row, "kind"), list = table.Cell(row, "animations");
            ++objects;
            sprites += kind == "sprite";
            texts += kind == "text";
            chunks += kind == "tilemap";
            margins += kind == "margin";
            if (list != "-") animations += static_cast<int>(std::count(list.begin(), list.end(), ';')) + 1;
            bodies += table.Cell(row, "body") != "-";
        }
    }
    char line[256];
    std::snprintf(line, sizeof line,
                  "gen_level_content: %zu levels, %d layers, %d objects (%d sprites, %d texts, %d chunks, %d margins), "
                  "%d animations, %d bodies\n",
                  levels.size(), layers, objects, sprites, texts, chunks, margins, animations, bodies);
    return line;
}

TEST_F(GeneratorTest, TheCommittedTablesGiveOneLineOfTotals) {
    const RunResult run = Generate();
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(run.output, TotalsOfTheTables());
    for (const std::string& path : {output_, list_}) {
        EXPECT_TRUE(fs::exists(path)) << path;
        // No temporary file is left beside it.
        EXPECT_FALSE(fs::exists(path + ".tmp")) << path;
    }
}

// One damaged table: in `table`, the line that contains `match` has `from`
// replaced by `to` (the whole line goes when `from` is empty).
struct Damage {
    const char* table;  // "levels.tsv", or a level whose table it is
    const char* match;
    const char* from;
    const char* to;
    const char* message;  // a part of the expected message
    int line = 0;         // the line reported: the damaged row's + this, or kLastLine
};

// The problem is the table's as a whole: reported at its last line.
constexpr int kLastLine = -1;

// clang-format off
const Damage kDamages[] = {
    // A class the walker cannot construct.
    {"finalS1", "\tobj_fence\t", "Orvane::Sprite", "class_fence", "unknown class \"class_fence\""},
    // A body profile outside the five.
    {"finalS1", "\tobj_fence\t", "\tG\t", "\tGX\t", "unknown body profile \"GX\""},
    // A row missing: the next row's position is out of sequence.
    {"Title", "\texitB\t", "", "", "expected position 4 of layer 0"},
    // Layers 3 and 4 receive no objects, layer 1 a stage's margin map
    // alone, around its chunks, and every stage has one.
    {"finalS1", "\tobj_fadeScreen\t", "0\t24\t", "3\t1\t", "objects in layer 3"},
    {"finalS1", "\tobj_fadeScreen\t", "0\t24\t", "1\t1\t", "layer 1 holds the margin map, and only it"},
    {"finalS1", "\tobj_margin\t", "\t-160\t", "\t-144\t",
     "the margin map's corner is (-160, -1696), its chunks' area grown by 26 cells"},
    {"finalS1", "\tobj_margin\t", "", "", "expected the margin map of its chunks", kLastLine},
    // A layer beyond the three of a splash screen.
    {"SplashScreen_Kelvaro", "\tobj_fadeScreen\t", "0\t2\t", "4\t1\t", "layer 4 beyond the level's 3"},
    // The frame-rate text belongs to the HUD layer.
    {"finalS1", "\tobj_tutMsg_1\t",
     "sprite\tclass_switch\tobj_tutMsg_1\t649\t-592\t0\tspr_tutTriggerArea 1x1 1*1\t28\tR\t1\t1\t0\t0\t1\t0\t0\t1\t1\t0\t-\t-",
     "text\tclass_FPSText\ttext_FPS\t220\t238\t0\t-\t-\t-\t1\t-\t-\t-\t-\t1\t0\t1\t1\t-\t-\t\\Resources\\Fonts\\Font0\\Font0",
     "a text outside layer 0"},
    // A chunk's files are named after the digit of its name.
    {"finalS1", "\ttileMap02370\t", "tileMap02370", "tileMap12370", "does not match its name digit"},
    // Chunks come first in their layer.
    {"finalS1", "\ttileMap5\t",
     "tilemap\tclass_tilemap\ttileMap5\t1280\t-768\t0\t-\t-\t-\t1\t-\t-\t-\t-\t1\t0\t1\t1\t-\t-\ttileMap52398",
     "sprite\tOrvane::Sprite\tobj_fence\t271\t-394\t0\tspr_fence_v6 1x1 1*1\t29\tG\t1\t1\t0\t0\t1\t0\t0\t1\t4\t0\t-\t-",
     "a chunk after other objects", 1},
    // A grid holds at most columns x rows frames.
    {"Title", "\tvolBar\t", "5x5 1*21", "5x5 1*26", "26 frames for 25 grid cells"},
    // Numbers are finite floats of at most 11 characters.
    {"Title", "\tvolBar\t", "\t-20\t", "\t1e40\t", "y: \"1e40\" is not a finite number"},
    {"Title", "\tvolBar\t", "\t-20\t", "\t-20.00000001\t", "expected a number of 1 to 11 characters"},
    // Every number within the range its use allows: 1e30 is a finite float
    // that no place, opacity or turn can be.
    {"Title", "\tvolBar\t", "\t-20\t", "\t1e30\t", "y: \"1e30\" lies outside -1e+06 to 1e+06"},
    {"Title", "\tvolBar\t", "\tR\t1\t", "\tR\t2\t", "opacity: \"2\" lies outside 0 to 1"},
    {"Title", "\tvolBar\t", "\t0\t1\t1\t0\t-", "\t720\t1\t1\t0\t-", "rotation: \"720\" lies outside -360 to 360"},
    {"Title", "\tvolBar\t", "\t18\tR\t", "\t9999999999\tR\t", "actor: \"9999999999\" lies outside 0 to 115"},
    {"Title", "\tvolBar\t", "5x5 1*21", "5x5 1e9*21", "frame delay: \"1e9\" lies outside 0 to 60"},
    // A sheet with words drawn into it, flipped: the ending's crowd once
    // cheered "!yarooH".
    {"finalS1", "env_signToKingdom", "\t1\t1\t0\t-\t-\t-", "\t1\t1\t1\t-\t-\t-",
     "flip_h: env_signToKingdom has words drawn into it"},
    // A byte order mark, and a level table's header without a column.
    {"levels.tsv", "# The game's levels", "# The", "\xEF\xBB\xBF# The", "starts with a UTF-8 byte order mark"},
    {"finalS1", "layer\tpos\t", "\trecord", "", "expected the header \"layer\tpos"},
    // Exactly one carrier and one jewel in the levels that mount the jewel
    // (finalS6a and finalS6b), none elsewhere.
    {"finalS6a", "\tobj_col_lone\t", "\t-\t-\t-\n", "\t-\t-\tcarrier\n", "a second carrier"},
    {"finalS6b", "\tsprite5\t", "\tjewel", "\t-", "expected one carrier and one jewel record", kLastLine},
    {"finalS5b", "\tvolBar\t", "\t-\t-\t-\n", "\t-\t-\tcarrier\n", "a record outside the jewel levels"},
    // Animations must be those of the row's collision actor.
    {"finalS1", "\tobj_fence\t", "spr_fence_v6", "spr_blackScreen", "animations differ from those of collision actor 29"},
    // The level table: a class that is no level object, a grid per layer,
    // levels in order, each name once, colours in hexadecimal, grids of at
    // least one unit and tracks named as files.
    {"levels.tsv", "\tfinalS1\t", "class_playMenu", "class_stage", "class: \"class_stage\" is not"},
    {"levels.tsv", "\tfinalS2a\t", "\t5\t", "\t3\t", "grids: 5 grids for 3 layers"},
    {"levels.tsv", "\tfinalS2a\t", "4\t", "5\t", "level: expected level 4"},
    {"levels.tsv", "\tfinalS2b\t", "finalS2b", "finalS2a", "name: a second level finalS2a"},
    {"levels.tsv", "\tfinalS3a\t", "00008c", "00008g", "clear: expected RRGGBB"},
    {"levels.tsv", "\tfinalS3a\t", "-6532,-1280,7572,2048", "-6532,-1280,7572,0", "grids: a side: \"0\" lies outside 1 to 100000"},
    {"levels.tsv", "\tfinalS3b\t", "cave_edit.ogg", "cave edit.ogg", "music: expected \"-\" or a track"},
    {"levels.tsv", "\tfinalS6c\t", "516,-604", "516", "camera_start: expected x,y"},
    // The shooter order of finalS5a's obj_shooter2 is accepted on that row only.
    {"finalS5a", "\t-192\t-144\t",
     "spr_shooter_down 2x2 1*3;spr_shooter_up 2x2 1*3;spr_shooter_left 2x2 1*3;spr_shooter_right 2x2 1*3",
     "spr_shooter_down 2x2 1*3;spr_shooter_right 2x2 1*3;spr_shooter_up 2x2 1*3;spr_shooter_left 2x2 1*3",
     "animations differ from those of collision actor 83"},
    // Grids and frame counts must be those of the resources' sprite sheets.
    {"Title", "\tvolBar\t", "5x5 1*21", "5x5 1*20", "differs from its sprite sheet"},
    // A chunk the resources do not make.
    {"finalS1", "\ttileMap0\t", "\t256\t-768\t", "\t256\t-256\t", "is not a tile map of the resources"},
};
// clang-format on

// The file of a damage's table.
std::string FileOf(const std::string& table) {
    if (table == gen::kLevelListFile) return table;
    for (const gen::LevelRow& level : gen::ReadLevelList(AMBLE_LEVELS))
        if (level.name == table) return level.TableFile();
    return "no level " + table;
}

TEST_F(GeneratorTest, EveryDamagedTableStopsItWithFileAndLineAndWritesNothing) {
    for (const Damage& damage : kDamages) {
        SCOPED_TRACE(std::string(damage.table) + ": " + damage.message);
        const std::string file = FileOf(damage.table);
        const std::string path = levels_ + "/" + file;
        const std::string original = ReadText(std::string(AMBLE_LEVELS) + "/" + file);
        std::vector<std::string> lines = TestSupport::SplitText(original, '\n');
        int damagedLine = 0;
        std::string text;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            std::string line = lines[i] + (i + 1 < lines.size() ? "\n" : "");
            if (!damagedLine && line.find(damage.match) != std::string::npos) {
                damagedLine = static_cast<int>(i + 1);
                if (*damage.from == '\0') continue;
                const std::size_t at = line.find(damage.from);
                ASSERT_NE(at, std::string::npos) << "the fixture's text is not in the row";
                line.replace(at, std::string(damage.from).size(), damage.to);
            }
            text += line;
        }
        ASSERT_NE(damagedLine, 0) << "no row holds the fixture's text";
        std::ofstream(path, std::ios::binary) << text;

        const RunResult run = Generate();
        EXPECT_EQ(run.status, 1) << run.output;
        const int lastLine = static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        const int line = damage.line == kLastLine ? lastLine : damagedLine + damage.line;
        const std::string place = path + ":" + std::to_string(line) + ": ";
        EXPECT_NE(run.output.find(place), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(damage.message), std::string::npos) << run.output;
        ExpectNothingWritten();

        std::ofstream(path, std::ios::binary) << original;
    }
}

// A message quotes a damaged cell in part: a class of a megabyte was
// printed whole.
TEST_F(GeneratorTest, AHugeCellIsQuotedShort) {
    const std::string file = FileOf("Title");
    const std::string path = levels_ + "/" + file;
    std::string text = ReadText(path);
    const std::size_t at = text.find("Orvane::Sprite\tvolBar\t");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 14, "class_" + std::string(1 << 20, 'b'));
    std::ofstream(path, std::ios::binary) << text;
    const RunResult run = Generate();
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find(file + ":20: unknown class \"class_bbbb"), std::string::npos)
        << run.output.substr(0, 300);
    EXPECT_LT(run.output.size(), 300u);
    ExpectNothingWritten();
}

// A table for a level missing from the folder, or a second file that is not
// a level table: only "levelNN_<name>.tsv" files count, and the table of
// every level of levels.tsv must be there.
TEST_F(GeneratorTest, OnlyLevelTablesCountAndEveryLevelsMustBeThere) {
    const std::vector<gen::LevelRow> levels = gen::ReadLevelList(AMBLE_LEVELS);
    std::ofstream(levels_ + "/notes_level99.tsv") << "anything\n";
    EXPECT_EQ(Generate().status, 0);
    fs::remove(output_);
    fs::remove(list_);
    fs::remove(levels_ + "/" + levels.back().TableFile());
    const RunResult run = Generate();
    EXPECT_EQ(run.status, 1);
    const std::string expected =
        "expected " + std::to_string(levels.size()) + " level tables, found " + std::to_string(levels.size() - 1);
    EXPECT_NE(run.output.find(expected), std::string::npos) << run.output;
    ExpectNothingWritten();
}

// Each level table is the table of a level that levels.tsv names, under
// that level's number and name.
TEST_F(GeneratorTest, ALevelTableThatTheLevelTableDoesNotNameStopsIt) {
    const std::vector<gen::LevelRow> levels = gen::ReadLevelList(AMBLE_LEVELS);
    const gen::LevelRow& last = levels.back();
    const gen::LevelRow& middle = levels[levels.size() / 2];
    // The table file of a level under a later number or another name.
    const auto file = [](gen::LevelRow row, int later, const std::string& suffix) {
        row.number += later;
        row.name += suffix;
        return row.TableFile();
    };
    struct Case {
        const char* why;
        std::string from;  // a level table of the folder, renamed or copied to `to`
        std::string to;
        bool copy;
    } cases[] = {
        {"a level beyond the list", last.TableFile(), file(last, 1, "x"), true},
        {"a name that is not the level's", middle.TableFile(), file(middle, 0, "x"), false},
        {"a number that is not the level's", middle.TableFile(), file(middle, 1, ""), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        fs::remove_all(levels_);
        fs::copy(AMBLE_LEVELS, levels_);
        if (c.copy)
            fs::copy_file(levels_ + "/" + c.from, levels_ + "/" + c.to);
        else
            fs::rename(levels_ + "/" + c.from, levels_ + "/" + c.to);
        const RunResult run = Generate();
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.output.find(levels_ + "/" + c.to + ":0: a level table that levels.tsv does not name"),
                  std::string::npos)
            << run.output;
        ExpectNothingWritten();
    }
}

}  // namespace
