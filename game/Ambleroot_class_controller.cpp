// class_controller: start, input, commands, movement and formations, the
// level rules (joins, checkpoints, exits, deaths and respawns) and the
// party HUD.
#include "Ambleroot_class_controller.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "Ambleroot_Codes.h"
#include "Ambleroot_Doors.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelList.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_PartyMovement.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_projectile.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Collision_DynamicObject.h"
#include "Collision_Utilities.h"
#include "Core_String.h"
#include "Internal_Keyboard.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_controller";
const char* const kMemberPrefix = "obj_character";
const char* const kCheckpointPrefix = "obj_checkpoint";
const char* const kCameraName = "obj_mainCamera";
const char* const kActiveCheckpoint = "env_checkpoint_active";

// The probes in the order they are found and mounted.
enum Probe : int32_t { kH4, kH3, kH2, kV4, kV3, kV2, kCubeProbe };
const char* const kProbeNames[class_controller::kProbes] = {
    "obj_col_horizontal4", "obj_col_horizontal3", "obj_col_horizontal2", "obj_col_vertical4",
    "obj_col_vertical3",   "obj_col_vertical2",   "obj_col_cube",
};

// One arrow: its key, bit, direction and move direction, in the order the
// party reads and moves them (the move directions' order: kArrows[m].move
// is m).
struct Arrow {
    int32_t key;
    uint8_t bit;
    Ambleroot::Direction facing;
    int32_t move;
};
const Arrow kArrows[4] = {
    {Input::KeyLeft, class_controller::kLeftBit, Ambleroot::kLeft, class_controller::kMoveLeft},
    {Input::KeyRight, class_controller::kRightBit, Ambleroot::kRight, class_controller::kMoveRight},
    {Input::KeyUp, class_controller::kUpBit, Ambleroot::kUp, class_controller::kMoveUp},
    {Input::KeyDown, class_controller::kDownBit, Ambleroot::kDown, class_controller::kMoveDown},
};

// The move direction opposite another: the directions pair left with right
// and up with down.
constexpr int32_t Opposite(int32_t move) { return move ^ 1; }

// A body's edge and the wall edge it meets, by move direction (left, right,
// up, down).
struct WallPair {
    int32_t edge;
    uint32_t wall;
};
const WallPair kWallPairs[4] = {{Ambleroot::kBodyEdgeLeft, Ambleroot::kWallLeft},
                                {Ambleroot::kBodyEdgeRight, Ambleroot::kWallRight},
                                {Ambleroot::kBodyEdgeTop, Ambleroot::kWallUp},
                                {Ambleroot::kBodyEdgeBottom, Ambleroot::kWallDown}};
constexpr uint32_t kWallCodes[4] = {Ambleroot::kWallUp, Ambleroot::kWallDown, Ambleroot::kWallRight,
                                    Ambleroot::kWallLeft};

// The move directions are the ways of the party's movement rule.
constexpr bool SameWay(class_controller::MoveDirection direction, Ambleroot::MoveWay way) {
    return static_cast<int32_t>(direction) == static_cast<int32_t>(way);
}
static_assert(SameWay(class_controller::kMoveLeft, Ambleroot::kWayLeft) &&
              SameWay(class_controller::kMoveRight, Ambleroot::kWayRight) &&
              SameWay(class_controller::kMoveUp, Ambleroot::kWayUp) &&
              SameWay(class_controller::kMoveDown, Ambleroot::kWayDown));

// Objects that never stand in a formation's way.
const char* const kNeverObstructing[] = {"obj_col",     "obj_controller", "obj_groundGold", "obj_checkpoint",
                                         "obj_airGold", "obj_rock",       "obj_character",  "obj_lever"};

bool HasWallContact(const Orvane::CollisionData& data) {
    for (uint32_t code : kWallCodes) {
        if (data.HasLineSegment(code)) return true;
    }
    return false;
}

Input::Keyboard* Keyboard() {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    return game ? game->GetLocalKeyboard() : nullptr;
}

const char* const kWaitingSuffix = "Unactivated";
const char* const kInactiveCheckpoint = "env_checkpoint_inactive";

const char* const kCheckpointSound = "checkPt.ogg";
const char* const kHoleSound = "drop_into_hole.ogg";
const char* const kRiverSound = "drop_into_river.ogg";
const char* const kArrowSound = "hit_by_arrow.ogg";
const char* const kGuardSound = "hit_by_guard.ogg";

const char* const kIcons[4] = {"uiLead", "uiFol1", "uiFol2", "uiFol3"};
const char* const kBoxes[4] = {"boxONE", "boxTWO", "boxTRE", "boxFOR"};
// The preview boxes' offsets from the controller by formation.
const float kBoxOffsets[3][4][2] = {
    {{0, 0}, {-32, 0}, {-64, 0}, {-96, 0}},
    {{0, 0}, {0, -32}, {0, -64}, {0, -96}},
    {{0, 0}, {-32, 0}, {0, -32}, {-32, -32}},
};
constexpr int32_t kNoKind = 6;

// The free ways of `ways` with the solid bodies counted as the party's step
// meets them: a step (at most the speed on its axis) that would meet one,
// by `meets`(centres, count, way, step), is not taken, as the contact would
// undo it.
template <class Meets>
class BodiedWays : public Ambleroot::FreeWays {
public:
    BodiedWays(const Ambleroot::FreeWays& ways, float speedX, float speedY, Meets meets)
        : ways_(ways), speedX_(speedX), speedY_(speedY), meets_(meets) {}
    float Free(const Math::Vector2D* centres, int32_t count, int32_t moveWay) const override {
        const float d = ways_.Free(centres, count, moveWay);
        if (d <= 0.0f) return d;
        const bool leftOrRight = moveWay == Ambleroot::kWayLeft || moveWay == Ambleroot::kWayRight;
        return meets_(centres, count, moveWay, std::min(d, leftOrRight ? speedX_ : speedY_)) ? 0.0f : d;
    }

private:
    const Ambleroot::FreeWays& ways_;
    float speedX_, speedY_;
    Meets meets_;
};

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_controller, []() { return new (CORE_HERE) class_controller(); })

class_controller* class_controller::Clone() const { return new (CORE_HERE) class_controller(*this); }

const char* class_controller::GetClassName() const { return kClassName; }

const char* class_controller::FormationName(int32_t formation) {
    switch (formation) {
        case kHorizontal: return "Horizontal";
        case kVertical: return "Vertical";
        case kCube: return "Cube";
        default: return "";
    }
}

// ---------------------------------------------------------------- start

void class_controller::OnStart() {
    facing_ = kFaceDown;
    CollectParty();
    InitState();
    InitProbes();
    formation_ = kHorizontal;
    SendCommand(Ambleroot::PartyCommand::kChangeFormation, kHorizontal, static_cast<float>(partyCount_));
}

void class_controller::Relink() {
    CollectParty();
    halfFrameWidth_ = GetFrameWidth(0) / 2;
    halfFrameHeight_ = GetFrameHeight(0) / 2;
    FindCheckpoints();
    int32_t active = 0;
    for (int32_t i = 0; i < checkpointCount_; ++i) {
        const Orvane::Sprite* checkpoint = checkpoints_[i].Get();
        if (checkpoint && checkpoint->GetCurrentAnimationName() == kActiveCheckpoint) ++active;
    }
    currentCheckpoint_ = std::max(active - 1, 0);
    camera_.Set(Ambleroot::FindObject<class_camera>(kCameraName));
    FindProbes();
    savedPosition_ = GetPosition();
    startPosition_ = GetPosition();
}

void class_controller::CollectParty() {
    for (auto& member : party_) member.Reset();
    partyCount_ = 0;
    for (int32_t k = 0; k < kPartySlots; ++k) {
        class_character* member = Ambleroot::FindObject<class_character>(kMemberPrefix + std::to_string(k));
        if (!member) continue;
        party_[partyCount_].Set(member);
        member->JoinParty(this, partyCount_);
        if (Core::EndsWith(member->GetCurrentAnimationName(), "alone")) member->ChangeDirection(Facing());
        ++partyCount_;
    }
}

void class_controller::FindCheckpoints() {
    for (auto& checkpoint : checkpoints_) checkpoint.Reset();
    checkpointCount_ = 0;
    for (int32_t k = 0; k < kCheckpointSlots; ++k) {
        Orvane::Sprite* checkpoint = Ambleroot::FindObject<Orvane::Sprite>(kCheckpointPrefix + std::to_string(k));
        if (checkpoint) checkpoints_[checkpointCount_++].Set(checkpoint);
    }
}

void class_controller::InitState() {
    held_ = 0;
    blocked_ = 0;
    stepTaken_ = false;
    pendingFormation_ = kNoFormation;
    maxSpeedX_ = kMaxSpeed;
    maxSpeedY_ = kMaxSpeed;
    facing_ = kFaceDown;
    halfFrameWidth_ = GetFrameWidth(0) / 2;
    halfFrameHeight_ = GetFrameHeight(0) / 2;
    savedPosition_ = GetPosition();
    FindCheckpoints();
    currentCheckpoint_ = 0;
    // Without a start checkpoint the party starts where it was placed.
    if (const Orvane::Sprite* start = GetCheckpoint(0)) SetPosition(start->GetPosition());
    startPosition_ = GetPosition();
    camera_.Set(Ambleroot::FindObject<class_camera>(kCameraName));
    if (class_camera* camera = camera_.Get()) camera->SetTarget(this, true, false, 0.0f);
    released_ = 0;
}

void class_controller::FindProbes() {
    for (int32_t i = 0; i < kProbes; ++i) probes_[i].Set(Ambleroot::FindObject<Orvane::Sprite>(kProbeNames[i]));
}

void class_controller::InitProbes() {
    FindProbes();
    for (auto& probe : probes_) {
        if (Orvane::Sprite* sprite = probe.Get()) sprite->SetVisible(false);
    }
    for (auto& probe : probes_) {
        if (Orvane::Sprite* sprite = probe.Get()) Mount(sprite);
    }
    PositionProbes();
}

// ---------------------------------------------------------------- state

class_character* class_controller::GetMember(int32_t place) const {
    return place >= 0 && place < partyCount_ ? party_[place].Get() : nullptr;
}

Orvane::Sprite* class_controller::GetCheckpoint(int32_t i) const {
    return i >= 0 && i < checkpointCount_ ? checkpoints_[i].Get() : nullptr;
}

class_camera* class_controller::GetCamera() const { return camera_.Get(); }

void class_controller::ReleaseDirection(uint8_t bit) {
    released_ |= bit;
    blocked_ ^= bit;
}

class_character* class_controller::GetLead() const {
    class_character* first = nullptr;
    for (int32_t i = 0; i < partyCount_; ++i) {
        class_character* member = party_[i].Get();
        if (!member) continue;
        if (member->GetPartyIndex() == 0) return member;
        if (!first) first = member;
    }
    return first;
}

int32_t class_controller::GetKindOfMember(int32_t partyIndex) const {
    static const char* const kKinds[] = {"gob", "lep", "golem", "monkey"};
    for (int32_t i = 0; i < partyCount_; ++i) {
        const class_character* member = party_[i].Get();
        if (!member || member->GetPartyIndex() != partyIndex) continue;
        for (int32_t kind = 0; kind < 4; ++kind) {
            if (member->GetKindName() == kKinds[kind]) return kind;
        }
    }
    return 6;
}

Orvane::Sprite* class_controller::GetFormationProbe(int32_t formation, int32_t count) const {
    Orvane::Sprite* probe = nullptr;
    if (count >= 2 && count <= 4 && formation == kHorizontal) {
        probe = probes_[kH4 + (4 - count)].Get();
    } else if (count >= 2 && count <= 4 && formation == kVertical) {
        probe = probes_[kV4 + (4 - count)].Get();
    } else if (count > 1 && formation == kCube) {
        probe = probes_[kCubeProbe].Get();
    }
    if (probe) return probe;
    const class_character* lead = GetLead();
    return lead ? lead->GetBody() : nullptr;
}

Orvane::Sprite* class_controller::GetPartyBody() const { return GetFormationProbe(formation_, partyCount_); }

// ---------------------------------------------------------------- commands

void class_controller::SendCommand(Ambleroot::PartyCommand command, int32_t argument, float value) {
    using Ambleroot::PartyCommand;
    const auto direction = static_cast<Ambleroot::Direction>(argument);
    for (int32_t i = 0; i < partyCount_; ++i) {
        class_character* member = party_[i].Get();
        if (!member) continue;
        switch (command) {
            case PartyCommand::kMove: member->Move(direction, static_cast<int32_t>(value)); break;
            case PartyCommand::kAttack: member->Attack(facing_, std::to_string(formation_)); break;
            case PartyCommand::kChangeFormation: member->ApplyFormation(argument, static_cast<int32_t>(value)); break;
            case PartyCommand::kAnimate:
                if (argument != 0) {
                    member->Play(true);
                } else {
                    member->Stop();
                }
                break;
            case PartyCommand::kChangeDirection: member->ChangeDirection(direction); break;
            case PartyCommand::kReset: member->Reset(); break;
        }
    }
}

void class_controller::SendCommand(const std::string& command, const std::string& argument, float value) {
    using Ambleroot::PartyCommand;
    PartyCommand parsed;
    if (!Ambleroot::ParsePartyCommand(command, parsed)) return;
    int32_t code = 0;
    if (parsed == PartyCommand::kMove || parsed == PartyCommand::kChangeDirection) {
        Ambleroot::Direction direction;
        if (!Ambleroot::ParseDirection(argument, direction)) return;
        code = direction;
    } else if (parsed == PartyCommand::kChangeFormation) {
        code = kNoFormation;
        for (int32_t f = kHorizontal; f <= kCube; ++f) {
            if (argument == FormationName(f)) code = f;
        }
    } else if (parsed == PartyCommand::kAnimate) {
        code = argument == "True" ? 1 : 0;
    }
    SendCommand(parsed, code, value);
}

// ---------------------------------------------------------------- update

void class_controller::Update(float) {
    if (!Ambleroot::IsGameplayActive()) {
        held_ = 0;
        return;
    }
    ResolveWallCollisions();
    ReadInput();
    MoveParty();
    HandleFormationKeys();
    ApplyRules();
    UpdateHud();
}

bool class_controller::IsKeyDown(int32_t key) const {
    Input::Keyboard* keyboard = Keyboard();
    return keyboard && keyboard->IsDown(key);
}

bool class_controller::IsKeyUp(int32_t key) const {
    Input::Keyboard* keyboard = Keyboard();
    return keyboard && keyboard->IsUp(key);
}

bool class_controller::IsKeyTriggered(int32_t key) const {
    Input::Keyboard* keyboard = Keyboard();
    return keyboard && keyboard->IsTriggered(key);
}

void class_controller::ReadInput() {
    for (const Arrow& arrow : kArrows) {
        if (held_ & arrow.bit) {
            if (IsKeyUp(arrow.key)) held_ &= static_cast<uint8_t>(~arrow.bit);
        } else if (IsKeyDown(arrow.key)) {
            held_ |= arrow.bit;
        }
    }
    // A way stays blocked only while its arrow is held: a fresh press asks
    // the walls again (a formation change or a respawn can touch a wall on
    // a side no arrow pushed toward). A released way waits for its step
    // only while its arrow is held too.
    blocked_ &= held_;
    released_ &= held_;
}

// ---------------------------------------------------------------- walls

bool class_controller::IsMemberWalled(const class_character& member, int32_t moveDirection, bool leaves) const {
    const Orvane::Sprite* body = member.GetBody();
    if (!body || moveDirection < 0 || moveDirection > 3) return false;
    const WallPair& pair = kWallPairs[moveDirection];
    const Orvane::CollisionData data = body->GetCollisionData();
    return leaves ? data.IsMyLineSegmentCollided(pair.edge, pair.wall)
                  : data.IsMyLineSegmentCollided(pair.edge, pair.wall, &Ambleroot::IsOpenDoor);
}

bool class_controller::IsAnyMemberWalled(int32_t moveDirection, bool leaves) const {
    for (int32_t i = 0; i < partyCount_; ++i) {
        const class_character* member = party_[i].Get();
        if (member && IsMemberWalled(*member, moveDirection, leaves)) return true;
    }
    return false;
}

bool class_controller::IsPartyBlocked(int32_t moveDirection) const {
    if (moveDirection != kAny) return IsAnyMemberWalled(moveDirection);
    for (int32_t i = 0; i < partyCount_; ++i) {
        const class_character* member = party_[i].Get();
        const Orvane::Sprite* body = member ? member->GetBody() : nullptr;
        if (body && HasWallContact(body->GetCollisionData())) return true;
    }
    return false;
}

void class_controller::ResolveWallCollisions() {
    // A step that the bodies took (no wall met after it) frees every
    // way. A step that met a wall is undone below and frees nothing: with
    // two arrows held into a corner, each way stays refused, instead of
    // the other way's step freeing it again every update.
    const bool stepTaken = stepTaken_;
    stepTaken_ = false;
    if (!IsPartyBlocked(kAny)) {
        savedPosition_ = GetPosition();
        if (stepTaken) blocked_ = 0;
        return;
    }
    // A way met only at an open door's leaf is undone but not refused: the
    // read-ahead keeps the members off the leaves' faces, so such a contact
    // is one at a leaf's corner that the frame's diagonal move crossed, and
    // the way, asked again, is read ahead from where the party now stands.
    // A wall, a shut door or any other body refuses it until the party
    // steps or the arrow is pressed afresh.
    for (const Arrow& arrow : kArrows) {
        if (!IsAnyMemberWalled(arrow.move)) continue;
        if (IsAnyMemberWalled(arrow.move, false)) blocked_ |= arrow.bit;
        if (arrow.move == kMoveLeft || arrow.move == kMoveRight)
            SetPositionX(savedPosition_.x);
        else
            SetPositionY(savedPosition_.y);
    }
    SetFormation(formation_, true);
}

// ---------------------------------------------------------------- movement

void class_controller::MoveBy(int32_t moveDirection, float d) {
    if (moveDirection < kMoveLeft || moveDirection > kMoveDown) return;
    const Ambleroot::Direction way = kArrows[moveDirection].facing;
    SetPosition(Ambleroot::Moved(GetPosition(), way, d));
    SendCommand(Ambleroot::PartyCommand::kMove, way, d);
}

int32_t class_controller::GetMemberCentres(Math::Vector2D* centres) const {
    int32_t count = 0;
    for (int32_t i = 0; i < partyCount_ && count < Ambleroot::kMostMembers; ++i) {
        const class_character* member = party_[i].Get();
        const Orvane::Sprite* body = member ? member->GetBody() : nullptr;
        if (body) centres[count++] = body->GetPosition();
    }
    return count;
}

bool class_controller::IsAnyMemberAcross(const Ambleroot::WallEdge* edges, int32_t count) const {
    // Where the members stand now: their bodies follow them at their next
    // update.
    Math::Vector2D centres[Ambleroot::kMostMembers];
    int32_t members = 0;
    for (int32_t i = 0; i < partyCount_ && members < Ambleroot::kMostMembers; ++i)
        if (const class_character* member = party_[i].Get()) centres[members++] = member->GetPosition();
    return Ambleroot::EdgesInBoxes(centres, members, edges, count, static_cast<float>(halfFrameWidth_),
                                   static_cast<float>(halfFrameHeight_));
}

void class_controller::MoveParty() {
    // A released way is asked again until the party steps that way: a
    // contact left from before the door opened or the boulder moved does
    // not take the release back while its arrow is held.
    blocked_ &= static_cast<uint8_t>(~released_);
    // The ways held and not walled: each moves by the ground and the open
    // doors' leaves, in the order of the arrows, from where the ways before
    // it left the party.
    uint8_t ways = 0;
    for (const Arrow& arrow : kArrows) {
        if (!(held_ & arrow.bit)) continue;
        facing_ = arrow.facing;
        if (!(blocked_ & arrow.bit) && !IsPartyBlocked(arrow.move)) ways |= static_cast<uint8_t>(1u << arrow.move);
    }
    bool moved = false;
    if (ways) {
        Math::Vector2D centres[Ambleroot::kMostMembers];
        const int32_t count = GetMemberCentres(centres);
        Ambleroot::WallEdge edges[kMostDoorEdges];
        const int32_t edgeCount = GetDoorEdges(centres, count, edges, kMostDoorEdges);
        const Ambleroot::GroundWays ground(Ambleroot::GroundOf(GetLayer()));
        const Ambleroot::WalledWays walled(ground, edges, edgeCount, maxSpeedX_, maxSpeedY_,
                                           static_cast<float>(halfFrameWidth_), static_cast<float>(halfFrameHeight_));
        ways = EaseIntoDoorway(walled, centres, count, ways, edges, edgeCount);
        float steps[4];
        moved = Ambleroot::StepOverGround(walled, centres, count, ways, maxSpeedX_, maxSpeedY_, steps);
        for (const Arrow& arrow : kArrows) {
            if (!(ways & (1u << arrow.move))) continue;
            MoveBy(arrow.move, steps[arrow.move]);
            if (steps[arrow.move] > 0.0f) released_ &= static_cast<uint8_t>(~arrow.bit);
        }
    }
    const Arrow* first = nullptr;
    for (const Arrow& arrow : kArrows) {
        if (held_ & arrow.bit) {
            first = &arrow;
            break;
        }
    }
    if (first) {
        Play(true);
        SendCommand(Ambleroot::PartyCommand::kChangeDirection, first->facing);
        SendCommand(Ambleroot::PartyCommand::kAnimate, 1);
    } else {
        Stop();
        SendCommand(Ambleroot::PartyCommand::kAnimate, 0);
        const Orvane::Sprite* body = GetPartyBody();
        if (body && body->GetCollisionData().GetTileMapCount() > 0) SettleOnGrid();
    }
    stepTaken_ = moved;
}

uint8_t class_controller::EaseIntoDoorway(const Ambleroot::FreeWays& free, Math::Vector2D* centres, int32_t count,
                                          uint8_t ways, const Ambleroot::WallEdge* edges, int32_t edgeCount) {
    if (edgeCount == 0) return ways;
    // The ease and its way on count the bodies the party's step meets: an
    // ease that one cuts short, or that leaves the party before one, would
    // gain nothing, and an arrow across would take the party straight back.
    const BodiedWays bodied(
        free, maxSpeedX_, maxSpeedY_,
        [this](const Math::Vector2D* at, int32_t n, int32_t way, float d) { return IsStepObstructed(at, n, way, d); });
    for (const Arrow& arrow : kArrows) {
        if (!(ways & (1u << arrow.move))) continue;
        // While an arrow across is held, the ease ends a step's length
        // further from the leaf or the end: that arrow's step would
        // otherwise take the party back onto it before the step that way.
        const bool levelDoor = arrow.move == kMoveUp || arrow.move == kMoveDown;
        const uint8_t acrossBits = levelDoor ? kLeftBit | kRightBit : kUpBit | kDownBit;
        const float margin = (held_ & acrossBits) ? (levelDoor ? maxSpeedX_ : maxSpeedY_) : 0.0f;
        const Ambleroot::Ease ease = Ambleroot::EaseIntoDoorway(
            bodied, centres, count, arrow.move, edges, edgeCount, maxSpeedX_, maxSpeedY_,
            static_cast<float>(halfFrameWidth_), static_cast<float>(halfFrameHeight_), margin);
        // Off a leaf's inner side the party is eased out of the doorway
        // along the wall; an arrow held the other way steps it along the
        // leaf instead, into the doorway or through it, as it was going.
        if (ease.way < 0 || (ease.inner && (held_ & kArrows[Opposite(ease.way)].bit))) continue;
        // The ease is a step of its own way: not into a wall, a refused way,
        // the ground's or a leaf's limit, nor a solid body beside the party.
        const uint8_t bit = kArrows[ease.way].bit;
        if ((blocked_ & bit) || IsPartyBlocked(ease.way)) continue;
        const float d = std::min(ease.distance, bodied.Free(centres, count, ease.way));
        if (d <= 0.0f) continue;
        MoveBy(ease.way, d);
        Ambleroot::MoveCentres(centres, count, ease.way, d);
        // Every arrow waits for the ease to end. The step into the doorway
        // taken in the same frame, read from where the ease leaves the
        // party, would make the frame's move one diagonal: the member stands
        // up to a pixel short of the leaf's face, and its box's corner then
        // crosses the leaf's corner, a contact that undoes the step. Alone,
        // the ease slides the box along the face, clear of it; it lasts a
        // few frames (2 px a frame, less than a member's side and a step).
        return 0;
    }
    return ways;
}

int32_t class_controller::GetDoorEdges(const Math::Vector2D* centres, int32_t count, Ambleroot::WallEdge* edges,
                                       int32_t most) const {
    const Orvane::Layer* layer = GetLayer();
    if (!layer || count <= 0) return 0;
    static thread_local std::vector<Orvane::GameObject*> doors;
    layer->GetGameObjectsByName(Ambleroot::kDoorName, doors);
    float left = centres[0].x, right = left, bottom = centres[0].y, top = bottom;
    for (int32_t k = 1; k < count; ++k) {
        left = std::min(left, centres[k].x), right = std::max(right, centres[k].x);
        bottom = std::min(bottom, centres[k].y), top = std::max(top, centres[k].y);
    }
    int32_t used = 0;
    for (const Orvane::GameObject* object : doors) {
        const auto* door = dynamic_cast<const Orvane::Sprite*>(object);
        if (!door || !door->GetVisible()) continue;
        // Only doors whose leaves (within 64 px of the door's position) can
        // be met this update.
        const Math::Vector2D at = door->GetPosition();
        if (at.x < left - kDoorReach || at.x > right + kDoorReach || at.y < bottom - kDoorReach ||
            at.y > top + kDoorReach)
            continue;
        used += Ambleroot::OpenDoorEdges(*door, edges + used, most - used);
        // A shut door's box: the party steps up to its faces, where the
        // touch opens it, and is kept off its ends.
        used += Ambleroot::ShutDoorEdges(*door, edges + used, most - used);
    }
    return used;
}

bool class_controller::IsStepObstructed(const Math::Vector2D* centres, int32_t count, int32_t moveDirection,
                                        float d) const {
    // The strip each member's box sweeps, along its side (less half a pixel
    // at its ends, so that a body the side slides along does not count).
    // A flying arrow is no body the step meets: it strikes the member it
    // touches, and counted, it would turn the ease on and off as it flies.
    const auto hx = static_cast<float>(halfFrameWidth_), hy = static_cast<float>(halfFrameHeight_);
    for (int32_t k = 0; k < count; ++k) {
        const Math::Vector2D& c = centres[k];
        Collision2D::VyxRect strip(c.y + hy - 0.5f, c.x - hx + 0.5f, c.x + hx - 0.5f, c.y - hy + 0.5f);
        switch (moveDirection) {
            case kMoveLeft: strip.left = c.x - hx - d, strip.right = c.x - hx; break;
            case kMoveRight: strip.left = c.x + hx, strip.right = c.x + hx + d; break;
            case kMoveUp: strip.bottom = c.y + hy, strip.top = c.y + hy + d; break;
            default: strip.top = c.y - hy, strip.bottom = c.y - hy - d; break;
        }
        if (IsAreaObstructed(strip, false)) return true;
    }
    return false;
}

float class_controller::GetFreeDistance(int32_t moveDirection) const {
    const Ambleroot::LayerGround& ground = Ambleroot::GroundOf(GetLayer());
    Math::Vector2D points[2 * Ambleroot::kMostMembers];
    int32_t used = 0;
    for (int32_t k = 0; k < partyCount_ && used < 2 * Ambleroot::kMostMembers; ++k) {
        if (const class_character* member = party_[k].Get()) {
            if (member->GetEdgeHotSpots(points, used, moveDirection)) used += 2;
        }
    }
    return Ambleroot::FreeDistance(ground, points, used, moveDirection);
}

void class_controller::SettleOnGrid() {
    const Ambleroot::LayerGround& ground = Ambleroot::GroundOf(GetLayer());
    Math::Vector2D centres[Ambleroot::kMostMembers];
    const int32_t count = GetMemberCentres(centres);
    float steps[4];
    Ambleroot::SettleOverGround(Ambleroot::GroundWays(ground), centres, count, steps);
    for (int32_t d = kMoveLeft; d <= kMoveDown; ++d) {
        if (steps[d] < 0.0f) MoveBy(d, steps[d]);
    }
}

// ---------------------------------------------------------------- formations

void class_controller::PositionProbes() {
    const Math::Vector2D centre = GetPosition();
    const int32_t n = partyCount_;
    const auto alongX = static_cast<float>((n - 1) * halfFrameWidth_);
    const auto alongY = static_cast<float>((n - 1) * halfFrameHeight_);
    for (int32_t i = 0; i < kProbes; ++i) {
        Orvane::Sprite* probe = probes_[i].Get();
        if (!probe) continue;
        if (i <= kH2) {
            probe->SetPosition(Math::Vector2D(centre.x - alongX, centre.y));
        } else if (i <= kV2) {
            probe->SetPosition(Math::Vector2D(centre.x, centre.y - alongY));
        } else {
            probe->SetPosition(Math::Vector2D(centre.x - static_cast<float>(halfFrameWidth_),
                                              centre.y - static_cast<float>(halfFrameHeight_)));
        }
        probe->SetVisibleBoundingRectangle(false);
    }
}

void class_controller::ApplyPendingFormation(int32_t formation) {
    if (CanFormationFit(formation)) {
        formation_ = formation;
        SendCommand(Ambleroot::PartyCommand::kChangeFormation, formation, static_cast<float>(partyCount_));
    }
    pendingFormation_ = kNoFormation;
}

void class_controller::HandleFormationKeys() {
    if (partyCount_ >= 2) {
        const bool cubeAllowed = partyCount_ == 4;
        if (pendingFormation_ == kNoFormation) {
            if (IsKeyDown(Input::KeyQ)) {
                pendingFormation_ = kHorizontal;
            } else if (IsKeyDown(Input::KeyE)) {
                pendingFormation_ = kVertical;
            } else if (cubeAllowed && IsKeyDown(Input::KeyW)) {
                pendingFormation_ = kCube;
            }
        }
        if (pendingFormation_ != kNoFormation) {
            if (IsKeyUp(Input::KeyQ) && pendingFormation_ == kHorizontal) {
                ApplyPendingFormation(kHorizontal);
            } else if (IsKeyUp(Input::KeyE) && pendingFormation_ == kVertical) {
                ApplyPendingFormation(kVertical);
            } else if (IsKeyUp(Input::KeyW) && cubeAllowed && pendingFormation_ == kCube) {
                ApplyPendingFormation(kCube);
            }
        }
        if (IsKeyDown(Input::KeyR)) {
            RotateParty();
            SetFormation(formation_, true);
        }
    }
    if (IsKeyTriggered(Input::KeySpace)) SendCommand(Ambleroot::PartyCommand::kAttack);
    if (IsKeyTriggered(Input::KeyL)) SkipCheckpoint();
}

void class_controller::SetFormation(int32_t formation, bool skipCheck) {
    if (!skipCheck && !CanFormationFit(formation)) return;
    formation_ = formation;
    if (formation >= kHorizontal && formation <= kCube) {
        SendCommand(Ambleroot::PartyCommand::kChangeFormation, formation, static_cast<float>(partyCount_));
    }
}

bool class_controller::CanFormationFit(int32_t formation) const {
    const Orvane::Sprite* probe = GetFormationProbe(formation, partyCount_);
    if (!probe) return false;
    // The obstruction test does not depend on the code: asked once, it
    // gives the answer the per-code loop gives.
    if (IsProbeObstructed(formation, partyCount_)) return false;
    // The ground under the probe, read from every chunk it lies on.
    if (const Collision2D::DynamicObject* object = probe->GetCollisionObject()) {
        const Collision2D::VyxRect r = object->GetCurrentBoundingRectangle();
        if (!Ambleroot::GroundTakesFormation(Ambleroot::GroundOf(GetLayer()), r.left, r.bottom, r.right, r.top))
            return false;
    }
    const Orvane::CollisionData data = probe->GetCollisionData();
    for (uint32_t code : Ambleroot::kFormationCodes) {
        if (data.HasLineSegment(code) || data.HasCircle(code)) return false;
    }
    return true;
}

bool class_controller::IsProbeObstructed(int32_t formation, int32_t count) const {
    const Orvane::Sprite* probe = GetFormationProbe(formation, count);
    const Collision2D::DynamicObject* probeObject = probe ? probe->GetCollisionObject() : nullptr;
    return probeObject && IsAreaObstructed(probeObject->GetCurrentBoundingRectangle());
}

bool class_controller::IsAreaObstructed(const Collision2D::VyxRect& area, bool projectiles) const {
    const Orvane::Layer* layer = GetLayer();
    if (!layer) return false;
    static thread_local std::vector<Orvane::GameObject*> objects;
    objects.clear();
    layer->GetGameObjects(objects);
    const Math::Vector2D here = GetPosition();
    for (const Orvane::GameObject* object : objects) {
        if (!object || !object->GetVisible()) continue;
        const Collision2D::DynamicObject* other = object->GetCollisionObject();
        if (!other || object->GetPosition() == here) continue;
        const std::string& name = object->GetName();
        bool skipped = false;
        for (const char* prefix : kNeverObstructing) {
            if (Core::StartsWith(name, prefix)) {
                skipped = true;
                break;
            }
        }
        if (skipped) continue;
        if (Ambleroot::IsOpenDoor(*object)) continue;
        if (!projectiles && dynamic_cast<const class_projectile*>(object)) continue;
        if (other->GetCollisionType() == 0) continue;
        if (Collision2D::VyxRect::Intersects(other->GetCurrentBoundingRectangle(), area)) return true;
    }
    return false;
}

void class_controller::RotateParty() {
    for (int32_t i = 0; i < partyCount_; ++i) {
        class_character* member = party_[i].Get();
        if (!member) continue;
        const int32_t index = member->GetPartyIndex();
        member->SetPartyIndex(index < partyCount_ - 1 ? index + 1 : 0);
    }
}

// ---------------------------------------------------------------- rules
//
//   code      carried by                          test (of a member's body)   rule
//   50        a waiting member's "alone" circle   the controller's own circle join
//   51        an inactive checkpoint's circle     circle                      activate it
//   250/251   a layer's static segments           static segment              "NextStage" / "Title"
//   105       hole outlines                       segment                     fall
//   105       arrows, open traps                  circle                      trap or arrow
//   75        a guard's circle                    circle                      guard
//   tile 4    the cell under a member's centre    tile number                 fall

void class_controller::ApplyRules() {
    JoinWaitingMember();
    for (int32_t i = 0; i < partyCount_; ++i) {
        class_character* member = party_[i].Get();
        if (member && ApplyMemberContacts(*member)) break;
    }
    ApplyHoleTiles();
}

void class_controller::JoinWaitingMember() {
    const Orvane::CollisionData data = GetCollisionData();
    if (!data.HasCircle(Ambleroot::kCharacterCircle)) return;
    const int32_t count = data.GetCount(true);
    for (int32_t i = 0; i < count; ++i) {
        auto* waiting = dynamic_cast<class_character*>(data.GetCollidedObject(i, true));
        if (!waiting || waiting->IsInParty() || !Core::EndsWith(waiting->GetName(), kWaitingSuffix)) continue;
        waiting->SetName(kMemberPrefix + std::to_string(partyCount_));
        waiting->ChangeDirection(Facing());
        CollectParty();
        PositionProbes();
        SendCommand(Ambleroot::PartyCommand::kChangeFormation, formation_, static_cast<float>(partyCount_));
        return;
    }
}

bool class_controller::ApplyMemberContacts(class_character& member) {
    const Orvane::Sprite* body = member.GetBody();
    if (!body) return false;
    const Orvane::CollisionData data = body->GetCollisionData();
    if (data.HasCircle(Ambleroot::kCheckpointCircle)) {
        const int32_t count = data.GetCount(true);
        for (int32_t i = 0; i < count; ++i) {
            auto* checkpoint = dynamic_cast<Orvane::Sprite*>(data.GetCollidedObject(i, true));
            if (!checkpoint || !Core::StartsWith(checkpoint->GetName(), kCheckpointPrefix) ||
                checkpoint->GetCurrentAnimationName() != kInactiveCheckpoint) {
                continue;
            }
            Ambleroot::PlayGameSound(kCheckpointSound);
            checkpoint->SetCurrentAnimationName(kActiveCheckpoint);
            ++currentCheckpoint_;
            break;
        }
        return false;
    }
    if (data.IsCollidedWithLineSegment(Ambleroot::kExitSegment)) {
        RequestExit(Ambleroot::GameShell::kNextStage);
        return true;
    }
    if (data.IsCollidedWithLineSegment(Ambleroot::kTitleSegment)) {
        RequestExit(Ambleroot::kTitleLevel);
        return true;
    }
    if (data.HasLineSegment(Ambleroot::kDeathCode)) {
        PlayFallSound();
    } else if (data.HasCircle(Ambleroot::kDeathCode)) {
        const bool trap =
            data.GetCollidedSpriteByName("obj_trap1", true) || data.GetCollidedSpriteByName("obj_itrap1", true);
        Ambleroot::PlayGameSound(trap ? kHoleSound : kArrowSound);
    } else if (data.HasCircle(Ambleroot::kGuardCircle)) {
        Ambleroot::PlayGameSound(kGuardSound);
    } else {
        return false;
    }
    RespawnAtCheckpoint();
    return true;
}

void class_controller::ApplyHoleTiles() {
    for (int32_t p = 0; p < partyCount_; ++p) {
        const class_character* member = party_[p].Get();
        if (!member || member->GetTileUnderCentre() != Ambleroot::kHoleTile) continue;
        if (Ambleroot::GameShell* game = Ambleroot::GetShell()) {
            const Math::Vector2D& cell = member->GetHotSpotCell(class_character::kCentreHotSpot);
            game->DebugPrintString("PLAYER " + std::to_string(p) + " IS ON TILE " + Core::FloatToString(cell.x) + "," +
                                   Core::FloatToString(cell.y));
            const Orvane::TileMap* map = member->GetTileMap();
            game->DebugPrintString("He was on " + (map ? map->GetName() : std::string()));
        }
        PlayFallSound();
        RespawnAtCheckpoint();
        return;
    }
}

void class_controller::PlayFallSound() const {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    const Orvane::Level* level = game ? game->GetCurrentLevel() : nullptr;
    const std::string name = level ? level->GetNameRef() : std::string();
    bool river = false;
    for (const char* prefix : Ambleroot::kRiverLevelPrefixes) river = river || Core::StartsWith(name, prefix);
    Ambleroot::PlayGameSound(river ? kRiverSound : kHoleSound);
}

bool class_controller::RequestExit(const char* level) const {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    if (!game || game->IsScreenBlack()) return false;
    return game->RequestLevelChange(level);
}

void class_controller::RespawnAtCheckpoint() {
    held_ = 0;
    blocked_ = 0;
    released_ = 0;
    stepTaken_ = false;
    // The respawn point counts on with every activation and skip; the list
    // holds only the checkpoints found, so the last one stands for any
    // count past it. With none found the party stays where it is.
    if (checkpointCount_ > 0) {
        const int32_t index = std::clamp(currentCheckpoint_, 0, checkpointCount_ - 1);
        if (const Orvane::Sprite* checkpoint = checkpoints_[index].Get()) {
            const Math::Vector2D at = checkpoint->GetPosition();
            SetOldPosition(at);
            SetPosition(at);
        }
    }
    SendCommand(Ambleroot::PartyCommand::kReset);
    formation_ = kHorizontal;
    SendCommand(Ambleroot::PartyCommand::kChangeFormation, kHorizontal, static_cast<float>(partyCount_));
    savedPosition_ = GetPosition();
}

void class_controller::SkipCheckpoint() {
    Orvane::Sprite* next =
        Ambleroot::FindObject<Orvane::Sprite>(kCheckpointPrefix + std::to_string(currentCheckpoint_ + 1));
    if (!next) return;
    next->SetCurrentFrameIndex(1);
    ++currentCheckpoint_;
    RespawnAtCheckpoint();
}

// ---------------------------------------------------------------- HUD

void class_controller::UpdateHud() {
    int32_t shown = 1;
    if (Orvane::Sprite* lead = Ambleroot::FindObject<Orvane::Sprite>(kIcons[0])) {
        lead->SetCurrentFrameIndex(GetKindOfMember(0));
    }
    for (int32_t k = 1; k < 4; ++k) {
        Orvane::Sprite* icon = Ambleroot::FindObject<Orvane::Sprite>(kIcons[k]);
        const int32_t kind = GetKindOfMember(k);
        if (kind >= kNoKind) {
            if (icon) icon->SetVisible(false);
            continue;
        }
        if (icon) {
            icon->SetCurrentFrameIndex(kind);
            icon->SetVisible(true);
        }
        shown = k + 1;
    }

    Orvane::Sprite* boxes[4];
    for (int32_t b = 0; b < 4; ++b) boxes[b] = Ambleroot::FindObject<Orvane::Sprite>(kBoxes[b]);
    const int32_t pending = pendingFormation_;
    const bool previewing = pending >= kHorizontal && pending <= kCube;
    if (previewing) {
        const Math::Vector2D centre = GetPosition();
        for (int32_t b = 0; b < 4; ++b) {
            if (boxes[b]) {
                boxes[b]->SetPosition(
                    Math::Vector2D(centre.x + kBoxOffsets[pending][b][0], centre.y + kBoxOffsets[pending][b][1]));
            }
        }
    }
    const bool notFitting = previewing && !CanFormationFit(pending);
    for (Orvane::Sprite* box : boxes) {
        if (box) box->SetCurrentFrameIndex(notFitting ? 1 : 0);
    }
    if (shown > 1 && previewing) {
        // A box beyond the party keeps its visibility.
        const bool visible[4] = {true, true, shown >= 3, shown == 4};
        for (int32_t b = 0; b < 4; ++b) {
            if (boxes[b] && visible[b]) boxes[b]->SetVisible(true);
        }
    } else {
        for (Orvane::Sprite* box : boxes) {
            if (box) box->SetVisible(false);
        }
    }
}
