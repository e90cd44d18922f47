// The level content on the game's own factory: every level built as the
// game builds it gives, object by object, the lines of its committed table
// (read here straight from the table text, never through the generator);
// literal values of chosen objects; a build on a network client; the
// content slots, the jewel record and restarts; the first frames of every
// level and the first picture each draws.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyGame.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_class_camera.h"
#include "Collision_DynamicObject.h"
#include "Collision_Engine.h"
#include "Collision_Layer.h"
#include "Core_Hash.h"
#include "Core_Memory.h"
#include "Engine_TileMap.h"
#include "FakeInput.h"
#include "GLDriverPin.h"
#include "GameFixtures.h"
#include "GenTable.h"
#include "Margin.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_Sprite.h"
#include "Orvane_Text.h"
#include "Orvane_TileMap.h"
#include "PAL_System.h"
#include "Renderer_ITexture.h"
#include "RunCommand.h"
#include "TestFiles.h"

namespace {

using gt::kFrame;
constexpr int32_t kLevels = Ambleroot::kLevelCount;

// ---------------------------------------------------------------- lines

// The columns of an object's line: every table column but "record".
const char* const kColumns[] = {"layer",      "pos",      "kind",    "class",   "name",   "x",      "y",       "z",
                                "animations", "actor",    "body",    "opacity", "play",   "anim",   "frame",   "loop",
                                "visible",    "rotation", "scale_x", "scale_y", "flip_h", "colour", "resource"};
constexpr std::size_t kLineColumns = std::size(kColumns);

std::size_t ColumnOf(const std::string& column) {
    for (std::size_t i = 0; i < kLineColumns; ++i)
        if (column == kColumns[i]) return i;
    ADD_FAILURE() << "no column " << column;
    return 0;
}

std::string Join(const std::vector<std::string>& cells, std::size_t count, const char* separator) {
    std::string out;
    for (std::size_t i = 0; i < count && i < cells.size(); ++i) out += (i ? separator : "") + cells[i];
    return out;
}

std::string Cell(const std::string& line, const std::string& column) {
    return TestSupport::SplitText(line, '|')[ColumnOf(column)];
}

// The lines of every level, straight from its table's text.
const std::array<std::vector<std::string>, kLevels>& TableLines() {
    static const std::array<std::vector<std::string>, kLevels> lines = [] {
        std::array<std::vector<std::string>, kLevels> all;
        for (int32_t level = 0; level < kLevels; ++level) {
            char file[64];
            std::snprintf(file, sizeof file, "/level%02d_%s.tsv", static_cast<int>(level),
                          MyLevelFactory::GetLevelName(level));
            const gen::Table table(std::string(AMBLE_LEVELS) + file);
            for (const gen::Row& row : table.Rows())
                all[level].push_back(Join({row.second.begin(), row.second.end()}, kLineColumns, "|"));
        }
        return all;
    }();
    return lines;
}

std::string Number(float value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string Flag(bool value) { return value ? "1" : "0"; }

// The profile letter of a body: (type, thickness, tile-map check, idle).
std::string ProfileOf(const Collision2D::DynamicObject* body) {
    if (!body) return "-";
    struct Profile {
        const char* name;
        uint8_t type;
        float thickness;
        uint8_t check, idle;
    };
    static const Profile kProfiles[] = {
        {"R", 0, 4, 1, 0}, {"RI", 0, 4, 1, 1}, {"G", 1, 8, 1, 1}, {"GN", 1, 8, 0, 1}, {"R8", 0, 8, 1, 0}};
    for (const Profile& p : kProfiles) {
        if (body->GetCollisionType() == p.type && body->GetCollisionThickness() == p.thickness &&
            body->GetBoundingRectangleCheckingTileMap() == p.check && body->GetUpdateOnIdle() == p.idle)
            return p.name;
    }
    return "?";
}

// "name CxR d*n" per animation, the grid from the frames' largest column
// and row.
std::string AnimationsOf(const Orvane::Sprite& sprite) {
    const Engine::Sprite* engine = sprite.GetEngineSprite();
    std::vector<std::string> list;
    for (int32_t a = 0; a < engine->GetAnimationsCount(); ++a) {
        const Core::Ref<Engine::SpriteAnimation> animation = engine->GetAnimation(a);
        int32_t columns = 0, rows = 0;
        std::vector<std::string> delays;
        bool same = true;
        for (int32_t f = 0; f < animation->GetFramesCount(); ++f) {
            const Engine::SpriteFrame& frame = animation->GetFrame(f);
            columns = std::max(columns, frame.column + 1);
            rows = std::max(rows, frame.row + 1);
            delays.push_back(Number(frame.delay));
            same = same && delays.back() == delays.front();
        }
        const std::string timing = same && !delays.empty() ? delays.front() + "*" + std::to_string(delays.size())
                                                           : Join(delays, delays.size(), ",");
        list.push_back(animation->GetName() + " " + std::to_string(columns) + "x" + std::to_string(rows) + " " +
                       timing);
    }
    return Join(list, list.size(), ";");
}

std::string ColourOf(const Orvane::GameObject& object) {
    const float* c = object.GetModulationColor();
    if (c[0] == 1 && c[1] == 1 && c[2] == 1 && c[3] == 1) return "-";
    return Number(c[0]) + "," + Number(c[1]) + "," + Number(c[2]) + "," + Number(c[3]);
}

// The last part of a folder path before the file name.
std::string FolderOf(const std::string& path) {
    const std::size_t file = path.find_last_of("\\/");
    if (file == std::string::npos) return "?";
    const std::size_t folder = path.find_last_of("\\/", file - 1);
    return path.substr(folder + 1, file - folder - 1);
}

// An object's line, rebuilt from the live object.
std::string LiveLine(Orvane::GameObject& object, int32_t layer, int32_t position) {
    std::vector<std::string> c(kLineColumns, "-");
    c[0] = std::to_string(layer);
    c[1] = std::to_string(position);
    c[3] = object.GetClassName();
    c[4] = object.GetName();
    c[5] = Number(object.GetPosition().x);
    c[6] = Number(object.GetPosition().y);
    c[7] = Number(object.GetZOrder());
    c[11] = Number(object.GetOpacity());
    c[16] = Flag(object.GetVisible());
    c[17] = Number(object.GetRotationAngle());
    c[18] = Number(object.GetScale().x);
    c[19] = Number(object.GetScale().y);
    if (auto* sprite = dynamic_cast<Orvane::Sprite*>(&object)) {
        c[2] = "sprite";
        c[8] = AnimationsOf(*sprite);
        c[9] = std::to_string(sprite->GetCollisionActorIndex());
        c[10] = ProfileOf(sprite->GetCollisionObject());
        c[12] = Flag(sprite->IsPlaying());
        c[13] = std::to_string(sprite->GetCurrentAnimationIndex());
        c[14] = std::to_string(sprite->GetCurrentFrameIndex());
        c[15] = Flag(sprite->GetLoop());
        c[20] = Flag(sprite->GetFlipHorizontal());
        c[21] = ColourOf(*sprite);
    } else if (auto* text = dynamic_cast<Orvane::Text*>(&object)) {
        c[2] = "text";
        const std::string font = text->GetFontName();
        const std::size_t at = font.find("\\Resources");
        c[22] = at == std::string::npos ? font : font.substr(at);
    } else if (auto* map = dynamic_cast<Orvane::TileMap*>(&object)) {
        // A chunk collides; the margin map around a stage's chunks does not.
        c[2] = map->GetCollisionId() != 0 ? "tilemap" : "margin";
        const Engine::TileMap* engine = map->GetEngineMap();
        c[22] = engine && engine->GetTileBank() && engine->GetTileBank()->GetTexture()
                    ? FolderOf(engine->GetTileBank()->GetTexture()->GetFileName())
                    : "?";
    } else {
        c[2] = "?";
    }
    return Join(c, c.size(), "|");
}

bool IsHud(Orvane::GameObject& object) {
    if (auto* sprite = dynamic_cast<Orvane::Sprite*>(&object)) return sprite->IsHUDObject();
    if (auto* text = dynamic_cast<Orvane::Text*>(&object)) return text->IsHUDObject();
    if (auto* map = dynamic_cast<Orvane::TileMap*>(&object)) return map->IsHUDObject();
    return false;
}

// What a build of one level holds, layer by layer, before its first update.
struct Built {
    std::vector<std::string> lines;
    std::vector<int32_t> handles;
    std::vector<bool> hud;
    int32_t bodies = 0;     // dynamic collision objects in the level's collision layers
    int32_t chunkMaps = 0;  // collision tile maps in layer 2's collision layer
};

class ContentTest : public ::testing::Test {
protected:
    void SetUp() override { Ambleroot::InstallLevelContent(); }
    void Start(uint32_t level) {
        game = gt::MakeMyGame(&renderer, level);
        gt::StepFrame(*game, kFrame);
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) gt::StepFrame(*game, kFrame);
    }
    MyLevelFactory& Factory() const { return *static_cast<MyLevelFactory*>(game->GetLevelFactory()); }

    // The level as the factory builds it, read before its first update
    // (every object still queued, in creation order), then let go.
    Built Build(int32_t index) {
        if (!game) Start(0);
        game->UnloadLevel();
        Built built;
        Core::Ref<Orvane::Level> level = Factory().CreateLevel(static_cast<uint32_t>(index));
        EXPECT_NE(level.Get(), nullptr);
        if (!level) return built;
        Collision2D::CollisionEngine* collision = game->GetCollisionEngine();
        for (int32_t k = 0; k < level->GetLayersCount(); ++k) {
            Orvane::Layer* layer = level->GetLayer(k);
            std::vector<Orvane::GameObject*> held;
            layer->GetHeldGameObjects(held);
            const Collision2D::CollisionLayer* engineLayer = collision->GetLayer(layer->GetCollisionLayerIndex());
            for (int32_t slot = 0; slot < engineLayer->GetDynamicCount(); ++slot)
                built.bodies += engineLayer->GetDynamicObject(slot) != nullptr;
            for (int32_t slot = 0; k == 2 && slot < engineLayer->GetTileMapCount(); ++slot)
                built.chunkMaps += engineLayer->GetTileMap(slot) != nullptr;
            int32_t position = 0;
            for (Orvane::GameObject* object : held) {
                if (dynamic_cast<class_camera*>(object)) continue;
                built.lines.push_back(LiveLine(*object, k, ++position));
                built.handles.push_back(object->GetHandle());
                built.hud.push_back(IsHud(*object));
            }
        }
        level->Unload();
        level = nullptr;
        game->UnloadLevel();
        return built;
    }

    ft::FakeInput input;
    rt::RecordingRenderer renderer;
    gt::BuilderTable builders;
    Core::Ref<gt::TestMyGame> game;
};

// Prints the first line that differs, with its level, layer and position.
void ExpectSameLines(int32_t level, const std::vector<std::string>& expected, const std::vector<std::string>& live) {
    for (std::size_t i = 0; i < expected.size() && i < live.size(); ++i) {
        if (expected[i] != live[i]) {
            ADD_FAILURE() << "level " << level << ", layer " << Cell(expected[i], "layer") << ", position "
                          << Cell(expected[i], "pos") << ":\n  table " << expected[i] << "\n  built " << live[i];
            return;
        }
    }
    EXPECT_EQ(live.size(), expected.size()) << "level " << level << ": objects built";
}

// ---------------------------------------------------------------- golden

struct Golden {
    std::string level;
    std::string name;
    std::array<uint64_t, 5> counts;  // objects, chunks, sprites, texts, bodies
    std::string digest;
};

std::vector<Golden> ReadGolden() {
    const char* const kCounts[] = {"objects", "chunks", "sprites", "texts", "bodies"};
    const gen::Table table(AMBLE_LEVEL_GOLDEN, "level\tname\tobjects\tchunks\tsprites\ttexts\tbodies\tfnv1a64");
    std::vector<Golden> rows;
    for (const gen::Row& cells : table.Rows()) {
        Golden row{std::string(table.Cell(cells, "level")),
                   std::string(table.Cell(cells, "name")),
                   {},
                   std::string(table.Cell(cells, "fnv1a64"))};
        for (std::size_t c = 0; c < row.counts.size(); ++c)
            row.counts[c] = std::stoull(std::string(table.Cell(cells, kCounts[c])));
        rows.push_back(row);
    }
    return rows;
}

std::string Hex(uint64_t value) {
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(value));
    return buffer;
}

// A golden line as the file writes it: level, name, the five counts and
// the digest.
std::string GoldenLine(const std::string& level, const std::string& name, const std::array<uint64_t, 5>& counts,
                       const std::string& digest) {
    std::string line = level + "\t" + name;
    for (uint64_t count : counts) line += "\t" + std::to_string(count);
    return line + "\t" + digest;
}

// A built golden line against the recorded one; a line that differs is
// also printed as the file holds it, tabs and all, to be copied there.
void ExpectGoldenLine(const std::string& built, const std::string& recorded) {
    EXPECT_EQ(built, recorded);
    if (built != recorded) std::printf("level_golden.tsv line:\n%s\n", built.c_str());
}

// Every level's line is compared whole with the golden file's line of that
// level, so a changed or a new level shows the line to record.
TEST_F(ContentTest, EveryLevelIsBuiltAsItsTableSaysAndMatchesTheGoldenCounts) {
    const std::vector<Golden> golden = ReadGolden();
    const auto recorded = [&golden](const std::string& level) {
        for (const Golden& row : golden)
            if (row.level == level) return GoldenLine(row.level, row.name, row.counts, row.digest);
        return std::string("(no line for ") + level + ")";
    };
    std::array<uint64_t, 5> totals{};
    Core::Fnv1a64 all;
    for (int32_t level = 0; level < kLevels; ++level) {
        SCOPED_TRACE(MyLevelFactory::GetLevelName(level));
        const Built built = Build(level);
        ExpectSameLines(level, TableLines()[level], built.lines);

        std::array<uint64_t, 5> counts{};
        Core::Fnv1a64 digest;
        for (std::size_t i = 0; i < built.lines.size(); ++i) {
            const std::string& line = built.lines[i];
            const std::string kind = Cell(line, "kind");
            counts[0] += 1;
            counts[1] += kind == "tilemap";
            counts[2] += kind == "sprite";
            counts[3] += kind == "text";
            counts[4] += Cell(line, "body") != "-";
            digest.Add(line).Add("\n");
            all.Add(std::to_string(level) + "|").Add(line).Add("\n");
            // The HUD flag: on every object of layer 0 and on no other.
            EXPECT_EQ(built.hud[i], Cell(line, "layer") == "0") << line;
        }
        EXPECT_EQ(static_cast<uint64_t>(built.bodies), counts[4]);
        for (std::size_t c = 0; c < counts.size(); ++c) totals[c] += counts[c];
        const std::string index = std::to_string(level);
        ExpectGoldenLine(GoldenLine(index, MyLevelFactory::GetLevelName(level), counts, Hex(digest.value)),
                         recorded(index));
    }
    ExpectGoldenLine(GoldenLine("all", "-", totals, Hex(all.value)), recorded("all"));
    EXPECT_EQ(golden.size(), static_cast<std::size_t>(kLevels + 1)) << "a line per level and the all line";
}

// ---------------------------------------------------------------- spot checks

// Values written out as the level design gives them, against the built
// objects (the golden test ties the tables to the objects; these tie chosen
// rows to the design).
struct Spot {
    const char* level;  // the level's name
    const char* name;   // the object's name; with `at`, the one at that place
    const char* at;     // "x,y", or "" for the first of that name
    const char* column;
    const char* value;
};

// clang-format off
const Spot kSpots[] = {
    // The title's volume bar: 21 frames on a 5 x 5 grid, hidden.
    {"Title", "volBar", "", "animations", "spr_volumeBar 5x5 1*21"},
    {"Title", "volBar", "", "visible", "0"},
    // finalS1: the second switch's body is of thickness 8 and not idle.
    {"finalS1", "obj_switch2", "", "body", "R8"},
    // finalS1: the waiting lep: no tile-map rectangle test, second animation.
    {"finalS1", "obj_character1Unactivated", "", "body", "GN"},
    {"finalS1", "obj_character1Unactivated", "", "anim", "1"},
    // finalS2a: the open trap shows env_trap_open frame 0, stopped.
    {"finalS2a", "obj_trap1", "-8,-54", "anim", "2"},
    {"finalS2a", "obj_trap1", "-8,-54", "frame", "0"},
    {"finalS2a", "obj_trap1", "-8,-54", "play", "0"},
    // finalS2b: animation 2 frame 1 (Play comes before the frame index).
    {"finalS2b", "obj_trap1", "-98,-156", "anim", "2"},
    {"finalS2b", "obj_trap1", "-98,-156", "frame", "1"},
    // finalS3a: the darkened golem picture.
    {"finalS3a", "sprite2", "365,164", "colour", "0.4,0.4,0.4,1"},
    // finalS3c: the standing guards are plain sprites, turned.
    {"finalS3c", "obj_enemy1", "31,1164", "rotation", "135"},
    {"finalS3c", "obj_enemy1", "-11,1129", "rotation", "170"},
    {"finalS3c", "obj_enemy1", "-46,1078", "rotation", "180"},
    {"finalS3c", "obj_enemy1", "-15,1028", "rotation", "200"},
    {"finalS3c", "obj_enemy1", "-15,1028", "class", "Orvane::Sprite"},
    // finalS4a: the lever's bridge is the end object, hidden, actor 90.
    {"finalS4a", "obj_lever1Appear", "", "class", "class_endObject"},
    {"finalS4a", "obj_lever1Appear", "", "visible", "0"},
    {"finalS4a", "obj_lever1Appear", "", "body", "R"},
    {"finalS4a", "obj_lever1Appear", "", "actor", "90"},
    // finalS4c: the light strips, two of them mirrored.
    {"finalS4c", "sprite1", "1048,504", "scale_x", "-0.02"},
    {"finalS4c", "sprite1", "1048,504", "opacity", "0.3"},
    {"finalS4c", "sprite1", "1036,504", "scale_x", "0.03"},
    {"finalS4c", "sprite1", "1036,504", "opacity", "0.3"},
    {"finalS4c", "sprite1", "1032,504", "scale_x", "-0.02"},
    {"finalS4c", "sprite1", "1032,504", "opacity", "0.5"},
    // finalS5a: obj_shooter2 lists down, right, up, left and fires on index 2.
    {"finalS5a", "obj_shooter2", "431,-1183", "animations",
     "spr_shooter_down 2x2 1*3;spr_shooter_right 2x2 1*3;spr_shooter_up 2x2 1*3;spr_shooter_left 2x2 1*3"},
    {"finalS5a", "obj_shooter2", "431,-1183", "anim", "2"},
    {"finalS5a", "obj_shooter8", "-192,-144", "anim", "3"},
    // finalS5b: the yellow door; the volume buttons named after their images.
    {"finalS5b", "obj_door", "558,-160", "colour", "1,1,0,1"},
    {"finalS5b", "volDecB", "", "x", "-100"},
    {"finalS5b", "volDecB", "", "animations", "spr_options_volumeDownButton 2x1 1*2"},
    {"finalS5b", "volIncB", "", "x", "100"},
    {"finalS5b", "volIncB", "", "animations", "spr_options_volumeUpButton 2x1 1*2"},
    // finalS6b: the open door on the lower edge.
    {"finalS6b", "obj_door", "510,-1280", "frame", "2"},
    {"finalS6b", "obj_door", "510,-1280", "scale_x", "1.6"},
    {"finalS6b", "obj_door", "510,-1280", "play", "0"},
    // finalS6c: the three chunks named tileMap0 and a citizen turned 90 degrees.
    {"finalS6c", "tileMap0", "256,-768", "resource", "tileMap03675"},
    {"finalS6c", "tileMap0", "-256,-768", "resource", "tileMap03698"},
    {"finalS6c", "tileMap0", "-256,-1280", "resource", "tileMap03699"},
    {"finalS6c", "sprite1", "349,-423", "rotation", "90"},
};
// clang-format on

TEST_F(ContentTest, ChosenObjectsCarryTheirDesignValues) {
    std::map<std::string, Built> builds;
    for (const Spot& spot : kSpots) {
        SCOPED_TRACE(std::string(spot.level) + " " + spot.name + " " + spot.column);
        const int32_t level = Ambleroot::LevelIndex(spot.level);
        ASSERT_GE(level, 0) << "no such level";
        if (!builds.count(spot.level)) builds[spot.level] = Build(level);
        const std::string place = spot.at;
        const std::string* found = nullptr;
        for (const std::string& line : builds[spot.level].lines) {
            if (Cell(line, "name") != spot.name) continue;
            if (!place.empty() && Cell(line, "x") + "," + Cell(line, "y") != place) continue;
            found = &line;
            break;
        }
        ASSERT_NE(found, nullptr) << "no such object";
        EXPECT_EQ(Cell(*found, spot.column), spot.value) << *found;
    }
}

// ---------------------------------------------------------------- network client

class ClientPort : public Orvane::NullNetwork {
public:
    bool IsNetworkGame() const override { return true; }
    bool IsServer() const override { return false; }
};

TEST_F(ContentTest, ANetworkClientBuildsNoBodiesButEveryChunkMapAndActorIndex) {
    const int32_t finalS5a = Ambleroot::LevelIndex("finalS5a");
    Start(0);
    ClientPort client;
    game->SetNetworkPort(&client);
    const Built built = Build(finalS5a);
    game->SetNetworkPort(nullptr);
    EXPECT_EQ(built.bodies, 0);
    int chunks = 0;  // the level's chunk rows: 9
    for (const std::string& line : TableLines()[finalS5a]) chunks += Cell(line, "kind") == "tilemap";
    EXPECT_EQ(built.chunkMaps, chunks);
    // The same lines but for the body column.
    std::vector<std::string> expected;
    for (const std::string& line : TableLines()[finalS5a]) {
        std::vector<std::string> cells = TestSupport::SplitText(line, '|');
        cells[ColumnOf("body")] = "-";
        expected.push_back(Join(cells, cells.size(), "|"));
    }
    ExpectSameLines(finalS5a, expected, built.lines);
}

// ---------------------------------------------------------------- slots

TEST_F(ContentTest, SlotsNameTheLastBuildAndTheJewelRidesOnItsCarrier) {
    const uint32_t finalS6a = gt::LevelNamed("finalS6a"), finalS6b = gt::LevelNamed("finalS6b");
    for (const auto& [level, jewelName] :
         {std::pair<uint32_t, const char*>{finalS6a, "sprite0"}, {finalS6b, "sprite5"}}) {
        SCOPED_TRACE(level);
        Start(level);
        auto* carrier = Ambleroot::Resolve<Orvane::GameObject>(Factory().GetJewelCarrier());
        auto* jewel = Ambleroot::Resolve<Orvane::GameObject>(Factory().GetJewel());
        ASSERT_NE(carrier, nullptr);
        ASSERT_NE(jewel, nullptr);
        EXPECT_EQ(carrier->GetName(), "obj_character0");
        EXPECT_EQ(jewel->GetName(), jewelName);
        EXPECT_EQ(jewel->GetMountSupport(), carrier);
        game = nullptr;
    }

    // Every row of finalS6a resolves to its object while the level lives.
    Start(finalS6a);
    const Ambleroot::LevelLayerData* main = Ambleroot::GetLevelLayer(static_cast<int32_t>(finalS6a), 2);
    ASSERT_NE(main, nullptr);
    std::vector<int32_t> handles;
    for (int32_t i = 0; i < main->count; ++i) {
        Orvane::GameObject* object = Ambleroot::GetContentObject(main->firstObject + i);
        ASSERT_NE(object, nullptr) << i;
        EXPECT_EQ(object->GetName(), Ambleroot::GetLevelObject(main->firstObject + i).name);
        handles.push_back(object->GetHandle());
    }

    // A restart builds new objects with the same lines.
    game->RestartLevel();
    Step();
    for (int32_t i = 0; i < main->count; ++i) {
        Orvane::GameObject* object = Ambleroot::GetContentObject(main->firstObject + i);
        ASSERT_NE(object, nullptr) << i;
        EXPECT_NE(object->GetHandle(), handles[static_cast<std::size_t>(i)]);
        EXPECT_EQ(object->GetName(), Ambleroot::GetLevelObject(main->firstObject + i).name);
    }

    // After a switch no slot names an object of the old level.
    const int32_t finalS1 = Ambleroot::LevelIndex(Ambleroot::kFirstStageLevel);
    game->GoToLevel(static_cast<uint32_t>(finalS1));
    Step();
    for (int32_t i = 0; i < Ambleroot::GetLevelObjectCount(); ++i) {
        bool ofFinalS1 = false;
        for (int32_t k = 0; k < Ambleroot::GetLevelLayerCount(finalS1); ++k) {
            const Ambleroot::LevelLayerData* layer = Ambleroot::GetLevelLayer(finalS1, k);
            ofFinalS1 = ofFinalS1 || (i >= layer->firstObject && i < layer->firstObject + layer->count);
        }
        EXPECT_EQ(Ambleroot::GetContentObject(i) != nullptr, ofFinalS1) << i;
    }
    EXPECT_EQ(Factory().GetJewelCarrier(), 0);
}

// ---------------------------------------------------------------- failure

// A level build that fails after the content of two layers (an allocation
// failure in the third layer's builder) frees what was made: the objects the
// layers hold, their bodies and chunk maps, and the level; LeakSanitizer
// checks it at exit, and the game builds the level again afterwards.
void ContentThenNoMemory(MyLevelFactory& factory, Orvane::Layer& layer, int32_t level, int32_t layerIndex) {
    Ambleroot::BuildLayerContent(factory, layer, level, layerIndex);
    throw Core::BadAllocation();
}

TEST_F(ContentTest, ABuildThatFailsMidwayLeavesNothingBehind) {
    const int32_t finalS5a = Ambleroot::LevelIndex("finalS5a");
    Start(0);
    builders.Set(finalS5a, 3, &ContentThenNoMemory);
    game->UnloadLevel();
    EXPECT_THROW(Factory().CreateLevel(static_cast<uint32_t>(finalS5a)), Core::BadAllocation);
    game->UnloadLevel();
    for (int32_t i = 0; i < Ambleroot::GetLevelObjectCount(); ++i) EXPECT_EQ(Ambleroot::GetContentObject(i), nullptr);
    builders.Set(finalS5a, 3, &Ambleroot::BuildLayerContent);
    ExpectSameLines(finalS5a, TableLines()[finalS5a], Build(finalS5a).lines);
}

// ---------------------------------------------------------------- running

// Every level runs its first 120 frames without input: no crash, no line of
// the engine log, and still the same level (finalS4b's visible bridge asks
// for the next stage in its first frame, before a camera is registered, so
// the request is spent).
TEST_F(ContentTest, EveryLevelRunsItsFirst120FramesQuietly) {
    std::vector<std::string> log;
    PAL::SetLogHandler([&log](const std::string& line) { log.push_back(line); });
    for (uint32_t level = 0; level < static_cast<uint32_t>(kLevels); ++level) {
        SCOPED_TRACE(MyLevelFactory::GetLevelName(static_cast<int32_t>(level)));
        Start(level);
        Step(119);
        EXPECT_EQ(game->GetCurrentLevelIndex(), level);
        EXPECT_TRUE(log.empty()) << log.front();
        log.clear();
        game = nullptr;
    }
    PAL::SetLogHandler(nullptr);
}

// The first drawn frame of every level, through the window's renderer: the
// camera starts on the opaque fade sheet, so the frame is black. Each frame
// is written as levelNN_first_frame.png beside the test.
TEST_F(ContentTest, TheFirstDrawnFrameOfEveryLevelIsBlack) {
    constexpr int kW = 800, kH = 600;
    for (uint32_t level = 0; level < static_cast<uint32_t>(kLevels); ++level) {
        SCOPED_TRACE(MyLevelFactory::GetLevelName(static_cast<int32_t>(level)));
        // At boot the frame that builds the level draws nothing; the next
        // draws it.
        game = gt::MakeMyGame(nullptr, level);
        TestSupport::PinGLDriver();
        Step(2);
        std::vector<uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        std::size_t black = 0;
        for (std::size_t i = 0; i < pixels.size(); i += 4) black += pixels[i] + pixels[i + 1] + pixels[i + 2] == 0;
        // Rows top first for the picture.
        std::vector<uint8_t> topFirst(pixels.size());
        for (int y = 0; y < kH; ++y) {
            std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(y) * kW * 4, kW * 4,
                        topFirst.begin() + static_cast<std::ptrdiff_t>(kH - 1 - y) * kW * 4);
        }
        char name[32];
        std::snprintf(name, sizeof name, "level%02u_first_frame.png", level);
        EXPECT_TRUE(TestSupport::WritePng(name, kW, kH, topFirst));
        EXPECT_GE(black * 100, static_cast<std::size_t>(kW) * kH * 98) << black << " black pixels";
        game = nullptr;
    }
}

// A stage starts with its camera where the party starts, and the camera
// eases from there into its bounds: its view then reaches beyond the
// chunks, where the margin map's wall shows, never the clear colour (a
// pixel of no red and no green but blue, also under the fading black).
// Each stage's frames are read every 8th frame up to its 64th, when every
// camera has come to rest.
TEST_F(ContentTest, NoStageShowsItsClearColourWhileItsCameraEasesIn) {
    constexpr int kW = 800, kH = 600;
    for (uint32_t level = 0; level < static_cast<uint32_t>(kLevels); ++level) {
        if (Ambleroot::GetLevelLayerCount(static_cast<int32_t>(level)) != 5) continue;  // the stages
        const char* name = MyLevelFactory::GetLevelName(static_cast<int32_t>(level));
        SCOPED_TRACE(name);
        game = gt::MakeMyGame(nullptr, level);
        TestSupport::PinGLDriver();
        std::vector<uint8_t> pixels(static_cast<std::size_t>(kW) * kH * 4);
        for (int frame = 1; frame <= 64; ++frame) {
            Step();
            if (frame % 8) continue;
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadBuffer(GL_BACK);
            glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            std::size_t clear = 0;
            for (std::size_t i = 0; i < pixels.size(); i += 4)
                clear += pixels[i] == 0 && pixels[i + 1] == 0 && pixels[i + 2] > 8;
            EXPECT_EQ(clear, 0u) << "frame " << frame;
            if (clear) break;
        }
        game = nullptr;
    }
}

// One frame at rest of a stage, counted: the indices it draws, the margin
// map's share, the margin tiles it draws and those that can be seen.
struct MarginFrame {
    int64_t all = 0;     // indices the frame draws
    int64_t margin = 0;  // of which the margin map's
    int32_t drawn = 0;   // margin tiles drawn
    int32_t under = 0;   // of which under a stage chunk (the chunks' tiles are opaque: never seen)
    // Margin tiles that can be seen: not under a chunk, and some of their
    // square inside the picture.
    int32_t seen = 0;
    int32_t seenDrawn = 0;  // of which drawn
    // Indices with the margin map shown / hidden.
    double Ratio() const { return static_cast<double>(all) / static_cast<double>(all - margin); }
    // The same, drawing exactly the tiles that can be seen (six indices each).
    double SeenOnly() const { return static_cast<double>(all - margin + 6 * seen) / static_cast<double>(all - margin); }
};

// The point of the map's plane (z 0) seen through the matrix, in the
// picture's normalised coordinates (-1 to 1 across it).
std::pair<double, double> Picture(const Math::Matrix4x4& m, double x, double y) {
    const auto row = [&](int i) { return m.m[i] * x + m.m[4 + i] * y + m.m[12 + i]; };
    const double w = row(3);
    return {row(0) / w, row(1) / w};
}

MarginFrame CountMargin(const rt::RecordingRenderer& renderer, const Orvane::TileMap& margin,
                        const std::vector<Orvane::TileMap*>& chunks) {
    MarginFrame n;
    const Engine::TileMap& map = *margin.GetEngineMap();
    const float cell = map.GetTileBank()->GetCellSize();
    const auto underAChunk = [&](int32_t x, int32_t y) {
        const float cx = margin.GetPosition().x + cell * (static_cast<float>(x) + 0.5f);
        const float cy = margin.GetPosition().y + cell * (static_cast<float>(y) + 0.5f);
        return std::any_of(chunks.begin(), chunks.end(), [&](const Orvane::TileMap* chunk) {
            const Math::Vector2D p = chunk->GetPosition();
            return cx > p.x && cx < p.x + gen::kChunkSide && cy > p.y && cy < p.y + gen::kChunkSide;
        });
    };
    Math::Matrix4x4 scale, world;
    Math::Matrix4x4::MakeScale(scale, cell, cell, 1.0f);
    map.GetParent()->GetWorldMatrix().Multiply(world, scale);
    const rt::DrawRecord* ground = nullptr;  // a chunk's draw: the camera's view and projection
    std::set<std::pair<int32_t, int32_t>> drawn;
    for (const rt::DrawRecord& d : renderer.draws) {
        if (d.call != "DrawIndexedRange" && d.call != "DrawIndexed") continue;
        n.all += d.last - d.first + 1;
        const std::string file = d.texture ? d.texture->GetFileName() : std::string();
        if (file.find("tileBank_tileMap") != std::string::npos) ground = &d;
        if (file.find("\\margin\\") == std::string::npos) continue;
        n.margin += d.last - d.first + 1;
        EXPECT_TRUE(std::equal(std::begin(d.world.m), std::end(d.world.m), std::begin(world.m)));
        // Six vertices a tile, its first at the tile's lower-left corner.
        const auto* positions = static_cast<const Math::Vector3D*>(d.vertices);
        for (int32_t e = d.first; e <= d.last; e += 6)
            drawn.emplace(static_cast<int32_t>(positions[e].x), static_cast<int32_t>(positions[e].y));
    }
    n.drawn = static_cast<int32_t>(drawn.size());
    for (const auto& [x, y] : drawn) n.under += underAChunk(x, y);
    if (!ground) {
        ADD_FAILURE() << "no chunk drawn";
        return n;
    }
    Math::Matrix4x4 viewWorld, clip;
    ground->view.Multiply(viewWorld, world);
    ground->projection.Multiply(clip, viewWorld);
    for (int32_t x = 0; x < map.GetColumnsCount(); ++x) {
        for (int32_t y = 0; y < map.GetRowsCount(); ++y) {
            if (!map.IsTileVisible(x, y) || underAChunk(x, y)) continue;
            const auto [x0, y0] = Picture(clip, x, y);
            const auto [x1, y1] = Picture(clip, x + 1, y + 1);
            if (std::max(x0, x1) <= -1.0 || std::min(x0, x1) >= 1.0 || std::max(y0, y1) <= -1.0 ||
                std::min(y0, y1) >= 1.0)
                continue;
            ++n.seen;
            n.seenDrawn += drawn.count({x, y}) != 0;
        }
    }
    return n;
}

// A stage at rest keeps its camera's view inside its chunks, but for the
// strip below the map that its south bound shows under the HUD bar. The
// margin map draws only what can show: no tile under the chunks (their
// tiles are opaque and drawn above it), every tile that can be seen, and
// beside them only the rest of the bands of their margin chunks (see the
// tile maps' band draw). Counted with the camera at the party's start (after
// the ease-in) and in each corner of its bounds, south-west, south-east,
// north-west, north-east: the margin tiles drawn and those that can be seen.
// A frame's indices with the margin shown / hidden are then 1.000 wherever
// none can be seen; in the south corners 1.129-1.131 (drawing only the
// tiles seen would give 1.110-1.112), and at the starts that show the strip
// finalS2a 1.105 (1.083), finalS3a and finalS3c 1.130 (1.111), finalS5a
// 1.033 (1.026), finalS5b 1.068 (1.054) and finalS6b 1.137 (1.111): the
// bands' extra tiles at most kBandShare above the tiles seen.
struct MarginCounts {
    const char* stage;
    std::array<std::pair<int32_t, int32_t>, 5> drawnSeen;  // by place
};
const MarginCounts kMarginCounts[] = {
    {"finalS1", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS2a", {{{192, 153}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS2b", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS3a", {{{240, 204}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS3b", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS3c", {{{240, 204}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS4a", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS4b", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS4c", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS5a", {{{64, 51}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS5b", {{{128, 102}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS6a", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS6b", {{{256, 208}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
    {"finalS6c", {{{0, 0}, {240, 204}, {240, 204}, {0, 0}, {0, 0}}}},
};
constexpr double kBandShare = 0.03;

TEST_F(ContentTest, AStageAtRestDrawsOnlyTheMarginItCanShow) {
    std::size_t stages = 0;
    for (uint32_t level = 0; level < static_cast<uint32_t>(kLevels); ++level) {
        if (Ambleroot::kLevelList[level].layerCount != 5) continue;  // the stages
        const std::string stage = Ambleroot::kLevelList[level].name;
        SCOPED_TRACE(stage);
        const auto* counts = std::find_if(std::begin(kMarginCounts), std::end(kMarginCounts),
                                          [&](const MarginCounts& c) { return stage == c.stage; });
        ASSERT_NE(counts, std::end(kMarginCounts));
        ++stages;
        renderer.logging = false;
        Start(level);
        Step(70);
        auto* camera = Ambleroot::FindObject<class_camera>("obj_mainCamera");
        const auto* margin = Ambleroot::FindObject<Orvane::TileMap>("obj_margin");
        ASSERT_NE(camera, nullptr);
        ASSERT_NE(margin, nullptr);
        const std::vector<Orvane::TileMap*>& chunks = game->GetCurrentLevel()->GetLayer(2)->GetTileMaps();
        Core::Ref<Orvane::GameObject> corner = new Orvane::GameObject();
        game->GetCurrentLevel()->GetLayer(2)->AddGameObject(corner.Get(), false, nullptr);
        const Math::Vector2D places[] = {
            camera->GetPosition(), {-1e5f, -1e5f}, {1e5f, -1e5f}, {-1e5f, 1e5f}, {1e5f, 1e5f}};
        for (std::size_t i = 0; i < std::size(places); ++i) {
            corner->SetPosition(places[i]);
            camera->SetTarget(corner.Get(), true, false, 0.0f);
            Step();
            renderer.ClearLog();
            renderer.logging = true;
            Step();
            renderer.logging = false;
            const MarginFrame n = CountMargin(renderer, *margin, chunks);
            SCOPED_TRACE(testing::Message()
                         << "place " << i << " at " << camera->GetPositionX() << ", " << camera->GetPositionY()
                         << ": indices " << n.all << ", the margin's " << n.margin);
            EXPECT_EQ(std::make_pair(n.drawn, n.seen), counts->drawnSeen[i]);
            EXPECT_EQ(n.under, 0);
            EXPECT_EQ(n.seenDrawn, n.seen);
            if (n.seen == 0) {
                EXPECT_EQ(n.margin, 0);
            }
            EXPECT_LE(n.Ratio(), n.SeenOnly() + kBandShare);
        }
        game = nullptr;
    }
    EXPECT_EQ(stages, std::size(kMarginCounts));
    renderer.ClearLog();
}

}  // namespace
