/*
 * Implements the lifetime, shape release, pose and settings setters, candidate list, result id and
 * saved record of DynamicObject. Constructors set up the owned candidate array, and the copy
 * constructor rebinds the source's actor to rebuild work lists. ReleaseShapes and EmptyWorkLists
 * together free the owned work shapes and the array before destruction. Within a step,
 * AddCandidate collects the layer slots to test, ResultId names this object in results, and
 * PostStep closes the step.
 */
#include "Collision_DynamicObject.h"

#include <cstring>

#include "Collision_CollisionId.h"
#include "Core_File.h"

namespace Collision2D {

namespace {
// Shared by every dynamic object; each saved record carries it.
int32_t g_maximumInterpolationValue = 20;
constexpr int32_t kCandidateGrowth = 5;

template <class T>
void DestroyEntries(Core::Vector<T*>& list) {
    for (T*& entry : list) {
        delete entry;
        entry = nullptr;
    }
}

// Replaces the array by one of `newCapacity` entries holding its first
// `count` ids.
void GrowArray(int32_t*& ids, int32_t count, int32_t& capacity, int32_t newCapacity) {
    // The () zero-fills the new array, so entries beyond the copied ones read 0.
    int32_t* grown = new int32_t[static_cast<std::size_t>(newCapacity)]();
    // The ids check lets a null array be grown without copying.
    for (int32_t i = 0; i < count && ids; ++i) grown[i] = ids[i];
    delete[] ids;
    ids = grown;
    capacity = newCapacity;
}
}  // namespace

int32_t DynamicObject::GetMaximumInterpolationValue() { return g_maximumInterpolationValue; }
void DynamicObject::SetMaximumInterpolationValue(int32_t value) {
    // Only values above the cap are lowered; smaller ones are stored as given.
    g_maximumInterpolationValue = value > kMaxInterpolationValue ? kMaxInterpolationValue : value;
}

// ------------------------------------------------------------------ Lifetime

DynamicObject::DynamicObject() : MainCollisionObject(kKindDynamicObject) {
    // Starts with the default capacity of 5 zeroed entries.
    candidates = new int32_t[static_cast<std::size_t>(candidateCapacity)]();
}

// No array and capacity 0, so the first AddCandidate grows it before writing.
DynamicObject::DynamicObject(ForLoadTag) : MainCollisionObject(kKindDynamicObject), candidateCapacity(0) {}

// The copy starts with slot 0 and a default collision buffer; the layer assigns the slot.
DynamicObject::DynamicObject(const DynamicObject& source)
    : MainCollisionObject(kKindDynamicObject),
      Core::Base(source),
      slot(0),
      z(source.z),
      oldPosition(source.oldPosition),
      position(source.position),
      subStepEndPosition(source.subStepEndPosition),
      center(source.center),
      oldOrientation(source.oldOrientation),
      orientation(source.orientation),
      sparePosition(source.sparePosition),
      spareAngle(source.spareAngle),
      positionDelta(source.positionDelta),
      orientationDelta(source.orientationDelta),
      stepPositionDelta(source.stepPositionDelta),
      stepOrientationDelta(source.stepOrientationDelta),
      updateOnIdle(source.updateOnIdle),
      moving(source.moving),
      subStepCount(source.subStepCount),
      firstColumn(source.firstColumn),
      lastColumn(source.lastColumn),
      firstRow(source.firstRow),
      lastRow(source.lastRow),
      candidateCapacity(source.candidateCapacity),
      candidateCount(source.candidateCount),
      collisionType(source.collisionType),
      collisionThickness(source.collisionThickness),
      boundingRectangleCheckingTileMap(source.boundingRectangleCheckingTileMap) {
    userId = source.userId;
    std::memcpy(canCollide, source.canCollide, sizeof(canCollide));
    // Only the first candidateCount ids are copied; a source without capacity leaves candidates
    // null.
    if (candidateCapacity > 0) {
        candidates = new int32_t[static_cast<std::size_t>(candidateCapacity)]();
        for (int32_t i = 0; i < candidateCount && source.candidates; ++i) candidates[i] = source.candidates[i];
    }
    // Binding builds the work lists for the actor at frame 0 of animation 0; the source's frame
    // indices and flips are copied afterwards, so its frame is selected at the next Prepare.
    if (source.actor) SetCollisionActor(source.actor, 0, 0);
    animationIndex = source.animationIndex;
    frameIndex = source.frameIndex;
    horizontalFlip = source.horizontalFlip;
    verticalFlip = source.verticalFlip;
}

DynamicObject::~DynamicObject() {
    // ReleaseShapes already nulls the entries, so the destroy inside EmptyWorkLists deletes
    // nothing again before it clears the lists.
    ReleaseShapes();
    EmptyWorkLists();
}

// Goes through the copy constructor, so the clone has slot 0 and an empty buffer.
DynamicObject* DynamicObject::Clone() const { return new (CORE_HERE) DynamicObject(*this); }

void DynamicObject::ReleaseShapes() {
    delete[] candidates;
    candidates = nullptr;
    DestroyWorkShapes();
    // Source shapes belong to the actor's frames: entries are only nulled and the list lengths
    // stay.
    for (auto& s : sourceLineSegments) s = nullptr;
    for (auto& s : sourceCircles) s = nullptr;
    for (auto& s : sourceHotSpots) s = nullptr;
    actor = nullptr;
    currentFrame = nullptr;
}

void DynamicObject::DestroyWorkShapes() {
    // DestroyEntries nulls each entry, so calling this twice deletes nothing twice.
    DestroyEntries(oldLineSegments);
    DestroyEntries(currentLineSegments);
    DestroyEntries(subStepLineSegments);
    DestroyEntries(oldCircles);
    DestroyEntries(currentCircles);
    DestroyEntries(subStepCircles);
    DestroyEntries(oldHotSpots);
    DestroyEntries(currentHotSpots);
    DestroyEntries(subStepHotSpots);
}

void DynamicObject::EmptyWorkLists() {
    DestroyWorkShapes();
    oldLineSegments.clear();
    currentLineSegments.clear();
    subStepLineSegments.clear();
    oldCircles.clear();
    currentCircles.clear();
    subStepCircles.clear();
    oldHotSpots.clear();
    currentHotSpots.clear();
    subStepHotSpots.clear();
}

// ------------------------------------------------------------------- Shapes

void DynamicObject::SetCurrentCollisionFrame(int32_t animation, int32_t frame, uint8_t hFlip, uint8_t vFlip) {
    // Only recorded here; Prepare selects the frame from these values.
    animationIndex = animation;
    frameIndex = frame;
    horizontalFlip = hFlip;
    verticalFlip = vFlip;
}

const Core::Vector<DynamicCollisionLineSegment*>* DynamicObject::GetLineSegmentsList() const {
    return currentFrame ? &currentFrame->lineSegments : nullptr;
}
const Core::Vector<DynamicCollisionCircle*>* DynamicObject::GetCirclesList() const {
    return currentFrame ? &currentFrame->circles : nullptr;
}
const Core::Vector<DynamicCollisionHotSpot*>* DynamicObject::GetHotSpotsList() const {
    return currentFrame ? &currentFrame->hotSpots : nullptr;
}

Math::Vector2D DynamicObject::GetCurrentHotSpot(uint8_t index) const {
    // Both an index past the list and a null entry give (0, 0).
    if (index >= currentHotSpots.size() || !currentHotSpots[index]) return Math::Vector2D();
    return *currentHotSpots[index];
}

// --------------------------------------------------------------------- Pose

void DynamicObject::SetCenter(const Math::Vector2D& point) {
    // Keeps position + center fixed: position (10, 0), center (2, 0), new center (5, 0) gives
    // position 10 + 2 - 5 = 7, and 7 + 5 is still 12.
    position = position + center - point;
    center = point;
}

void DynamicObject::ResetMotion() {
    oldPosition = position;
    oldOrientation = orientation;
    // Without a frame the current bounds keep their last values.
    if (currentFrame)
        VyxRect::RotatedBounds(currentFrame->boundingRectangleNoFlip, currentBounds, position.x, position.y,
                               orientation);
    positionDelta = Math::Vector2D();
    orientationDelta = 0.0f;
}

void DynamicObject::PostStep() {
    oldPosition = position;
    oldOrientation = orientation;
}

// ----------------------------------------------------------------- Settings

void DynamicObject::SetZCollision(int8_t value) { SetZLevel(static_cast<uint8_t>(value)); }

int32_t DynamicObject::SetCanCollid(uint32_t zLevel, uint8_t flag) {
    // MaskIndex keeps the low 8 bits and maps 255 to 254: level 255 writes entry 254, level 256
    // writes entry 0.
    int index = MaskIndex(zLevel);
    canCollide[index] = flag;
    return index;
}

// ------------------------------------------------------------ Collision step

void DynamicObject::AddCandidate(int32_t candidateSlot) {
    // A slot already listed is not added again, so each slot appears once.
    for (int32_t i = 0; i < candidateCount; ++i)
        if (candidates[i] == candidateSlot) return;
    // Only a loaded or released array can be full here.
    if (candidateCount >= candidateCapacity || !candidates)
        GrowArray(candidates, candidateCount, candidateCapacity, candidateCount + kCandidateGrowth);
    // The check above guarantees a free entry here.
    candidates[candidateCount++] = candidateSlot;
    // Growing as soon as the array fills keeps a free entry for the next call: capacity 5 becomes
    // 10 when the fifth id is added.
    if (candidateCount == candidateCapacity)
        GrowArray(candidates, candidateCount, candidateCapacity, candidateCapacity + kCandidateGrowth);
}

uint32_t DynamicObject::ResultId(uint8_t layerIndex) const {
    // Slot 3, layer 1, z 2 gives index 9535 + 3 = 9538 (0x2542) and id 0x01022542.
    return CollisionId::Pack(static_cast<uint32_t>(slot) + kDynamicObjectBase, layerIndex, z);
}

// ------------------------------------------------------------- Saved record

void DynamicObject::Save(Core::File& file) const {
    WriteHeader(file);
    file.WriteInt32(animationIndex);
    file.WriteInt32(frameIndex);
    // The shared maximum is written into every object's record.
    file.WriteInt32(g_maximumInterpolationValue);
    file.WriteInt32(slot);
    file.WriteUInt8(z);
    oldPosition.Write(file);
    position.Write(file);
    subStepEndPosition.Write(file);
    file.WriteFloat(oldOrientation);
    file.WriteFloat(orientation);
    sparePosition.Write(file);
    file.WriteFloat(spareAngle);
    positionDelta.Write(file);
    file.WriteFloat(orientationDelta);
    stepPositionDelta.Write(file);
    file.WriteFloat(stepOrientationDelta);
    file.WriteUInt8(updateOnIdle);
    // Only the lengths of the source lists are written, not their shapes.
    file.WriteInt32(static_cast<int32_t>(sourceLineSegments.size()));
    file.WriteInt32(static_cast<int32_t>(sourceCircles.size()));
    file.WriteInt32(static_cast<int32_t>(sourceHotSpots.size()));
    frameBoundingRectangle.Write(file);
    file.WriteUInt8(horizontalFlip);
    file.WriteUInt8(verticalFlip);
    file.WriteUInt8(moving);
    file.WriteInt32(subStepCount);
    file.Write(canCollide, kCanCollideEntries);
    file.WriteInt32(firstColumn);
    file.WriteInt32(lastColumn);
    file.WriteInt32(firstRow);
    file.WriteInt32(lastRow);
    // Without an array, capacity and count are written as 0, so the count always matches the ids
    // that follow.
    file.WriteInt32(candidates ? candidateCapacity : 0);
    file.WriteInt32(candidates ? candidateCount : 0);
    for (int32_t i = 0; candidates && i < candidateCount; ++i) file.WriteInt32(candidates[i]);
    file.WriteUInt8(collisionType);
    file.WriteFloat(collisionThickness);
    // The buffer's own record is nested here, before the last byte.
    collisionBuffer.Save(file);
    file.WriteUInt8(boundingRectangleCheckingTileMap);
}

}  // namespace Collision2D
