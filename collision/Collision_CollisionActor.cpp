/*
 * Builds, stores and serializes the collision shapes of a sprite, nested as actor, animation and
 * frame. A frame fills all four flip variants at the moment a shape or rectangle is added, so a
 * lookup by flip only picks a stored copy and never computes a mirror. Save walks the tree depth
 * first and Load reads it back in the same order, appending new objects to the lists and stopping
 * at the first failure the file reports. Objects created before a failure stay in their lists, so
 * their owners still free them.
 */
#include "Collision_CollisionActor.h"

#include "Core_File.h"

namespace Collision2D {

namespace {
// Sixteen values (four rectangles of four) at four bytes each: 64 bytes.
constexpr std::size_t kFrameRectanglesSize = 16 * 4;
// A frame with no shapes: the rectangles and three counts.
constexpr std::size_t kEmptyFrameSize = kFrameRectanglesSize + 3 * 4;

// Mirroring across an axis negates that axis's two edges and exchanges them, so the lower edge
// stays the lower one. The horizontal variant changes only left and right, the vertical only top
// and bottom, and the both-axes variant all four. Example: left 2, right 5 becomes left -5, right
// -2.
void MirrorRectangles(const VyxRect& r, bool mirror, VyxRect& both, VyxRect& horizontal, VyxRect& vertical) {
    if (!mirror) {
        both = horizontal = vertical = r;
        return;
    }
    both = VyxRect(-r.bottom, -r.right, -r.left, -r.top);
    horizontal = VyxRect(r.top, -r.right, -r.left, r.bottom);
    vertical = VyxRect(-r.bottom, r.left, r.right, -r.top);
}
}  // namespace

// ------------------------------------------------------------- CollisionFrame

CollisionFrame::~CollisionFrame() { ClearShapes(); }

// Any value other than the three flip constants yields the unflipped rectangle.
const VyxRect& CollisionFrame::BoundingRectangle(int flipVariant) const {
    switch (flipVariant) {
        case kHVFlip: return boundingRectangleHVFlip;
        case kHFlip: return boundingRectangleHFlip;
        case kVFlip: return boundingRectangleVFlip;
        default: return boundingRectangleNoFlip;
    }
}

// The destructor calls this, so a deleted frame frees its shapes. Emptying the lists lets a later
// add or Load start from none.
void CollisionFrame::ClearShapes() {
    for (DynamicCollisionLineSegment* s : lineSegments) delete s;
    for (DynamicCollisionCircle* c : circles) delete c;
    for (DynamicCollisionHotSpot* h : hotSpots) delete h;
    lineSegments.clear();
    circles.clear();
    hotSpots.clear();
}

void CollisionFrame::SetBoundingRectangle(const VyxRect& rectangle, bool mirror) {
    boundingRectangleNoFlip = rectangle;
    MirrorRectangles(rectangle, mirror, boundingRectangleHVFlip, boundingRectangleHFlip, boundingRectangleVFlip);
}

DynamicCollisionLineSegment* CollisionFrame::AddLineSegment(const Math::Vector2D& a, const Math::Vector2D& b,
                                                            int32_t userId, bool mirror) {
    // Each variant is a separate heap object even without mirroring, so a shape always holds four
    // distinct geometries.
    auto* shape = new (CORE_HERE) DynamicCollisionLineSegment();
    shape->lineSegmentNoFlip = new Math::LineSegment2D(a, b);
    if (mirror) {
        // Example: a=(1,2), b=(3,4) flipped horizontally gives the segment (-3,4) to (-1,2).
        shape->lineSegmentHVFlip = new Math::LineSegment2D({-b.x, -b.y}, {-a.x, -a.y});
        shape->lineSegmentHFlip = new Math::LineSegment2D({-b.x, b.y}, {-a.x, a.y});
        shape->lineSegmentVFlip = new Math::LineSegment2D({b.x, -b.y}, {a.x, -a.y});
    } else {
        shape->lineSegmentHVFlip = new Math::LineSegment2D(a, b);
        shape->lineSegmentHFlip = new Math::LineSegment2D(a, b);
        shape->lineSegmentVFlip = new Math::LineSegment2D(a, b);
    }
    shape->userId = userId;
    lineSegments.push_back(shape);
    return shape;
}

DynamicCollisionCircle* CollisionFrame::AddCircle(const Math::Vector2D& c, float radius, int32_t userId, bool mirror) {
    auto* shape = new (CORE_HERE) DynamicCollisionCircle();
    shape->circleNoFlip = new Math::Circle2D(c, radius);
    if (mirror) {
        // Mirroring leaves the radius unchanged; only the centre's coordinates change sign.
        shape->circleHVFlip = new Math::Circle2D({-c.x, -c.y}, radius);
        shape->circleHFlip = new Math::Circle2D({-c.x, c.y}, radius);
        shape->circleVFlip = new Math::Circle2D({c.x, -c.y}, radius);
    } else {
        shape->circleHVFlip = new Math::Circle2D(c, radius);
        shape->circleHFlip = new Math::Circle2D(c, radius);
        shape->circleVFlip = new Math::Circle2D(c, radius);
    }
    shape->userId = userId;
    circles.push_back(shape);
    return shape;
}

DynamicCollisionHotSpot* CollisionFrame::AddHotSpot(const Math::Vector2D& p, bool mirror) {
    auto* shape = new (CORE_HERE) DynamicCollisionHotSpot();
    shape->hotSpotNoFlip = new Math::Vector2D(p);
    if (mirror) {
        shape->hotSpotHVFlip = new Math::Vector2D(-p.x, -p.y);
        shape->hotSpotHFlip = new Math::Vector2D(-p.x, p.y);
        shape->hotSpotVFlip = new Math::Vector2D(p.x, -p.y);
    } else {
        shape->hotSpotHVFlip = new Math::Vector2D(p);
        shape->hotSpotHFlip = new Math::Vector2D(p);
        shape->hotSpotVFlip = new Math::Vector2D(p);
    }
    hotSpots.push_back(shape);
    return shape;
}

// Load reads in this same order: the rectangles as no flip, both, horizontal, vertical, then the
// segments, circles and hot spots.
void CollisionFrame::Save(Core::File& file) const {
    boundingRectangleNoFlip.Write(file);
    boundingRectangleHVFlip.Write(file);
    boundingRectangleHFlip.Write(file);
    boundingRectangleVFlip.Write(file);
    file.WriteInt32(static_cast<int32_t>(lineSegments.size()));
    for (const DynamicCollisionLineSegment* s : lineSegments) s->Write(file);
    file.WriteInt32(static_cast<int32_t>(circles.size()));
    for (const DynamicCollisionCircle* c : circles) c->Write(file);
    file.WriteInt32(static_cast<int32_t>(hotSpots.size()));
    for (const DynamicCollisionHotSpot* h : hotSpots) h->Write(file);
}

namespace {
template <class Shape>
bool LoadShapes(Core::File& file, Core::Vector<Shape*>& list, std::size_t shapeSize) {
    int32_t count;
    // ReadCount rejects a count whose shapes, at shapeSize bytes each, could not fit in the bytes
    // left. This bounds the reserve below.
    if (!file.ReadCount(count, shapeSize)) return false;
    list.reserve(list.size() + static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        auto* shape = new (CORE_HERE) Shape();
        // The shape joins the list before it reads, so after a failed read the frame still owns it
        // and frees it with the others.
        list.push_back(shape);
        shape->Read(file);
    }
    return !file.HasFailed();
}
}  // namespace

// A failed list leaves every list after it unread.
void CollisionFrame::Load(Core::File& file) {
    boundingRectangleNoFlip.Read(file);
    boundingRectangleHVFlip.Read(file);
    boundingRectangleHFlip.Read(file);
    boundingRectangleVFlip.Read(file);
    if (!LoadShapes(file, lineSegments, kDynamicLineSegmentSavedSize)) return;
    if (!LoadShapes(file, circles, kDynamicCircleSavedSize)) return;
    LoadShapes(file, hotSpots, kDynamicHotSpotSavedSize);
}

// --------------------------------------------------------- CollisionAnimation

void CollisionAnimation::AddCollisionFrame(CollisionFrame* frame) { frames.push_back(frame); }

CollisionFrame* CollisionAnimation::GetFrame(int32_t index) const {
    // Negative indexes are checked first because the cast would turn them into huge unsigned
    // values.
    if (index < 0 || static_cast<std::size_t>(index) >= frames.size()) return nullptr;
    return frames[static_cast<std::size_t>(index)];
}

void CollisionAnimation::Save(Core::File& file) const {
    file.WriteInt32(static_cast<int32_t>(frames.size()));
    for (const CollisionFrame* f : frames) f->Save(file);
}

// Every saved frame takes at least kEmptyFrameSize bytes, so ReadCount uses that as the minimum
// per frame.
void CollisionAnimation::Load(Core::File& file) {
    int32_t count;
    if (!file.ReadCount(count, kEmptyFrameSize)) return;
    for (int32_t i = 0; i < count; ++i) {
        auto* frame = new (CORE_HERE) CollisionFrame();
        frames.push_back(frame);
        frame->Load(file);
        // Stops at the first failed frame. The frames already appended, the failed one included,
        // stay in the list.
        if (file.HasFailed()) return;
    }
}

// ------------------------------------------------------------- CollisionActor

void CollisionActor::AddCollisionAnimation(CollisionAnimation* animation) { animations.push_back(animation); }

CollisionAnimation* CollisionActor::GetAnimation(int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= animations.size()) return nullptr;
    return animations[static_cast<std::size_t>(index)];
}

CollisionFrame* CollisionActor::GetFrame(int32_t animation, int32_t frame) const {
    const CollisionAnimation* a = GetAnimation(animation);
    return a ? a->GetFrame(frame) : nullptr;
}

void CollisionActor::Save(Core::File& file) const {
    file.WriteInt32(static_cast<int32_t>(animations.size()));
    for (const CollisionAnimation* a : animations) a->Save(file);
}

void CollisionActor::Load(Core::File& file) {
    int32_t count;
    // Each saved animation takes at least its four-byte frame count.
    if (!file.ReadCount(count, 4)) return;
    std::size_t first = animations.size();
    // All animations are created before any of them reads. If one fails, the later ones stay in
    // the list empty.
    for (int32_t i = 0; i < count; ++i) animations.push_back(new (CORE_HERE) CollisionAnimation());
    // Starting at first leaves the animations held before the call untouched.
    for (std::size_t i = first; i < animations.size(); ++i) {
        animations[i]->Load(file);
        if (file.HasFailed()) return;
    }
}

// Frames are deleted here because animations do not delete them, and each frame's destructor frees
// its shapes. Null animations are skipped.
void CollisionActor::Destroy(CollisionActor* actor) {
    if (!actor) return;
    for (CollisionAnimation* a : actor->animations) {
        if (!a) continue;
        for (CollisionFrame* f : a->frames) delete f;
        delete a;
    }
    delete actor;
}

}  // namespace Collision2D
