// The party's movement rule over a ground of world cells: each hot spot's
// cell ahead read from the chunk that holds it, across seams and at a
// chunk's cell (0, 0); no way off the map; two arrows at a convex corner;
// a formation's ground across a seam.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "Ambleroot_Codes.h"
#include "Ambleroot_PartyMovement.h"

namespace {

using Ambleroot::GroundCells;
using Math::Vector2D;

// Chunks of 32 x 32 floor cells at given corners, with tiles set by world
// cell; a wall tile carries its wall code as the game's banks do.
class TestGround : public GroundCells {
public:
    explicit TestGround(std::vector<std::pair<int, int>> corners) : corners_(std::move(corners)) {}
    TestGround& Set(int cellX, int cellY, int tile) {
        tiles_[{cellX, cellY}] = tile;
        return *this;
    }
    int32_t TileAt(int32_t cellX, int32_t cellY) const override {
        bool inside = false;
        for (const auto& c : corners_)
            inside = inside || (cellX >= c.first / 16 && cellX < c.first / 16 + 32 && cellY >= c.second / 16 &&
                                cellY < c.second / 16 + 32);
        if (!inside) return kOutside;
        const auto t = tiles_.find({cellX, cellY});
        return t == tiles_.end() ? Ambleroot::kFloorTile : t->second;
    }
    int32_t CodeAt(int32_t cellX, int32_t cellY) const override {
        static const std::map<int, int> codes{{0, 101}, {1, 102},  {2, 103},  {3, 104},
                                              {9, 106}, {10, 107}, {11, 108}, {12, 109}};
        const auto code = codes.find(TileAt(cellX, cellY));
        return code == codes.end() ? 0 : code->second;
    }
    bool IsEmpty() const override { return corners_.empty(); }

private:
    std::vector<std::pair<int, int>> corners_;
    std::map<std::pair<int, int>, int> tiles_;
};

float FreeOf(const GroundCells& ground, std::vector<Vector2D> centres, int32_t way) {
    return Ambleroot::GroundWays(ground).Free(centres.data(), static_cast<int32_t>(centres.size()), way);
}

constexpr int32_t kLeft = Ambleroot::kWayLeft, kRight = Ambleroot::kWayRight, kUp = Ambleroot::kWayUp,
                  kDown = Ambleroot::kWayDown;

}  // namespace

// Each case: the ground, the members' centres, a way and the distance the
// rule answers. Chunks A (0, 0) and B (512, 0) meet at the seam x 512; C
// (0, -512) lies below A.
TEST(PartyMovement, EachHotSpotReadsTheCellAheadFromTheChunkThatHoldsIt) {
    const TestGround seam = TestGround({{0, 0}, {512, 0}})
                                .Set(32, 12, Ambleroot::kWallRightTile)  // B's column 0: stops right
                                .Set(31, 20, Ambleroot::kWallLeftTile)   // A's column 31: stops left
                                .Set(33, 5, Ambleroot::kWallUpTile);     // B, inside a wall: stops up only
    const TestGround stacked = TestGround({{0, 0}, {0, -512}}).Set(1, -1, Ambleroot::kWallRightTile);
    const TestGround lone = TestGround({{0, 0}});
    const TestGround none = TestGround({});
    const struct Case {
        const char* what;
        const TestGround& ground;
        std::vector<Vector2D> centres;
        int32_t way;
        float distance;
    } cases[] = {
        // Hot spots at x 498, cell 31 of A; the cell ahead is B's column 0.
        {"across the seam into the next chunk", seam, {{490, 200}}, kRight, 5},
        // Hot spots at x 522 in B's column 0; the cell ahead is A's column 31.
        {"back across the seam into the first chunk", seam, {{530, 328}}, kLeft, 2},
        {"a wall tile that stops another way", seam, {{514, 72}}, kRight, 8},
        {"the same wall tile from below", seam, {{536, 60}}, kUp, 7 - 4},
        // The first hot spot stands in cell (0, 0); the second's cell ahead,
        // in C, stops right.
        {"past a hot spot in cell (0, 0)", stacked, {{-4, 4}}, kRight, 3},
        // The cell ahead lies in no chunk.
        {"off the map's left edge", lone, {{20, 200}}, kLeft, 4},
        {"off the map's bottom edge", lone, {{200, 19}}, kDown, 3},
        {"off the map's far corner, already past the point", lone, {{500, 500}}, kRight, -5},
        {"open floor", lone, {{200, 200}}, kUp, 8},
        // Every member's hot spots: the second's cell ahead stops the line.
        {"every member of a line", seam, {{530, 200}, {498, 200}, {466, 200}}, kRight, -3},
        {"no chunk at all", none, {{20, 20}}, kLeft, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(FreeOf(c.ground, c.centres, c.way), c.distance);
    }
}

// A party held toward a convex corner with two arrows never carries a hot
// spot into a cell that stops the way it entered: the second way's step
// starts from where the first left the hot spots.
TEST(PartyMovement, TwoArrowsAtAConvexCornerKeepEveryHotSpotOutOfTheWall) {
    // A wall mass over cells x 0-9, y 10-31: its corner cell (9, 10) stops
    // left and up, its right face left, its bottom face and inner cells up.
    // The party starts below and right of the corner and is held up and
    // left for 100 frames.
    TestGround ground({{0, 0}});
    for (int x = 0; x < 10; ++x)
        for (int y = 10; y < 32; ++y) {
            const int tile = x != 9    ? Ambleroot::kWallUpTile
                             : y == 10 ? Ambleroot::kWallLeftUpTile
                                       : Ambleroot::kWallLeftTile;
            ground.Set(x, y, tile);
        }
    const Ambleroot::GroundWays ways(ground);
    const uint8_t upLeft = (1u << kUp) | (1u << kLeft);
    for (float startX = 168; startX <= 180; startX += 1)
        for (float startY = 148; startY >= 136; startY -= 1) {
            SCOPED_TRACE("from " + std::to_string(startX) + "," + std::to_string(startY));
            Vector2D centre(startX, startY);
            for (int frame = 0; frame < 100; ++frame) {
                float steps[4];
                Ambleroot::StepOverGround(ways, &centre, 1, upLeft, 2.0f, 2.0f, steps);
                for (int32_t way = kLeft; way <= kDown; ++way) {
                    Vector2D spots[2];
                    Ambleroot::EdgeHotSpots(centre, way, spots);
                    for (const Vector2D& p : spots) {
                        const int32_t tile = ground.TileAt(Ambleroot::WorldCell(p.x), Ambleroot::WorldCell(p.y));
                        ASSERT_NE(tile, Ambleroot::kWallLeftUpTile) << "frame " << frame;
                        ASSERT_NE(tile, Ambleroot::kWallLeftTile) << "frame " << frame;
                        ASSERT_NE(tile, Ambleroot::kWallUpTile) << "frame " << frame;
                    }
                }
            }
            // Up along the mass's right face, 8 px into the cell beside it, or
            // (past the corner's cell first) left under the mass to the map's
            // edge.
            EXPECT_TRUE(centre == Vector2D(176, startY + 200) || centre == Vector2D(16, 143))
                << centre.x << "," << centre.y;
        }
}

// The ground under a formation's box is read from every chunk it lies on,
// and a box whose side lies on a cell's edge takes the cell beyond it.
TEST(PartyMovement, AFormationsGroundIsReadAcrossASeam) {
    const TestGround ground = TestGround({{0, 0}, {512, 0}}).Set(33, 12, Ambleroot::kWallDownTile);
    const struct {
        const char* what;
        float left, bottom, right, top;
        bool takes;
    } cases[] = {
        {"a wall cell in the second chunk", 400, 184, 536, 216, false},
        {"all floor in the first chunk", 400, 184, 512, 216, true},
        {"the right side on the wall cell's edge", 400, 184, 528, 216, false},
        {"beside the wall cell", 400, 208, 544, 240, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Ambleroot::GroundTakesFormation(ground, c.left, c.bottom, c.right, c.top), c.takes);
    }
}

// A party held down toward an open level door: the leaves' top edges (x
// 528-536 and 584-592 at y 200, the door's middle at x 560) face its way
// through; a member (32 px) fits the 48 px gap within 8 px of the middle.
// The ease takes it sideways, at most 2 px a frame, to a pixel clear of a
// leaf's end, when the step down meets only leaves that each cover less
// than half of the member's lower side, its centre on the door's middle
// side of the leaf's outer end, and the spot it comes to is free of the
// leaves. A big door's 16 px leaf (x 512-528, middle 600) under half the
// side or more stands the party, as a wall does.
TEST(PartyMovement, APartyOffAnOpenDoorwaysMiddleIsEasedIntoTheGap) {
    const auto doorway = [](float x0, float x1, float middle) {
        Ambleroot::WallEdge e;
        e.x0 = x0, e.x1 = x1, e.y0 = e.y1 = 200, e.way = kDown, e.doorway = true, e.middle = middle;
        return e;
    };
    const std::vector<Ambleroot::WallEdge> door = {doorway(528, 536, 560), doorway(584, 592, 560)};
    const std::vector<Ambleroot::WallEdge> wide = {doorway(512, 528, 600)};
    // A gap of 30 px, narrower than a member.
    const std::vector<Ambleroot::WallEdge> narrow = {doorway(528, 536, 551), doorway(566, 574, 551)};
    Ambleroot::WallEdge fence = door[0];
    fence.doorway = false;
    const struct Case {
        const char* what;
        const std::vector<Ambleroot::WallEdge> edges;
        std::vector<Vector2D> centres;
        int32_t way;  // of the ease; -1 none
        float distance;
    } cases[] = {
        {"2 px over the west leaf's end: east, 2 of 3 px", door, {{550, 217}}, kRight, 2},
        {"the last pixel", door, {{552, 217}}, kRight, 1},
        {"clear of the leaves", door, {{553, 217}}, -1, 0},
        {"the leaf 4 px below, out of this step's reach", door, {{550, 220}}, -1, 0},
        {"7 px over the east leaf's end: west", door, {{575, 217}}, kLeft, 2},
        {"the 8 px leaf under the member's centre, a quarter of its side: east", door, {{532, 217}}, kRight, 2},
        {"the centre on the leaf's outer end", door, {{528, 217}}, kRight, 2},
        {"the centre past the leaf's outer end, away from the middle", door, {{527, 217}}, -1, 0},
        {"over the leaf's outer end, away from the middle", door, {{515, 217}}, -1, 0},
        {"the whole 16 px leaf under the side", wide, {{520, 217}}, -1, 0},
        {"half the side on the 16 px leaf", wide, {{528, 217}}, -1, 0},
        {"15 px of the side on the 16 px leaf", wide, {{529, 217}}, kRight, 2},
        {"a gap narrower than the member", narrow, {{545, 217}}, -1, 0},
        {"two members each over a leaf's end", door, {{575, 217}, {543, 217}}, -1, 0},
        {"an edge that is no doorway", {fence}, {{550, 217}}, -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Ambleroot::Ease ease = Ambleroot::EaseIntoDoorway(
            Ambleroot::GroundWays(TestGround({})), c.centres.data(), static_cast<int32_t>(c.centres.size()), kDown,
            c.edges.data(), static_cast<int32_t>(c.edges.size()), 2.0f, 2.0f, 16.0f, 16.0f);
        EXPECT_EQ(ease.way, c.way);
        if (c.way >= 0) {
            EXPECT_EQ(ease.distance, c.distance);
        }
    }
}

// A shut door's box as the movement reads it: faces at x 601 and 609 (an
// upright door), ends at y 656 and 720 between them. A party held up along
// the wall onto the lower end, less than half of its upper side on it, is
// eased off the end on its centre's side until its side is a pixel clear;
// a big door's 16 px end under half the side or more stands it. The same
// door open east: its lower leaf's lower side (x 604-637, y 656), a door
// end too, eases a party 3 px under its hinge end west. The side, grown
// by a margin (an arrow across held), meets an end a pixel off it, not one
// 3 px off. No ease is taken where a wall stops the way at the spot it
// would end at. A step comes up to a face (the touch opens the door) and is
// not taken onto an end, as onto a leaf.
TEST(PartyMovement, AShutDoorsEndEasesThePartyOffAndItsFaceIsMetTouching) {
    const auto box = [](float x0, float y0, float x1, float y1) {
        std::vector<Ambleroot::WallEdge> e(4);
        e[0] = {x0, y0, x0, y1, kRight}, e[1] = {x1, y0, x1, y1, kLeft};
        e[2] = {x0, y0, x1, y0, kUp}, e[3] = {x0, y1, x1, y1, kDown};
        e[0].doorFace = e[1].doorFace = true;
        e[2].doorEnd = e[3].doorEnd = true;
        return e;
    };
    const std::vector<Ambleroot::WallEdge> door = box(601, 656, 609, 720), big = box(595, 656, 611, 784);
    Ambleroot::WallEdge leafEnd{604, 656, 637, 656, kUp};
    leafEnd.doorEnd = true;
    const std::vector<Ambleroot::WallEdge> leaf = {leafEnd};
    const TestGround open({{512, 512}});
    // Cell (36, 41), x 576-592 and y 656-672, stops a move up into it.
    TestGround wall = open;
    wall.Set(36, 41, Ambleroot::kWallUpTile);
    const struct Case {
        const char* what;
        const std::vector<Ambleroot::WallEdge>& edges;
        Vector2D centre;
        float margin;
        int32_t way;  // of the ease; -1 none
        float distance;
        const TestGround& ground;
    } eases[] = {
        {"6 px over the end from the west: west, 2 of 7 px", door, {591, 640}, 0, kLeft, 2, open},
        {"the last pixel, the side on the end's corner", door, {585, 640}, 0, kLeft, 1, open},
        {"beside the end", door, {584, 640}, 0, -1, 0, open},
        {"6 px over the end from the east: east", door, {619, 640}, 0, kRight, 2, open},
        {"the end 5 px above, out of this step's reach", door, {591, 635}, 0, -1, 0, open},
        {"the whole 16 px end under the side", big, {603, 640}, 0, -1, 0, open},
        {"15 px of the side on the 16 px end", big, {580, 640}, 0, kLeft, 2, open},
        {"a pixel beside the end, with no margin", door, {584, 640}, 0, -1, 0, open},
        {"a pixel beside the end, the side grown by 2", door, {584, 640}, 2, kLeft, 2, open},
        {"3 px beside the end, the side grown by 2", door, {582, 640}, 2, -1, 0, open},
        {"3 px of the side under an open leaf's hinge end: west", leaf, {591, 640}, 0, kLeft, 2, open},
        {"the leaf's end 4 px under the side's middle: west", leaf, {604, 640}, 0, -1, 0, open},
        {"the ground stops the way where the ease would end", door, {591, 640}, 0, -1, 0, wall},
    };
    for (const Case& c : eases) {
        SCOPED_TRACE(c.what);
        const Ambleroot::Ease ease =
            Ambleroot::EaseIntoDoorway(Ambleroot::GroundWays(c.ground), &c.centre, 1, kUp, c.edges.data(),
                                       static_cast<int32_t>(c.edges.size()), 2, 2, 16, 16, c.margin);
        EXPECT_EQ(ease.way, c.way);
        if (c.way >= 0) {
            EXPECT_EQ(ease.distance, c.distance);
        }
    }
    const Ambleroot::GroundWays ground(open);
    const Ambleroot::WalledWays walled(ground, door.data(), static_cast<int32_t>(door.size()), 2, 2, 16, 16);
    const struct Step {
        const char* what;
        Vector2D centre;
        int32_t way;
        float free;
    } steps[] = {
        {"the west face 5 px ahead", {580, 680}, kRight, 5},
        {"the west face a pixel ahead: up to it", {584, 680}, kRight, 1},
        {"touching the west face", {585, 680}, kRight, 0},
        {"the east face a pixel ahead", {626, 680}, kLeft, 1},
        {"the lower end a pixel ahead: none", {591, 639}, kUp, 0},
        {"the upper end 2 px ahead: none", {605, 738}, kDown, 0},
        {"the lower end 3 px ahead: free", {591, 637}, kUp, 8},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(walled.Free(&s.centre, 1, s.way), s.free);
    }
}
