#pragma once
// The solid level objects: class_object (a sprite that stands solid and
// knows whether the space beside it is free), class_movableObject (the
// pushable boulder, "obj_boulder1" ... "obj_boulder6", moved a cell at a
// time by the golem) and class_barrier (broken by three contacts with a
// cannon fodder; no stage places one).
//
// Directions: 0 up (+y), 1 down (-y), 2 left (-x), 3 right (+x).
//
// None of them runs a script's "OnStart", "Update" or "OnEnd" hooks. Saved,
// network and script forms are Orvane::Sprite's; the fields here are not
// saved (a registry-made object has its start values).
#include <cstdint>
#include <vector>

#include "Ambleroot_Link.h"
#include "Orvane_Sprite.h"
#include "Orvane_TileMap.h"

namespace Orvane {
class SpriteAnimation;
}

class class_object : public Orvane::Sprite {
public:
    enum Direction : int32_t { kUp = 0, kDown = 1, kLeft = 2, kRight = 3 };

    explicit class_object(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    class_object(const class_object& source) = default;
    class_object() = default;

    class_object* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_object)); }
    void OnStart() override {}
    void OnEnd() override {}
    void Update(float) override {}

    // Something solid lies within `distance` px beyond the bounding
    // rectangle on that side (true without a dynamic object). Switches the
    // bounding outline on, for good. Never blocking: hidden objects, objects
    // without a dynamic object or with collision type 0, objects at this
    // object's exact position, "obj_col*", "obj_controller*", open doors
    // ("obj_door*" off frame 0), traps showing frame 1 of an animation
    // ending "trap_open", and "obj_groundGold*", "obj_airGold*", "obj_rock*",
    // "obj_arrow*", "obj_character*", "obj_checkpoint*".
    bool IsBlocked(int32_t direction, float distance);
};

class class_movableObject : public class_object {
public:
    explicit class_movableObject(const std::vector<Orvane::SpriteAnimation*>& animations) : class_object(animations) {}
    class_movableObject(const class_movableObject& source) = default;
    class_movableObject() = default;

    class_movableObject* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_movableObject)); }

    // Moves the boulder 16 x cells px that way when nothing blocks within
    // 16 x cells - 1 px and, for each of hot spots 0-3, the neighbouring
    // cell that way on the chunk under the hot spot is floor (17); a
    // neighbour outside the chunk's 0..31 is not tested. Refused when the
    // boulder touched no tile map in the last step. A move is a jump (the
    // old position follows), never a sweep.
    bool Push(int32_t direction, int32_t cells);

    // The chunk under a hot spot at the last push (null before one).
    Orvane::TileMap* GetChunk() const { return chunk_.Get(); }

private:
    Ambleroot::Link<Orvane::TileMap> chunk_;
};

class class_barrier : public class_object {
public:
    static constexpr int32_t kHits = 3;

    class_barrier(const class_barrier& source) = default;
    class_barrier() = default;

    class_barrier* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_barrier)); }
    void OnStart() override;
    // While visible and gameplay runs: a pending destroy destroys it;
    // otherwise a geometry contact with "obj_cannonFodder" takes a hit and
    // the last one sets the destroy pending. A steady contact destroys it in
    // the fourth update.
    void Update(float dt) override;

    int32_t GetHitsLeft() const { return hitsLeft_; }
    bool IsDestroyPending() const { return destroyPending_; }

private:
    int32_t hitsLeft_ = kHits;
    bool destroyPending_ = false;
};
