// The "GameObject" script table. Arguments start at stack position 1 (the
// object is not among them). Numbers are checked (a wrong value is a script
// error); tables and userdata are tested first, and a wrong one, or too few
// arguments, makes a method do nothing and return nothing. Indices outside
// a list give nil.
#include "Orvane_GameObject_Script.h"

#include <cstring>
#include <iterator>
#include <string>

#include "Collision_CollisionBuffer.h"
#include "Collision_CollisionId.h"
#include "Collision_DynamicObject.h"
#include "Collision_ScriptExport.h"
#include "Collision_TileMap.h"
#include "Core_File.h"
#include "Internal_Keyboard.h"
#include "Internal_Mouse.h"
#include "Lua_Arguments.h"
#include "Lua_Script.h"
#include "Orvane_GameObject.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_ScriptArguments.h"
#include "Physics_RigidBody.h"
#include "Physics_ScriptSupport.h"

namespace Orvane {

// Casts whatever core object sits at `index` to a GameObject; a null from ToCoreObjectArgument, or
// an object of another kind, both come back as null.
GameObject* ScriptArguments::ToGameObject(lua_State* state, int index) {
    return dynamic_cast<GameObject*>(Script::ToCoreObjectArgument(state, index));
}

using Script::CheckBits;
using Script::CheckInteger;
using Script::HasArguments;
using Script::ToFlag;

namespace {

// ---------------------------------------------------------------- helpers

using ScriptArguments::CheckFloat;
using ScriptArguments::CheckString;
using ScriptArguments::PushBoolean;
using ScriptArguments::PushNumber;
using ScriptArguments::PushObjectOrNil;
using ScriptArguments::ToGameObject;

// The point of a table argument, or of two number arguments; false (and
// nothing read) for a single argument that is not a table.
bool ReadPointArguments(lua_State* state, Math::Vector2D& point) {
    // Counts every argument, so two or more arguments always take the number path even if the
    // first one is a table.
    const int count = lua_gettop(state);
    // With no arguments, `point` is left as the caller made it and the setter is skipped.
    if (count == 0) return false;
    if (count == 1) {
        // A single non-table argument, such as a lone number, is ignored rather than raising an
        // error, as the header's rule for tables says.
        if (!lua_istable(state, 1)) return false;
        point = LuaScript::ReadPoint2D(state, 1);
        return true;
    }
    // With two or more arguments, a non-number at position 1 or 2 is a script error; arguments
    // past the second are not read. For example, SetPosition(3, 4) gives (3, 4), and
    // SetPosition({X=3, Y=4}) gives the same point through ReadPoint2D.
    point = Math::Vector2D(CheckFloat(state, 1), CheckFloat(state, 2));
    return true;
}

// A table argument at position 1 read as a point.
bool ReadTablePoint(lua_State* state, Math::Vector2D& point) {
    // Only position 1 is read, so callers such as SetDirection and SetCenter accept the table form
    // only; two plain numbers make them do nothing.
    return ScriptArguments::ReadTablePoint(state, 1, point);
}

// A new table t[1..n] of the indices.
int PushIndexList(lua_State* state, const std::vector<int32_t>& list) {
    // luaL_checkstack raises a script error instead of returning when the stack cannot grow. The
    // loop needs the table plus one pending number, so three slots leaves a margin of one.
    luaL_checkstack(state, 3, "index list");
    // Presizes the array part to the list length so the loop's raw sets do not make the table
    // grow; the hash part is left empty.
    lua_createtable(state, static_cast<int>(list.size()), 0);
    for (std::size_t i = 0; i < list.size(); ++i) {
        // Each int32_t is pushed as a lua_Number, so a script reading the table sees plain
        // numbers.
        lua_pushnumber(state, list[i]);
        // Lua lists start at 1, so entry i of the vector goes to key i + 1; rawseti also pops the
        // number. For example, {7, 9} becomes t[1] = 7, t[2] = 9, and an empty vector gives an
        // empty table.
        lua_rawseti(state, -2, static_cast<int>(i + 1));
    }
    return 1;
}

// An exported record, or nil when there is none.
int PushExported(lua_State* state, int32_t exported) {
    // A negative export result pushes nil. For any other result nothing is pushed here, and
    // returning 1 hands back whatever value is on top of the stack after the export call.
    if (exported < 0) lua_pushnil(state);
    return 1;
}

// The tile id argument: the low 8 bits of the truncated number.
uint8_t CheckTileId(lua_State* state, int index) { return static_cast<uint8_t>(CheckInteger(state, index) & 0xFF); }

// ---------------------------------------------------------------- scripts and links

int ObjectFunction(GameObject& object, lua_State* state) {
    // The whole argument stack is forwarded to the object's script, and that script's result count
    // is returned. Without a script the call returns no values.
    LuaScript* script = object.GetScript();
    return script ? script->ObjectFunction(state) : 0;
}

int AddManagedObject(GameObject& object, lua_State* state) {
    // Both arguments must be present and the first must be userdata. A table or a number in that
    // position makes the call do nothing, whereas a non-string second argument still raises an
    // error in CheckString.
    if (!HasArguments(state, 2) || !lua_isuserdata(state, 1)) return 0;
    Core::Object* managed = Script::ToCoreObjectArgument(state, 1);
    // The string is read only when the first argument resolved to a core object, so a dead or
    // foreign userdata skips the name check entirely.
    if (managed) object.AddManagedObject(managed, CheckString(state, 2));
    return 0;
}

int Mount(GameObject& object, lua_State* state) {
    // ToGameObject gives null for a non-GameObject argument, and that null is passed to Mount as
    // it is. The same holds for UnMount.
    if (HasArguments(state, 1)) object.Mount(ToGameObject(state, 1));
    return 0;
}

int GetMount(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The index is taken as an integer argument. Any value for which GetMount finds no mount
    // yields nil.
    const GameObject* mount = object.GetMount(CheckInteger(state, 1));
    if (!mount) {
        lua_pushnil(state);
        return 1;
    }
    // With the base table whatever the mount's kind.
    PushHandle(state, mount->GetHandle(), "GameObject");
    return 1;
}

// Mirrors Mount: the argument is cast the same way, and a null result is passed on unchanged.
int UnMount(GameObject& object, lua_State* state) {
    if (HasArguments(state, 1)) object.UnMount(ToGameObject(state, 1));
    return 0;
}

int GetMountsCount(GameObject& object, lua_State* state) { return PushNumber(state, object.GetMountsCount()); }
int IsMounted(GameObject& object, lua_State* state) { return PushBoolean(state, object.IsMounted()); }
// PushObjectOrNil turns a missing support object into nil rather than into an empty handle.
int GetMountSupport(GameObject& object, lua_State* state) { return PushObjectOrNil(state, object.GetMountSupport()); }

int GetLayer(GameObject& object, lua_State* state) {
    const Layer* layer = object.GetLayer();
    // With no layer this pushes handle 0 under "Layer", a value that holds no layer, rather than
    // nil. This differs from GetMount, which returns nil.
    PushHandle(state, layer ? layer->GetHandle() : 0, "Layer");
    return 1;
}

int RunScript(GameObject& object, lua_State*) {
    // Takes no arguments. It uses the file name stored through the "SetScript" entry, which maps
    // to SetScriptFileName, and always passes false to SetScriptFile.
    object.SetScriptFile(false);
    return 0;
}

// ---------------------------------------------------------------- identity, life, appearance

int GetName(GameObject& object, lua_State* state) {
    // lua_pushlstring with an explicit size keeps any embedded zero bytes in the name. Both calls
    // to GetName must refer to the same string for the data and size to match.
    lua_pushlstring(state, object.GetName().data(), object.GetName().size());
    return 1;
}

int GetID(GameObject& object, lua_State* state) { return PushNumber(state, object.GetID()); }

int GetLifeTime(GameObject& object, lua_State* state) { return PushNumber(state, object.GetLifeTime()); }
int GetAge(GameObject& object, lua_State* state) { return PushNumber(state, object.GetAge()); }

int ResetAge(GameObject& object, lua_State*) {
    object.ResetAge();
    return 0;
}

int GetVisible(GameObject& object, lua_State* state) { return PushBoolean(state, object.GetVisible()); }

// Takes no arguments; afterwards IsDestroyed reports the object's state as GameObject keeps it.
int Destroy(GameObject& object, lua_State*) {
    object.Destroy();
    return 0;
}

int IsDestroyed(GameObject& object, lua_State* state) { return PushBoolean(state, object.IsDestroyed()); }

int SetModulationColor(GameObject& object, lua_State* state) {
    // Nothing happens without a table at position 1. ReadColor fills all four floats from that
    // table, in R, G, B, A order, before they are passed on.
    if (!HasArguments(state, 1) || !lua_istable(state, 1)) return 0;
    float rgba[4];
    LuaScript::ReadColor(state, 1, rgba);
    object.SetModulationColor(rgba);
    return 0;
}

// One component of the modulation colour.
template <int Component>
int SetModulation(GameObject& object, lua_State* state) {
    // Component is a compile-time index into the RGBA array. The table instantiates only 0, 1 and
    // 2 (R, G, B).
    if (!HasArguments(state, 1)) return 0;
    float rgba[4];
    // The current four components are copied first so that the untouched ones survive the set. For
    // example, a colour of (1, 1, 1, 1) followed by SetModulationG(0.5) gives (1, 0.5, 1, 1).
    std::memcpy(rgba, object.GetModulationColor(), sizeof rgba);
    rgba[Component] = CheckFloat(state, 1);
    object.SetModulationColor(rgba);
    return 0;
}

// Reads one element of the array returned by GetModulationColor, using the same component index as
// SetModulation.
template <int Component>
int GetModulation(GameObject& object, lua_State* state) {
    return PushNumber(state, object.GetModulationColor()[Component]);
}

int GetModulationColor(GameObject& object, lua_State* state) {
    const float* rgba = object.GetModulationColor();
    // Pushed as a Color table with four fields. WriteTable and ReadValue can save and restore this
    // table form.
    LuaScript::PushColor(state, rgba[0], rgba[1], rgba[2], rgba[3]);
    return 1;
}

int GetOpacity(GameObject& object, lua_State* state) { return PushNumber(state, object.GetOpacity()); }

// ---------------------------------------------------------------- pose

int SetPosition(GameObject& object, lua_State* state) {
    // Accepts a {X, Y} table or two numbers, through ReadPointArguments.
    Math::Vector2D point;
    if (ReadPointArguments(state, point)) object.SetPosition(point);
    return 0;
}

// Takes the same argument forms as SetPosition, but writes only the old position.
int SetOldPosition(GameObject& object, lua_State* state) {
    Math::Vector2D point;
    if (ReadPointArguments(state, point)) object.SetOldPosition(point);
    return 0;
}

int GetPosition(GameObject& object, lua_State* state) {
    // Pushed as a Point2D table, while direction and scale are pushed as Vector2D tables.
    LuaScript::PushPoint2D(state, object.GetPositionX(), object.GetPositionY());
    return 1;
}

int GetPositionX(GameObject& object, lua_State* state) { return PushNumber(state, object.GetPositionX()); }
int GetPositionY(GameObject& object, lua_State* state) { return PushNumber(state, object.GetPositionY()); }

int GetZOrder(GameObject& object, lua_State* state) { return PushNumber(state, object.GetZOrder()); }

int GetRotationAngle(GameObject& object, lua_State* state) { return PushNumber(state, object.GetRotationAngle()); }

int SetDirection(GameObject& object, lua_State* state) {
    // Only the table form is accepted. The two components go to SetDirectionXY separately rather
    // than as one vector.
    Math::Vector2D direction;
    if (ReadTablePoint(state, direction)) object.SetDirectionXY(direction.x, direction.y);
    return 0;
}

int GetDirection(GameObject& object, lua_State* state) {
    const Math::Vector2D direction = object.GetDirection();
    // Pushed as a Vector2D table, which WriteTable saves with the same X and Y keys as a Point2D.
    LuaScript::PushVector2D(state, direction.x, direction.y);
    return 1;
}

int GetDirectionX(GameObject& object, lua_State* state) { return PushNumber(state, object.GetDirection().x); }
int GetDirectionY(GameObject& object, lua_State* state) { return PushNumber(state, object.GetDirection().y); }

int SetScale(GameObject& object, lua_State* state) {
    // Both numbers are required; a single argument does nothing instead of being used for both
    // axes.
    if (HasArguments(state, 2)) object.SetScale(CheckFloat(state, 1), CheckFloat(state, 2));
    return 0;
}

int SetScaleX(GameObject& object, lua_State* state) {
    // Reads the current y scale so that only x changes; SetScaleY below mirrors this for y.
    if (HasArguments(state, 1)) object.SetScale(CheckFloat(state, 1), object.GetScale().y);
    return 0;
}

int SetScaleY(GameObject& object, lua_State* state) {
    if (HasArguments(state, 1)) object.SetScale(object.GetScale().x, CheckFloat(state, 1));
    return 0;
}

int GetScale(GameObject& object, lua_State* state) {
    LuaScript::PushVector2D(state, object.GetScale().x, object.GetScale().y);
    return 1;
}

int GetScaleX(GameObject& object, lua_State* state) { return PushNumber(state, object.GetScale().x); }
int GetScaleY(GameObject& object, lua_State* state) { return PushNumber(state, object.GetScale().y); }

int SetCenter(GameObject& object, lua_State* state) {
    Math::Vector2D center;
    // Table form only. SetCenterX and SetCenterY offer the single-number forms.
    if (ReadTablePoint(state, center)) object.SetCenter(center);
    return 0;
}

int SetCenterX(GameObject& object, lua_State* state) {
    // Rebuilds the centre from the new x and the current y, so the y component is kept.
    if (HasArguments(state, 1)) object.SetCenter(Math::Vector2D(CheckFloat(state, 1), object.GetCenter().y));
    return 0;
}

int SetCenterY(GameObject& object, lua_State* state) {
    if (HasArguments(state, 1)) object.SetCenter(Math::Vector2D(object.GetCenter().x, CheckFloat(state, 1)));
    return 0;
}

int GetCenter(GameObject& object, lua_State* state) {
    // Pushed as a Point2D table, like the position.
    LuaScript::PushPoint2D(state, object.GetCenter().x, object.GetCenter().y);
    return 1;
}

int GetCenterX(GameObject& object, lua_State* state) { return PushNumber(state, object.GetCenter().x); }
int GetCenterY(GameObject& object, lua_State* state) { return PushNumber(state, object.GetCenter().y); }

// ---------------------------------------------------------------- collision binding

int AddCollision(GameObject& object, lua_State* state) {
    // The first argument must be userdata and a second argument must follow, otherwise the call
    // does nothing.
    if (!HasArguments(state, 2) || !lua_isuserdata(state, 1)) return 0;
    // Resolves the userdata as a "DynamicObject"; a wrong kind gives null and the binding is
    // skipped.
    auto* dynamic = Script::ToObjectArgument<Collision2D::DynamicObject>(state, 1, "DynamicObject");
    const int32_t layer = CheckInteger(state, 2);
    // The layer is narrowed to uint8_t, so only 0 to 255 are accepted; anything else is dropped
    // without an error. For example, AddCollision(d, 7) binds on layer 7, while AddCollision(d,
    // 300) or AddCollision(d, -1) binds nothing.
    if (dynamic && layer >= 0 && layer <= 255) object.AddCollision(dynamic, static_cast<uint8_t>(layer));
    return 0;
}

int RemoveCollision(GameObject& object, lua_State*) {
    object.RemoveCollision();
    return 0;
}

int ObjectInCollision(GameObject& object, lua_State* state) { return PushBoolean(state, object.ObjectInCollision()); }
int GetCollisionId(GameObject& object, lua_State* state) { return PushNumber(state, object.GetCollisionId()); }

// By handle, as every push of a dynamic object; without one, a value that
// holds no object (handle 0).
int GetCollisionObject(GameObject& object, lua_State* state) {
    if (Collision2D::DynamicObject* dynamic = object.GetCollisionObject()) {
        dynamic->PushToScript(state);
    } else {
        PushHandle(state, 0, "DynamicObject");
    }
    return 1;
}

// A missing tile map collision object gives nil here, unlike GetCollisionObject, which gives an
// empty handle.
int GetTileMapCollisionObject(GameObject& object, lua_State* state) {
    return PushObjectOrNil(state, object.GetTileMapCollisionObject());
}

// ---------------------------------------------------------------- rigid body

// (mass properties, integrator kind) -> whether a body was made
int AddPhysicalProperties(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // A first argument that is not mass properties makes the call return nothing. In that case the
    // integrator argument is not checked.
    const Physics2D::MassProperties* properties = Physics2D::ScriptSupport::ToMassProperties(state, 1);
    if (!properties) return 0;
    // The second argument is checked as an integer only after the mass properties are found. The
    // boolean is the result of AddPhysicalProperties.
    return PushBoolean(state, object.AddPhysicalProperties(*properties, CheckInteger(state, 2)));
}

int RemovePhysicalProperties(GameObject& object, lua_State* state) {
    return PushBoolean(state, object.RemovePhysicalProperties());
}

int SetMassProperties(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Returns nothing in every case; a non-mass-properties argument is skipped without an error.
    if (const Physics2D::MassProperties* properties = Physics2D::ScriptSupport::ToMassProperties(state, 1)) {
        object.SetMassProperties(*properties);
    }
    return 0;
}

// A copy of the body's mass properties, owned by the script value.
int GetMassProperties(GameObject& object, lua_State* state) {
    // Returns no value when GetMassProperties reports false, as the physics getters here do
    // without a body.
    Physics2D::MassProperties properties;
    if (!object.GetMassProperties(properties)) return 0;
    // PushCopy gives the script its own "MassProperties" value, so later changes to the body do
    // not show through it.
    Script::PushCopy(state, properties, "MassProperties");
    return 1;
}

// Setters of the body from a table {X, Y} or from a number; the result
// tells whether the object has a body.
template <bool (GameObject::*Set)(const Math::Vector2D&)>
int SetBodyVector(GameObject& object, lua_State* state) {
    // Only a {X, Y} table at position 1 is accepted; any other form returns nothing, not false.
    Math::Vector2D value;
    if (!ReadTablePoint(state, value)) return 0;
    // Calls through the member pointer chosen when the template was instantiated. In the table
    // these are SetVelocity and SetVelocityDirection.
    return PushBoolean(state, (object.*Set)(value));
}

template <bool (GameObject::*Set)(float)>
int SetBodyNumber(GameObject& object, lua_State* state) {
    // A missing argument returns nothing, and a non-number argument is a script error.
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, (object.*Set)(CheckFloat(state, 1)));
}

// A vector of the body as a "CreatePoint" (else "CreateVector") table;
// nothing without a body.
template <bool (GameObject::*Get)(Math::Vector2D&) const, bool kPoint>
int GetBodyVector(GameObject& object, lua_State* state) {
    // kPoint is a template constant, so each instantiation always takes the same branch.
    // GetCenterOfMass uses the point form; GetVelocity and GetVelocityDirection use the vector
    // form.
    Math::Vector2D value;
    // Returns nothing when the getter reports no body, so the script receives no table at all.
    if (!(object.*Get)(value)) return 0;
    if (kPoint) {
        LuaScript::PushPoint2D(state, value.x, value.y);
    } else {
        LuaScript::PushVector2D(state, value.x, value.y);
    }
    return 1;
}

int GetAngularVelocity(GameObject& object, lua_State* state) {
    // Unlike GetBodyVector, this ignores the getter's result and always pushes a number. It pushes
    // whatever value the getter leaves behind, starting from 0.
    float degreesPerSecond = 0.0f;
    object.GetAngularVelocity(degreesPerSecond);
    return PushNumber(state, degreesPerSecond);
}

int GetSpeed(GameObject& object, lua_State* state) { return PushNumber(state, object.GetSpeed()); }

int AddForce(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // A non-force argument gives no result. A force that is found is passed on as a pointer, not
    // copied here.
    Physics2D::Force* force = Physics2D::ScriptSupport::ToForce(state, 1);
    if (!force) return 0;
    return PushBoolean(state, object.AddForce(force));
}

int RemoveForce(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The force is named by a bits argument rather than by the force object that AddForce takes.
    return PushBoolean(state, object.RemoveForce(CheckBits(state, 1)));
}

int RemoveAllForces(GameObject& object, lua_State*) {
    object.RemoveAllForces();
    return 0;
}

int GetPhysicsId(GameObject& object, lua_State* state) { return PushNumber(state, object.GetPhysicsId()); }

// ---------------------------------------------------------------- network ownership

int GetNetworkKeyboard(GameObject& object, lua_State* state) {
    // PushObjectOrNil gives nil when the object has no network keyboard; GetNetworkMouse below
    // works the same way.
    return PushObjectOrNil(state, object.GetNetworkKeyboard());
}

int GetNetworkMouse(GameObject& object, lua_State* state) { return PushObjectOrNil(state, object.GetNetworkMouse()); }

int GetNetworkOwner(GameObject& object, lua_State* state) {
    NetworkPlayer* owner = object.GetNetworkOwner();
    // Without an owner this returns no value rather than nil; the owner pushes itself when
    // present.
    if (!owner) return 0;
    owner->PushToScript(state);
    return 1;
}

int ChangeNetworkOwner(GameObject& object, lua_State* state) {
    // Only userdata is considered. A core object of another kind fails the dynamic_cast, and the
    // call then returns nothing.
    if (!HasArguments(state, 1) || !lua_isuserdata(state, 1)) return 0;
    auto* player = dynamic_cast<NetworkPlayer*>(Script::ToCoreObjectArgument(state, 1));
    if (!player) return 0;
    return PushBoolean(state, object.ChangeNetworkOwner(player));
}

// ---------------------------------------------------------------- collision results

int GetNumberOfCollidedSprites(GameObject& object, lua_State* state) {
    // The flag at position 1 selects which count GetCount returns.
    if (!HasArguments(state, 1)) return 0;
    return PushNumber(state, object.GetCollisionData().GetCount(ToFlag(state, 1)));
}

int GetNumberOfCollidedCircles(GameObject& object, lua_State* state) {
    return PushNumber(state, object.GetCollisionData().GetCircleCount());
}

int GetNumberOfCollidedLineSegments(GameObject& object, lua_State* state) {
    return PushNumber(state, object.GetCollisionData().GetLineSegmentCount());
}

int GetNumberOfCollidedTileMaps(GameObject& object, lua_State* state) {
    return PushNumber(state, object.GetCollisionData().GetTileMapCount());
}

int GetCollidedSprite(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // The arguments are (index, flag). No result is returned when no object matches, and a found
    // object pushes itself.
    GameObject* other = object.GetCollisionData().GetCollidedObject(CheckInteger(state, 1), ToFlag(state, 2));
    if (!other) return 0;
    other->PushToScript(state);
    return 1;
}

int GetCollidedTileMap(GameObject&, lua_State*) { return 0; }

int IsCollidedWithSprite(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    // Matches by name, with the flag passed through; both arguments are required.
    return PushBoolean(state,
                       object.GetCollisionData().GetCollidedSpriteByName(CheckString(state, 1), ToFlag(state, 2)));
}

int IsCollidedWithSpriteLineSegment(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The argument is taken through CheckBits and handed to HasLineSegment. The other
    // IsCollidedWith checks below follow the same pattern with their own query.
    return PushBoolean(state, object.GetCollisionData().HasLineSegment(CheckBits(state, 1)));
}

int IsCollidedWithSpriteCircle(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, object.GetCollisionData().HasCircle(CheckBits(state, 1)));
}

int IsCollidedWithLineSegment(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, object.GetCollisionData().IsCollidedWithLineSegment(CheckBits(state, 1)));
}

int IsCollidedWithCircle(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    return PushBoolean(state, object.GetCollisionData().IsCollidedWithCircle(CheckBits(state, 1)));
}

int IsCollidedWithTileMap(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Tile maps are matched by a string argument rather than by bits.
    return PushBoolean(state, object.GetCollisionData().IsCollidedWithTileMap(CheckString(state, 1)));
}

// myId alone, or myId and the record's user id.
int IsMyLineSegmentCollided(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    const CollisionData data = object.GetCollisionData();
    // myId is checked before the optional second argument, so a bad myId raises its error first.
    const int32_t myId = CheckInteger(state, 1);
    // The argument count picks the overload. For example, IsMyLineSegmentCollided(3) calls the
    // one-argument form, while IsMyLineSegmentCollided(3, 0x10) also passes the bits.
    return PushBoolean(state, HasArguments(state, 2) ? data.IsMyLineSegmentCollided(myId, CheckBits(state, 2))
                                                     : data.IsMyLineSegmentCollided(myId));
}

int IsMyCircleCollided(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    const CollisionData data = object.GetCollisionData();
    const int32_t myId = CheckInteger(state, 1);
    // Same pattern as IsMyLineSegmentCollided, using the circle query.
    return PushBoolean(state, HasArguments(state, 2) ? data.IsMyCircleCollided(myId, CheckBits(state, 2))
                                                     : data.IsMyCircleCollided(myId));
}

// (id, cellX, cellY, side, tile-map result, start)
int GetTileMapNewEntries_UsingBoundingRectangle(GameObject& object, lua_State* state) {
    // All six arguments must be present. C++ leaves the evaluation order of the call's arguments
    // unspecified, so when several are bad, any one of them may be the one that raises the error.
    if (!HasArguments(state, 6)) return 0;
    std::vector<int32_t> list;
    // CheckTileId keeps only the low 8 bits of the id. For example, 258 becomes 2 and -1 becomes
    // 255.
    object.GetCollisionData().GetTileMapNewEntries(CheckTileId(state, 1), CheckInteger(state, 2),
                                                   CheckInteger(state, 3), CheckInteger(state, 4),
                                                   CheckInteger(state, 5), list, CheckInteger(state, 6));
    // The entries collected in `list` go out as a new 1-based table, which is empty when nothing
    // matched.
    return PushIndexList(state, list);
}

int GetTileMapStaticEntries_UsingBoundingRectangle(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 6)) return 0;
    std::vector<int32_t> list;
    object.GetCollisionData().GetTileMapStaticEntries(CheckTileId(state, 1), CheckInteger(state, 2),
                                                      CheckInteger(state, 3), CheckInteger(state, 4),
                                                      CheckInteger(state, 5), list, CheckInteger(state, 6));
    return PushIndexList(state, list);
}

// (id, hotSpot, cellX, cellY, side, tile-map result, start)
int GetTileMapNewEntries_UsingHotSpot(GameObject& object, lua_State* state) {
    // The hot-spot form of the new entries query takes a seventh argument. The other three
    // tile-map queries take six.
    if (!HasArguments(state, 7)) return 0;
    std::vector<int32_t> list;
    object.GetCollisionData().GetTileMapNewEntriesUsingHotSpot(
        CheckTileId(state, 1), CheckInteger(state, 2), CheckInteger(state, 3), CheckInteger(state, 4),
        CheckInteger(state, 5), CheckInteger(state, 6), list, CheckInteger(state, 7));
    return PushIndexList(state, list);
}

// (id, hotSpot, cellX, cellY, tile-map result, start)
int GetTileMapStaticEntries_UsingHotSpot(GameObject& object, lua_State* state) {
    // This form takes one argument fewer than GetTileMapNewEntries_UsingHotSpot; the argument list
    // is in the comment above.
    if (!HasArguments(state, 6)) return 0;
    std::vector<int32_t> list;
    object.GetCollisionData().GetTileMapStaticEntriesUsingHotSpot(CheckTileId(state, 1), CheckInteger(state, 2),
                                                                  CheckInteger(state, 3), CheckInteger(state, 4),
                                                                  CheckInteger(state, 5), list, CheckInteger(state, 6));
    return PushIndexList(state, list);
}

int GetCollidedCircleData(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // The index selects a circle entry, and ExportCIR_C turns it into a script value. PushExported
    // then supplies nil for a negative export result.
    return PushExported(
        state, Collision2D::ExportCIR_C(state, object.GetCollisionData().GetCircleEntry(CheckInteger(state, 1))));
}

int GetCollidedLineSegmentData(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Same pattern as GetCollidedCircleData, for line segment entries.
    return PushExported(
        state, Collision2D::ExportLNS_C(state, object.GetCollisionData().GetLineSegmentEntry(CheckInteger(state, 1))));
}

int GetCollidedTileMapData(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 1)) return 0;
    // Same pattern again, for tile map entries.
    return PushExported(
        state, Collision2D::ExportTMAP_C(state, object.GetCollisionData().GetTileMapEntry(CheckInteger(state, 1))));
}

int GetCollidedSpriteData(GameObject& object, lua_State* state) {
    if (!HasArguments(state, 2)) return 0;
    const CollisionData data = object.GetCollisionData();
    const int32_t index = CheckInteger(state, 1);
    // The flag chooses the record type: a true flag exports the geometry entry, and a false flag
    // exports the bounding rectangle entry.
    if (ToFlag(state, 2)) return PushExported(state, Collision2D::ExportDGEO_C(state, data.GetGeometryEntry(index)));
    return PushExported(state, Collision2D::ExportBRECT_C(state, data.GetRectangleEntry(index)));
}

// ---------------------------------------------------------------- the table

const Script::Method kGameObjectMethods[] = {
    {"ObjectFunction", Script::Call<&ObjectFunction>},
    {"AddManagedObject", Script::Call<&AddManagedObject>},
    {"Mount", Script::Call<&Mount>},
    {"GetMount", Script::Call<&GetMount>},
    {"UnMount", Script::Call<&UnMount>},
    {"GetMountsCount", Script::Call<&GetMountsCount>},
    {"IsMounted", Script::Call<&IsMounted>},
    {"GetMountSupport", Script::Call<&GetMountSupport>},
    {"GetLayer", Script::Call<&GetLayer>},
    {"SetName", Script::Setter<&GameObject::SetName>},
    {"GetName", Script::Call<&GetName>},
    {"GetID", Script::Call<&GetID>},
    {"SetLifeTime", Script::Setter<&GameObject::SetLifeTime>},
    {"GetLifeTime", Script::Call<&GetLifeTime>},
    {"GetAge", Script::Call<&GetAge>},
    {"ResetAge", Script::Call<&ResetAge>},
    {"SetVisible", Script::Setter<&GameObject::SetVisible>},
    {"GetVisible", Script::Call<&GetVisible>},
    {"Destroy", Script::Call<&Destroy>},
    {"IsDestroyed", Script::Call<&IsDestroyed>},
    {"SetPosition", Script::Call<&SetPosition>},
    {"SetPositionX", Script::Setter<&GameObject::SetPositionX>},
    {"SetPositionY", Script::Setter<&GameObject::SetPositionY>},
    {"GetPosition", Script::Call<&GetPosition>},
    {"GetPositionX", Script::Call<&GetPositionX>},
    {"GetPositionY", Script::Call<&GetPositionY>},
    {"SetOldPosition", Script::Call<&SetOldPosition>},
    {"SetZOrder", Script::Setter<&GameObject::SetZOrder>},
    {"GetZOrder", Script::Call<&GetZOrder>},
    {"SetRotationAngle", Script::Setter<&GameObject::SetRotationAngle>},
    {"SetOldRotationAngle", Script::Setter<&GameObject::SetOldRotationAngle>},
    {"GetRotationAngle", Script::Call<&GetRotationAngle>},
    {"SetDirection", Script::Call<&SetDirection>},
    {"SetDirectionX", Script::Setter<&GameObject::SetDirectionX>},
    {"SetDirectionY", Script::Setter<&GameObject::SetDirectionY>},
    {"GetDirection", Script::Call<&GetDirection>},
    {"GetDirectionX", Script::Call<&GetDirectionX>},
    {"GetDirectionY", Script::Call<&GetDirectionY>},
    {"SetScale", Script::Call<&SetScale>},
    {"SetScaleX", Script::Call<&SetScaleX>},
    {"SetScaleY", Script::Call<&SetScaleY>},
    {"GetScale", Script::Call<&GetScale>},
    {"GetScaleX", Script::Call<&GetScaleX>},
    {"GetScaleY", Script::Call<&GetScaleY>},
    {"SetCenter", Script::Call<&SetCenter>},
    {"SetCenterX", Script::Call<&SetCenterX>},
    {"SetCenterY", Script::Call<&SetCenterY>},
    {"GetCenter", Script::Call<&GetCenter>},
    {"GetCenterX", Script::Call<&GetCenterX>},
    {"GetCenterY", Script::Call<&GetCenterY>},
    {"SetModulationColor", Script::Call<&SetModulationColor>},
    {"SetModulationR", Script::Call<&SetModulation<0>>},
    {"SetModulationG", Script::Call<&SetModulation<1>>},
    {"SetModulationB", Script::Call<&SetModulation<2>>},
    {"GetModulationColor", Script::Call<&GetModulationColor>},
    {"GetModulationR", Script::Call<&GetModulation<0>>},
    {"GetModulationG", Script::Call<&GetModulation<1>>},
    {"GetModulationB", Script::Call<&GetModulation<2>>},
    {"SetOpacity", Script::Setter<&GameObject::SetOpacity>},
    {"GetOpacity", Script::Call<&GetOpacity>},
    {"AddCollision", Script::Call<&AddCollision>},
    {"RemoveCollision", Script::Call<&RemoveCollision>},
    {"ObjectInCollision", Script::Call<&ObjectInCollision>},
    {"GetCollisionId", Script::Call<&GetCollisionId>},
    {"GetCollisionObject", Script::Call<&GetCollisionObject>},
    {"GetTileMapCollisionObject", Script::Call<&GetTileMapCollisionObject>},
    {"AddPhysicalProperties", Script::Call<&AddPhysicalProperties>},
    {"RemovePhysicalProperties", Script::Call<&RemovePhysicalProperties>},
    {"SetMassProperties", Script::Call<&SetMassProperties>},
    {"GetMassProperties", Script::Call<&GetMassProperties>},
    {"GetCenterOfMass", Script::Call<&GetBodyVector<&GameObject::GetCenterOfMass, true>>},
    {"SetVelocity", Script::Call<&SetBodyVector<&GameObject::SetVelocity>>},
    {"GetVelocity", Script::Call<&GetBodyVector<&GameObject::GetVelocity, false>>},
    {"SetAngularVelocity", Script::Call<&SetBodyNumber<&GameObject::SetAngularVelocity>>},
    {"GetAngularVelocity", Script::Call<&GetAngularVelocity>},
    {"SetSpeed", Script::Call<&SetBodyNumber<&GameObject::SetSpeed>>},
    {"GetSpeed", Script::Call<&GetSpeed>},
    {"SetVelocityDirection", Script::Call<&SetBodyVector<&GameObject::SetVelocityDirection>>},
    {"GetVelocityDirection", Script::Call<&GetBodyVector<&GameObject::GetVelocityDirection, false>>},
    {"AddForce", Script::Call<&AddForce>},
    {"RemoveForce", Script::Call<&RemoveForce>},
    {"RemoveAllForces", Script::Call<&RemoveAllForces>},
    {"GetPhysicsId", Script::Call<&GetPhysicsId>},
    {"GetNetworkKeyboard", Script::Call<&GetNetworkKeyboard>},
    {"GetNetworkMouse", Script::Call<&GetNetworkMouse>},
    {"GetNetworkOwner", Script::Call<&GetNetworkOwner>},
    {"ChangeNetworkOwner", Script::Call<&ChangeNetworkOwner>},
    {"GetNumberOfCollidedSprites", Script::Call<&GetNumberOfCollidedSprites>},
    {"GetNumberOfCollidedCircles", Script::Call<&GetNumberOfCollidedCircles>},
    {"GetNumberOfCollidedLineSegments", Script::Call<&GetNumberOfCollidedLineSegments>},
    {"GetNumberOfCollidedTileMaps", Script::Call<&GetNumberOfCollidedTileMaps>},
    {"GetCollidedSprite", Script::Call<&GetCollidedSprite>},
    {"GetCollidedTileMap", Script::Call<&GetCollidedTileMap>},
    {"IsCollidedWithSprite", Script::Call<&IsCollidedWithSprite>},
    {"IsCollidedWithSpriteLineSegment", Script::Call<&IsCollidedWithSpriteLineSegment>},
    {"IsCollidedWithSpriteCircle", Script::Call<&IsCollidedWithSpriteCircle>},
    {"IsCollidedWithLineSegment", Script::Call<&IsCollidedWithLineSegment>},
    {"IsCollidedWithCircle", Script::Call<&IsCollidedWithCircle>},
    {"IsCollidedWithTileMap", Script::Call<&IsCollidedWithTileMap>},
    {"IsMyLineSegmentCollided", Script::Call<&IsMyLineSegmentCollided>},
    {"IsMyCircleCollided", Script::Call<&IsMyCircleCollided>},
    {"GetTileMapNewEntries_UsingBoundingRectangle", Script::Call<&GetTileMapNewEntries_UsingBoundingRectangle>},
    {"GetTileMapStaticEntries_UsingBoundingRectangle", Script::Call<&GetTileMapStaticEntries_UsingBoundingRectangle>},
    {"GetTileMapNewEntries_UsingHotSpot", Script::Call<&GetTileMapNewEntries_UsingHotSpot>},
    {"GetTileMapStaticEntries_UsingHotSpot", Script::Call<&GetTileMapStaticEntries_UsingHotSpot>},
    {"GetCollidedCircleData", Script::Call<&GetCollidedCircleData>},
    {"GetCollidedLineSegmentData", Script::Call<&GetCollidedLineSegmentData>},
    {"GetCollidedTileMapData", Script::Call<&GetCollidedTileMapData>},
    {"GetCollidedSpriteData", Script::Call<&GetCollidedSpriteData>},
    {"SetScript", Script::Setter<&GameObject::SetScriptFileName>},
    {"RunScript", Script::Call<&RunScript>},
};

// Binds the method list under the name "GameObject", the name GetMount gives to PushHandle.
// ResolveHandle turns a handle back into a GameObject. The array above is defined earlier in this
// file, so it is initialized before this object.
const Script::MethodTable<GameObject> kGameObjectTable("GameObject", kGameObjectMethods, &ResolveHandle<GameObject>);

// ---------------------------------------------------------------- script values

void WriteTag(Core::File& file, const char* tag) { Core::WriteString(file, tag); }

// A raw field of the table at `index` as a number (0 when it is not one).
double RawNumber(lua_State* state, int index, const char* key) {
    // Uses the raw get, so metatables are skipped. `index` must be an absolute stack position,
    // because the key pushed here would shift a negative index.
    lua_pushstring(state, key);
    lua_rawget(state, index);
    // lua_tonumber gives 0 for a missing field or a non-number. A string that Lua can convert to a
    // number is read as that number.
    const double value = lua_tonumber(state, -1);
    lua_pop(state, 1);
    // Pops the fetched value, leaving the stack as it was found.
    return value;
}

// The order of these keys is the order in which WriteTable writes the numbers and ReadValue reads
// them back.
const char* const kPointKeys[] = {"X", "Y"};
const char* const kColorKeys[] = {"R", "G", "B", "A"};

// The number fields a class of table carries, or none.
int KeysOfClass(const std::string& className, const char* const*& keys) {
    // Point2D and Vector2D share the X and Y keys; only the class name tells them apart on reload.
    if (className == "Point2D" || className == "Vector2D") {
        keys = kPointKeys;
        return 2;
    }
    if (className == "Color") {
        keys = kColorKeys;
        return 4;
    }
    // Any other class name, including an empty one, gives zero keys, so no numbers are written or
    // read for it.
    keys = nullptr;
    return 0;
}

// Writes the tag, then the class name, then the class's numbers. For example, {className="Color",
// R=1, G=0.5, B=0, A=1} writes "ttable", "Color", 1, 0.5, 0, 1. The other fields of the table are
// not saved.
void WriteTable(Core::File& file, lua_State* state, int index) {
    WriteTag(file, "ttable");
    lua_pushliteral(state, "className");
    lua_rawget(state, index);
    std::string className;
    // Only a real string is accepted. lua_tolstring would convert a numeric className in place,
    // and a missing or non-string field leaves the name empty.
    if (lua_type(state, -1) == LUA_TSTRING) {
        std::size_t size = 0;
        const char* text = lua_tolstring(state, -1, &size);
        className.assign(text, size);
    }
    lua_pop(state, 1);
    Core::WriteString(file, className);
    const char* const* keys = nullptr;
    const int count = KeysOfClass(className, keys);
    for (int k = 0; k < count; ++k) file.WriteDouble(RawNumber(state, index, keys[k]));
}

// Each argument becomes a tag, followed by its payload where the type has one. Light userdata,
// functions and full userdata write only their tag, and ReadValue turns them back into nil.
void WriteValue(Core::File& file, lua_State* state, int index) {
    switch (lua_type(state, index)) {
        case LUA_TBOOLEAN:
            WriteTag(file, "tbool");
            // lua_toboolean returns an int; the comparison turns it into the bool that WriteBool
            // takes.
            file.WriteBool(lua_toboolean(state, index) != 0);
            break;
        case LUA_TLIGHTUSERDATA: WriteTag(file, "tldata"); break;
        case LUA_TNUMBER:
            WriteTag(file, "tnum");
            file.WriteDouble(lua_tonumber(state, index));
            break;
        case LUA_TSTRING: {
            WriteTag(file, "string");
            std::size_t size = 0;
            const char* text = lua_tolstring(state, index, &size);
            // The size from lua_tolstring is passed on, so strings with embedded zero bytes
            // survive the round trip.
            Core::WriteString(file, std::string(text, size));
            break;
        }
        case LUA_TTABLE: WriteTable(file, state, index); break;
        case LUA_TFUNCTION: WriteTag(file, "tfun"); break;
        case LUA_TUSERDATA: WriteTag(file, "tuser"); break;
        default:  // nil, and a coroutine, which has no tag of its own
            WriteTag(file, "nil");
            break;
    }
}

// Reads one entry and pushes its value (nil where it has none). False, with
// nothing pushed and the file failed, for an unknown tag or a short entry.
bool ReadValue(Core::File& file, lua_State* state) {
    // Each branch checks for a failed read before pushing, so a failure leaves the stack
    // unchanged. A value is pushed only after its whole payload has been read.
    std::string tag;
    Core::ReadString(file, tag);
    if (file.HasFailed()) return false;
    // These tags carry no payload, so nothing more is read for them.
    if (tag == "nil" || tag == "tldata" || tag == "tfun" || tag == "tuser") {
        lua_pushnil(state);
    } else if (tag == "tbool") {
        const bool value = file.ReadBool();
        if (file.HasFailed()) return false;
        lua_pushboolean(state, value ? 1 : 0);
    } else if (tag == "tnum") {
        const double value = file.ReadDouble();
        if (file.HasFailed()) return false;
        lua_pushnumber(state, value);
    } else if (tag == "string") {
        std::string text;
        Core::ReadString(file, text);
        if (file.HasFailed()) return false;
        lua_pushlstring(state, text.data(), text.size());
    } else if (tag == "ttable") {
        std::string className;
        Core::ReadString(file, className);
        const char* const* keys = nullptr;
        const int count = KeysOfClass(className, keys);
        // Four slots cover the largest class, Color. Unread slots stay at zero.
        double values[4] = {};
        // All the numbers are read before the single failure check. This is safe because nothing
        // is pushed until after that check.
        for (int k = 0; k < count; ++k) values[k] = file.ReadDouble();
        if (file.HasFailed()) return false;
        const auto v = [&values](int k) { return static_cast<float>(values[k]); };
        // A class name with no keys read no numbers, mirroring WriteTable, and comes back as nil.
        if (className == "Point2D") {
            LuaScript::PushPoint2D(state, v(0), v(1));
        } else if (className == "Vector2D") {
            LuaScript::PushVector2D(state, v(0), v(1));
        } else if (className == "Color") {
            LuaScript::PushColor(state, v(0), v(1), v(2), v(3));
        } else {
            lua_pushnil(state);
        }
    } else {
        // An unknown tag leaves the rest of the block's layout unknown, so the file is marked
        // failed and reading stops.
        file.SetFailed();
        return false;
    }
    return true;
}

}  // namespace

// PushObjectOrNil yields nil when CloneFromScript returns no object.
int ScriptClone(GameObject& object, lua_State* state) {
    return ScriptArguments::PushObjectOrNil(state, object.CloneFromScript());
}

// Writes one block: an int32 count followed by every argument. For example, SaveNetworkData(5,
// "a", true) writes 3, then "tnum" 5, then "string" "a", then "tbool" true.
int SaveNetworkData(GameObject& object, lua_State* state) {
    Core::File* file = object.GetNetworkFile();
    const int count = lua_gettop(state);
    // With no file or no arguments nothing is written, not even a zero count.
    if (!file || count == 0) return 0;
    // Reserves room for the key and value that WriteTable and RawNumber push while writing a
    // table.
    luaL_checkstack(state, 4, "script value block");
    file->WriteInt32(count);
    for (int i = 1; i <= count; ++i) WriteValue(*file, state, i);
    return 0;
}

int LoadNetworkData(GameObject& object, lua_State* state) {
    Core::File* file = object.GetNetworkFile();
    if (!file) return 0;
    // Every entry holds at least its tag's length.
    int32_t count = 0;
    // Returns nothing when the count cannot be read or is zero.
    if (!file->ReadCount(count, 4) || count == 0) return 0;
    // Needs one slot for each value to be pushed, plus a margin. If the stack cannot grow, the
    // file is marked failed and no values are returned.
    if (!lua_checkstack(state, count + 4)) {
        file->SetFailed();
        return 0;
    }
    int32_t pushed = 0;
    while (pushed < count && ReadValue(*file, state)) ++pushed;
    return pushed;
}

// Hands back the full method array with its length through `count`. Unlike GetObjectMethodBlock,
// it omits the network data methods.
const Script::Method* GetGameObjectMethods(std::size_t& count) {
    count = std::size(kGameObjectMethods);
    return kGameObjectMethods;
}

// Builds a copy of the method table in its original order, with the names in kLeftOut dropped and
// SaveNetworkData and LoadNetworkData appended at the end.
std::vector<Script::Method> GetObjectMethodBlock(bool managedLast) {
    static const char* const kLeftOut[] = {"ChangeNetworkOwner", "GetCollidedCircleData", "GetCollidedLineSegmentData",
                                           "GetCollidedTileMapData", "GetCollidedSpriteData"};
    // Captures managedLast by value and reports whether a name is dropped from its place in the
    // table. AddManagedObject counts as dropped only when managedLast is true.
    auto leftOut = [managedLast](const char* name) {
        for (const char* other : kLeftOut) {
            // Compares names with strcmp, so a name matches by its text even when its pointer
            // differs from the one stored in kLeftOut.
            if (std::strcmp(name, other) == 0) return true;
        }
        return managedLast && std::strcmp(name, "AddManagedObject") == 0;
    };
    std::vector<Script::Method> block;
    for (const Script::Method& method : kGameObjectMethods) {
        if (!leftOut(method.name)) block.push_back(method);
    }
    block.push_back({"SaveNetworkData", Script::Call<&SaveNetworkData>});
    block.push_back({"LoadNetworkData", Script::Call<&LoadNetworkData>});
    // AddManagedObject is skipped in the loop above when managedLast is true, so this places it
    // once, as the last entry. When managedLast is false it keeps its original position.
    if (managedLast) block.push_back({"AddManagedObject", Script::Call<&AddManagedObject>});
    return block;
}

}  // namespace Orvane
