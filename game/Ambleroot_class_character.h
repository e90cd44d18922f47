#pragma once
// class_character: a party member, the base of the four kinds (gob, lep,
// golem, monkey; Ambleroot_class_character_*.h). The party controller
// (class_controller) drives it through commands; a character reads no
// input and decides nothing about walls or deaths.
//
// At its start a character clones the level's "obj_col_lone" as its
// collision body (named its name + "_col", hidden, mounted on it): a 32 px
// square with edges 91 top, 92 bottom, 93 right, 94 left and hot spots
// 0 (-8, 8), 1 (8, 8), 2 (-8, -8), 3 (8, -8), 4 (0, 0). Every active update
// records the tile-map cell (0..31 each way) under each hot spot; a hot spot
// whose chunk is gone, or that touched no chunk, keeps its cell.
//
// Its animations are the kind name + "_idle_down", "_idle_alone",
// "_idle_right", "_idle_left", "_idle_up". A waiting member shows "alone",
// whose circle 50 lets the controller notice it.
//
// Runs no script hooks. Saved, network and script forms are
// Orvane::Sprite's; the fields here are not saved (a registry-made or
// cloned character has its start values, and Relink finds its body, chunk
// and kind again in a loaded level).
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_PartyCommands.h"
#include "Ambleroot_Relinkable.h"
#include "Math_Vector2D.h"
#include "Orvane_Sprite.h"
#include "Orvane_TileMap.h"

class class_controller;

class class_character : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr int32_t kHotSpots = 5;
    static constexpr int32_t kCentreHotSpot = 4;

    explicit class_character(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    // The sprite part; the character's own fields start from their defaults.
    class_character(const class_character& source) : Orvane::Sprite(source), Ambleroot::Relinkable() {}
    class_character() = default;

    class_character* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_character)); }
    void OnStart() override;
    void OnEnd() override {}
    // While gameplay is active: the hot-spot cells, then the reset pair.
    void Update(float dt) override;
    // The body (the sprite name + "_col"), "tileMap0" and the kind name.
    void Relink() override;

    // ---- Commands (the controller's protocol, Ambleroot_PartyCommands.h)
    // Toward the facing (an Ambleroot::Direction); the text is the
    // formation number. Nothing in the base.
    virtual void Attack(int32_t facing, const std::string& text);
    // The kind name + "_idle_up", "_idle_down", "_idle_left" or
    // "_idle_right".
    virtual void ChangeDirection(Ambleroot::Direction direction);
    // px that way (up is y + px).
    virtual void Move(Ambleroot::Direction direction, int32_t px);
    // The place of this member's party index around the controller, by
    // class_controller::Formation: horizontal (cx - 32i, cy), vertical
    // (cx, cy - 32i), cube 0-3 at (cx, cy), (cx, cy - 32), (cx - 32, cy - 32),
    // (cx - 32, cy); any other value does nothing. The old position is set
    // first, so the collision step does not sweep the jump.
    void ApplyFormation(int32_t formation, int32_t count);
    // Raises the reset flag for this and the next update.
    void Reset();

    // ---- Queries
    // The world positions of the body's two hot spots on the side of a move
    // direction, where the body stands now (the party's movement rule,
    // Ambleroot_PartyMovement.h), into out[start] and out[start + 1]; false,
    // and nothing written, for other directions or without a body.
    bool GetEdgeHotSpots(Math::Vector2D* out, int32_t start, int32_t moveDirection) const;
    // The tile number of the world cell under the body's centre, read from
    // the chunk that holds it (Ambleroot_PartyMovement.h); -1 outside every
    // chunk or without a body.
    int32_t GetTileUnderCentre() const;

    int32_t GetPartyIndex() const { return partyIndex_; }
    void SetPartyIndex(int32_t index) { partyIndex_ = index; }
    bool IsInParty() const { return inParty_; }
    // Takes the character into the controller's party.
    void JoinParty(class_controller* controller, int32_t index);
    class_controller* GetController() const;
    Orvane::Sprite* GetBody() const { return body_.Get(); }
    const Math::Vector2D& GetHotSpotCell(int32_t i) const { return cells_[i]; }
    Orvane::TileMap* GetTileMap() const { return tileMap_.Get(); }
    const std::string& GetKindName() const { return kindName_; }
    bool IsResetRequested() const { return resetRequested_; }
    bool IsResetSeen() const { return resetSeen_; }

protected:
    // The kind name the kinds set at their start.
    void SetKindName(const std::string& kind) { kindName_ = kind; }
    // Sets the direction's bit in the controller's released set (bits: right
    // 0x01, left 0x02, down 0x04, up 0x08); nothing out of a party.
    void ReleaseDirection(uint8_t bit);

private:
    void UpdateHotSpotCells();
    void AdvanceResetFlags();
    // The kind name of a character of this class (empty in the base).
    virtual const char* KindName() const { return ""; }

    int32_t partyIndex_ = 0;
    bool inParty_ = false;
    Ambleroot::Link<class_controller> controller_;
    Ambleroot::Link<Orvane::Sprite> body_;
    Math::Vector2D cells_[kHotSpots] = {};
    Ambleroot::Link<Orvane::TileMap> tileMap_;
    std::string kindName_;
    bool resetRequested_ = false;
    bool resetSeen_ = false;
};
