// class_character: the party member's body, cells and commands.
#include "Ambleroot_class_character.h"

#include <algorithm>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelObjects.h"
#include "Ambleroot_PartyMovement.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_cls_tileMapHelper.h"
#include "Collision_DynamicObject.h"
#include "Orvane_CollisionData.h"
#include "Orvane_Layer.h"
#include "Orvane_Registration.h"

namespace {

const char* const kClassName = "class_character";
const char* const kBodyTemplate = "obj_col_lone";
const char* const kBodySuffix = "_col";
const char* const kFirstChunk = "tileMap0";
constexpr float kSpacing = 32.0f;  // between the places of a formation
constexpr float kLastCell = static_cast<float>(cls_tileMapHelper::kChunkCells - 1);

// The idle animations' suffixes, in Direction order.
const char* const kIdleSuffixes[] = {"_idle_up", "_idle_down", "_idle_left", "_idle_right"};

// A character's offset in "Cube" by party index.
const Math::Vector2D kCubePlaces[4] = {{0.0f, 0.0f}, {0.0f, -kSpacing}, {-kSpacing, -kSpacing}, {-kSpacing, 0.0f}};

}  // namespace

ORVANE_REGISTER_GAME_OBJECT(kClassName, class_character, []() { return new (CORE_HERE) class_character(); })

class_character* class_character::Clone() const { return new (CORE_HERE) class_character(*this); }

const char* class_character::GetClassName() const { return kClassName; }

void class_character::OnStart() {
    // A started character is out of any party until JoinParty is called; partyIndex_ and
    // controller_ are not touched here.
    inParty_ = false;
    // Without the template the character has no body and cannot take part.
    Orvane::GameObject* body = Ambleroot::PlaceCopy(Ambleroot::FindObject<Orvane::Sprite>(kBodyTemplate), GetLayer(),
                                                    GetName() + kBodySuffix, GetPosition(), false);
    // If the copy is missing or is not a Sprite, the dynamic_cast leaves body_ empty. Every later
    // user of body_ checks for null and does nothing in that case.
    body_.Set(dynamic_cast<Orvane::Sprite*>(body));
    if (Orvane::Sprite* sprite = body_.Get()) {
        sprite->SetVisible(false);
        Mount(sprite);
    }
    // The first chunk is only the starting value; UpdateHotSpotCells replaces it with the chunk of
    // whichever hot spot last found an owner.
    tileMap_.Set(Ambleroot::FindObject<Orvane::TileMap>(kFirstChunk));
    // KindName is virtual and read here rather than in a constructor, so the kind's override
    // applies.
    kindName_ = KindName();
    resetRequested_ = false;
    resetSeen_ = false;
}

void class_character::Relink() {
    // Finds the body by the same name OnStart gave the copy, instead of making another. Party
    // fields and cells are left as they are.
    body_.Set(Ambleroot::FindObject<Orvane::Sprite>(GetName() + kBodySuffix));
    tileMap_.Set(Ambleroot::FindObject<Orvane::TileMap>(kFirstChunk));
    kindName_ = KindName();
}

// The order matters: cells are read first, then the reset pair advances. A kind that calls this
// update and then reads IsResetRequested therefore sees the flag already advanced for this update.
void class_character::Update(float) {
    if (!Ambleroot::IsGameplayActive()) return;
    UpdateHotSpotCells();
    AdvanceResetFlags();
}

void class_character::UpdateHotSpotCells() {
    const Orvane::Sprite* body = body_.Get();
    const Collision2D::DynamicObject* object = body ? body->GetCollisionObject() : nullptr;
    // With no body or no collision object, all five cells keep their previous values.
    if (!object) return;
    const Orvane::CollisionData data = body->GetCollisionData();
    if (data.GetTileMapCount() == 0) return;
    for (int32_t i = 0; i < kHotSpots; ++i) {
        const Math::Vector2D p = object->GetCurrentHotSpot(static_cast<uint8_t>(i));
        // The owner rule with result 0 as the fallback; a chunk that is gone
        // leaves the cell as it was.
        Orvane::GameObject* owner = Ambleroot::TouchedChunkUnder(data, p, 0);
        if (!owner) continue;
        // Set on each hot spot that finds an owner, so after the loop it holds the chunk of the
        // last such hot spot, the centre (4) if it found one.
        tileMap_.Set(Ambleroot::ChunkOfOwner(owner));
        const Math::Vector2D cell = cls_tileMapHelper::GetCell(p, *owner);
        // Each cell is clamped into 0..kLastCell, so a hot spot just past a chunk's edge still
        // names a valid cell. For example, a cell of -1 is stored as 0.
        cells_[i] = Math::Vector2D(std::clamp(cell.x, 0.0f, kLastCell), std::clamp(cell.y, 0.0f, kLastCell));
    }
}

// The pair (requested, seen) steps (1,0) to (1,1) to (0,0). After Reset, the flag stays up through
// the first update and is cleared in the second.
void class_character::AdvanceResetFlags() {
    if (resetRequested_ && !resetSeen_) {
        resetSeen_ = true;
    } else if (resetSeen_) {
        resetRequested_ = false;
        resetSeen_ = false;
    }
}

// The base ignores attacks; only kinds that override it act.
void class_character::Attack(int32_t, const std::string&) {}

void class_character::ChangeDirection(Ambleroot::Direction direction) {
    // Out-of-range values leave the animation unchanged; in range, the value indexes kIdleSuffixes
    // directly.
    if (direction < Ambleroot::kUp || direction > Ambleroot::kRight) return;
    // Before the start the kind is empty: no animation has the name, and the
    // sprite shows its first.
    SetCurrentAnimationName(kindName_ + kIdleSuffixes[direction]);
}

void class_character::Move(Ambleroot::Direction direction, int32_t px) {
    SetPosition(Ambleroot::Moved(GetPosition(), direction, static_cast<float>(px)));
}

void class_character::ApplyFormation(int32_t formation, int32_t) {
    const class_controller* controller = controller_.Get();
    // Outside a party there is no centre, so the position stays.
    if (!controller) return;
    const Math::Vector2D centre = controller->GetPosition();
    // Example: horizontal with index 2 places the member at (cx - 64, cy).
    const auto i = static_cast<float>(partyIndex_);
    Math::Vector2D place;
    if (formation == class_controller::kHorizontal) {
        place = Math::Vector2D(centre.x - kSpacing * i, centre.y);
    } else if (formation == class_controller::kVertical) {
        place = Math::Vector2D(centre.x, centre.y - kSpacing * i);
    } else if (formation == class_controller::kCube && partyIndex_ >= 0 && partyIndex_ < 4) {
        place = centre + kCubePlaces[partyIndex_];
    } else {
        return;
    }
    SetOldPosition(place);
    SetPosition(place);
}

// Clearing seen restarts the cycle even when it is halfway through: from (1,1) it goes back to
// (1,0), so the flag stays up one more update.
void class_character::Reset() {
    resetRequested_ = true;
    resetSeen_ = false;
}

bool class_character::GetEdgeHotSpots(Math::Vector2D* out, int32_t start, int32_t moveDirection) const {
    const Orvane::Sprite* body = body_.Get();
    if (!body || moveDirection < 0 || moveDirection > 3) return false;
    // The caller's array must hold at least start + 2 entries. The body's position is used, not
    // the character's.
    Ambleroot::EdgeHotSpots(body->GetPosition(), moveDirection, out + start);
    return true;
}

int32_t class_character::GetTileUnderCentre() const {
    const Orvane::Sprite* body = body_.Get();
    if (!body) return Ambleroot::GroundCells::kOutside;
    return Ambleroot::TileUnder(Ambleroot::GroundOf(GetLayer()), body->GetPosition());
}

void class_character::JoinParty(class_controller* controller, int32_t index) {
    // Any earlier controller link and index are simply overwritten.
    controller_.Set(controller);
    partyIndex_ = index;
    inParty_ = true;
}

class_controller* class_character::GetController() const { return controller_.Get(); }

void class_character::ReleaseDirection(uint8_t bit) {
    if (class_controller* controller = controller_.Get()) controller->ReleaseDirection(bit);
}
