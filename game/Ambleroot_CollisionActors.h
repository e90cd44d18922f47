#pragma once
// The game's 116 collision actors: the constant tables generated at build
// time from game/collision_shapes/ (actors.tsv, shapes.tsv), and the routine
// that builds them as Collision2D actors before every level.
//
// Actor i serves the sprites whose collision actor index is i: one collision
// animation per sprite animation, one collision frame per sprite frame. Every
// bounding rectangle and every shape is added with the mirror flag set, so
// each frame carries its flipped variants; the tables hold the unflipped
// values only.
#include <array>
#include <cstdint>

#include "Collision_CollisionActor.h"

namespace Ambleroot {

constexpr int kCollisionActorCount = 116;

enum class CollisionShapeKind : int32_t { HotSpot, LineSegment, Circle };

// One shape of a frame, in the order the frame adds it.
struct CollisionShapeData {
    CollisionShapeKind kind;
    float x1, y1;  // the hot spot, the segment's first point or the circle's centre
    float x2, y2;  // the segment's second point
    float radius;  // circles
    int32_t code;  // the user id of segments and circles
};

struct CollisionFrameData {
    float top, left, right, bottom;  // the bounding rectangle
    const CollisionShapeData* shapes;
    int32_t shapeCount;
};

struct CollisionAnimationData {
    const char* name;  // the sprite animation it serves (tests and debug views only)
    const CollisionFrameData* frames;
    int32_t frameCount;
};

struct CollisionActorData {
    const CollisionAnimationData* animations;
    int32_t animationCount;
};

using CollisionActorTable = std::array<Collision2D::CollisionActor*, kCollisionActorCount>;

// Receives a finished actor and owns it from then on (the game adds it to
// its collision assets). A sink that throws has not taken the actor.
using AdoptActor = void (*)(Collision2D::CollisionActor* actor, void* context);

// The data of actor `index`, 0 <= index < kCollisionActorCount.
const CollisionActorData& GetCollisionActorData(int index);

// Builds actor `index`: creates it and stores it in table[index] at once,
// then adds its animations, each with its frames (rectangle, then shapes in
// order), and hands it to `adopt`. When an allocation or the sink throws,
// everything made for this actor is freed, table[index] becomes null and
// the exception goes on; actors adopted before stay with their owner.
void BuildCollisionActor(int index, CollisionActorTable& table, AdoptActor adopt, void* context);

// Builds every actor, 0 to kCollisionActorCount - 1 in order, so the sink
// receives actor i as its i-th actor and table[i] holds it.
void BuildCollisionActors(CollisionActorTable& table, AdoptActor adopt, void* context);

}  // namespace Ambleroot
