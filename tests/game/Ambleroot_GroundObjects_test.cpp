// The ground and the solid objects on a real stage: tile numbers and cells,
// the chunk class, the chunk under a point when names repeat, IsBlocked
// over every exempt kind, boulder pushes against tiles and chunk edges, and
// the barrier's count of cannon-fodder contacts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ambleroot_class_object.h"
#include "Ambleroot_class_tilemap.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Core_ClassRegistry.h"
#include "WorldFixtures.h"

namespace {

using Math::Vector2D;
using wt::TileAt;

// These are the actor numbers the Placer takes. The tests rely on the shapes noted: the boulder's
// hot spots at ±8 put its four corners in the 16 px cells that a push reads, and the 48 px box
// placed at x 200 has its left edge at 176.
constexpr int32_t kBoulderActor = 82;  // env_boulder: hot spots (+-8, +-8), box edges 101-104
constexpr int32_t kBoxActor = 53;      // col_lone: 48 x 48 box
constexpr int32_t kDoorActor = 91;     // spr_doubleDoor_Hor, 3 frames
constexpr int32_t kTrapActor = 51;     // env_trap_active, _rustling, _open
constexpr int32_t kFodderActor = 50;   // spr_playerTest: a 32 x 32 box

class GroundTest : public wt::WorldTest {};

// ---------------------------------------------------------------- tile helper

TEST_F(GroundTest, TileNumbersAndCellsFollowTheBankAndTheCorner) {
    class_tilemap* chunk = nullptr;
    // The chunk's corner is at (100, 200). The tiles set are (3, 4) and (31, 2); every other cell
    // holds the floor that reads 17.
    Place([&](wt::Placer& p) { chunk = p.Chunk("tileMap0", {100, 200}, {{3, 4, 0x17}, {31, 2, 5}}); });
    Start();
    ASSERT_NE(chunk, nullptr);
    const struct {
        const Orvane::TileMap* map;
        int column, row;
        int tile;
        const char* why;
    } tiles[] = {
        {nullptr, 3, 4, 0, "a null map reads 0"},
        {chunk, 3, 4, 23, "bank index 0x71 is Column 7, Row 1: 7 + 16"},
        {chunk, 0, 0, 17, "the floor, bank index 0x11"},
        {chunk, 40, 2, 5, "column 40 reads the last column"},
        {chunk, -1, 2, 5, "so does a negative one"},
    };
    // Out-of-range columns on either side read column 31, which is why column 40 and column -1
    // both give row 2's tile 5.
    for (const auto& t : tiles) {
        EXPECT_EQ(cls_tileMapHelper::GetTileNumber(t.map, t.column, t.row), t.tile) << t.why;
    }
    const struct {
        float dx;  // from the corner
        float cell;
        const char* why;
    } cells[] = {
        {-8.0f, 0.0f, "-0.5 truncates toward zero"},
        {-20.0f, -1.0f, "-1.25"},
        {511.9f, 31.0f, "the last cell"},
        {512.0f, 32.0f, "not limited"},
        {16.0f, 1.0f, "a cell's left edge is in it"},
    };
    // Each point is offset dx on both axes, and the cell is dx / 16 truncated toward zero with no
    // clamp. For example, -20 / 16 = -1.25 gives -1, while 512 / 16 gives 32, past the chunk's
    // last cell 31.
    for (const auto& c : cells) {
        const Vector2D cell = cls_tileMapHelper::GetCell(Vector2D(100.0f + c.dx, 200.0f + c.dx), *chunk);
        EXPECT_EQ(cell.x, c.cell) << c.why;
        EXPECT_EQ(cell.y, c.cell) << c.why;
    }
}

TEST_F(GroundTest, AChunkIsATileMapThatRunsNoHooks) {
    Core::Ref<Core::Object> made = Core::ClassRegistry::Create("class_tilemap");
    ASSERT_NE(dynamic_cast<class_tilemap*>(made.Get()), nullptr);
    EXPECT_STREQ(made->GetClassName(), "class_tilemap");
    class_tilemap* chunk = nullptr;
    Place([&](wt::Placer& p) { chunk = p.Chunk("tileMap3", {0, 0}, {{1, 1, 4}}); });
    Start();
    // The clone keeps both the registered class name and the tile contents, so a copied chunk is
    // still a class_tilemap.
    Core::Ref<Orvane::TileMap> copy = chunk->Clone();
    EXPECT_STREQ(copy->GetClassName(), "class_tilemap");
    EXPECT_EQ(cls_tileMapHelper::GetTileNumber(copy.Get(), 1, 1), 4) << "the copy has the tiles";
    Core::Ref<Core::Object> helper = Core::ClassRegistry::Create("cls_tileMapHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_STREQ(helper->GetClassName(), "cls_tileMapHelper");
}

// ---------------------------------------------------------------- IsBlocked and Push

// The boulder at (160, 160): its hot spots lie on cells (9, 9) to (10, 10);
// pushed right by one cell it asks for cells (11, 9) and (11, 10), and for
// anything within 15 px right of its box (x 175 to 190).
const Vector2D kBoulderAt(160.0f, 160.0f);

// Each row places a fresh stage with the boulder at (160, 160) and one other sprite. The boulder's
// reach to the right is x 175 to 190, so a 48 px box at x 200 (left edge 176) is in reach and one
// at x 240 (left edge 216) is not. Named kinds are exempt whatever their shape: party bodies, the
// controller, gold, rocks, arrows, characters and checkpoints. Doors block only on frame 0, and
// open traps only on their frame 0.
TEST_F(GroundTest, OnlySolidObjectsBlockAPush) {
    struct Row {
        const char* name;
        int32_t actor;
        const char* animation;  // null: the first
        int32_t frame;
        bool hidden;
        bool rectangleOnly;  // collision type 0
        Vector2D at;
        bool blocks;
        const char* why;
    };
    const Vector2D beside(200.0f, 160.0f);  // box from x 176: within reach
    const Row rows[] = {
        {"obj_wall", kBoxActor, nullptr, 0, false, false, beside, true, "a solid box"},
        {"obj_wall", kBoxActor, nullptr, 0, false, false, Vector2D(240.0f, 160.0f), false, "out of reach (x 216)"},
        {"obj_wall", kBoxActor, nullptr, 0, true, false, beside, false, "hidden"},
        {"obj_wall", kBoxActor, nullptr, 0, false, true, beside, false, "collision type 0"},
        {"obj_wall", kBoxActor, nullptr, 0, false, false, kBoulderAt, false, "on the boulder's position"},
        {"obj_col_3", kBoxActor, nullptr, 0, false, false, beside, false, "the party's collision bodies"},
        {"obj_controller", kBoxActor, nullptr, 0, false, false, beside, false, "the controller"},
        {"obj_groundGold", kBoxActor, nullptr, 0, false, false, beside, false, "gold"},
        {"obj_airGold", kBoxActor, nullptr, 0, false, false, beside, false, "flying gold"},
        {"obj_rock", kBoxActor, nullptr, 0, false, false, beside, false, "a rock"},
        {"obj_arrow", kBoxActor, nullptr, 0, false, false, beside, false, "an arrow"},
        {"obj_character2", kBoxActor, nullptr, 0, false, false, beside, false, "a character"},
        {"obj_checkpoint1", kBoxActor, nullptr, 0, false, false, beside, false, "a checkpoint"},
        {"obj_door1", kDoorActor, nullptr, 0, false, false, Vector2D(210.0f, 160.0f), true, "a closed door"},
        {"obj_door1", kDoorActor, nullptr, 1, false, false, Vector2D(210.0f, 160.0f), false, "an open door"},
        {"obj_trap1", kTrapActor, "env_trap_open", 1, false, false, Vector2D(192.0f, 160.0f), false,
         "an open trap showing frame 1"},
        {"obj_trap1", kTrapActor, "env_trap_open", 0, false, false, Vector2D(192.0f, 160.0f), true,
         "an open trap on frame 0"},
    };
    for (const Row& row : rows) {
        class_movableObject* boulder = nullptr;
        Place([&](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0});
            boulder = p.Sprite<class_movableObject>(kBoulderActor, "obj_boulder1", kBoulderAt);
            Orvane::Sprite* other = p.Sprite<Orvane::Sprite>(row.actor, row.name, row.at);
            if (row.animation) other->SetCurrentAnimationName(row.animation);
            other->SetCurrentFrameIndex(row.frame);
            other->SetVisible(!row.hidden);
            if (row.rectangleOnly) other->GetCollisionObject()->SetCollisionType(0);
        });
        Start();
        Step(2);
        // The boulder's outline is off until IsBlocked is first asked, then stays on.
        EXPECT_FALSE(boulder->GetVisibleBoundingRectangle());
        EXPECT_FALSE(boulder->IsBlocked(class_object::kLeft, 15.0f)) << row.why << ": nothing on the left";
        EXPECT_EQ(boulder->IsBlocked(class_object::kRight, 15.0f), row.blocks) << row.why;
        EXPECT_TRUE(boulder->GetVisibleBoundingRectangle()) << "the outline stays on once asked";
        // Push succeeds exactly when the right side is not blocked, and a successful push moves
        // the boulder one 16 px cell, from x 160 to 176.
        EXPECT_EQ(boulder->Push(class_object::kRight, 1), !row.blocks) << row.why;
        EXPECT_EQ(boulder->GetPositionX(), row.blocks ? 160.0f : 176.0f) << row.why;
    }
}

// Each row places the boulder on a chunk at the origin, with the listed tiles set, and pushes it
// one cell. A cell on the target side holding anything but the floor tile 17 refuses the push. The
// last row places no chunk at all, and the push fails.
TEST_F(GroundTest, APushReadsTheTargetCellsOfItsFourHotSpots) {
    struct Row {
        std::vector<TileAt> tiles;
        Vector2D at;
        int32_t direction;
        bool chunk;
        bool moves;
        const char* why;
    };
    const Row rows[] = {
        {{}, kBoulderAt, class_object::kRight, true, true, "floor all round"},
        {{{11, 10, 3}}, kBoulderAt, class_object::kRight, true, false, "a blocking tile right of the top hot spot"},
        {{{11, 9, 4}}, kBoulderAt, class_object::kRight, true, false, "a hole right of the bottom hot spot"},
        {{{11, 10, 3}}, kBoulderAt, class_object::kLeft, true, true, "the blocking tile is behind"},
        {{{9, 8, 18}}, kBoulderAt, class_object::kDown, true, false, "any tile but 17 refuses"},
        {{{9, 11, 17}}, kBoulderAt, class_object::kUp, true, true, "17 is floor"},
        // Hot spots on rows 31 and 32: their neighbours up lie outside the
        // chunk, so no tile is read, though (9, 31) is no floor.
        {{{9, 31, 3}, {10, 31, 3}},
         Vector2D(160.0f, 504.0f),
         class_object::kUp,
         true,
         true,
         "row 31 pushed up skips the tile test"},
        {{}, kBoulderAt, class_object::kRight, false, false, "no tile-map result"},
    };
    for (const Row& row : rows) {
        class_movableObject* boulder = nullptr;
        Place([&](wt::Placer& p) {
            if (row.chunk) p.Chunk("tileMap0", {0, 0}, row.tiles);
            boulder = p.Sprite<class_movableObject>(kBoulderActor, "obj_boulder1", row.at);
        });
        Start();
        Step(2);
        const Vector2D before = boulder->GetPosition();
        EXPECT_EQ(boulder->Push(row.direction, 1), row.moves) << row.why;
        Vector2D expected = before;
        if (row.moves) {
            // The table is indexed by the direction's value, so its order must match
            // class_object's constants. Up adds +16 to y and right adds +16 to x, as the kRight
            // rows' move from 160 to 176 shows.
            const float d[4][2] = {{0, 16}, {0, -16}, {-16, 0}, {16, 0}};
            expected = Vector2D(before.x + d[row.direction][0], before.y + d[row.direction][1]);
        }
        EXPECT_EQ(boulder->GetPosition(), expected) << row.why;
        const Collision2D::DynamicObject* object = boulder->GetCollisionObject();
        // The collision object's old position moves with the boulder. Its old and new positions
        // are the same point, so the move is not a sweep over the cells in between.
        EXPECT_EQ(object->oldPosition + object->center, expected) << row.why << ": a jump, not a sweep";
    }
}

// The second chunk's corner is at (0, 512), so the boulder at (160, 672) sits 160 px into it, on
// the same cells (9, 9) to (10, 10). In the first chunk cells (11, 9) and (11, 10) hold 3, so the
// push succeeds only if the chunk that owns the hot spots is read.
TEST_F(GroundTest, TheChunkUnderAHotSpotIsTheOwnerEvenWhenNamesRepeat) {
    // Two chunks named alike: a look-up by name finds the first, whose cell
    // right of the boulder is no floor; the boulder stands on the second.
    class_tilemap* second = nullptr;
    class_movableObject* boulder = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0}, {{11, 9, 3}, {11, 10, 3}});
        second = p.Chunk("tileMap0", {0, 512});
        boulder = p.Sprite<class_movableObject>(kBoulderActor, "obj_boulder1", Vector2D(160.0f, 672.0f));
    });
    Start();
    Step(2);
    EXPECT_TRUE(boulder->Push(class_object::kRight, 1));
    EXPECT_EQ(boulder->GetChunk(), second);
}

// ---------------------------------------------------------------- barrier

TEST_F(GroundTest, SteadyCannonFodderContactBreaksTheBarrierInItsFourthUpdate) {
    // The barrier is a 48 px box at (300, 300) and the toucher a 32 px box at (300, 330).
    // Half-heights of 24 + 16 = 40 exceed the 30 px gap, so they overlap from the first frame. The
    // same setup with another name shows that only the cannon-fodder name counts.
    for (const char* toucher : {"obj_cannonFodder", "obj_someoneElse"}) {
        class_barrier* barrier = nullptr;
        Place([&](wt::Placer& p) {
            barrier = p.Sprite<class_barrier>(kBoxActor, "obj_barrier", Vector2D(300.0f, 300.0f));
            p.Sprite<Orvane::Sprite>(kFodderActor, toucher, Vector2D(300.0f, 330.0f));
        });
        Start();
        const bool fodder = std::string(toucher) == "obj_cannonFodder";
        // Up to the first update that sees the contact.
        int frames = 0;
        // Steps until the first update that takes a hit, capped at 5 frames because a non-fodder
        // toucher never takes one.
        while (barrier->GetHitsLeft() == class_barrier::kHits && frames < 5) {
            Step();
            ++frames;
        }
        // For fodder the count goes 2, 1, then 1 with destroy pending, and the barrier is gone
        // after the next step. That is four updates from the first contact. The other toucher
        // leaves it at 3 throughout.
        EXPECT_EQ(barrier->GetHitsLeft(), fodder ? 2 : 3) << toucher;
        const struct {
            int hits;
            bool pending;
        } expected[] = {{1, false}, {1, true}};
        for (const auto& e : expected) {
            Step();
            EXPECT_EQ(barrier->GetHitsLeft(), fodder ? e.hits : 3) << toucher;
            EXPECT_EQ(barrier->IsDestroyPending(), fodder && e.pending) << toucher;
        }
        Step();
        EXPECT_EQ(Count("obj_barrier"), fodder ? 0 : 1) << toucher;
    }
}

}  // namespace
