// Script tables of collision frames, animations and actors.
#include "Collision_CollisionActor.h"
#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"

namespace Collision2D {

using Script::CheckInteger;
using Script::ToFlag;

// These type names match the ones the method tables and CheckObject use, so a script finds the
// methods of any object pushed here.
void CollisionFrame::PushToScript(lua_State* state) { handle_.Push(state, this, "CollisionFrame"); }
void CollisionAnimation::PushToScript(lua_State* state) { handle_.Push(state, this, "CollisionAnimation"); }
void CollisionActor::PushToScript(lua_State* state) { handle_.Push(state, this, "CollisionActor"); }

namespace {

// (point, mirror): a hot spot; (pointA, pointB, user id, mirror): a segment;
// (centre, radius, user id, mirror): a circle; other counts do nothing.
int AddCollisionData(CollisionFrame& frame, lua_State* state) {
    // The argument count chooses the shape. With four arguments, a table as the second one is read
    // as a point and makes a segment; anything else is read as a radius and makes a circle.
    // Example: (p, q, 7, true) adds a mirrored segment with user id 7, and (p, 2.5, 7, false) adds
    // an unmirrored circle of radius 2.5.
    int count = lua_gettop(state);
    if (count == 2) {
        frame.AddHotSpot(LuaScript::ReadVector2D(state, 1), ToFlag(state, 2));
    } else if (count == 4) {
        if (lua_istable(state, 2)) {
            Math::Vector2D a = LuaScript::ReadVector2D(state, 1);
            Math::Vector2D b = LuaScript::ReadVector2D(state, 2);
            frame.AddLineSegment(a, b, CheckInteger(state, 3), ToFlag(state, 4));
        } else {
            Math::Vector2D center = LuaScript::ReadVector2D(state, 1);
            float radius = Script::CheckFloat(state, 2);
            frame.AddCircle(center, radius, CheckInteger(state, 3), ToFlag(state, 4));
        }
    }
    // Returns no values to the script; only the frame keeps the created shape.
    return 0;
}

// (rectangle[, mirror]): mirror is true with one argument.
int SetBoundingRectangle(CollisionFrame& frame, lua_State* state) {
    int count = lua_gettop(state);
    // Argument 1 must be userdata before CheckObject tests its type. Any other call returns
    // without a change.
    if (count < 1 || count > 2 || !lua_isuserdata(state, 1)) return 0;
    auto* rectangle = Script::CheckObject<VyxRect>(state, 1, "VyxRect");
    frame.SetBoundingRectangle(*rectangle, count == 1 ? true : ToFlag(state, 2));
    return 0;
}

int AddCollisionFrame(CollisionAnimation& animation, lua_State* state) {
    if (lua_gettop(state) < 1 || !lua_isuserdata(state, 1)) return 0;
    // The animation only lists the frame; it does not own it.
    animation.AddCollisionFrame(Script::CheckObject<CollisionFrame>(state, 1, "CollisionFrame"));
    return 0;
}

int AddCollisionAnimation(CollisionActor& actor, lua_State* state) {
    if (lua_gettop(state) < 1 || !lua_isuserdata(state, 1)) return 0;
    actor.AddCollisionAnimation(Script::CheckObject<CollisionAnimation>(state, 1, "CollisionAnimation"));
    return 0;
}

const Script::Method kFrameMethods[] = {
    {"AddCollisionData", Script::Call<&AddCollisionData>},
    {"SetBoundingRectangle", Script::Call<&SetBoundingRectangle>},
};
// Each table binds a type name to its methods and uses ResolveHandle to turn a script value back
// into its object through the handle.
const Script::MethodTable<CollisionFrame> kFrameTable("CollisionFrame", kFrameMethods,
                                                      &Core::ResolveHandle<CollisionFrame>);

const Script::Method kAnimationMethods[] = {
    {"AddCollisionFrame", Script::Call<&AddCollisionFrame>},
};
const Script::MethodTable<CollisionAnimation> kAnimationTable("CollisionAnimation", kAnimationMethods,
                                                              &Core::ResolveHandle<CollisionAnimation>);

const Script::Method kActorMethods[] = {
    {"AddCollisionAnimation", Script::Call<&AddCollisionAnimation>},
};
const Script::MethodTable<CollisionActor> kActorTable("CollisionActor", kActorMethods,
                                                      &Core::ResolveHandle<CollisionActor>);

}  // namespace
}  // namespace Collision2D
