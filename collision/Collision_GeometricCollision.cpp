/*
 * Implements copying, saving and loading of a layer's static shapes, and the four-variant storage
 * of collision frame shapes. A static shape owns a heap geometry and takes a serial from a counter
 * kept per shape kind; a copy draws a fresh serial, and each save records the counter so that a
 * load can put it back. Frame line segments, circles and hot spots each own one pointer per flip
 * variant. Variant maps a FlipVariant index to its pointer, Write emits the four in index order,
 * and Read frees the old variants and allocates fresh ones before reading. After a Read, all four
 * variants therefore exist.
 */
#include "Collision_GeometricCollision.h"

#include "Collision_CollisionId.h"
#include "Core_File.h"

namespace Collision2D {

namespace {

// Nulling after the deletes lets DestroyVariants run again, as Read followed by the destructor
// does, without deleting anything twice.
template <class T>
void DestroyFour(T*& a, T*& b, T*& c, T*& d) {
    delete a;
    delete b;
    delete c;
    delete d;
    a = b = c = d = nullptr;
}

// The case order ties FlipVariant values to argument positions: index 1 gives b, the HV variant.
// Any other index, such as 4 or -1, gives null.
template <class T>
T* Pick(int variant, T* a, T* b, T* c, T* d) {
    switch (variant) {
        case kNoFlip: return a;
        case kHVFlip: return b;
        case kHFlip: return c;
        case kVFlip: return d;
        default: return nullptr;
    }
}

// A missing variant is written as a default-constructed value, so each record keeps its fixed size
// and Read always finds four values in place.
template <class T>
void WriteVariant(Core::File& file, const T* value) {
    if (value) {
        value->Write(file);
    } else {
        T empty;
        empty.Write(file);
    }
}
}  // namespace

// ------------------------------------------------------ StaticCollisionShape

template <class Geometry, int32_t Kind>
StaticCollisionShape<Geometry, Kind>::StaticCollisionShape(const StaticCollisionShape& source)
    : MainCollisionObject(source),
      Core::Base(source),
      serial(serialCounter_++),
      shapeUserId(source.shapeUserId),
      z(source.z),
      tested(source.tested) {
    // A source without geometry gives a copy without one. The copy takes the next serial, not the
    // source's, so copying advances the kind's counter.
    if (source.geometry) geometry = new Geometry(*source.geometry);
}

template <class Geometry, int32_t Kind>
void StaticCollisionShape<Geometry, Kind>::SetGeometry(const Geometry& value) {
    // Existing geometry is overwritten in place, so pointers already held to it stay valid.
    if (geometry)
        *geometry = value;
    else
        geometry = new Geometry(value);
}

template <class Geometry, int32_t Kind>
void StaticCollisionShape<Geometry, Kind>::Save(Core::File& file) const {
    // The field order here must match Load exactly.
    WriteHeader(file);
    WriteVariant(file, geometry);
    // Every shape writes the counter as it stood at save time. On load, each shape stores it back,
    // so the value read last is the one kept.
    file.WriteInt32(serialCounter_);
    file.WriteInt32(serial);
    file.WriteInt32(shapeUserId);
    file.WriteUInt8(z);
    file.WriteUInt8(tested);
}

template <class Geometry, int32_t Kind>
void StaticCollisionShape<Geometry, Kind>::Load(Core::File& file) {
    ReadHeader(file);
    if (!geometry) geometry = new Geometry();
    geometry->Read(file);
    // The counter is held locally and stored only when the file has not failed, so a damaged
    // record leaves the kind's counter unchanged. The serial, user id, z and tested fields still
    // take whatever was read.
    int32_t counter = file.ReadInt32();
    serial = file.ReadInt32();
    shapeUserId = file.ReadInt32();
    z = file.ReadUInt8();
    tested = file.ReadUInt8();
    if (!file.HasFailed()) serialCounter_ = counter;
}

// The member definitions live in this file, so only these two instantiations exist for other files
// to use.
template class StaticCollisionShape<Math::Circle2D, kKindStaticCircle>;
template class StaticCollisionShape<Math::LineSegment2D, kKindStaticLineSegment>;

// ------------------------------------------------ DynamicCollisionLineSegment

DynamicCollisionLineSegment::~DynamicCollisionLineSegment() { DestroyVariants(); }

void DynamicCollisionLineSegment::DestroyVariants() {
    DestroyFour(lineSegmentNoFlip, lineSegmentHVFlip, lineSegmentHFlip, lineSegmentVFlip);
}

Math::LineSegment2D* DynamicCollisionLineSegment::Variant(int flipVariant) const {
    return Pick(flipVariant, lineSegmentNoFlip, lineSegmentHVFlip, lineSegmentHFlip, lineSegmentVFlip);
}

void DynamicCollisionLineSegment::Write(Core::File& file) const {
    // The file order follows FlipVariant values: no flip, both axes, horizontal, vertical. The
    // user id comes after the four variants.
    for (int v = 0; v < kFlipVariantCount; ++v) WriteVariant(file, Variant(v));
    file.WriteInt32(userId);
}

void DynamicCollisionLineSegment::Read(Core::File& file) {
    // Freeing first avoids leaking earlier variants. All four are allocated before the loop, so
    // Variant(v) is never null while reading.
    DestroyVariants();
    lineSegmentNoFlip = new Math::LineSegment2D();
    lineSegmentHVFlip = new Math::LineSegment2D();
    lineSegmentHFlip = new Math::LineSegment2D();
    lineSegmentVFlip = new Math::LineSegment2D();
    for (int v = 0; v < kFlipVariantCount; ++v) Variant(v)->Read(file);
    userId = file.ReadInt32();
}

// ----------------------------------------------------- DynamicCollisionCircle

DynamicCollisionCircle::~DynamicCollisionCircle() { DestroyVariants(); }

void DynamicCollisionCircle::DestroyVariants() { DestroyFour(circleNoFlip, circleHVFlip, circleHFlip, circleVFlip); }

Math::Circle2D* DynamicCollisionCircle::Variant(int flipVariant) const {
    return Pick(flipVariant, circleNoFlip, circleHVFlip, circleHFlip, circleVFlip);
}

void DynamicCollisionCircle::Write(Core::File& file) const {
    for (int v = 0; v < kFlipVariantCount; ++v) WriteVariant(file, Variant(v));
    file.WriteInt32(userId);
}

void DynamicCollisionCircle::Read(Core::File& file) {
    DestroyVariants();
    circleNoFlip = new Math::Circle2D();
    circleHVFlip = new Math::Circle2D();
    circleHFlip = new Math::Circle2D();
    circleVFlip = new Math::Circle2D();
    for (int v = 0; v < kFlipVariantCount; ++v) Variant(v)->Read(file);
    userId = file.ReadInt32();
}

// ---------------------------------------------------- DynamicCollisionHotSpot

DynamicCollisionHotSpot::~DynamicCollisionHotSpot() { DestroyVariants(); }

void DynamicCollisionHotSpot::DestroyVariants() {
    DestroyFour(hotSpotNoFlip, hotSpotHVFlip, hotSpotHFlip, hotSpotVFlip);
}

Math::Vector2D* DynamicCollisionHotSpot::Variant(int flipVariant) const {
    return Pick(flipVariant, hotSpotNoFlip, hotSpotHVFlip, hotSpotHFlip, hotSpotVFlip);
}

void DynamicCollisionHotSpot::Write(Core::File& file) const {
    // Hot spots carry no user id, so the record is just four points.
    for (int v = 0; v < kFlipVariantCount; ++v) WriteVariant(file, Variant(v));
}

void DynamicCollisionHotSpot::Read(Core::File& file) {
    DestroyVariants();
    hotSpotNoFlip = new Math::Vector2D();
    hotSpotHVFlip = new Math::Vector2D();
    hotSpotHFlip = new Math::Vector2D();
    hotSpotVFlip = new Math::Vector2D();
    for (int v = 0; v < kFlipVariantCount; ++v) Variant(v)->Read(file);
}

}  // namespace Collision2D
