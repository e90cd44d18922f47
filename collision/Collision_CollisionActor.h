#pragma once
// Collision shape data of a sprite: an actor holds animations, an animation
// holds frames, and a frame holds line segments, circles, hot spots and a
// bounding rectangle in the sprite's own coordinates, each in four flip
// variants (no flip, both axes, horizontal, vertical).
//
// A frame owns its shapes. Animations and actors only list what they hold:
// whoever keeps the actors (the game's collision assets) destroys frames,
// animations and actors, for instance with CollisionActor::Destroy.
//
// Frames, animations and actors reach scripts by handle: a script value of
// a destroyed one is a script error.
#include <cstdint>

#include "Collision_GeometricCollision.h"
#include "Collision_Utilities.h"
#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"

namespace Collision2D {

class CollisionFrame : public Core::Base {
public:
    VyxRect boundingRectangleNoFlip;
    VyxRect boundingRectangleHVFlip;
    VyxRect boundingRectangleHFlip;
    VyxRect boundingRectangleVFlip;
    Core::Vector<DynamicCollisionLineSegment*> lineSegments;  // owned, insertion order
    Core::Vector<DynamicCollisionCircle*> circles;
    Core::Vector<DynamicCollisionHotSpot*> hotSpots;

    CollisionFrame() = default;
    CollisionFrame(const CollisionFrame&) = delete;
    CollisionFrame& operator=(const CollisionFrame&) = delete;
    ~CollisionFrame() override;

    void PushToScript(lua_State* state) override;  // "CollisionFrame"

    const VyxRect& BoundingRectangle(int flipVariant) const;

    // Destroys every shape and empties the lists.
    void ClearShapes();
    // With mirror set, the three flipped variants are mirrored; otherwise
    // they are copies. Mirrored segments exchange their end points.
    void SetBoundingRectangle(const VyxRect& rectangle, bool mirror);
    DynamicCollisionLineSegment* AddLineSegment(const Math::Vector2D& pointA, const Math::Vector2D& pointB,
                                                int32_t userId, bool mirror);
    DynamicCollisionCircle* AddCircle(const Math::Vector2D& center, float radius, int32_t userId, bool mirror);
    DynamicCollisionHotSpot* AddHotSpot(const Math::Vector2D& point, bool mirror);

    // 16 floats (the four rectangles), then each shape list as an int32
    // count followed by its shapes.
    void Save(Core::File& file) const;
    // Appends the saved shapes to the lists. A count the bytes left cannot
    // hold fails the file and stops.
    void Load(Core::File& file);

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

class CollisionAnimation : public Core::Base {
public:
    Core::Vector<CollisionFrame*> frames;  // frame number = position

    CollisionAnimation() = default;
    CollisionAnimation(const CollisionAnimation&) = delete;
    CollisionAnimation& operator=(const CollisionAnimation&) = delete;
    ~CollisionAnimation() override = default;

    void PushToScript(lua_State* state) override;  // "CollisionAnimation"

    void AddCollisionFrame(CollisionFrame* frame);
    // Null when the index names no frame.
    CollisionFrame* GetFrame(int32_t index) const;
    // int32 frame count, then the frames.
    void Save(Core::File& file) const;
    // Reads the frame count, creates, appends and reads that many frames.
    void Load(Core::File& file);

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

class CollisionActor : public Core::Base {
public:
    Core::Vector<CollisionAnimation*> animations;  // animation number = position

    CollisionActor() = default;
    CollisionActor(const CollisionActor&) = delete;
    CollisionActor& operator=(const CollisionActor&) = delete;
    ~CollisionActor() override = default;

    void PushToScript(lua_State* state) override;  // "CollisionActor"

    void AddCollisionAnimation(CollisionAnimation* animation);
    CollisionAnimation* GetAnimation(int32_t index) const;
    // Frame f of animation a; null when either index names nothing.
    CollisionFrame* GetFrame(int32_t animation, int32_t frame) const;

    // int32 animation count; per animation its frame count and frames.
    void Save(Core::File& file) const;
    // Creates and appends the saved animations and lets each read its frames.
    void Load(Core::File& file);

    // Destroys every frame of every animation, then the animation, then the
    // actor itself.
    static void Destroy(CollisionActor* actor);

private:
    Core::LazyHandle handle_;  // last: freed before the other members go
};

}  // namespace Collision2D
