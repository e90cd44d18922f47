// Script tables of the collision engine ("CollisionEngine", 28 methods) and
// of collision layers ("CollisionLayer", 4 methods).
//
// Ids are script numbers holding the 32-bit collision id; layer indexes use
// their low 8 bits. A method given fewer arguments than it needs does
// nothing and returns nothing. A "DynamicObject" method given an id that
// names no dynamic object does nothing (setters) or returns its default
// (getters); the list getters then return nothing. An index naming no layer
// does nothing.
#include "Collision_CollisionId.h"
#include "Collision_Engine.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"

namespace Collision2D {

// Both types push through their LazyHandle under the same names that kEngineTable and kLayerTable
// register below. That table is where Core::ResolveHandle turns a script value back into the
// object, so the two strings must stay identical.
void CollisionEngine::PushToScript(lua_State* state) { handle_.Push(state, this, "CollisionEngine"); }
void CollisionLayer::PushToScript(lua_State* state) { handle_.Push(state, this, "CollisionLayer"); }

namespace {

using Script::CheckBits;
using Script::ToFlag;

// Every method starts with this guard. Returning 0 pushes nothing, so a call with too few
// arguments gives the script no value at all rather than a default.
bool Has(lua_State* state, int count) { return Script::HasArguments(state, count); }
// Reinterprets the checked 32 bits as signed, so values at or above 2^31 come out negative.
// SetMaximumInterpolationValue's n >= 2 test then rejects them.
int32_t CheckInt(lua_State* state, int index) { return static_cast<int32_t>(CheckBits(state, index)); }
// Keeps only the low 8 bits. For example, 300 (0x12C) becomes 44 and a layer index of 256 names
// layer 0.
uint8_t CheckByte(lua_State* state, int index) { return static_cast<uint8_t>(CheckBits(state, index) & 0xFF); }

// ------------------------------------------------------------ engine-wide

int SetMaximumInterpolationValue(CollisionEngine&, lua_State* state) {
    // Any n below 2 (1, 0 or negative) is dropped without an error. The value lives on
    // DynamicObject itself rather than on this engine, so it holds for every engine.
    if (!Has(state, 1)) return 0;
    const int32_t n = CheckInt(state, 1);
    if (n >= 2) DynamicObject::SetMaximumInterpolationValue(n);
    return 0;
}

// Takes no arguments and always pushes exactly one integer.
int GetMaximumInterpolationValue(CollisionEngine&, lua_State* state) {
    lua_pushinteger(state, DynamicObject::GetMaximumInterpolationValue());
    return 1;
}

// The engine answers false for an id that names no dynamic object, so the script gets false here
// rather than nothing.
int ObjectInCollision(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    lua_pushboolean(state, engine.ObjectInCollision(CheckBits(state, 1)) ? 1 : 0);
    return 1;
}

// Pushes the engine's return value. That is the id for a stored object, the id itself for an index
// from 1 to 534, and 0 otherwise. Only the low byte of argument 2 is used as z.
int SetObjectZCollision(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckBits(state, 1);
    lua_pushnumber(state, engine.SetObjectZCollision(id, CheckByte(state, 2)));
    return 1;
}

// Reads z from the id's own bits through CollisionId::ZOf and never asks the engine. It therefore
// reports the z the id was made with, even after SetObjectZCollision changed the stored object. It
// also answers for ids that name no object.
int GetObjectZCollision(CollisionEngine&, lua_State* state) {
    if (!Has(state, 1)) return 0;
    lua_pushinteger(state, CollisionId::ZOf(CheckBits(state, 1)));
    return 1;
}

// ------------------------------------------------------ dynamic objects

int SetDynamicObjectCanCollid(CollisionEngine& engine, lua_State* state) {
    // The can-collide flag is stored per z level, so argument 2 picks the level and argument 3 the
    // truth value, passed on as 1 or 0.
    if (!Has(state, 3)) return 0;
    DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    const uint8_t z = CheckByte(state, 2);
    if (object) object->SetCanCollid(z, ToFlag(state, 3) ? 1 : 0);
    return 0;
}

// Gives false both for a level that was never set and for an id naming no dynamic object; the
// script cannot tell the two apart.
int GetDynamicObjectCanCollid(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 2)) return 0;
    const DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    const uint8_t z = CheckByte(state, 2);
    lua_pushboolean(state, object && object->GetCanCollid(z) ? 1 : 0);
    return 1;
}

// The type is stored as 1 or 0 and the getter below reports true only for exactly 1.
int SetDynamicObjectCollisionType(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 2)) return 0;
    if (DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1)))
        object->SetCollisionType(ToFlag(state, 2) ? 1 : 0);
    return 0;
}

int GetDynamicObjectCollisionType(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    lua_pushboolean(state, object && object->GetCollisionType() == 1 ? 1 : 0);
    return 1;
}

int SetDynamicObjectUpdateOnIdle(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    if (DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1)))
        object->SetUpdateOnIdle(ToFlag(state, 2) ? 1 : 0);
    return 0;
}

int GetDynamicObjectUpdateOnIdle(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    lua_pushboolean(state, object && object->GetUpdateOnIdle() ? 1 : 0);
    return 1;
}

int SetDynamicObjectCollisionThickness(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 2)) return 0;
    DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    const float thickness = Script::CheckFloat(state, 2);
    if (object) object->SetCollisionThickness(thickness);
    return 0;
}

// Pushes 0.0 when the id names no dynamic object, which looks the same as a real thickness of
// zero.
int GetDynamicObjectCollisionThickness(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    lua_pushnumber(state, object ? object->GetCollisionThickness() : 0.0f);
    return 1;
}

int SetDynamicObjectBoundingRectangleCheckingTileMap(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 2)) return 0;
    if (DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1)))
        object->SetBoundingRectangleCheckingTileMap(ToFlag(state, 2) ? 1 : 0);
    return 0;
}

int GetDynamicObjectBoundingRectangleCheckingTileMap(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    lua_pushboolean(state, object && object->GetBoundingRectangleCheckingTileMap() ? 1 : 0);
    return 1;
}

// The object's own list getter, called with no arguments on the stack.
template <int (DynamicObject::*Getter)(lua_State*)>
int DynamicObjectList(CollisionEngine& engine, lua_State* state) {
    // Only the id is checked here; the getter's own argument rules and its result count pass
    // through unchanged.
    if (!Has(state, 1)) return 0;
    DynamicObject* object = engine.GetDynamicObject(CheckBits(state, 1));
    if (!object) return 0;
    // Clears the id argument so the getter starts on an empty stack and the values it pushes are
    // the only results.
    lua_settop(state, 0);
    return (object->*Getter)(state);
}

// --------------------------------------------------------- static shapes

int PushLineSegments(const CollisionLayer& layer, lua_State* state) {
    // Slot 0 never names a shape, so the scan starts at 1. Empty slots give null and are skipped,
    // and the keys stay dense. For example, a count of 4 with slot 2 empty gives a table with keys
    // 1 and 2 for slots 1 and 3.
    lua_newtable(state);
    int key = 1;
    for (int32_t slot = 1; slot < layer.GetLineSegmentsNumber(); ++slot) {
        if (StaticCollisionLineSegment* shape = layer.GetStaticLineSegment(slot)) {
            shape->PushToScript(state);
            lua_rawseti(state, -2, key++);
        }
    }
    return 1;
}

// Same scan as PushLineSegments over the circle slots, with the same dense keys.
int PushCircles(const CollisionLayer& layer, lua_State* state) {
    lua_newtable(state);
    int key = 1;
    for (int32_t slot = 1; slot < layer.GetCirclesNumber(); ++slot) {
        if (StaticCollisionCircle* shape = layer.GetStaticCircle(slot)) {
            shape->PushToScript(state);
            lua_rawseti(state, -2, key++);
        }
    }
    return 1;
}

// The layer index is the low byte of argument 1; GetLayer gives null past the end of the list.
const CollisionLayer* LayerArgument(const CollisionEngine& engine, lua_State* state) {
    return engine.GetLayer(CheckByte(state, 1));
}

int GetStaticLineSegments(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const CollisionLayer* layer = LayerArgument(engine, state);
    return layer ? PushLineSegments(*layer, state) : 0;
}

int GetStaticCircles(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const CollisionLayer* layer = LayerArgument(engine, state);
    return layer ? PushCircles(*layer, state) : 0;
}

// Reports the layer's slot count, which covers slot 0 and empty slots. GetStaticLineSegments
// therefore returns at most one entry fewer than this number.
int GetStaticLineSegmentsNumber(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const CollisionLayer* layer = LayerArgument(engine, state);
    if (!layer) return 0;
    lua_pushinteger(state, layer->GetLineSegmentsNumber());
    return 1;
}

// Slot count of the circle list, with the same relation to GetStaticCircles as for line segments.
int GetStaticCirclesNumber(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    const CollisionLayer* layer = LayerArgument(engine, state);
    if (!layer) return 0;
    lua_pushinteger(state, layer->GetCirclesNumber());
    return 1;
}

// ------------------------------------------------------------ rectangles

int SetObjectBoundingRectangle(CollisionEngine& engine, lua_State* state) {
    // Argument 2 must be a "VyxRect" script object. The engine then leaves ids that name nothing
    // unchanged.
    if (!Has(state, 2)) return 0;
    const uint32_t id = CheckBits(state, 1);
    const VyxRect* rectangle = Script::CheckObject<VyxRect>(state, 2, "VyxRect");
    engine.SetObjectBoundingRectangle(id, *rectangle);
    return 0;
}

// The script receives its own copy, so editing it does not change the object. Ids naming neither a
// dynamic object nor a tile map give a zero rectangle.
int GetObjectBoundingRectangle(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    Script::PushCopy<VyxRect>(state, engine.GetObjectBoundingRectangle(CheckBits(state, 1)), "VyxRect");
    return 1;
}

// Also pushes a copy, with the same zero rectangle for ids naming neither a dynamic object nor a
// map.
int GetCurrentObjectBoundingRectangle(CollisionEngine& engine, lua_State* state) {
    if (!Has(state, 1)) return 0;
    Script::PushCopy<VyxRect>(state, engine.GetCurrentObjectBoundingRectangle(CheckBits(state, 1)), "VyxRect");
    return 1;
}

// The script-visible method names, 28 in all. Each entry wraps a free function that receives the
// engine resolved from the script value.
const Script::Method kEngineMethods[] = {
    {"SetMaximumInterpolationValue", Script::Call<&SetMaximumInterpolationValue>},
    {"GetMaximumInterpolationValue", Script::Call<&GetMaximumInterpolationValue>},
    {"ObjectInCollision", Script::Call<&ObjectInCollision>},
    {"SetObjectZCollision", Script::Call<&SetObjectZCollision>},
    {"GetObjectZCollision", Script::Call<&GetObjectZCollision>},
    {"SetDynamicObjectCanCollid", Script::Call<&SetDynamicObjectCanCollid>},
    {"GetDynamicObjectCanCollid", Script::Call<&GetDynamicObjectCanCollid>},
    {"SetDynamicObjectCollisionType", Script::Call<&SetDynamicObjectCollisionType>},
    {"GetDynamicObjectCollisionType", Script::Call<&GetDynamicObjectCollisionType>},
    {"SetDynamicObjectUpdateOnIdle", Script::Call<&SetDynamicObjectUpdateOnIdle>},
    {"GetDynamicObjectUpdateOnIdle", Script::Call<&GetDynamicObjectUpdateOnIdle>},
    {"SetDynamicObjectCollisionThickness", Script::Call<&SetDynamicObjectCollisionThickness>},
    {"GetDynamicObjectCollisionThickness", Script::Call<&GetDynamicObjectCollisionThickness>},
    {"SetDynamicObjectBoundingRectangleCheckingTileMap",
     Script::Call<&SetDynamicObjectBoundingRectangleCheckingTileMap>},
    {"GetDynamicObjectBoundingRectangleCheckingTileMap",
     Script::Call<&GetDynamicObjectBoundingRectangleCheckingTileMap>},
    {"GetStaticLineSegments", Script::Call<&GetStaticLineSegments>},
    {"GetStaticCircles", Script::Call<&GetStaticCircles>},
    {"GetStaticLineSegmentsNumber", Script::Call<&GetStaticLineSegmentsNumber>},
    {"GetStaticCirclesNumber", Script::Call<&GetStaticCirclesNumber>},
    {"GetDynamicObjectLineSegments", Script::Call<&DynamicObjectList<&DynamicObject::Script_GetLineSegments>>},
    {"GetDynamicObjectCircles", Script::Call<&DynamicObjectList<&DynamicObject::Script_GetCircles>>},
    {"GetDynamicObjectHotSpots", Script::Call<&DynamicObjectList<&DynamicObject::Script_GetHotSpots>>},
    {"GetCurrentDynamicObjectLineSegments",
     Script::Call<&DynamicObjectList<&DynamicObject::Script_GetCurrentLineSegments>>},
    {"GetCurrentDynamicObjectCircles", Script::Call<&DynamicObjectList<&DynamicObject::Script_GetCurrentCircles>>},
    {"GetCurrentDynamicObjectHotSpots", Script::Call<&DynamicObjectList<&DynamicObject::Script_GetCurrentHotSpots>>},
    {"SetObjectBoundingRectangle", Script::Call<&SetObjectBoundingRectangle>},
    {"GetObjectBoundingRectangle", Script::Call<&GetObjectBoundingRectangle>},
    {"GetCurrentObjectBoundingRectangle", Script::Call<&GetCurrentObjectBoundingRectangle>},
};
const Script::MethodTable<CollisionEngine> kEngineTable("CollisionEngine", kEngineMethods,
                                                        &Core::ResolveHandle<CollisionEngine>);

// ----------------------------------------------------------------- layer

int LayerLineSegments(CollisionLayer& layer, lua_State* state) { return PushLineSegments(layer, state); }
// Layer methods take the layer from the script value itself, so they need no argument guard or
// index. They build the same dense tables as the engine's static-shape getters.
int LayerCircles(CollisionLayer& layer, lua_State* state) { return PushCircles(layer, state); }

// Counts slots, including slot 0 and empty ones, like GetStaticLineSegmentsNumber.
int LayerLineSegmentsNumber(CollisionLayer& layer, lua_State* state) {
    lua_pushinteger(state, layer.GetLineSegmentsNumber());
    return 1;
}

int LayerCirclesNumber(CollisionLayer& layer, lua_State* state) {
    lua_pushinteger(state, layer.GetCirclesNumber());
    return 1;
}

const Script::Method kLayerMethods[] = {
    {"GetLineSegments", Script::Call<&LayerLineSegments>},
    {"GetCircles", Script::Call<&LayerCircles>},
    {"GetLineSegmentsNumber", Script::Call<&LayerLineSegmentsNumber>},
    {"GetCirclesNumber", Script::Call<&LayerCirclesNumber>},
};
// Registers the four layer methods under "CollisionLayer", the name CollisionLayer::PushToScript
// uses.
const Script::MethodTable<CollisionLayer> kLayerTable("CollisionLayer", kLayerMethods,
                                                      &Core::ResolveHandle<CollisionLayer>);

}  // namespace

}  // namespace Collision2D
