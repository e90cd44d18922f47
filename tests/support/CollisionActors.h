#pragma once
// Collision actors shared by collision and framework tests.
#include <cstdint>

#include "Collision_CollisionActor.h"
#include "Core_Memory.h"

namespace ca {

// A 20 x 20 box from the object's position, drawn by four segments (user
// ids first to first + 3: bottom, right, top, left), and a circle of radius
// 5 in its middle (user id first + 4).
inline Collision2D::CollisionFrame* BoxFrame(int32_t first) {
    auto* frame = new Collision2D::CollisionFrame();
    frame->SetBoundingRectangle(Collision2D::VyxRect(20, 0, 20, 0), true);
    frame->AddLineSegment({0, 0}, {20, 0}, first, true);
    frame->AddLineSegment({20, 0}, {20, 20}, first + 1, true);
    frame->AddLineSegment({20, 20}, {0, 20}, first + 2, true);
    frame->AddLineSegment({0, 20}, {0, 0}, first + 3, true);
    frame->AddCircle({10, 10}, 5, first + 4, true);
    return frame;
}

// One animation of `frames` box frames; frame k's shapes have user ids
// 10 k + 1 to 10 k + 5 (frame 0: segments 1 to 4, circle 5).
// A new box actor of `frames` frames that whoever takes it owns (a game
// takes its collision assets).
inline Collision2D::CollisionActor* NewBoxActor(int frames = 2) {
    auto* actor = new (CORE_HERE) Collision2D::CollisionActor();
    auto* animation = new Collision2D::CollisionAnimation();
    for (int k = 0; k < frames; ++k) animation->AddCollisionFrame(BoxFrame(10 * k + 1));
    actor->AddCollisionAnimation(animation);
    return actor;
}

struct BoxActor {
    Collision2D::CollisionActor* actor = new Collision2D::CollisionActor();
    explicit BoxActor(int frames = 1) {
        auto* animation = new Collision2D::CollisionAnimation();
        for (int k = 0; k < frames; ++k) animation->AddCollisionFrame(BoxFrame(10 * k + 1));
        actor->AddCollisionAnimation(animation);
    }
    ~BoxActor() { Collision2D::CollisionActor::Destroy(actor); }
    BoxActor(const BoxActor&) = delete;
    BoxActor& operator=(const BoxActor&) = delete;
};

}  // namespace ca
