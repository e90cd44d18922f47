#pragma once
// cursor_Class: the game's mouse pointer, a sprite of the HUD layer that
// follows the mouse. Its start hides the HUD's own pointer; every update
// puts it at the mouse position measured from the centre of viewport 0 of
// the current level (HUD positions are offsets from the screen's centre,
// mouse positions from the client area's lower left corner, both with y
// up). It jumps there: the collision step sees only where it is, not the
// way from its last place, so a button the pointer crossed in one frame
// (a warp, the first placement at the level's start) is not hovered. It
// follows whatever the game state: paused, fading or not. Without a
// current level or a viewport 0 it stays where it is.
//
// The menus find it by the name "cursor" and read its collision results
// to know which button lies under the pointer. Saved, network and script
// forms are Orvane::Sprite's.
#include <cstdint>
#include <vector>

#include "Orvane_Sprite.h"

class cursor_Class : public Orvane::Sprite {
public:
    // The class registry's: no engine sprite until Load.
    cursor_Class() = default;
    explicit cursor_Class(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    cursor_Class(const cursor_Class& source) = default;

    cursor_Class* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(cursor_Class)); }

    void OnStart() override;
    void Update(float dt) override;

private:
    void FollowMouse();
};
