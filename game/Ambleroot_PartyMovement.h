#pragma once
// The party's movement over a stage's ground: one rule that the controller
// plays and the tests' searches call.
//
// The ground is read by world cell: cell (x, y) covers the pixels 16x to
// 16x + 16 across and 16y to 16y + 16 up, and is read from the chunk that
// holds it, whichever chunk the party stands on. A cell outside every chunk
// stops every direction, so the party never leaves the map.
//
// Each member has two hot spots on each side, 8 px from its centre on both
// axes. A step in a direction is limited by the hot spots whose cell ahead
// stops that direction (the codes header's stopping tiles, or no chunk): such a hot spot may go on to 8 px into its own cell moving left
// or down, 7 px moving right or up; the nearest limit wins, and a hot spot
// already past it moves back (a negative distance). With no stopping cell
// ahead the way is free (8). The arrows move in the order left, right, up,
// down, each step from the hot spots the steps before it moved, so two
// arrows held never carry a hot spot into a stopping cell diagonally.
//
// Bodies' wall edges read ahead (an open door's leaves, a shut door's
// ends): a step that would bring a member's box onto an edge that stops
// that way is not taken, as a wall contact would undo it. A party held into
// an open doorway a few pixels off its middle, where such an edge covers
// less than half of a member's leading side, is eased sideways into the
// gap instead; one held along a wall onto a shut door's end or an open
// leaf's end is eased off the end, beside the door's face or the leaf, and
// so is one leaving a doorway along the wall onto a leaf's inner side.
//
// A formation's probe stands on the ground where no cell under its box
// carries a code that keeps formations out (kFormationCodes).
// The same view serves the fall under a member's centre and the walls that
// stop projectiles.
#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "Ambleroot_Codes.h"
#include "Math_Vector2D.h"

namespace Orvane {
class Layer;
class TileMap;
}  // namespace Orvane

namespace Ambleroot {

constexpr float kCellSide = 16.0f;
// What a free way answers: no limit from the tiles.
constexpr float kFreeWay = 8.0f;
// Most members a party has, and so places a step reads.
constexpr int32_t kMostMembers = 8;

// The move directions are the codes header's MoveWay: the index of the
// tables, and the order a frame's steps take.

// The codes that keep a formation from fitting, in the order they are
// tested: the walls and death, then the spare obstacles.
constexpr uint32_t kFormationWalls[] = {kWallUp,      kWallDown,   kWallRight,    kWallLeft,     kDeathCode,
                                        kWallRightUp, kWallLeftUp, kWallLeftDown, kWallRightDown};
constexpr auto kFormationCodes = [] {
    std::array<uint32_t, std::size(kFormationWalls) + std::size(kSpareObstacles)> codes{};
    std::size_t n = 0;
    for (uint32_t code : kFormationWalls) codes[n++] = code;
    for (uint32_t code : kSpareObstacles) codes[n++] = code;
    return codes;
}();

// A stage's ground by world cell.
class GroundCells {
public:
    static constexpr int32_t kOutside = -1;
    virtual ~GroundCells() = default;
    // The tile number of the world cell; kOutside where no chunk holds it.
    virtual int32_t TileAt(int32_t cellX, int32_t cellY) const = 0;
    // The collision code of the world cell's tile; 0 for none or outside.
    virtual int32_t CodeAt(int32_t cellX, int32_t cellY) const = 0;
    // No chunk at all: the party moves freely.
    virtual bool IsEmpty() const = 0;
};

// The world cell of a coordinate: v / 16 rounded down.
int32_t WorldCell(float v);
// The tile stops a move that way (the wall tiles; never floor or water).
bool StopsMove(int32_t tile, int32_t moveWay);
// A cell's collision code keeps a formation out.
bool IsFormationCode(int32_t code);

// The two hot spots of a member centred at `centre` on the side of a move
// direction, into out[0] and out[1].
void EdgeHotSpots(const Math::Vector2D& centre, int32_t moveWay, Math::Vector2D out[2]);

// How far the hot spots may move that way by the ground (see above); 8 for
// a free way, an empty ground or a direction out of 0-3.
float FreeDistance(const GroundCells& ground, const Math::Vector2D* hotSpots, int32_t count, int32_t moveWay);

// How a step reads the ground: the free distance of the members centred at
// `centres` that way.
class FreeWays {
public:
    virtual ~FreeWays() = default;
    virtual float Free(const Math::Vector2D* centres, int32_t count, int32_t moveWay) const = 0;
};

// The free distance of the members' hot spots over a ground.
class GroundWays : public FreeWays {
public:
    explicit GroundWays(const GroundCells& ground) : ground_(ground) {}
    float Free(const Math::Vector2D* centres, int32_t count, int32_t moveWay) const override;

private:
    const GroundCells& ground_;
};

// One frame's move of the members centred at `centres` (moved in place)
// with the arrows `ways` held (bit 1 << way): each way's step, in the
// order of the ways, is its free distance, at most `speedX` or `speedY`
// when positive; a zero or negative one moves the party back out of its
// stopping cell. steps[way] gets the distance of each way taken (0 for the
// others). True when some step moved a positive way.
bool StepOverGround(const FreeWays& ground, Math::Vector2D* centres, int32_t count, uint8_t ways, float speedX,
                    float speedY, float steps[4]);
// A party at rest on the ground: each way in order whose free distance is
// negative moves the party back by it (steps[way], 0 for the others).
void SettleOverGround(const FreeWays& ground, Math::Vector2D* centres, int32_t count, float steps[4]);

// The members centred at `centres` moved by d that way.
void MoveCentres(Math::Vector2D* centres, int32_t count, int32_t moveWay, float d);

// A wall edge of a body along an axis (x0 <= x1, y0 <= y1) and the way it
// stops: a member moving that way meets it. An edge of an open door's leaf
// that faces the door's way through is a doorway edge; `middle` is then
// the door's middle along the edge. A shut door's end (the side of its box
// along its way through, between its faces) is a door end, and so is each
// side of an open leaf along the way through (the outer one met coming
// toward the door's middle, the inner one leaving the doorway).
struct WallEdge {
    float x0 = 0.0f, y0 = 0.0f, x1 = 0.0f, y1 = 0.0f;
    int32_t way = -1;
    bool doorway = false;
    float middle = 0.0f;
    bool doorEnd = false;
    // A shut door's face: a step comes up to it (the touch opens the door).
    bool doorFace = false;
    // An open leaf's inner side (a door end that faces the doorway).
    bool inner = false;
};

// A member's box reaches `halfX` and `halfY` from its centre (half its
// sides) in what follows.
//
// How far a member centred at `centre` moves that way until its box
// touches the edge, ends included (0: touching already, or the edge inside
// the box); -1 when the edge does not stop that way, lies beside the box
// or more than 8 px ahead.
float EdgeGap(const Math::Vector2D& centre, const WallEdge& edge, int32_t moveWay, float halfX, float halfY);
// The nearest EdgeGap of the members over the edges; -1 for none.
float NearestEdgeGap(const Math::Vector2D* centres, int32_t count, const WallEdge* edges, int32_t edgeCount,
                     int32_t moveWay, float halfX, float halfY);
// The step of a free distance `free` at `speed`, unless it would reach a
// wall edge `gap` px ahead (gap -1 for none): then none (0).
float StepShortOfWall(float free, float gap, float speed);

// The free ways of a ground with wall edges read ahead (StepShortOfWall),
// at the party's speed on each axis, for members of those half sides.
class WalledWays : public FreeWays {
public:
    WalledWays(const FreeWays& ground, const WallEdge* edges, int32_t edgeCount, float speedX, float speedY,
               float halfX, float halfY)
        : ground_(ground),
          edges_(edges),
          edgeCount_(edgeCount),
          speedX_(speedX),
          speedY_(speedY),
          halfX_(halfX),
          halfY_(halfY) {}
    float Free(const Math::Vector2D* centres, int32_t count, int32_t moveWay) const override;

private:
    const FreeWays& ground_;
    const WallEdge* edges_;
    int32_t edgeCount_;
    float speedX_, speedY_;
    float halfX_, halfY_;
};

// Some edge lies across the inside of the box of a member centred at
// `centres` (an edge along a side, or touching it from outside, does not).
bool EdgesInBoxes(const Math::Vector2D* centres, int32_t count, const WallEdge* edges, int32_t edgeCount, float halfX,
                  float halfY);

// A sideways step: the way (-1 for none) and its distance; `inner` when it
// goes off a leaf's inner side.
struct Ease {
    int32_t way = -1;
    float distance = 0.0f;
    bool inner = false;
};
// The party held that way into an open doorway, or along a wall onto a
// shut door's end or an open leaf's end: when the step that way meets
// doorway edges and door ends only, each under less than half of the
// member's leading side, all on the same side, and the party can come, by
// steps `free` lets it take (the ground, and the edges and the bodies a
// step meets when it reads them), to the spot a pixel and `margin` clear
// of them, which leaves that way free of the edges and lets it step on,
// the ease toward that spot (at most the speed on its axis). A doorway
// edge eases a member whose centre lies on the door's middle side of the
// edge's outer end toward the middle (its side may also reach past that
// end); a door end eases it off the end on the side of its centre.
// Otherwise none: where an edge covers half the side or more the party
// stands, as at a wall, and where the ease would not lead on (a wall or a
// body cuts it short, or one still stops the way at its end) it stands
// too. The side, grown by `margin` at each end, meets the edges ahead of
// it: an ease with a margin goes on until the side is that far clear.
Ease EaseIntoDoorway(const FreeWays& free, const Math::Vector2D* centres, int32_t count, int32_t moveWay,
                     const WallEdge* edges, int32_t edgeCount, float speedX, float speedY, float halfX, float halfY,
                     float margin = 0.0f);

// No cell under the box (left, bottom, right, top; a side on a cell's edge
// takes the cell beyond it too) carries a formation code.
bool GroundTakesFormation(const GroundCells& ground, float left, float bottom, float right, float top);
// Some cell under the box (read as above) lies outside every chunk or
// carries one of the `count` collision codes: a wall ahead of a projectile.
bool GroundMeetsCodes(const GroundCells& ground, float left, float bottom, float right, float top, const int32_t* codes,
                      int32_t count);
// The tile of the world cell under a point (kOutside where no chunk holds
// it): what a member's centre stands on.
int32_t TileUnder(const GroundCells& ground, const Math::Vector2D& point);

// The ground of a layer's chunks (its first 64 started tile maps in id
// order; where chunks overlap the first holds the cell), as they stand when
// made. A world cell finds its chunk in one step, through a table of the
// cells in the box of the chunks.
class LayerGround : public GroundCells {
public:
    explicit LayerGround(const Orvane::Layer* layer);
    int32_t TileAt(int32_t cellX, int32_t cellY) const override;
    int32_t CodeAt(int32_t cellX, int32_t cellY) const override;
    bool IsEmpty() const override { return chunks_.empty(); }

private:
    struct Chunk {
        const Orvane::TileMap* map;
        float x, y;
        int32_t columns, rows;
    };
    // Whether the chunk holds the cell's centre; the cell in it.
    static bool Holds(const Chunk& chunk, int32_t cellX, int32_t cellY, int32_t& column, int32_t& row);
    // The chunk that holds the cell's centre, and the cell in it; null for
    // none.
    const Chunk* Find(int32_t cellX, int32_t cellY, int32_t& column, int32_t& row) const;
    void BuildCells();

    static constexpr std::size_t kMostChunks = 64;
    std::vector<Chunk> chunks_;
    // By world cell of the box (row by row from its lower-left cell): the
    // index + 1 of the chunk that holds the cell, 0 for none. Empty (every
    // look-up tries the chunks in order) for a box too large or too far out.
    std::vector<uint8_t> cells_;
    int32_t left_ = 0, bottom_ = 0, width_ = 0, height_ = 0;
};

// The ground view of a layer: made when first asked, and made again when a
// tile map of the layer has started or ended since. Game code reads the
// ground through it; a chunk stands where it started.
const LayerGround& GroundOf(const Orvane::Layer* layer);

}  // namespace Ambleroot
