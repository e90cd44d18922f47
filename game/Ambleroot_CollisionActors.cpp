// Builds the game's collision actors by walking the generated constant
// tables (Ambleroot_CollisionActorData.inc, made from game/collision_shapes/
// by tools/collision_shapes at build time).
#include "Ambleroot_CollisionActors.h"

#include <cassert>
#include <iterator>

#include "Core_Memory.h"

namespace Ambleroot {

namespace {

#include "Ambleroot_CollisionActorData.inc"

static_assert(std::size(kCollisionActorData) == kCollisionActorCount, "one table row per collision actor index");

using Collision2D::CollisionActor;
using Collision2D::CollisionAnimation;
using Collision2D::CollisionFrame;

// What a build has made of one actor and not yet handed on. Unless the build
// dismisses it, it frees the frame and the animation in flight and the actor
// with everything appended to it, and clears the table entry.
class ActorUnderConstruction {
public:
    ActorUnderConstruction(CollisionActorTable& table, int index) : table_(table), index_(index) {}
    ActorUnderConstruction(const ActorUnderConstruction&) = delete;
    ActorUnderConstruction& operator=(const ActorUnderConstruction&) = delete;
    ~ActorUnderConstruction() {
        if (dismissed_) return;
        delete frame;
        if (animation) {
            for (CollisionFrame* f : animation->frames) delete f;
            delete animation;
        }
        CollisionActor::Destroy(table_[index_]);
        table_[index_] = nullptr;
    }
    void Dismiss() { dismissed_ = true; }

    CollisionAnimation* animation = nullptr;  // not yet appended to the actor
    CollisionFrame* frame = nullptr;          // not yet appended to the animation

private:
    CollisionActorTable& table_;
    int index_;
    bool dismissed_ = false;
};

void AddShape(CollisionFrame& frame, const CollisionShapeData& shape) {
    constexpr bool kMirror = true;
    switch (shape.kind) {
        case CollisionShapeKind::HotSpot: frame.AddHotSpot({shape.x1, shape.y1}, kMirror); break;
        case CollisionShapeKind::LineSegment:
            frame.AddLineSegment({shape.x1, shape.y1}, {shape.x2, shape.y2}, shape.code, kMirror);
            break;
        case CollisionShapeKind::Circle:
            frame.AddCircle({shape.x1, shape.y1}, shape.radius, shape.code, kMirror);
            break;
    }
}

}  // namespace

const CollisionActorData& GetCollisionActorData(int index) {
    assert(index >= 0 && index < kCollisionActorCount);
    return kCollisionActorData[index];
}

void BuildCollisionActor(int index, CollisionActorTable& table, AdoptActor adopt, void* context) {
    const CollisionActorData& data = GetCollisionActorData(index);
    table[index] = nullptr;  // not stale when the allocation below fails
    table[index] = new (CORE_HERE) CollisionActor();
    ActorUnderConstruction build(table, index);
    for (int a = 0; a < data.animationCount; ++a) {
        const CollisionAnimationData& animation = data.animations[a];
        build.animation = new (CORE_HERE) CollisionAnimation();
        for (int f = 0; f < animation.frameCount; ++f) {
            const CollisionFrameData& frame = animation.frames[f];
            build.frame = new (CORE_HERE) CollisionFrame();
            build.frame->SetBoundingRectangle(Collision2D::VyxRect(frame.top, frame.left, frame.right, frame.bottom),
                                              true);
            for (int s = 0; s < frame.shapeCount; ++s) AddShape(*build.frame, frame.shapes[s]);
            build.animation->AddCollisionFrame(build.frame);
            build.frame = nullptr;
        }
        table[index]->AddCollisionAnimation(build.animation);
        build.animation = nullptr;
    }
    adopt(table[index], context);
    build.Dismiss();
}

void BuildCollisionActors(CollisionActorTable& table, AdoptActor adopt, void* context) {
    for (int i = 0; i < kCollisionActorCount; ++i) BuildCollisionActor(i, table, adopt, context);
}

}  // namespace Ambleroot
