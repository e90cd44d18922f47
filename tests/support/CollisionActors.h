#pragma once
// Collision actors shared by collision and framework tests.
#include "Collision_CollisionActor.h"

namespace ca {

// One frame: a 20 x 20 box from the object's position, drawn by four
// segments (user ids 1 to 4), and a circle of radius 5 in its middle (user
// id 5).
struct BoxActor {
    Collision2D::CollisionActor* actor = new Collision2D::CollisionActor();
    BoxActor() {
        auto* animation = new Collision2D::CollisionAnimation();
        auto* frame = new Collision2D::CollisionFrame();
        frame->SetBoundingRectangle(Collision2D::VyxRect(20, 0, 20, 0), true);
        frame->AddLineSegment({0, 0}, {20, 0}, 1, true);
        frame->AddLineSegment({20, 0}, {20, 20}, 2, true);
        frame->AddLineSegment({20, 20}, {0, 20}, 3, true);
        frame->AddLineSegment({0, 20}, {0, 0}, 4, true);
        frame->AddCircle({10, 10}, 5, 5, true);
        animation->AddCollisionFrame(frame);
        actor->AddCollisionAnimation(animation);
    }
    ~BoxActor() { Collision2D::CollisionActor::Destroy(actor); }
    BoxActor(const BoxActor&) = delete;
    BoxActor& operator=(const BoxActor&) = delete;
};

}  // namespace ca
