// class_controller: the level rules (joins, checkpoints, exits, deaths and
// respawns) and the party HUD.
//
//   code      carried by                          test (of a member's body)   rule
//   50        a waiting member's "alone" circle   the controller's own circle join
//   51        an inactive checkpoint's circle     circle                      activate it
//   250/251   a layer's static segments           static segment              "NextStage" / "Title"
//   105       hole outlines                       segment                     fall
//   105       arrows, open traps                  circle                      trap or arrow
//   75        a guard's circle                    circle                      guard
//   tile 4    the cell under a member's centre    tile number                 fall
#include <algorithm>

#include "Ambleroot_Codes.h"
#include "Ambleroot_FindObject.h"
#include "Ambleroot_GameShell.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Core_String.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Level.h"

namespace {

// A character whose name ends with this and that is not yet in the party is a waiting member;
// joining renames it into the obj_character numbering.
const char* const kWaitingSuffix = "Unactivated";
const char* const kMemberPrefix = "obj_character";
const char* const kCheckpointPrefix = "obj_checkpoint";
const char* const kInactiveCheckpoint = "env_checkpoint_inactive";
const char* const kActiveCheckpoint = "env_checkpoint_active";

const char* const kCheckpointSound = "checkPt.ogg";
const char* const kHoleSound = "drop_into_hole.ogg";
const char* const kRiverSound = "drop_into_river.ogg";
const char* const kArrowSound = "hit_by_arrow.ogg";
const char* const kGuardSound = "hit_by_guard.ogg";

// Slot k of the icons and of the preview boxes stands for party index k; slot 0 is the lead.
const char* const kIcons[4] = {"uiLead", "uiFol1", "uiFol2", "uiFol3"};
const char* const kBoxes[4] = {"boxONE", "boxTWO", "boxTRE", "boxFOR"};
// The preview boxes' offsets from the controller by formation.
const float kBoxOffsets[3][4][2] = {
    {{0, 0}, {-32, 0}, {-64, 0}, {-96, 0}},
    {{0, 0}, {0, -32}, {0, -64}, {0, -96}},
    {{0, 0}, {-32, 0}, {0, -32}, {-32, -32}},
};
// GetKindOfMember's answer when no member has the index; any kind at or above it hides that
// follower's icon.
constexpr int32_t kNoKind = 6;

}  // namespace

// Joins come first, so a member that joins this update is checked at once; the hole-tile check
// still runs after a member's contact ends the loop.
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
    // Code 50 on the controller's own collision data means its circle touches a waiting member's
    // alone circle.
    if (!data.HasCircle(Ambleroot::kCharacterCircle)) return;
    const int32_t count = data.GetCount(true);
    for (int32_t i = 0; i < count; ++i) {
        auto* waiting = dynamic_cast<class_character*>(data.GetCollidedObject(i, true));
        // Only the first waiting member in the collision list joins in an update; members already
        // in the party are passed over.
        if (!waiting || waiting->IsInParty() || !Core::EndsWith(waiting->GetName(), kWaitingSuffix)) continue;
        // The name takes the current count, e.g. with two members it becomes obj_character2, so
        // CollectParty packs it last in number order.
        waiting->SetName(kMemberPrefix + std::to_string(partyCount_));
        waiting->ChangeDirection(Facing());
        // CollectParty must run first: the probes and the ChangeFormation value read the new
        // partyCount_.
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
    // A checkpoint contact returns false: the loop goes on to the next member, but this member's
    // exit and death tests are skipped this update.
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
            // Counts activations rather than reading the checkpoint's own number;
            // RespawnAtCheckpoint clamps the count to the list it found.
            ++currentCheckpoint_;
            break;
        }
        return false;
    }
    // True ends the phase whether or not RequestExit was granted.
    if (data.IsCollidedWithLineSegment(Ambleroot::kExitSegment)) {
        RequestExit(Ambleroot::GameShell::kNextStage);
        return true;
    }
    if (data.IsCollidedWithLineSegment(Ambleroot::kTitleSegment)) {
        RequestExit("Title");
        return true;
    }
    // One death per member per update, in this order: a hole outline, then a code 105 circle (a
    // named trap gets the hole sound, anything else the arrow sound), then a guard.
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
        // Only the first member standing over the hole tile counts; one respawn covers the whole
        // party.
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
    // River sound by level name prefix; without a shell or level the name is empty and the hole
    // sound plays.
    const bool river = Core::StartsWith(name, "finalS1") || Core::StartsWith(name, "finalS2");
    Ambleroot::PlayGameSound(river ? kRiverSound : kHoleSound);
}

bool class_controller::RequestExit(const char* level) const {
    Ambleroot::GameShell* game = Ambleroot::GetShell();
    // No request while the screen is black or there is no shell.
    if (!game || game->IsScreenBlack()) return false;
    return game->RequestLevelChange(level);
}

void class_controller::RespawnAtCheckpoint() {
    // Cleared so no arrow or wall flag from before the death carries over to the new place.
    held_ = 0;
    blocked_ = 0;
    // The respawn point counts on with every activation and skip; the list
    // holds only the checkpoints found, so the last one stands for any
    // count past it. With none found the party stays where it is.
    if (checkpointCount_ > 0) {
        // E.g. three checkpoints found and currentCheckpoint_ at 5: index 2, the last found.
        const int32_t index = std::clamp(currentCheckpoint_, 0, checkpointCount_ - 1);
        if (const Orvane::Sprite* checkpoint = checkpoints_[index].Get()) {
            const Math::Vector2D at = checkpoint->GetPosition();
            // The old position is set too, so the jump to the checkpoint is not taken as one
            // update's movement.
            SetOldPosition(at);
            SetPosition(at);
        }
    }
    // Members are reset first, then the formation falls back to Horizontal for every party size.
    SendCommand(Ambleroot::PartyCommand::kReset);
    formation_ = kHorizontal;
    SendCommand(Ambleroot::PartyCommand::kChangeFormation, kHorizontal, static_cast<float>(partyCount_));
    // The saved position is the party's place after the respawn, or the unchanged spot when no
    // checkpoint was found.
    savedPosition_ = GetPosition();
}

void class_controller::SkipCheckpoint() {
    // The next by name, e.g. currentCheckpoint_ 2 looks for obj_checkpoint3; a missing one leaves
    // everything as it was.
    Orvane::Sprite* next =
        Ambleroot::FindObject<Orvane::Sprite>(kCheckpointPrefix + std::to_string(currentCheckpoint_ + 1));
    if (!next) return;
    // Marked by frame index here, unlike the animation name set on a touched checkpoint.
    next->SetCurrentFrameIndex(1);
    ++currentCheckpoint_;
    RespawnAtCheckpoint();
}

// ---------------------------------------------------------------- HUD

void class_controller::UpdateHud() {
    // Ends as one more than the highest follower index with a kind; 1 when only the lead exists.
    int32_t shown = 1;
    if (Orvane::Sprite* lead = Ambleroot::FindObject<Orvane::Sprite>(kIcons[0])) {
        // The lead's icon is set even when the kind is 6.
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
    // A preview is shown only while a formation key chose a formation and is still down.
    const bool previewing = pending >= kHorizontal && pending <= kCube;
    if (previewing) {
        const Math::Vector2D centre = GetPosition();
        for (int32_t b = 0; b < 4; ++b) {
            if (boxes[b]) {
                // E.g. Vertical puts box 3 at the controller's x and 96 px above it.
                boxes[b]->SetPosition(
                    Math::Vector2D(centre.x + kBoxOffsets[pending][b][0], centre.y + kBoxOffsets[pending][b][1]));
            }
        }
    }
    // Frame 1 marks a chosen formation that would not fit; with no preview every box returns to
    // frame 0.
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
        // With no preview, or only the lead, every box found is hidden.
        for (Orvane::Sprite* box : boxes) {
            if (box) box->SetVisible(false);
        }
    }
}
