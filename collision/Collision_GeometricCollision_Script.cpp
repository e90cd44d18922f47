// Script tables of the static and dynamic geometric collision objects.
#include "Collision_GeometricCollision.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace Collision2D {

using Script::CheckInteger;

// Connects the dynamic and static collision shapes to the script side. Each PushToScript hands the
// object to its handle under a table name. Each MethodTable below pairs that same name with
// methods, properties and Core::ResolveHandle for the type. Getters read a shape's geometry slot:
// a circle or segment comes back as a copy, or nil when the slot is empty, while a hot spot comes
// back as a point, with (0, 0) for an empty slot. Setters copy the script value into the slot,
// reusing the object already there or allocating one when the slot is null. Method setters take
// their argument at stack index 1 and property setters at index 3.
void DynamicCollisionLineSegment::PushToScript(lua_State* state) {
    handle_.Push(state, this, "DynamicCollisionLineSegment");
}
// Each name here is the one given to the type's MethodTable below, such as
// "DynamicCollisionCircle" for kDynamicCircleTable.
void DynamicCollisionCircle::PushToScript(lua_State* state) { handle_.Push(state, this, "DynamicCollisionCircle"); }
void DynamicCollisionHotSpot::PushToScript(lua_State* state) { handle_.Push(state, this, "DynamicCollisionHotSpot"); }

namespace {

// ---- shared pieces

// A geometry (a variant, a static shape's circle or segment) is pushed as a
// copy: the shape may go while the script keeps the value.
template <class Shape>
void PushShapeOrNil(lua_State* state, Shape* shape) {
    // An empty slot, such as a flip variant that was never set, reaches the script as nil rather
    // than as a default shape.
    if (shape)
        shape->PushToScript(state);
    else
        lua_pushnil(state);
}

// The script table name of a geometry kind.
template <class Geometry>
constexpr const char* kGeometryTable = nullptr;
// Only Circle2D and LineSegment2D have a table name. Every CopyInto and PushShapeOrNil call in
// this file works on circle or segment slots.
template <>
constexpr const char* kGeometryTable<Math::Circle2D> = "Circle2D";
template <>
constexpr const char* kGeometryTable<Math::LineSegment2D> = "LineSegment2D";

// Copies the circle (segment) given at `index` into *slot, creating it when
// there is none.
template <class Geometry>
void CopyInto(lua_State* state, int index, Geometry*& slot) {
    // Fetches the script value as the named geometry type. Both branches below copy it, so the
    // slot never points at the script's own object.
    const auto* value = Script::CheckObject<Geometry>(state, index, kGeometryTable<Geometry>);
    // A filled slot is overwritten in place, so the pointer held by the shape stays the same. A
    // null slot gets a new heap copy stored through the reference.
    if (slot)
        *slot = *value;
    else
        slot = new Geometry(*value);
}

template <class T>
int SetShapeUserId(T& shape, lua_State* state) {
    // Called with no argument, it changes nothing and returns no values.
    if (lua_gettop(state) < 1) return 0;
    shape.userId = CheckInteger(state, 1);
    return 0;
}

template <class T>
int GetShapeUserId(T& shape, lua_State* state) {
    // The id is read back as unsigned, so an id set to -1 is returned as 4294967295.
    lua_pushnumber(state, static_cast<double>(static_cast<uint32_t>(shape.userId)));
    return 1;
}

// ---- DynamicCollisionCircle

template <Math::Circle2D* DynamicCollisionCircle::*Variant>
int GetCircleVariant(DynamicCollisionCircle& shape, lua_State* state) {
    // Instantiated once per flip variant through the member pointer, so all four properties share
    // this body.
    PushShapeOrNil(state, shape.*Variant);
    return 1;
}
template <Math::Circle2D* DynamicCollisionCircle::*Variant>
int SetCircleVariant(DynamicCollisionCircle& shape, lua_State* state) {
    // A property assignment brings its value at stack index 3, not at 1 as the method setters do.
    CopyInto(state, 3, shape.*Variant);
    return 0;
}

// The circle and segment types share the SetUserId/GetUserId templates, which both work on the
// userId field.
const Script::Method kDynamicCircleMethods[] = {
    {"SetUserId", Script::Call<&SetShapeUserId<DynamicCollisionCircle>>},
    {"GetUserId", Script::Call<&GetShapeUserId<DynamicCollisionCircle>>},
};
// Each flip variant is a property named like its member. Reading it yields a copy or nil, and
// writing it copies a Circle2D into the slot.
const Script::Property kDynamicCircleProperties[] = {
    Script::CustomProperty<&SetCircleVariant<&DynamicCollisionCircle::circleNoFlip>,
                           &GetCircleVariant<&DynamicCollisionCircle::circleNoFlip>>("circleNoFlip"),
    Script::CustomProperty<&SetCircleVariant<&DynamicCollisionCircle::circleHVFlip>,
                           &GetCircleVariant<&DynamicCollisionCircle::circleHVFlip>>("circleHVFlip"),
    Script::CustomProperty<&SetCircleVariant<&DynamicCollisionCircle::circleHFlip>,
                           &GetCircleVariant<&DynamicCollisionCircle::circleHFlip>>("circleHFlip"),
    Script::CustomProperty<&SetCircleVariant<&DynamicCollisionCircle::circleVFlip>,
                           &GetCircleVariant<&DynamicCollisionCircle::circleVFlip>>("circleVFlip"),
};
// A namespace-scope object, constructed during static initialization with the type name, the
// methods, the properties and the handle resolver.
const Script::MethodTable<DynamicCollisionCircle> kDynamicCircleTable("DynamicCollisionCircle", kDynamicCircleMethods,
                                                                      kDynamicCircleProperties,
                                                                      &Core::ResolveHandle<DynamicCollisionCircle>);

// ---- DynamicCollisionLineSegment

template <Math::LineSegment2D* DynamicCollisionLineSegment::*Variant>
int GetSegmentVariant(DynamicCollisionLineSegment& shape, lua_State* state) {
    // Same scheme as the circle variants, for LineSegment2D slots.
    PushShapeOrNil(state, shape.*Variant);
    return 1;
}
template <Math::LineSegment2D* DynamicCollisionLineSegment::*Variant>
int SetSegmentVariant(DynamicCollisionLineSegment& shape, lua_State* state) {
    CopyInto(state, 3, shape.*Variant);
    return 0;
}

const Script::Method kDynamicSegmentMethods[] = {
    {"SetUserId", Script::Call<&SetShapeUserId<DynamicCollisionLineSegment>>},
    {"GetUserId", Script::Call<&GetShapeUserId<DynamicCollisionLineSegment>>},
};
// Property names match the member names, as in the circle table.
const Script::Property kDynamicSegmentProperties[] = {
    Script::CustomProperty<&SetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentNoFlip>,
                           &GetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentNoFlip>>("lineSegmentNoFlip"),
    Script::CustomProperty<&SetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentHVFlip>,
                           &GetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentHVFlip>>("lineSegmentHVFlip"),
    Script::CustomProperty<&SetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentHFlip>,
                           &GetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentHFlip>>("lineSegmentHFlip"),
    Script::CustomProperty<&SetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentVFlip>,
                           &GetSegmentVariant<&DynamicCollisionLineSegment::lineSegmentVFlip>>("lineSegmentVFlip"),
};
const Script::MethodTable<DynamicCollisionLineSegment> kDynamicSegmentTable(
    "DynamicCollisionLineSegment", kDynamicSegmentMethods, kDynamicSegmentProperties,
    &Core::ResolveHandle<DynamicCollisionLineSegment>);

// ---- DynamicCollisionHotSpot

template <Math::Vector2D* DynamicCollisionHotSpot::*Variant>
int GetHotSpotVariant(DynamicCollisionHotSpot& shape, lua_State* state) {
    // Unlike the circle and segment getters, an unset hot spot does not give nil: it is pushed as
    // the point (0, 0).
    const Math::Vector2D* p = shape.*Variant;
    LuaScript::PushPoint2D(state, p ? p->x : 0.0f, p ? p->y : 0.0f);
    return 1;
}
template <Math::Vector2D* DynamicCollisionHotSpot::*Variant>
int SetHotSpotVariant(DynamicCollisionHotSpot& shape, lua_State* state) {
    // A call without an argument is ignored. Otherwise the vector is read from stack index 1.
    if (lua_gettop(state) < 1) return 0;
    Math::Vector2D value = LuaScript::ReadVector2D(state, 1);
    // A reference to the member, so a newly allocated vector is stored back into the shape.
    Math::Vector2D*& slot = shape.*Variant;
    if (slot)
        *slot = value;
    else
        slot = new Math::Vector2D(value);
    return 0;
}

// Hot spots are reached only through these eight methods. The table below is built without a
// property list.
const Script::Method kHotSpotMethods[] = {
    {"GetHotSpotNoFlip", Script::Call<&GetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotNoFlip>>},
    {"GetHotSpotHVFlip", Script::Call<&GetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotHVFlip>>},
    {"GetHotSpotHFlip", Script::Call<&GetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotHFlip>>},
    {"GetHotSpotVFlip", Script::Call<&GetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotVFlip>>},
    {"SetHotSpotNoFlip", Script::Call<&SetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotNoFlip>>},
    {"SetHotSpotHVFlip", Script::Call<&SetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotHVFlip>>},
    {"SetHotSpotHFlip", Script::Call<&SetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotHFlip>>},
    {"SetHotSpotVFlip", Script::Call<&SetHotSpotVariant<&DynamicCollisionHotSpot::hotSpotVFlip>>},
};
const Script::MethodTable<DynamicCollisionHotSpot> kHotSpotTable("DynamicCollisionHotSpot", kHotSpotMethods,
                                                                 &Core::ResolveHandle<DynamicCollisionHotSpot>);

// ---- static shapes

template <class T>
int SetZCollision(T& shape, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    // Only the low 8 bits are kept: 300 becomes 44, and -1 becomes 255.
    shape.z = static_cast<uint8_t>(CheckInteger(state, 1) & 0xFF);
    return 0;
}
template <class T>
int GetZ(T& shape, lua_State* state) {
    lua_pushnumber(state, shape.z);
    return 1;
}
template <class T>
int GetId(T& shape, lua_State* state) {
    // The serial is pushed as unsigned, so a negative serial comes back as a large positive
    // number.
    lua_pushnumber(state, static_cast<double>(static_cast<uint32_t>(shape.serial)));
    return 1;
}
template <class T>
int SetStaticUserId(T& shape, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    // Static shapes keep the script-set id in shapeUserId. Idle overlap tests report it as the
    // entry's userId, and the shape's userId field as ownerUserId.
    shape.shapeUserId = CheckInteger(state, 1);
    return 0;
}
template <class T>
int GetStaticUserId(T& shape, lua_State* state) {
    lua_pushnumber(state, static_cast<double>(static_cast<uint32_t>(shape.shapeUserId)));
    return 1;
}

template <class T>
int SetGeometry(T& shape, lua_State* state) {
    // The method form reads the geometry at index 1 and ignores a call without arguments. The
    // property form below reads index 3 with no count check.
    if (lua_gettop(state) < 1) return 0;
    CopyInto(state, 1, shape.geometry);
    return 0;
}
// Nil when the shape has no geometry.
template <class T>
int GetGeometry(T& shape, lua_State* state) {
    PushShapeOrNil(state, shape.geometry);
    return 1;
}
template <class T>
int SetGeometryProperty(T& shape, lua_State* state) {
    CopyInto(state, 3, shape.geometry);
    return 0;
}

// SetCircle/GetCircle and the "circle" property reach the same geometry slot.
const Script::Method kStaticCircleMethods[] = {
    {"SetZCollision", Script::Call<&SetZCollision<StaticCollisionCircle>>},
    {"SetCircle", Script::Call<&SetGeometry<StaticCollisionCircle>>},
    {"GetCircle", Script::Call<&GetGeometry<StaticCollisionCircle>>},
    {"GetId", Script::Call<&GetId<StaticCollisionCircle>>},
    {"SetUserId", Script::Call<&SetStaticUserId<StaticCollisionCircle>>},
    {"GetUserId", Script::Call<&GetStaticUserId<StaticCollisionCircle>>},
    {"GetZ_Collision", Script::Call<&GetZ<StaticCollisionCircle>>},
};
const Script::Property kStaticCircleProperties[] = {
    Script::CustomProperty<&SetGeometryProperty<StaticCollisionCircle>, &GetGeometry<StaticCollisionCircle>>("circle"),
};
const Script::MethodTable<StaticCollisionCircle> kStaticCircleTable("StaticCollisionCircle", kStaticCircleMethods,
                                                                    kStaticCircleProperties,
                                                                    &Core::ResolveHandle<StaticCollisionCircle>);

// This mirrors the circle table, with SetLineSegment/GetLineSegment and the "lineSegment" property
// on the segment slot.
const Script::Method kStaticSegmentMethods[] = {
    {"SetZCollision", Script::Call<&SetZCollision<StaticCollisionLineSegment>>},
    {"SetLineSegment", Script::Call<&SetGeometry<StaticCollisionLineSegment>>},
    {"GetLineSegment", Script::Call<&GetGeometry<StaticCollisionLineSegment>>},
    {"GetId", Script::Call<&GetId<StaticCollisionLineSegment>>},
    {"SetUserId", Script::Call<&SetStaticUserId<StaticCollisionLineSegment>>},
    {"GetUserId", Script::Call<&GetStaticUserId<StaticCollisionLineSegment>>},
    {"GetZ_Collision", Script::Call<&GetZ<StaticCollisionLineSegment>>},
};
const Script::Property kStaticSegmentProperties[] = {
    Script::CustomProperty<&SetGeometryProperty<StaticCollisionLineSegment>, &GetGeometry<StaticCollisionLineSegment>>(
        "lineSegment"),
};
const Script::MethodTable<StaticCollisionLineSegment> kStaticSegmentTable(
    "StaticCollisionLineSegment", kStaticSegmentMethods, kStaticSegmentProperties,
    &Core::ResolveHandle<StaticCollisionLineSegment>);

}  // namespace
}  // namespace Collision2D
