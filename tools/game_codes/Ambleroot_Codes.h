#pragma once
// The game's codes, each named once: the user codes its collision shapes
// carry (circles, segments and box edges of game/collision_shapes/shapes.tsv,
// the static segments of the layer collision files) and the tile numbers of
// its tile banks (bank Column + 16 x Row). A collision tile map reports a
// cell's code: a wall tile the wall code of the way it stops, any other
// tile its own number. The game, the resource generator and the tests read
// these names; the tables under game/ and tools/resgen/data/ write the
// numbers.
//
// Header only and in tools/ (before game/ in the subsystem order), so the
// generators include it as well as the game.
#include <cstdint>

namespace Ambleroot {

// ---- Collision user codes

// Circles.
constexpr uint32_t kRockCircle = 3;         // a thrown rock: it turns a lever
constexpr uint32_t kTrapCircle = 7;         // a trap that has not opened
constexpr uint32_t kCharacterCircle = 50;   // a member's one-frame animations: a waiting member joins
constexpr uint32_t kCheckpointCircle = 51;  // a checkpoint not reached yet
constexpr uint32_t kGuardCircle = 75;       // a guard

// Segments.
constexpr uint32_t kLeverSegment = 2;  // a lever's box: a flying rock stops on it
// The party body's edges.
constexpr uint32_t kBodyEdgeTop = 91;
constexpr uint32_t kBodyEdgeBottom = 92;
constexpr uint32_t kBodyEdgeRight = 93;
constexpr uint32_t kBodyEdgeLeft = 94;
constexpr uint32_t kExitSegment = 250;   // the stage's way out: the next stage
constexpr uint32_t kTitleSegment = 251;  // back to the title

// Walls, named by the way of a move they stop: a solid object's box edges
// (its bottom edge stops a move up into it) and the wall tiles' cells.
constexpr uint32_t kWallUp = 101;
constexpr uint32_t kWallDown = 102;
constexpr uint32_t kWallRight = 103;
constexpr uint32_t kWallLeft = 104;
constexpr uint32_t kWallRightUp = 106;
constexpr uint32_t kWallLeftUp = 107;
constexpr uint32_t kWallLeftDown = 108;
constexpr uint32_t kWallRightDown = 109;

// Death: hole outlines (segments), arrows and open traps (circles). Gold
// sinks on it, and a guard falls on its circle.
constexpr uint32_t kDeathCode = 105;

// Further obstacles: a formation does not fit where a tile, segment or
// circle of one of these codes is, as with the walls and death. No shape of
// the game's data carries them.
constexpr uint32_t kSpareObstacles[] = {111, 112, 113, 114, 116, 117, 118, 119};

// ---- Tile numbers

constexpr int32_t kWallUpTile = 0;  // the wall tiles, by the way they stop
constexpr int32_t kWallDownTile = 1;
constexpr int32_t kWallRightTile = 2;
constexpr int32_t kWallLeftTile = 3;
constexpr int32_t kWallRightUpTile = 9;
constexpr int32_t kWallLeftUpTile = 10;
constexpr int32_t kWallLeftDownTile = 11;
constexpr int32_t kWallRightDownTile = 12;
constexpr int32_t kHoleTile = 4;  // the party falls
constexpr int32_t kWaterTile = 5;
constexpr int32_t kFloorTile = 17;  // walkable

// The ways of a move, as the party's movement numbers them.
enum MoveWay : int32_t { kWayLeft = 0, kWayRight = 1, kWayUp = 2, kWayDown = 3 };
constexpr int32_t kMoveWays = 4;

// The wall tiles that stop a move into their cell, by the move's way, in
// the order the party's movement tests them. A corner tile stops two ways.
constexpr int32_t kStoppingTiles[kMoveWays][3] = {
    {kWallLeftTile, kWallLeftUpTile, kWallLeftDownTile},
    {kWallRightTile, kWallRightUpTile, kWallRightDownTile},
    {kWallUpTile, kWallLeftUpTile, kWallRightUpTile},
    {kWallDownTile, kWallLeftDownTile, kWallRightDownTile},
};

// The way of a move that a wall edge of that code stops (101 up, 102 down,
// 103 right, 104 left); -1 for any other code.
constexpr int32_t WallWay(uint32_t code) {
    switch (code) {
        case kWallUp: return kWayUp;
        case kWallDown: return kWayDown;
        case kWallRight: return kWayRight;
        case kWallLeft: return kWayLeft;
        default: return -1;
    }
}

// Whether a move of that way into a cell of that tile stops.
constexpr bool TileStops(int32_t tile, MoveWay way) {
    for (int32_t stopping : kStoppingTiles[way])
        if (stopping == tile) return true;
    return false;
}

}  // namespace Ambleroot
