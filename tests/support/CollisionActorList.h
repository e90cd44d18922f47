#pragma once
// An owning list of collision actors, as the game keeps its collision
// assets: Adopt is a builder sink that appends, and the list destroys every
// actor it holds. Shared by the game's tests and benchmarks.
#include <vector>

#include "Collision_CollisionActor.h"

namespace TestSupport {

class CollisionActorList {
public:
    std::vector<Collision2D::CollisionActor*> actors;

    CollisionActorList() = default;
    CollisionActorList(const CollisionActorList&) = delete;
    CollisionActorList& operator=(const CollisionActorList&) = delete;
    ~CollisionActorList() { Clear(); }

    // Sink for builders: context is the list.
    static void Adopt(Collision2D::CollisionActor* actor, void* context) {
        static_cast<CollisionActorList*>(context)->actors.push_back(actor);
    }

    void Clear() {
        for (Collision2D::CollisionActor* actor : actors) Collision2D::CollisionActor::Destroy(actor);
        actors.clear();
    }
};

}  // namespace TestSupport
