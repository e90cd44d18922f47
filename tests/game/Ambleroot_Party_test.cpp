// The party on a real stage: characters (cells, reset pair, commands), the
// controller's input latch, movement against tiles and walls, formations,
// and the kinds' abilities.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Ambleroot_PartyMovement.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_object.h"
#include "Ambleroot_class_projectile.h"
#include "PartyStage.h"

namespace {

using Math::Vector2D;
using wt::TileAt;

using ps::kStart;
using ps::PartyTest;

// ---------------------------------------------------------------- characters

TEST_F(PartyTest, TheStartCollectsThePartyAndMovesToTheFirstCheckpoint) {
    StartParty(
        {},
        [](wt::Placer& p) {
            // No obj_character1: the list stays packed.
            ps::Member<class_character_lep>(p, "obj_character2", {300, 300});
        },
        kStart);
    ASSERT_EQ(controller->GetPartyCount(), 2);
    EXPECT_EQ(Member(0)->GetName(), "obj_character0");
    EXPECT_EQ(Member(1)->GetName(), "obj_character2");
    EXPECT_EQ(Member(1)->GetPartyIndex(), 1);
    EXPECT_TRUE(Member(1)->IsInParty());
    EXPECT_EQ(controller->GetPosition(), kStart);
    EXPECT_EQ(Member(1)->GetPosition(), Vector2D(kStart.x - 32.0f, kStart.y)) << "Horizontal, place 1";
    ASSERT_NE(Member(0)->GetBody(), nullptr);
    EXPECT_EQ(Member(0)->GetBody()->GetName(), "obj_character0_col");
    EXPECT_FALSE(Member(0)->GetBody()->GetVisible());
    EXPECT_EQ(Member(0)->GetBody()->GetPosition(), kStart) << "mounted: it follows the member";
    EXPECT_EQ(controller->GetKindOfMember(0), 0);
    EXPECT_EQ(controller->GetKindOfMember(1), 1);
    EXPECT_EQ(controller->GetKindOfMember(2), 6) << "no member has index 2";
    EXPECT_EQ(controller->GetFacing(), class_controller::kFaceDown);
    EXPECT_EQ(Find<class_camera>("obj_mainCamera")->GetTarget(), controller);
}

TEST_F(PartyTest, HotSpotCellsFollowTheOwnerRuleAndClamp) {
    // Two chunks side by side; the body straddles their edge.
    class_character* lone = nullptr;
    StartParty({}, [&](wt::Placer& p) {
        p.Chunk("tileMap1", {512, 0}, {{0, 12, 4}});
        lone = ps::Member<class_character>(p, "obj_lone", {505, 200});
    });
    Step();
    // Hot spots 0 and 2 (x 497) lie in tileMap0, cell 31; 1 and 3 (x 513)
    // in tileMap1, cell 0; hot spot 4 (x 505) in tileMap0.
    EXPECT_EQ(lone->GetHotSpotCell(0), Vector2D(31, 13));
    EXPECT_EQ(lone->GetHotSpotCell(1), Vector2D(0, 13));
    EXPECT_EQ(lone->GetHotSpotCell(3), Vector2D(0, 12));
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(31, 12));
    EXPECT_EQ(lone->GetTileMap()->GetName(), "tileMap0") << "the map of the last hot spot with a result";

    // Hot spots 0 and 2 stand exactly on tileMap1's left edge: not inside
    // it (strict), nor inside tileMap0, so they fall back to result 0
    // (tileMap0) and clamp to 31; hot spot 4 is inside tileMap1.
    lone->SetPosition(Vector2D(520, 200));
    Step(2);
    EXPECT_EQ(lone->GetHotSpotCell(0), Vector2D(31, 13));
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(0, 12));
    EXPECT_EQ(lone->GetTileUnderCentre(), 4) << "the map of hot spot 4, tileMap1: its cell (0, 12) is a hole";

    // Over tileMap1 alone: its one result is taken without the inside test.
    lone->SetPosition(Vector2D(530, 100));
    Step(2);
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(1, 6));

    // The chunk of its only result gone (F8): the cells stay, no crash.
    lone->SetPosition(Vector2D(600, 100));
    Step(2);
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(5, 6));
    Find<class_tilemap>("tileMap1")->Destroy();
    Step(3);
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(5, 6));
}

// The fall check reads the world cell under the body's centre from the
// chunk that holds it. With the centre on the seam x 512 the chunk-local
// reading took the first chunk of the body's results and clamped its cell
// 32 onto 31; whichever chunk came first, one row of each pair went wrong.
TEST_F(PartyTest, TheFallCheckReadsTheCentresCellFromTheChunkThatHoldsIt) {
    const struct {
        const char* what;
        std::vector<TileAt> first, second;  // tileMap0 at (0, 0), tileMap1 at (512, 0)
        Vector2D centre;
        int32_t tile;
    } rows[] = {
        {"on the seam, the hole east of it", {}, {{0, 12, 4}}, {512, 200}, 4},
        {"on the seam, the hole west of it", {{31, 12, 4}}, {}, {512, 200}, 17},
        {"a pixel west of the seam", {{31, 12, 4}}, {}, {511, 200}, 4},
        {"off both chunks", {}, {}, {1100, 200}, Ambleroot::GroundCells::kOutside},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        class_character* lone = nullptr;
        StartParty(row.first, [&](wt::Placer& p) {
            p.Chunk("tileMap1", {512, 0}, row.second);
            lone = ps::Member<class_character>(p, "obj_lone", row.centre);
        });
        Step();
        ASSERT_EQ(lone->GetBody()->GetPosition(), row.centre);
        EXPECT_EQ(lone->GetTileUnderCentre(), row.tile);
    }
}

TEST_F(PartyTest, ResetStaysUpForTwoUpdates) {
    StartParty({});
    class_character* gob = Member(0);
    gob->Reset();
    Step();
    EXPECT_TRUE(gob->IsResetRequested()) << "one update leaves it up";
    Step();
    EXPECT_FALSE(gob->IsResetRequested()) << "the second clears it";
}

TEST_F(PartyTest, CommandsMoveAndPlaceMembers) {
    StartParty({}, [](wt::Placer& p) {
        ps::Member<class_character_lep>(p, "obj_character1", {300, 300});
        ps::Member<class_character_golem>(p, "obj_character2", {300, 300});
        ps::Member<class_character_monkey>(p, "obj_character3", {300, 300});
    });
    const struct {
        const char* formation;
        Vector2D places[4];  // offsets from the controller by party index
    } rows[] = {
        {"Vertical", {{0, 0}, {0, -32}, {0, -64}, {0, -96}}},
        {"Cube", {{0, 0}, {0, -32}, {-32, -32}, {-32, 0}}},
        {"Horizontal", {{0, 0}, {-32, 0}, {-64, 0}, {-96, 0}}},
    };
    for (const auto& row : rows) {
        controller->SendCommand("ChangeFormation", row.formation, 4.0f);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Member(i)->GetPosition(), kStart + row.places[i]) << row.formation << " " << i;
        }
    }
    // Members move by the truncated distance; "Up" raises y.
    controller->SendCommand("Move", "Up", 1.9f);
    EXPECT_EQ(Member(0)->GetPositionY(), kStart.y + 1.0f);
    controller->SendCommand("Move", "Left", 2.0f);
    EXPECT_EQ(Member(0)->GetPositionX(), kStart.x - 2.0f);
    controller->SendCommand("Move", "up", 2.0f);
    EXPECT_EQ(Member(0)->GetPositionY(), kStart.y + 1.0f) << "other texts do nothing";
    controller->SendCommand("ChangeDirection", "Left", 0.0f);
    EXPECT_EQ(Member(2)->GetCurrentAnimationName(), "golem_idle_left");
    controller->SendCommand("ChangeDirection", "left", 0.0f);
    EXPECT_EQ(Member(2)->GetCurrentAnimationName(), "golem_idle_left");
}

TEST_F(PartyTest, ChangeDirectionBeforeTheStartShowsTheFirstAnimation) {
    // A waiting member numbered as a party member before its own start: the
    // controller turns it while its kind is still empty.
    class_character_lep* lep = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        ps::PartyPieces(p);
        controller = ps::Controller(p, kStart);
        lep = ps::Member<class_character_lep>(p, "obj_character0", kStart, true);
    });
    Start();
    EXPECT_EQ(lep->GetCurrentAnimationName(), "lep_idle_down");
    EXPECT_EQ(lep->GetKindName(), "lep");
}

// ---------------------------------------------------------------- input

TEST_F(PartyTest, ArrowsLatchByEdgesAndNothingStaysHeldThroughAPause) {
    StartParty({});
    MyGame& myGame = *game;
    // Right held: 2 px a frame.
    Hold(Input::KeyRight);
    Step(3);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 6.0f);
    EXPECT_EQ(Member(0)->GetPositionX(), kStart.x + 6.0f);
    EXPECT_EQ(controller->GetFacing(), class_controller::kFaceRight);
    // Held across a pause: must be pressed again.
    myGame.SetPaused(true);
    Step(2);
    EXPECT_EQ(controller->GetHeldDirections(), 0);
    myGame.SetPaused(false);
    Step(3);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 6.0f) << "still held, not pressed again";
    Hold(Input::KeyRight, false);
    Step();
    // Pressed and released inside a pause: nothing held afterwards.
    myGame.SetPaused(true);
    Hold(Input::KeyLeft);
    Step();
    Hold(Input::KeyLeft, false);
    Step();
    myGame.SetPaused(false);
    Step(3);
    EXPECT_EQ(controller->GetHeldDirections(), 0);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 6.0f);
    // Pressed again after the pause: it moves.
    Hold(Input::KeyLeft);
    Step(2);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 2.0f);
}

// An arrow pressed again in the update right after the one it went up in
// is held again: the party moves on at once.
TEST_F(PartyTest, AnArrowPressedAgainRightAfterItsReleaseMovesOn) {
    StartParty({});
    Hold(Input::KeyRight);
    Step(2);
    Hold(Input::KeyRight, false);
    Step();
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 4.0f);
    Hold(Input::KeyRight);
    Step(3);
    EXPECT_EQ(controller->GetHeldDirections(), class_controller::kRightBit);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 10.0f);
}

TEST_F(PartyTest, MoveOfAFractionMovesMembersByTheWholePart) {
    StartParty({});
    controller->SendCommand("Move", "Right", 1.9f);
    EXPECT_EQ(Member(0)->GetPositionX(), kStart.x + 1.0f);
}

// ---------------------------------------------------------------- tiles

TEST_F(PartyTest, TheTilesAheadLimitEachStep) {
    // The left edge hot spots (x - 8) stand 5 px right of the point 8 px
    // into cell 10 (168): 173 - 168 = 5, so left steps of 2, 2, 1, 0 reach
    // it; tile 3 (stops left) lies in cell 9 of both their rows.
    const Vector2D start(181.0f, 200.0f);
    StartParty({{9, 12, 3}, {9, 13, 3}}, nullptr, start);
    Hold(Input::KeyLeft);
    const float expected[] = {179, 177, 176, 176, 176};
    for (float x : expected) {
        Step();
        EXPECT_EQ(controller->GetPositionX(), x);
        EXPECT_EQ(Member(0)->GetPositionX(), x);
    }
    Hold(Input::KeyLeft, false);
    Step();
    // 2 px past the point: at rest, SettleOnGrid moves the party back.
    controller->SetPosition(Vector2D(174.0f, 200.0f));
    controller->SendCommand("ChangeFormation", "Horizontal", 1.0f);
    Step(3);
    EXPECT_EQ(controller->GetPositionX(), 176.0f);
    EXPECT_EQ(Member(0)->GetPositionX(), 176.0f);
}

// The party played by its arrows where the ground's chunks meet, at a
// chunk's cell (0, 0), at the map's edges and at convex corners with two
// arrows held: each hot spot reads the cell ahead from the chunk that holds
// it, a cell outside every chunk stops every way, and the second way's
// step starts where the first left the party. tileMap0 lies at (0, 0) with
// tile 3 (stops left) in its cells (31, 20-21) and a wall mass over cells
// x 20-23, y 20-23; tileMap1 at (512, 0) has tile 2 (stops right) in its
// column 0, rows 0-15.
TEST_F(PartyTest, TheArrowsStopAtSeamsTheMapsEdgesAndConvexCorners) {
    std::vector<wt::TileAt> tiles{{31, 20, 3}, {31, 21, 3}};
    for (int x = 20; x < 24; ++x)
        for (int y = 20; y < 24; ++y) {
            // The faces stop the way into them from the floor beside them;
            // the inner cells stop up only.
            const bool left = x == 20, right = x == 23, bottom = y == 20, top = y == 23;
            int tile = 0;
            if (bottom)
                tile = left ? 9 : right ? 10 : 0;
            else if (top)
                tile = left ? 12 : right ? 11 : 1;
            else if (left)
                tile = 2;
            else if (right)
                tile = 3;
            tiles.push_back({x, y, tile});
        }
    StartParty(tiles, [](wt::Placer& p) {
        std::vector<wt::TileAt> column;
        for (int y = 0; y < 16; ++y) column.push_back({0, y, 2});
        p.Chunk("tileMap1", {512, 0}, column);
    });
    const struct Case {
        const char* what;
        Vector2D start;
        std::vector<int32_t> keys;
        Vector2D end;
    } cases[] = {
        // Right hot spots from x 498 (cell 31): to 503, 7 px into it.
        {"right to the wall across the seam", {490, 200}, {Input::KeyRight}, {495, 200}},
        // Left hot spots from x 522 (tileMap1's cell 0): to 520.
        {"left to the wall back across the seam", {530, 328}, {Input::KeyLeft}, {528, 328}},
        // Hot spots (12, 24) and (12, 8): cells (0, 1) and (0, 0); beyond
        // them no chunk.
        {"left at the chunk's cell (0, 0)", {20, 16}, {Input::KeyLeft}, {16, 16}},
        {"down at the chunk's cell (0, 0)", {16, 20}, {Input::KeyDown}, {16, 16}},
        {"up at the map's top edge", {200, 490}, {Input::KeyUp}, {200, 495}},
        {"right at the map's far edge", {1000, 200}, {Input::KeyRight}, {1007, 200}},
        // From below and right of the mass's corner cell (23, 20), up and
        // left: the party stops 7 px into row 19 and slides on under it.
        {"up and left under a convex corner", {392, 300}, {Input::KeyUp, Input::KeyLeft}, {352, 303}},
        // From above and right of its corner (23, 23), left and down: back
        // up to 8 px into row 24 and on over it.
        {"left and down over a convex corner", {392, 396}, {Input::KeyLeft, Input::KeyDown}, {352, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        controller->SetPosition(c.start);
        controller->SendCommand("ChangeFormation", "Horizontal", 1.0f);
        Step(2);
        for (int32_t key : c.keys) Hold(key);
        for (int frame = 0; frame < 20; ++frame) {
            Step();
            // No hot spot ever stands in a cell of the mass.
            for (int32_t way = 0; way < 4; ++way) {
                Vector2D spots[2];
                ASSERT_TRUE(Member(0)->GetEdgeHotSpots(spots, 0, way));
                for (const Vector2D& p : spots) {
                    const int cx = Ambleroot::WorldCell(p.x), cy = Ambleroot::WorldCell(p.y);
                    ASSERT_FALSE(cx >= 20 && cx < 24 && cy >= 20 && cy < 24)
                        << "frame " << frame << " at " << cx << "," << cy;
                }
            }
        }
        EXPECT_EQ(controller->GetPosition(), c.end);
        EXPECT_EQ(Member(0)->GetPosition(), c.end);
        for (int32_t key : c.keys) Hold(key, false);
        Step();
    }
}

// With no chunk in the layer at all the party moves freely.
TEST_F(PartyTest, WithoutAnyChunkTheWayIsFree) {
    StartParty({});
    Find<class_tilemap>("tileMap0")->Destroy();
    Step();
    for (int32_t d = 0; d < 4; ++d) EXPECT_EQ(controller->GetFreeDistance(d), 8.0f) << d;
}

TEST_F(PartyTest, TheChunkOfThePartyGoneLeavesTheWayFree) {
    StartParty({{14, 12, 2}, {14, 13, 2}});
    // Right hot spots at x 208, cell 13, tile 2 beyond: (208 + 7) - 208.
    EXPECT_EQ(controller->GetFreeDistance(class_controller::kMoveRight), 7.0f);
    Find<class_tilemap>("tileMap0")->Destroy();
    Step();
    EXPECT_EQ(controller->GetFreeDistance(class_controller::kMoveRight), 8.0f);
}

// The stage's ground view follows the chunks that start and end while the
// stage runs. tileMap0 at (0, 0) has tile 3 in its cell (20, 5); tileMap1,
// added at (256, 0), overlaps it and has holes (4) in its cells (4, 5) (world
// cell 20) and (24, 5) (world cell 40); tileMap2, added at (1032, 0), off the
// cell grid, has tile 2 in its cell (0, 5), which holds world cell 64's
// centre (1032) but not cell 63's (1016).
TEST_F(PartyTest, TheGroundFollowsTheChunksThatStartAndEnd) {
    StartParty({{20, 5, 3}});
    const auto tileAt = [&](int32_t x, int32_t y) { return Ambleroot::GroundOf(controller->GetLayer()).TileAt(x, y); };
    constexpr int32_t kOutside = Ambleroot::GroundCells::kOutside;
    EXPECT_EQ(tileAt(20, 5), 3);
    EXPECT_EQ(tileAt(40, 5), kOutside);

    wt::Placer placer(*controller->GetLayer());
    placer.Chunk("tileMap1", {256, 0}, {{4, 5, 4}, {24, 5, 4}});
    placer.Chunk("tileMap2", {1032, 0}, {{0, 5, 2}});
    EXPECT_EQ(tileAt(40, 5), kOutside) << "not started yet";
    Step();
    const struct {
        int32_t x, y, tile;
    } added[] = {{20, 5, 3}, {40, 5, 4}, {47, 5, 17}, {48, 5, kOutside}, {63, 5, kOutside}, {64, 5, 2}, {65, 5, 17}};
    for (const auto& cell : added) EXPECT_EQ(tileAt(cell.x, cell.y), cell.tile) << cell.x << "," << cell.y;

    Find<class_tilemap>("tileMap0")->Destroy();
    Step();
    EXPECT_EQ(tileAt(20, 5), 4) << "tileMap1 holds the cell now";
    EXPECT_EQ(tileAt(5, 5), kOutside);
    EXPECT_EQ(tileAt(40, 5), 4);
}

TEST_F(PartyTest, EightMembersFitTheEdgeList) {
    // Eight members in a row to the left of (400, 200): the last stands at
    // 176, its left hot spots (168) right on the point 8 px into cell 10,
    // with tile 3 beyond: only its entries (14 and 15) stop the party.
    const Vector2D start(400.0f, 200.0f);
    StartParty(
        {{9, 12, 3}, {9, 13, 3}},
        [](wt::Placer& p) {
            ps::Member<class_character_lep>(p, "obj_character1", {300, 300});
            ps::Member<class_character_golem>(p, "obj_character2", {300, 300});
            ps::Member<class_character_monkey>(p, "obj_character3", {300, 300});
            for (int k = 4; k < 8; ++k)
                ps::Member<class_character_gob>(p, "obj_character" + std::to_string(k), {300, 300});
        },
        start);
    ASSERT_EQ(controller->GetPartyCount(), 8);
    EXPECT_EQ(Member(7)->GetPositionX(), 176.0f);
    EXPECT_EQ(controller->GetFreeDistance(class_controller::kMoveLeft), 0.0f);
    EXPECT_EQ(controller->GetFreeDistance(class_controller::kMoveRight), 8.0f);
    EXPECT_EQ(controller->GetFreeDistance(class_controller::kMoveUp), 8.0f);
}

// ---------------------------------------------------------------- walls

TEST_F(PartyTest, AFenceOnTheRightBlocksOnlyRight) {
    // The fence's left edge (code 103) at x 226; the body's right edge at
    // x + 16.
    StartParty({}, [](wt::Placer& p) { p.Sprite<Orvane::Sprite>(ps::kFenceActor, "obj_fence", {240, 200}); });
    Hold(Input::KeyRight);
    Step(12);
    EXPECT_LE(controller->GetPositionX(), 210.0f);
    EXPECT_TRUE(controller->GetBlockedDirections() & class_controller::kRightBit);
    const float stopped = controller->GetPositionX();
    Step(3);
    EXPECT_EQ(controller->GetPositionX(), stopped);
    Hold(Input::KeyRight, false);
    Hold(Input::KeyUp);
    Step(3);
    EXPECT_GT(controller->GetPositionY(), kStart.y) << "up still works";
    // No contact: the saved position followed to where the update began.
    EXPECT_EQ(controller->GetSavedPosition(), Vector2D(stopped, controller->GetPositionY() - 2.0f));
}

// The gob held down toward an open level door (222, 170) whose west leaf
// (x 190-198, top at y 174) lies under the west 14 px of its lower side: it
// is eased east into the gap, at most 2 px a frame, to x 215, and goes
// through. A fence or a boulder beside it on that side leaves it where it
// stands; so does a wall tile ahead of its hot spots, which the ground lets
// them enter 7 px, short of the gap: an ease cut short gains nothing. A
// shut door is no doorway. The party never steps back to where it stood
// two frames before.
TEST_F(PartyTest, AnEaseIntoADoorwayStopsAtABodyOrAWall) {
    const struct Case {
        const char* what;
        int doorFrame;
        std::vector<TileAt> tiles;
        int32_t bodyActor;  // -1: none; beside the party at (232, 200)
        float endX;
        bool through;  // below the leaves (y 141) by the member's half
    } cases[] = {
        {"nothing beside", 1, {}, -1, 215, true},
        {"a fence beside", 1, {}, ps::kFenceActor, 200, false},
        {"a boulder beside", 1, {}, ps::kBoulderActor, 200, false},
        {"a wall tile ahead of the east hot spots", 1, {{14, 12, Ambleroot::kWallRightTile}}, -1, 200, false},
        {"the door shut", 0, {}, -1, 200, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartParty(c.tiles, [&](wt::Placer& p) {
            p.Sprite<Orvane::Sprite>(ps::kHorizontalDoorActor, "obj_door", {222, 170})
                ->SetCurrentFrameIndex(c.doorFrame);
            if (c.bodyActor >= 0) p.Sprite<Orvane::Sprite>(c.bodyActor, "obj_body", {232, 200});
        });
        Hold(Input::KeyDown);
        std::vector<Vector2D> seen{controller->GetPosition()};
        for (int frame = 0; frame < 60; ++frame) {
            Step();
            seen.push_back(controller->GetPosition());
        }
        Hold(Input::KeyDown, false);
        EXPECT_EQ(controller->GetPositionX(), c.endX);
        EXPECT_EQ(controller->GetPositionY() < 141 - 16, c.through) << controller->GetPositionY();
        int returns = 0;
        for (std::size_t i = 2; i < seen.size(); ++i) returns += seen[i] == seen[i - 2] && seen[i] != seen[i - 1];
        EXPECT_LE(returns, c.doorFrame == 0 ? 1 : 0) << "a shut door is met once, as every wall";
        if (!c.through) EXPECT_EQ(seen.back(), seen[seen.size() - 20]) << "still moving";
        game.Reset();
    }
}

// A step met only at an open door's leaf is undone but not refused; one met
// at a wall is refused while its arrow is held. The gob at (213, 191), its
// box (x 197-229, y 175-207) a pixel over the inner end of the open door's
// west leaf (x 190-198, top at y 174) and a pixel above it, is held
// Right+Down with a fence a pixel east of it (its left side at x 230, y
// 154-246): the fence keeps the ease out and meets the Right step, and the
// Down step, read from where Right leaves the gob (clear of the leaf), makes
// the frame's move a diagonal whose box corner crosses the leaf's corner
// (198, 174). The fence refuses Right; Down is asked again, read ahead from
// where the gob stands (a pixel above the leaf: no step). Without the door,
// a fence whose top-left corner stands at (230, 174) meets the same
// diagonal at that corner: it refuses Down as well. Either way the gob
// stands where it started.
TEST_F(PartyTest, AStepMetAtALeafsCornerIsAskedAgainAndAWallsIsRefused) {
    const Vector2D start(213, 191);
    const struct Case {
        const char* what;
        bool door;
        Vector2D fence;
        uint8_t refused;
    } cases[] = {
        {"the leaf's corner, a fence beside", true, {244, 200}, class_controller::kRightBit},
        {"a fence's corner", false, {244, 128}, class_controller::kRightBit | class_controller::kDownBit},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StartParty(
            {},
            [&](wt::Placer& p) {
                if (c.door)
                    p.Sprite<Orvane::Sprite>(ps::kHorizontalDoorActor, "obj_door", {222, 170})->SetCurrentFrameIndex(1);
                p.Sprite<Orvane::Sprite>(ps::kFenceActor, "obj_body", c.fence);
            },
            start);
        Hold(Input::KeyRight);
        Hold(Input::KeyDown);
        for (int frame = 0; frame < 10; ++frame) Step();
        EXPECT_EQ(controller->GetBlockedDirections(), c.refused);
        Hold(Input::KeyRight, false);
        Hold(Input::KeyDown, false);
        Step();
        EXPECT_EQ(controller->GetPosition(), start);
        game.Reset();
    }
}

TEST_F(PartyTest, AGolemPushReleasesTheWay) {
    class_movableObject* boulder = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        ps::PartyPieces(p);
        ps::Checkpoint(p, "obj_checkpoint0", kStart, true);
        ps::Member<class_character_golem>(p, "obj_character0", kStart);
        boulder = p.Sprite<class_movableObject>(ps::kBoulderActor, "obj_boulder1", {248, 200});
        controller = ps::Controller(p, kStart);
    });
    Start();
    Step();
    Hold(Input::KeyRight);
    Step(40);
    EXPECT_GE(boulder->GetPositionX(), 264.0f) << "dragged a cell at least";
    EXPECT_GT(controller->GetPositionX(), 220.0f) << "the party walks on behind it";
    const std::vector<std::string> sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "rock_drag.ogg"), sounds.end());
}

// ---------------------------------------------------------------- formations

class FormationTest : public PartyTest {
protected:
    void StartThree(const wt::PlaceFunction& more = nullptr, bool four = false) {
        ps::InstallHud();
        StartParty({}, [=](wt::Placer& p) {
            ps::Member<class_character_lep>(p, "obj_character1", {300, 300});
            ps::Member<class_character_golem>(p, "obj_character2", {300, 300});
            if (four) ps::Member<class_character_monkey>(p, "obj_character3", {300, 300});
            if (more) more(p);
        });
    }
    void Press(int32_t key) {
        Hold(key);
        Step();
    }
    void Release(int32_t key) {
        Hold(key, false);
        Step();
    }
};

TEST_F(FormationTest, KeysChooseAndApplyFormations) {
    StartThree();
    Press(Input::KeyQ);
    EXPECT_EQ(controller->GetPendingFormation(), "Horizontal");
    Press(Input::KeyE);
    EXPECT_EQ(controller->GetPendingFormation(), "Horizontal") << "one pending at a time";
    Release(Input::KeyE);
    EXPECT_EQ(controller->GetPendingFormation(), "Horizontal") << "releasing E changes nothing";
    Release(Input::KeyQ);
    EXPECT_EQ(controller->GetPendingFormation(), "");
    EXPECT_EQ(controller->GetFormation(), class_controller::kHorizontal);

    Press(Input::KeyW);
    EXPECT_EQ(controller->GetPendingFormation(), "") << "Cube needs four";
    Release(Input::KeyW);

    Press(Input::KeyE);
    Release(Input::KeyE);
    EXPECT_EQ(controller->GetFormation(), class_controller::kVertical);
    EXPECT_EQ(Member(2)->GetPosition(), Vector2D(kStart.x, kStart.y - 64.0f));

    // R rotates: indices 0, 1, 2 become 1, 2, 0, placed again at once.
    Press(Input::KeyR);
    Release(Input::KeyR);
    EXPECT_EQ(Member(0)->GetPartyIndex(), 1);
    EXPECT_EQ(Member(1)->GetPartyIndex(), 2);
    EXPECT_EQ(Member(2)->GetPartyIndex(), 0);
    EXPECT_EQ(Member(2)->GetPosition(), kStart);
    EXPECT_EQ(controller->GetKindOfMember(0), 2) << "the golem leads";
}

TEST_F(FormationTest, DoorsBlockAFormationOnlyWhenClosed) {
    // A vertical door below the party whose closed rectangle (x 215..223)
    // overlaps the vertical probe's (x 184..216, y 120..216, for three);
    // open (frame 1) its leaves stand right of it (x 218..251).
    Orvane::Sprite* door = nullptr;
    StartThree([&](wt::Placer& p) { door = p.Sprite<Orvane::Sprite>(ps::kVerticalDoorActor, "obj_door", {222, 150}); });
    EXPECT_FALSE(controller->CanFormationFit(class_controller::kVertical)) << "closed";
    EXPECT_TRUE(controller->CanFormationFit(class_controller::kHorizontal));
    door->SetCurrentFrameIndex(1);
    Step();
    EXPECT_TRUE(controller->CanFormationFit(class_controller::kVertical)) << "open";
    door->SetCurrentFrameIndex(0);
    Step();
    Press(Input::KeyE);
    Release(Input::KeyE);
    EXPECT_EQ(controller->GetFormation(), class_controller::kHorizontal) << "did not fit: the old formation stays";
    EXPECT_EQ(controller->GetPendingFormation(), "");
}

TEST_F(FormationTest, AWallCodedCellUnderTheProbeRefusesTheFormation) {
    StartParty({{11, 7, 103}}, [](wt::Placer& p) {
        ps::Member<class_character_lep>(p, "obj_character1", {300, 300});
        ps::Member<class_character_golem>(p, "obj_character2", {300, 300});
    });
    // The vertical probe for three covers x 184..216, y 120..216; its
    // rectangle's corner (184, 120) lies in cell (11, 7).
    Step(2);
    EXPECT_FALSE(controller->CanFormationFit(class_controller::kVertical));
    EXPECT_TRUE(controller->CanFormationFit(class_controller::kHorizontal));
}

TEST_F(FormationTest, ProbesByFormationAndCount) {
    StartThree();
    EXPECT_EQ(controller->GetFormationProbe(class_controller::kCube, 3)->GetName(), "obj_col_cube");
    EXPECT_EQ(controller->GetFormationProbe(class_controller::kHorizontal, 5), Member(0)->GetBody());
    EXPECT_EQ(controller->GetFormationProbe(class_controller::kVertical, 3)->GetName(), "obj_col_vertical3");
    EXPECT_EQ(controller->GetFormationProbe(class_controller::kVertical, 1), Member(0)->GetBody());
    EXPECT_EQ(controller->GetPartyBody()->GetName(), "obj_col_horizontal3");
    // Centred on the ground of three: 32 px to the left of the controller.
    EXPECT_EQ(controller->GetPartyBody()->GetPosition(), Vector2D(kStart.x - 32.0f, kStart.y));
    EXPECT_EQ(Find<Orvane::Sprite>("obj_col_vertical3")->GetPosition(), Vector2D(kStart.x, kStart.y - 32.0f));
    EXPECT_EQ(Find<Orvane::Sprite>("obj_col_cube")->GetPosition(), Vector2D(kStart.x - 16.0f, kStart.y - 16.0f));
}

// ---------------------------------------------------------------- HUD

TEST_F(FormationTest, TheHudShowsKindsAndPreviewsTheFormation) {
    StartThree([](wt::Placer& p) { p.Sprite<Orvane::Sprite>(ps::kFenceActor, "obj_fence", {200, 120}); });
    auto sprite = [&](const char* name) { return Find<Orvane::Sprite>(name); };
    EXPECT_EQ(sprite("uiLead")->GetCurrentFrameIndex(), 0);
    EXPECT_EQ(sprite("uiFol1")->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(sprite("uiFol2")->GetCurrentFrameIndex(), 2);
    EXPECT_TRUE(sprite("uiFol2")->GetVisible());
    EXPECT_FALSE(sprite("uiFol3")->GetVisible()) << "no fourth member";
    for (const char* box : {"boxONE", "boxTWO", "boxTRE", "boxFOR"}) EXPECT_FALSE(sprite(box)->GetVisible()) << box;

    const struct {
        int32_t key;
        Vector2D places[4];
        int frame;  // 1: does not fit (the fence lies below the party)
    } rows[] = {
        {Input::KeyQ, {{0, 0}, {-32, 0}, {-64, 0}, {-96, 0}}, 0},
        {Input::KeyE, {{0, 0}, {0, -32}, {0, -64}, {0, -96}}, 1},
    };
    for (const auto& row : rows) {
        Press(row.key);
        const char* boxes[] = {"boxONE", "boxTWO", "boxTRE", "boxFOR"};
        for (int b = 0; b < 3; ++b) {
            EXPECT_EQ(sprite(boxes[b])->GetPosition(), controller->GetPosition() + row.places[b]) << b;
            EXPECT_TRUE(sprite(boxes[b])->GetVisible()) << b;
            EXPECT_EQ(sprite(boxes[b])->GetCurrentFrameIndex(), row.frame) << b;
        }
        EXPECT_FALSE(sprite("boxFOR")->GetVisible()) << "three members";
        Release(row.key);
        Step();
        EXPECT_FALSE(sprite("boxONE")->GetVisible());
    }
}

TEST_F(FormationTest, CubePreviewWithFourMembers) {
    StartThree(nullptr, true);
    Press(Input::KeyW);
    const Vector2D places[] = {{0, 0}, {-32, 0}, {0, -32}, {-32, -32}};
    const char* boxes[] = {"boxONE", "boxTWO", "boxTRE", "boxFOR"};
    for (int b = 0; b < 4; ++b) {
        EXPECT_EQ(Find<Orvane::Sprite>(boxes[b])->GetPosition(), kStart + places[b]) << b;
        EXPECT_TRUE(Find<Orvane::Sprite>(boxes[b])->GetVisible()) << b;
    }
    EXPECT_EQ(Find<Orvane::Sprite>("uiFol3")->GetCurrentFrameIndex(), 3);
    Release(Input::KeyW);
    EXPECT_EQ(controller->GetFormation(), class_controller::kCube);
    EXPECT_EQ(Member(2)->GetPosition(), Vector2D(kStart.x - 32.0f, kStart.y - 32.0f));
}

}  // namespace
