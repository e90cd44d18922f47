#include "Collision_GeometricCollision.h"

#include "Collision_CollisionId.h"
#include "Core_File.h"

namespace Collision2D {

namespace {
int32_t g_staticCircleSerial = 1;
int32_t g_staticLineSegmentSerial = 1;

template <class T>
void DestroyFour(T*& a, T*& b, T*& c, T*& d) {
    delete a;
    delete b;
    delete c;
    delete d;
    a = b = c = d = nullptr;
}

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

// ------------------------------------------------------ StaticCollisionCircle

StaticCollisionCircle::StaticCollisionCircle() : MainCollisionObject(kKindStaticCircle), serial(g_staticCircleSerial++) {}

StaticCollisionCircle::StaticCollisionCircle(const StaticCollisionCircle& source)
    : MainCollisionObject(source),
      Core::Base(source),
      serial(g_staticCircleSerial++),
      shapeUserId(source.shapeUserId),
      z(source.z),
      tested(source.tested) {
    if (source.circle) circle = new Math::Circle2D(*source.circle);
}

StaticCollisionCircle::~StaticCollisionCircle() { delete circle; }

void StaticCollisionCircle::SetCircle(const Math::Circle2D& value) {
    if (circle)
        *circle = value;
    else
        circle = new Math::Circle2D(value);
}

void StaticCollisionCircle::Save(Core::File& file) const {
    WriteHeader(file);
    WriteVariant(file, circle);
    file.WriteInt32(g_staticCircleSerial);
    file.WriteInt32(serial);
    file.WriteInt32(shapeUserId);
    file.WriteUInt8(z);
    file.WriteUInt8(tested);
}

void StaticCollisionCircle::Load(Core::File& file) {
    ReadHeader(file);
    if (!circle) circle = new Math::Circle2D();
    circle->Read(file);
    int32_t counter = file.ReadInt32();
    serial = file.ReadInt32();
    shapeUserId = file.ReadInt32();
    z = file.ReadUInt8();
    tested = file.ReadUInt8();
    if (!file.HasFailed()) g_staticCircleSerial = counter;
}

int32_t StaticCollisionCircle::GetSerialCounter() { return g_staticCircleSerial; }
void StaticCollisionCircle::SetSerialCounter(int32_t value) { g_staticCircleSerial = value; }

// ------------------------------------------------- StaticCollisionLineSegment

StaticCollisionLineSegment::StaticCollisionLineSegment()
    : MainCollisionObject(kKindStaticLineSegment), serial(g_staticLineSegmentSerial++) {}

StaticCollisionLineSegment::StaticCollisionLineSegment(const StaticCollisionLineSegment& source)
    : MainCollisionObject(source),
      Core::Base(source),
      serial(g_staticLineSegmentSerial++),
      shapeUserId(source.shapeUserId),
      z(source.z),
      tested(source.tested) {
    if (source.lineSegment) lineSegment = new Math::LineSegment2D(*source.lineSegment);
}

StaticCollisionLineSegment::~StaticCollisionLineSegment() { delete lineSegment; }

void StaticCollisionLineSegment::SetLineSegment(const Math::LineSegment2D& value) {
    if (lineSegment)
        *lineSegment = value;
    else
        lineSegment = new Math::LineSegment2D(value);
}

void StaticCollisionLineSegment::Save(Core::File& file) const {
    WriteHeader(file);
    WriteVariant(file, lineSegment);
    file.WriteInt32(g_staticLineSegmentSerial);
    file.WriteInt32(serial);
    file.WriteInt32(shapeUserId);
    file.WriteUInt8(z);
    file.WriteUInt8(tested);
}

void StaticCollisionLineSegment::Load(Core::File& file) {
    ReadHeader(file);
    if (!lineSegment) lineSegment = new Math::LineSegment2D();
    lineSegment->Read(file);
    int32_t counter = file.ReadInt32();
    serial = file.ReadInt32();
    shapeUserId = file.ReadInt32();
    z = file.ReadUInt8();
    tested = file.ReadUInt8();
    if (!file.HasFailed()) g_staticLineSegmentSerial = counter;
}

int32_t StaticCollisionLineSegment::GetSerialCounter() { return g_staticLineSegmentSerial; }
void StaticCollisionLineSegment::SetSerialCounter(int32_t value) { g_staticLineSegmentSerial = value; }

// ------------------------------------------------ DynamicCollisionLineSegment

DynamicCollisionLineSegment::~DynamicCollisionLineSegment() { DestroyVariants(); }

void DynamicCollisionLineSegment::DestroyVariants() {
    DestroyFour(lineSegmentNoFlip, lineSegmentHVFlip, lineSegmentHFlip, lineSegmentVFlip);
}

Math::LineSegment2D* DynamicCollisionLineSegment::Variant(int flipVariant) const {
    return Pick(flipVariant, lineSegmentNoFlip, lineSegmentHVFlip, lineSegmentHFlip, lineSegmentVFlip);
}

void DynamicCollisionLineSegment::Write(Core::File& file) const {
    for (int v = 0; v < kFlipVariantCount; ++v) WriteVariant(file, Variant(v));
    file.WriteInt32(userId);
}

void DynamicCollisionLineSegment::Read(Core::File& file) {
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

void DynamicCollisionHotSpot::DestroyVariants() { DestroyFour(hotSpotNoFlip, hotSpotHVFlip, hotSpotHFlip, hotSpotVFlip); }

Math::Vector2D* DynamicCollisionHotSpot::Variant(int flipVariant) const {
    return Pick(flipVariant, hotSpotNoFlip, hotSpotHVFlip, hotSpotHFlip, hotSpotVFlip);
}

void DynamicCollisionHotSpot::Write(Core::File& file) const {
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
