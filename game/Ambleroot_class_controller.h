#pragma once
// class_controller: the party ("obj_controller", a sprite on spr_playerTest
// whose 32 px box is its own collision object). Its position is the lead's;
// the camera follows it. It finds its members "obj_character0".."7" and
// checkpoints "obj_checkpoint0".."9" by name (packed in number order), reads
// the keys, moves itself and drives the members by commands.
//
// Update, while gameplay is active (otherwise only the held directions are
// cleared, so no key stays latched through a pause or a level change):
//   1. ResolveWallCollisions  members' edges against wall edges 101-104
//                             (undone; refused unless met only at an open
//                             door's leaf)
//   2. ReadInput              edge latch of the arrows 32, 34, 33, 35
//   3. MoveParty              up to 2 px an axis, limited by the tiles and
//                             doors ahead; eased into an open doorway off
//                             its middle, or off a door's or a leaf's end
//                             (every arrow waits) (Ambleroot_PartyMovement.h)
//   4. HandleFormationKeys    Q 69, E 57, W 75 (down chooses, up applies),
//                             R 70 rotates; then Space 27 "Attack", L 64 skip
//   5. ApplyRules             joins, checkpoints, exits, deaths
//   6. UpdateHud              icons and formation preview boxes
// Collision results read are those of the previous frame's step.
//
// Codes: direction bits right 0x01, left 0x02, down 0x04, up 0x08; facing
// an Ambleroot::Direction (0 up, 1 down, 2 left, 3 right); move direction
// 0 left, 1 right, 2 up, 3 down, -1 any (the index of the move tables);
// formation 0 "Horizontal", 1 "Vertical", 2 "Cube".
//
// Commands to every member: Ambleroot::PartyCommand
// (Ambleroot_PartyCommands.h); SendCommand also takes them as text.
//
// Missing pieces are absent, never a crash: without "obj_checkpoint0" the
// controller stays where it was placed (and a death leaves the party where
// it is); without the camera nothing follows; a probe that does not resolve
// falls back to the lead's body; with no member there is no party body and
// every step that needs one is skipped. A respawn reads the checkpoint list
// at min(current, found - 1), however far activations and skips counted.
//
// Saved, network and script forms are Orvane::Sprite's; the fields here are
// not saved. Relink finds party, checkpoints, probes and camera again
// without moving, and takes the respawn point as the last active
// checkpoint.
#include <cstdint>
#include <string>
#include <vector>

#include "Ambleroot_Link.h"
#include "Ambleroot_PartyCommands.h"
#include "Ambleroot_Relinkable.h"
#include "Math_Vector2D.h"
#include "Orvane_Sprite.h"

class class_camera;
class class_character;

namespace Ambleroot {
class FreeWays;
struct WallEdge;
}  // namespace Ambleroot
namespace Collision2D {
class VyxRect;
}

class class_controller : public Orvane::Sprite, public Ambleroot::Relinkable {
public:
    static constexpr int32_t kPartySlots = 8;
    static constexpr int32_t kCheckpointSlots = 10;
    static constexpr int32_t kProbes = 7;
    static constexpr float kMaxSpeed = 2.0f;
    // Cell offsets a free way answers: no limit from the tiles.
    static constexpr float kFreeDistance = 8.0f;
    // The open doors' edges a step reads: at most this many, of the doors
    // within this far of a member's centre on both axes (a leaf reaches 64
    // px from its door's position, a member 16 px from its centre, a step
    // 8 at most).
    static constexpr int32_t kMostDoorEdges = 64;
    static constexpr float kDoorReach = 96.0f;

    enum DirectionBit : uint8_t { kRightBit = 0x01, kLeftBit = 0x02, kDownBit = 0x04, kUpBit = 0x08 };
    enum MoveDirection : int32_t { kAny = -1, kMoveLeft = 0, kMoveRight = 1, kMoveUp = 2, kMoveDown = 3 };
    enum Facing : int32_t {
        kFaceUp = Ambleroot::kUp,
        kFaceDown = Ambleroot::kDown,
        kFaceLeft = Ambleroot::kLeft,
        kFaceRight = Ambleroot::kRight
    };
    enum Formation : int32_t { kNoFormation = -1, kHorizontal = 0, kVertical = 1, kCube = 2 };

    explicit class_controller(const std::vector<Orvane::SpriteAnimation*>& animations) : Orvane::Sprite(animations) {}
    // The sprite part; the controller's own fields start from their defaults.
    class_controller(const class_controller& source) : Orvane::Sprite(source), Ambleroot::Relinkable() {}
    class_controller() = default;

    class_controller* Clone() const override;
    const char* GetClassName() const override;
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(class_controller)); }
    void OnStart() override;
    void OnEnd() override {}
    void Update(float dt) override;
    void Relink() override;

    // ---- Party and commands
    void CollectParty();
    // The command to every member (argument and value as PartyCommand says).
    void SendCommand(Ambleroot::PartyCommand command, int32_t argument = 0, float value = 0.0f);
    // The text form: the command's name and its argument by name (a
    // direction, a formation, "True" for Animate's play); a name it does
    // not know does nothing, but Animate with any other text stops.
    void SendCommand(const std::string& command, const std::string& argument, float value);
    // The member with party index 0, else the first member; null without one.
    class_character* GetLead() const;
    // 0 gob, 1 lep, 2 golem, 3 monkey for the first member with the index;
    // 6 when none has it.
    int32_t GetKindOfMember(int32_t partyIndex) const;
    // The probe of a formation and count, else the lead's body; null without
    // a lead.
    Orvane::Sprite* GetFormationProbe(int32_t formation, int32_t count) const;
    // The probe of the current formation and count.
    Orvane::Sprite* GetPartyBody() const;

    // ---- Movement and formations
    bool IsPartyBlocked(int32_t moveDirection) const;
    void ResolveWallCollisions();
    void ReadInput();
    void MoveParty();
    // How far the tiles ahead let the party move that way this update, by
    // the ground rule of Ambleroot_PartyMovement.h over the layer's chunks;
    // 8 for a free way or a layer without chunks.
    float GetFreeDistance(int32_t moveDirection) const;
    void SettleOnGrid();
    void PositionProbes();
    void HandleFormationKeys();
    void SetFormation(int32_t formation, bool skipCheck);
    bool CanFormationFit(int32_t formation) const;
    bool IsProbeObstructed(int32_t formation, int32_t count) const;
    void RotateParty();

    // ---- Rules
    void ApplyRules();
    void RespawnAtCheckpoint();
    // L: the next checkpoint by number, when it exists.
    void SkipCheckpoint();

    // ---- HUD
    void UpdateHud();

    // ---- State
    int32_t GetPartyCount() const { return partyCount_; }
    class_character* GetMember(int32_t place) const;
    int32_t GetCheckpointCount() const { return checkpointCount_; }
    Orvane::Sprite* GetCheckpoint(int32_t i) const;
    int32_t GetCurrentCheckpoint() const { return currentCheckpoint_; }
    int32_t GetFormation() const { return formation_; }
    // The formation chosen by a key that is still down, by name ("" none).
    std::string GetPendingFormation() const { return FormationName(pendingFormation_); }
    int32_t GetFacing() const { return facing_; }
    uint8_t GetHeldDirections() const { return held_; }
    uint8_t GetBlockedDirections() const { return blocked_; }
    uint8_t GetReleasedDirections() const { return released_; }
    // Some member's box has one of the edges across its inside (a door's
    // leaves that would land in it).
    bool IsAnyMemberAcross(const Ambleroot::WallEdge* edges, int32_t count) const;
    // A golem's or monkey's release: the bit into the released set, and
    // flipped in the blocked set. The released set is kept while its
    // arrows are held, until the party steps that way.
    void ReleaseDirection(uint8_t bit);
    const Math::Vector2D& GetSavedPosition() const { return savedPosition_; }
    // Where the party started (checkpoint 0), which the camera's start reads.
    const Math::Vector2D& GetStartPosition() const { return startPosition_; }
    class_camera* GetCamera() const;
    Orvane::Sprite* GetProbe(int32_t i) const { return probes_[i].Get(); }

    // "Horizontal", "Vertical", "Cube"; "" for any other value.
    static const char* FormationName(int32_t formation);

private:
    Ambleroot::Direction Facing() const { return static_cast<Ambleroot::Direction>(facing_); }
    void InitState();
    void InitProbes();
    void FindCheckpoints();
    void FindProbes();
    // The first probe of the name among the seven, or null.
    Orvane::Sprite* ProbeNamed(const char* name) const;
    bool IsKeyDown(int32_t key) const;
    bool IsKeyUp(int32_t key) const;
    bool IsKeyTriggered(int32_t key) const;
    // A member's body walled on the side of a move direction (0-3); with
    // `leaves` false, by something other than an open door's leaf.
    bool IsMemberWalled(const class_character& member, int32_t moveDirection, bool leaves = true) const;
    bool IsAnyMemberWalled(int32_t moveDirection, bool leaves = true) const;
    // The centres of the members' bodies, in member order; their count.
    int32_t GetMemberCentres(Math::Vector2D* centres) const;
    // Moves the controller by d that way and sends "Move".
    void MoveBy(int32_t moveDirection, float d);
    // The wall edges of the doors near the members centred at `centres`
    // (open doors' leaves; shut doors' faces and ends), into edges (at most
    // `most`); their count.
    int32_t GetDoorEdges(const Math::Vector2D* centres, int32_t count, Ambleroot::WallEdge* edges, int32_t most) const;
    // The first of the ways (bit 1 << move direction) whose step meets an
    // open doorway off its middle, or a shut door's or an open leaf's end
    // along a wall, eases the party into the doorway or off the end (moved,
    // with `centres`), when the ease leads on and its sideways step is free
    // (`free`, the walls and the doors, and the solid bodies a step meets,
    // IsStepObstructed), and, off a leaf's inner side, no arrow is held the
    // other way; the ways left to step: none after an ease, every arrow
    // waits for it.
    uint8_t EaseIntoDoorway(const Ambleroot::FreeWays& free, Math::Vector2D* centres, int32_t count, uint8_t ways,
                            const Ambleroot::WallEdge* edges, int32_t edgeCount);
    // A solid body (IsAreaObstructed, flying projectiles left out) in the
    // strip the members' boxes sweep moving d that way.
    bool IsStepObstructed(const Math::Vector2D* centres, int32_t count, int32_t moveDirection, float d) const;
    // The first object of the layer in the formation's sense of solid
    // (IsProbeObstructed) whose box meets the area; with `projectiles`
    // false, a flying projectile (an arrow) does not count.
    bool IsAreaObstructed(const Collision2D::VyxRect& area, bool projectiles = true) const;
    // A formation key went up: the formation when it fits; nothing pending.
    void ApplyPendingFormation(int32_t formation);
    void JoinWaitingMember();
    // Phase 2 for one member; true ends the phase.
    bool ApplyMemberContacts(class_character& member);
    void ApplyHoleTiles();
    // "drop_into_river.ogg" in finalS1*/finalS2*, else "drop_into_hole.ogg".
    void PlayFallSound() const;
    bool RequestExit(const char* level) const;

    uint8_t held_ = 0;
    Ambleroot::Link<Orvane::Sprite> checkpoints_[kCheckpointSlots];
    int32_t checkpointCount_ = 0;
    Ambleroot::Link<class_character> party_[kPartySlots];
    int32_t partyCount_ = 0;
    int32_t currentCheckpoint_ = 0;
    float maxSpeedX_ = kMaxSpeed;
    float maxSpeedY_ = kMaxSpeed;
    int32_t formation_ = kHorizontal;
    Ambleroot::Link<Orvane::Sprite> probes_[kProbes];
    int32_t halfFrameWidth_ = 0;
    int32_t halfFrameHeight_ = 0;
    int32_t facing_ = kFaceDown;
    Math::Vector2D savedPosition_;
    Math::Vector2D startPosition_;
    uint8_t blocked_ = 0;
    // The last movement step went a positive way: the next update learns
    // from the walls whether the bodies took it.
    bool stepTaken_ = false;
    int32_t pendingFormation_ = kNoFormation;
    Ambleroot::Link<class_camera> camera_;
    uint8_t released_ = 0;
};
