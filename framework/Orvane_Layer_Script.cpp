// The "Layer" script table (27 entries). Arguments start at stack position
// 1; numbers and strings are checked (a wrong value is a script error);
// tables and objects are tested first, and a wrong one, or too few
// arguments, makes an entry do nothing and return nothing.
// "SetVisibleLayerPartition" and "GetVisibleLayerPartition" switch and read
// the collision data display (the same flag as "SetVisibleCollisionData"),
// and "GetLayerPartitionColor" answers the collision data colour.
#include <vector>

#include "Collision_Engine.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"

namespace Orvane {

// The script receives the layer's handle rather than its address, and kLayerTable turns that
// handle back into a Layer through ResolveHandle<Layer> on each call.
void Layer::PushToScript(lua_State* state) { PushHandle(state, handle_, "Layer"); }

namespace {

using namespace ScriptArguments;
using Script::HasArguments;
using Script::ToFlag;

// A network id argument, or null.
NetObjectID* ToNetworkId(lua_State* state, int index) {
    // With no argument at that position the result is null. An argument of another class also
    // gives null, because the dynamic_cast fails.
    return HasArguments(state, index) ? dynamic_cast<NetObjectID*>(Script::ToCoreObjectArgument(state, index))
                                      : nullptr;
}

int GetName(Layer& layer, lua_State* state) { return PushString(state, layer.GetName()); }

int GetZOrder(Layer& layer, lua_State* state) { return PushNumber(state, layer.GetZOrder()); }

int SetScale(Layer& layer, lua_State* state) {
    // Both scale factors are needed. With only one argument nothing changes, and a non-number in
    // either position is a script error from CheckFloat.
    if (HasArguments(state, 2)) layer.SetScale(CheckFloat(state, 1), CheckFloat(state, 2));
    return 0;
}

int GetScale(Layer& layer, lua_State* state) {
    // The two scale factors go out as a single vector value, which is why the entry reports
    // exactly one result.
    LuaScript::PushVector2D(state, layer.GetScaleX(), layer.GetScaleY());
    return 1;
}

int GetRotation(Layer& layer, lua_State* state) { return PushNumber(state, layer.GetRotation()); }
int GetIndex(Layer& layer, lua_State* state) { return PushNumber(state, layer.GetIndex()); }

int GetLayerCollision(Layer& layer, lua_State* state) {
    Collision2D::CollisionEngine* engine = GetCollisionEngine();
    // Nil when no collision engine exists or the layer has no collision layer; otherwise the
    // engine's layer at this layer's collision index.
    return PushObjectOrNil(
        state, engine && layer.HasCollisionLayer() ? engine->GetLayer(layer.GetCollisionLayerIndex()) : nullptr);
}

// (object, network flag = false, network id = none)
int AddGameObject(Layer& layer, lua_State* state) {
    // The first argument must be a game object. Any other value reaches ToGameObject, and a null
    // result leaves the layer unchanged.
    if (!HasArguments(state, 1)) return 0;
    GameObject* object = ToGameObject(state, 1);
    if (object) layer.AddGameObject(object, ToFlag(state, 2), ToNetworkId(state, 3));
    return 0;
}

// (template name, network id = none)
int AddNetworkGameObject(Layer& layer, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The template name is checked as a string. When the layer makes no object, the entry returns
    // no result instead of nil.
    GameObject* object = layer.AddNetworkGameObject(CheckString(state, 1), ToNetworkId(state, 2));
    if (!object) return 0;
    object->PushToScript(state);
    return 1;
}

int RemoveGameObject(Layer& layer, lua_State* state) {
    // Whatever ToGameObject gives, including null for a value that is not a game object, is handed
    // to the layer.
    if (HasArguments(state, 1)) layer.RemoveGameObject(ToGameObject(state, 1));
    return 0;
}

// (point, radius or second point, z, user id = 0): a static circle or line
// segment. z is the low 8 bits of the truncated number.
int AddCollisionData(Layer& layer, lua_State* state) {
    Math::Vector2D first;
    // Three arguments are needed and the first must read as a point table; otherwise nothing is
    // added.
    if (!HasArguments(state, 3) || !ReadTablePoint(state, 1, first)) return 0;
    // For example, 300 gives 300 & 0xFF = 44.
    const auto z = static_cast<uint8_t>(Script::CheckInteger(state, 3) & 0xFF);
    // Without a fourth argument the user id is 0.
    const uint32_t userId = HasArguments(state, 4) ? Script::CheckBits(state, 4) : 0;
    Math::Vector2D second;
    // The second argument is tried as a point first. Only when it is not a point is it read as a
    // radius, so a table that is not a point becomes a script error in CheckFloat.
    if (ReadTablePoint(state, 2, second)) {
        layer.AddStaticLineSegment(first, second, z, userId);
    } else {
        layer.AddStaticCircle(first, CheckFloat(state, 2), z, userId);
    }
    return 0;
}

int ReadInformation_StaticCollision(Layer& layer, lua_State* state) {
    // The argument is the file text's source as a string; a non-string is a script error.
    if (HasArguments(state, 1)) layer.ReadInformation_StaticCollision(CheckString(state, 1));
    return 0;
}

// (origin, width, height): the partition grid with cells of 100.
int SetCollisionProperties(Layer& layer, lua_State* state) {
    Math::Vector2D origin;
    if (!HasArguments(state, 3) || !ReadTablePoint(state, 1, origin)) return 0;
    // Width and height must be integers; a non-integer is a script error from CheckInteger.
    layer.SetCollisionProperties(origin, Script::CheckInteger(state, 2), Script::CheckInteger(state, 3), 100);
    return 0;
}

// Unlike GetLayerCollision, this does not test HasCollisionLayer first.
int GetCollisionId(Layer& layer, lua_State* state) { return PushNumber(state, layer.GetCollisionLayerIndex()); }

int GetGameObjects(Layer& layer, lua_State* state) {
    std::vector<GameObject*> objects;
    // The layer fills the vector, and the list is pushed as one script value.
    layer.GetGameObjects(objects);
    return PushObjectList(state, objects);
}

int GetGameObjectsCount(Layer& layer, lua_State* state) { return PushNumber(state, layer.GetGameObjectsCount()); }

int GetVisibleCollisionData(Layer& layer, lua_State* state) {
    return PushBoolean(state, layer.GetVisibleCollisionData());
}

int SetCollisionDataColor(Layer& layer, lua_State* state) {
    float rgba[4];
    // A table that does not read as four colour components leaves the colour unchanged.
    if (ReadTableColor(state, 1, rgba)) layer.SetCollisionDataColor(rgba);
    return 0;
}

int GetCollisionDataColor(Layer& layer, lua_State* state) { return PushColor(state, layer.GetCollisionDataColor()); }

int SetLayerPartitionColor(Layer& layer, lua_State* state) {
    float rgba[4];
    // Same rule as SetCollisionDataColor: nothing changes unless all four components read.
    if (ReadTableColor(state, 1, rgba)) layer.SetLayerPartitionColor(rgba);
    return 0;
}

// Setter entries hand the argument straight to a Layer member; Call entries run the functions
// above with the layer resolved from the handle. The partition entries reuse the collision data
// functions.
const Script::Method kLayerMethods[] = {
    {"SetName", Script::Setter<&Layer::SetName>},
    {"GetName", Script::Call<&GetName>},
    {"SetZOrder", Script::Setter<&Layer::SetZOrder>},
    {"GetZOrder", Script::Call<&GetZOrder>},
    {"SetScale", Script::Call<&SetScale>},
    {"GetScale", Script::Call<&GetScale>},
    {"SetRotation", Script::Setter<&Layer::SetRotation>},
    {"GetRotation", Script::Call<&GetRotation>},
    {"GetIndex", Script::Call<&GetIndex>},
    {"GetLayerCollision", Script::Call<&GetLayerCollision>},
    {"AddGameObject", Script::Call<&AddGameObject>},
    {"AddNetworkGameObject", Script::Call<&AddNetworkGameObject>},
    {"RemoveGameObject", Script::Call<&RemoveGameObject>},
    {"AddCollisionData", Script::Call<&AddCollisionData>},
    {"ReadInformation_StaticCollision", Script::Call<&ReadInformation_StaticCollision>},
    {"SetCollisionProperties", Script::Call<&SetCollisionProperties>},
    {"GetCollisionId", Script::Call<&GetCollisionId>},
    {"GetGameObjects", Script::Call<&GetGameObjects>},
    {"GetGameObjectsCount", Script::Call<&GetGameObjectsCount>},
    {"SetVisibleCollisionData", Script::Setter<&Layer::SetVisibleCollisionData>},
    {"GetVisibleCollisionData", Script::Call<&GetVisibleCollisionData>},
    {"SetCollisionDataColor", Script::Call<&SetCollisionDataColor>},
    {"GetCollisionDataColor", Script::Call<&GetCollisionDataColor>},
    {"SetVisibleLayerPartition", Script::Setter<&Layer::SetVisibleCollisionData>},
    {"GetVisibleLayerPartition", Script::Call<&GetVisibleCollisionData>},
    {"SetLayerPartitionColor", Script::Call<&SetLayerPartitionColor>},
    {"GetLayerPartitionColor", Script::Call<&GetCollisionDataColor>},
};

// Registered under "Layer", the same type name PushToScript gives its handles.
const Script::MethodTable<Layer> kLayerTable("Layer", kLayerMethods, &ResolveHandle<Layer>);

}  // namespace

}  // namespace Orvane
