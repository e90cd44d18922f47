// The pose transforms, binding a collision actor, the per-step preparation
// and reading the saved record of a dynamic collision object.
#include <cmath>

#include "Collision_DynamicObject.h"
#include "Core_File.h"
#include "Math_Matrix3x3.h"

namespace Collision2D {

namespace {
// Largest source list length a saved record may claim.
constexpr int32_t kMaxSourceEntries = 4096;
// Largest candidate capacity a saved record may claim (one per dynamic slot).
constexpr int32_t kMaxCandidates = 65536;

// A frame's own list of one shape kind.
template <class Shape>
const Core::Vector<Shape*>& ShapesOf(const CollisionFrame& frame);
template <>
const Core::Vector<DynamicCollisionLineSegment*>& ShapesOf(const CollisionFrame& frame) {
    return frame.lineSegments;
}
template <>
const Core::Vector<DynamicCollisionCircle*>& ShapesOf(const CollisionFrame& frame) {
    return frame.circles;
}
template <>
const Core::Vector<DynamicCollisionHotSpot*>& ShapesOf(const CollisionFrame& frame) {
    return frame.hotSpots;
}

// The first frame with strictly the most shapes of a kind; null when no
// frame has any.
template <class Shape>
const CollisionFrame* RichestFrame(const CollisionActor* actor) {
    const CollisionFrame* best = nullptr;
    std::size_t most = 0;
    for (const CollisionAnimation* animation : actor->animations) {
        if (!animation) continue;
        for (const CollisionFrame* frame : animation->frames) {
            if (frame && ShapesOf<Shape>(*frame).size() > most) {
                most = ShapesOf<Shape>(*frame).size();
                best = frame;
            }
        }
    }
    return best;
}

// One work shape per shape of the actor's richest frame of the kind in each
// of the three lists, copies of its unflipped shape.
template <class Shape, class Value>
void FillWorkLists(const CollisionActor* actor, Core::Vector<Value*>& old, Core::Vector<Value*>& current,
                   Core::Vector<Value*>& subStep) {
    const CollisionFrame* richest = RichestFrame<Shape>(actor);
    if (!richest) return;
    for (const Shape* shape : ShapesOf<Shape>(*richest)) {
        const Value* source = shape ? shape->Variant(kNoFlip) : nullptr;
        const Value copy = source ? *source : Value();
        old.push_back(new Value(copy));
        current.push_back(new Value(copy));
        subStep.push_back(new Value(copy));
    }
}

// Source entry i := the variant of the frame's shape i; the list grows to
// the frame's count and keeps its later entries.
template <class Shape, class Value>
void PointSources(Core::Vector<const Value*>& sources, const Core::Vector<Shape*>& shapes, int variant) {
    if (sources.size() < shapes.size()) sources.resize(shapes.size());
    for (std::size_t i = 0; i < shapes.size(); ++i) sources[i] = shapes[i] ? shapes[i]->Variant(variant) : nullptr;
}

// translation(move) x rotation(degrees).
Math::Matrix3x3 MoveAfterTurn(const Math::Vector2D& move, float degrees) {
    Math::Matrix3x3 m;
    Math::Matrix3x3::MakeTranslationTimesRotation(m, move.x, move.y, degrees);
    return m;
}

// translation(move + center) x rotation(degrees) x translation(-center).
Math::Matrix3x3 PoseMatrix(const Math::Vector2D& move, const Math::Vector2D& center, float degrees) {
    Math::Matrix3x3 fromCenter, m;
    Math::Matrix3x3::MakeTranslation(fromCenter, -center.x, -center.y);
    MoveAfterTurn(move + center, degrees).Multiply(m, fromCenter);
    return m;
}

Math::Vector2D Apply(const Math::Matrix3x3& m, const Math::Vector2D& p) {
    Math::Vector2D out;
    Math::Matrix3x3::TransformPoint(out, m, p);
    return out;
}
}  // namespace

// ---------------------------------------------------------------------- Pose

Math::Matrix3x3 DynamicObject::PoseAt(float t) const {
    return MoveAfterTurn(oldPosition + positionDelta * t, oldOrientation + t * orientationDelta);
}

Math::Matrix3x3 DynamicObject::MotionBy(float s) const {
    return MoveAfterTurn(positionDelta * s, s * orientationDelta);
}

Math::Vector2D DynamicObject::TransformAt(const Math::Vector2D& p, float t) const { return Apply(PoseAt(t), p); }

void DynamicObject::WritePoseAt(COLLISION_C& record, float t) const {
    record.contactPosition = TransformAt(Math::Vector2D(), t);
    record.contactOrientation = oldOrientation + t * orientationDelta;
}

Math::Vector2D DynamicObject::ApplyMotion(const Math::Vector2D& v, float s) const { return Apply(MotionBy(s), v); }

Math::Vector2D DynamicObject::ApplyReverseMotion(const Math::Vector2D& v, float s) const {
    return Apply(MotionBy(-s), v);
}

// ------------------------------------------------------------- Shape binding

void DynamicObject::SetCollisionActor(CollisionActor* collisionActor, int32_t animation, int32_t frame) {
    EmptyWorkLists();
    // Source entries point into the previous actor's shapes: emptied, but
    // kept in number (as a release keeps them), so that a loaded object
    // bound to its actor saves the lists it was read with.
    for (auto& s : sourceLineSegments) s = nullptr;
    for (auto& s : sourceCircles) s = nullptr;
    for (auto& s : sourceHotSpots) s = nullptr;
    actor = collisionActor;
    currentFrame = actor ? actor->GetFrame(animation, frame) : nullptr;
    if (currentFrame) {
        const VyxRect& r = currentFrame->boundingRectangleNoFlip;
        oldBounds = r;
        currentBounds = r;
        sweptBounds = r;
        testRectangle = r;
    }
    if (!actor) return;
    FillWorkLists<DynamicCollisionLineSegment>(actor, oldLineSegments, currentLineSegments, subStepLineSegments);
    FillWorkLists<DynamicCollisionCircle>(actor, oldCircles, currentCircles, subStepCircles);
    FillWorkLists<DynamicCollisionHotSpot>(actor, oldHotSpots, currentHotSpots, subStepHotSpots);
}

void DynamicObject::ResetCollisionActor(CollisionActor* collisionActor, int32_t animation, int32_t frame) {
    SetCollisionActor(collisionActor, animation, frame);
}

void DynamicObject::Prepare() {
    currentFrame = actor ? actor->GetFrame(animationIndex, frameIndex) : nullptr;
    if (!currentFrame) return;

    collisionBuffer.Reset();
    moving = (oldPosition.x != position.x || oldPosition.y != position.y || orientation != oldOrientation) ? 1 : 0;
    positionDelta = position - oldPosition;
    orientationDelta = orientation - oldOrientation;

    float a = std::fabs(orientationDelta) + 0.5f;
    float b = positionDelta.Length() + 0.5f;
    float m = a > b ? a : b;
    const int32_t limit = GetMaximumInterpolationValue();
    // Capped before the conversion, so NaN and huge motions take the cap;
    // a cap below 1 (from a damaged record) still gives one sub-step.
    int32_t n = !(m < static_cast<float>(limit)) ? limit : static_cast<int32_t>(m);
    if (n < 1) n = 1;
    subStepCount = n;
    float inverse = 1.0f / static_cast<float>(n);
    stepPositionDelta = positionDelta * inverse;
    stepOrientationDelta = orientationDelta * inverse;

    PlaceShapes();
    candidateCount = 0;
}

void DynamicObject::PlaceShapes() {
    const CollisionFrame* frame = currentFrame;
    const int variant = FlipVariantOf(horizontalFlip != 0, verticalFlip != 0);

    PointSources(sourceLineSegments, frame->lineSegments, variant);
    PointSources(sourceCircles, frame->circles, variant);
    PointSources(sourceHotSpots, frame->hotSpots, variant);
    frameBoundingRectangle = frame->BoundingRectangle(variant);

    VyxRect::RotatedBounds(frameBoundingRectangle, oldBounds, oldPosition.x, oldPosition.y, oldOrientation);
    VyxRect::RotatedBounds(frameBoundingRectangle, currentBounds, position.x, position.y, orientation);
    VyxRect::Union(oldBounds, currentBounds, sweptBounds);

    const Math::Matrix3x3 oldPose = PoseMatrix(oldPosition, center, oldOrientation);
    const Math::Matrix3x3 pose = PoseMatrix(position, center, orientation);
    // Entries without a source shape or a work shape (after a load or a
    // release) are skipped.
    for (std::size_t i = 0; i < sourceLineSegments.size() && i < oldLineSegments.size(); ++i) {
        const Math::LineSegment2D* s = sourceLineSegments[i];
        if (!s || !oldLineSegments[i] || !currentLineSegments[i]) continue;
        oldLineSegments[i]->pointA = Apply(oldPose, s->pointA);
        oldLineSegments[i]->pointB = Apply(oldPose, s->pointB);
        currentLineSegments[i]->pointA = Apply(pose, s->pointA);
        currentLineSegments[i]->pointB = Apply(pose, s->pointB);
    }
    for (std::size_t i = 0; i < sourceCircles.size() && i < oldCircles.size(); ++i) {
        const Math::Circle2D* c = sourceCircles[i];
        if (!c || !oldCircles[i] || !currentCircles[i]) continue;
        oldCircles[i]->center = Apply(oldPose, c->center);
        oldCircles[i]->radius = c->radius;
        currentCircles[i]->center = Apply(pose, c->center);
        currentCircles[i]->radius = c->radius;
    }
    if (sourceHotSpots.empty() || oldHotSpots.empty()) return;
    const Math::Matrix3x3 hotSpotPose =
        PoseMatrix(oldPosition + positionDelta, center, oldOrientation + orientationDelta);
    for (std::size_t i = 0; i < sourceHotSpots.size() && i < oldHotSpots.size(); ++i) {
        const Math::Vector2D* h = sourceHotSpots[i];
        if (!h || !oldHotSpots[i] || !currentHotSpots[i]) continue;
        *oldHotSpots[i] = Apply(oldPose, *h);
        *currentHotSpots[i] = Apply(hotSpotPose, *h);
    }
}

void DynamicObject::Load(Core::File& file) {
    ReadHeader(file);
    animationIndex = file.ReadInt32();
    frameIndex = file.ReadInt32();
    int32_t maximum = file.ReadInt32();
    slot = file.ReadInt32();
    SetZLevel(file.ReadUInt8());
    oldPosition.Read(file);
    position.Read(file);
    subStepEndPosition.Read(file);
    oldOrientation = file.ReadFloat();
    orientation = file.ReadFloat();
    sparePosition.Read(file);
    spareAngle = file.ReadFloat();
    positionDelta.Read(file);
    orientationDelta = file.ReadFloat();
    stepPositionDelta.Read(file);
    stepOrientationDelta = file.ReadFloat();
    updateOnIdle = file.ReadUInt8();
    if (file.HasFailed()) return;
    SetMaximumInterpolationValue(maximum);

    int32_t segments, circles, hotSpots;
    if (!file.ReadCount(segments, 0, kMaxSourceEntries) || !file.ReadCount(circles, 0, kMaxSourceEntries) ||
        !file.ReadCount(hotSpots, 0, kMaxSourceEntries))
        return;
    // The entries are empty: all of them are spare room.
    auto grow = [](auto& sources, int32_t n) {
        sources.resize(sources.size() + static_cast<std::size_t>(LoadedCapacity(n, 0)), nullptr);
    };
    grow(sourceLineSegments, segments);
    grow(sourceCircles, circles);
    grow(sourceHotSpots, hotSpots);

    frameBoundingRectangle.Read(file);
    horizontalFlip = file.ReadUInt8();
    verticalFlip = file.ReadUInt8();
    moving = file.ReadUInt8();
    subStepCount = file.ReadInt32();
    file.Read(canCollide, kCanCollideEntries);
    firstColumn = file.ReadInt32();
    lastColumn = file.ReadInt32();
    firstRow = file.ReadInt32();
    lastRow = file.ReadInt32();

    int32_t capacity, count;
    if (!file.ReadCount(capacity, 0, kMaxCandidates) || !file.ReadCount(count, 4, capacity)) return;
    capacity = LoadedCapacity(capacity, count);
    delete[] candidates;
    candidates = capacity > 0 ? new int32_t[static_cast<std::size_t>(capacity)]() : nullptr;
    candidateCapacity = capacity;
    candidateCount = 0;
    for (int32_t i = 0; i < count; ++i) candidates[i] = file.ReadInt32();
    candidateCount = count;

    collisionType = file.ReadUInt8();
    collisionThickness = file.ReadFloat();
    collisionBuffer.Load(file);
    if (file.HasFailed()) return;
    boundingRectangleCheckingTileMap = file.ReadUInt8();
}

}  // namespace Collision2D
