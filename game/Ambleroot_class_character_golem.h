#pragma once
// class_character_golem ("golem"): drags a boulder it touches one cell.
//
// Every active update: while the reset flag is up the drag delay is held at
// 2; otherwise a positive delay falls to trunc(delay - dt) (one an update);
// otherwise DragBoulder. A drag needs a contact of the body with a segment
// of code 101-104 and a touched "obj_boulder*" (a class_movableObject):
//   same row (|boulder.y - golem.y| < 23): 103 (its left edge) pushes right,
//     104 pushes left;
//   else same column (|boulder.x - golem.x| < 23): 101 (its bottom edge)
//     pushes up, 102 pushes down.
// A push that succeeds plays "rock_drag.ogg" and releases that direction in
// the controller, so the party can follow.
#include <cstdint>
#include <vector>

#include "Ambleroot_class_character.h"

class class_character_golem : public class_character {
public:
    static constexpr int32_t kResetDragDelay = 2;

    explicit class_character_golem(const std::vector<Orvane::SpriteAnimation*>& animations)
        : class_character(animations) {}
    // The sprite part; the golem's own fields start from their defaults.
    class_character_golem(const class_character_golem& source) : class_character(source) {}
    class_character_golem() = default;

    class_character_golem* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_character_golem)); }
    void OnStart() override;
    void Update(float dt) override;

    void DragBoulder();

    int32_t GetDragDelay() const { return dragDelay_; }

private:
    const char* KindName() const override { return "golem"; }

    int32_t dragDelay_ = 0;
};
