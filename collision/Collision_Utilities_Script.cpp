// Script table of VyxRect: the four number properties "top", "left",
// "right", "bottom". Scripts hold rectangles as copies of their own.
// PushToScript lives here so that every user of the class links this table
// in.
#include "Collision_Utilities.h"
#include "Lua_MethodTable.h"

namespace Collision2D {

void VyxRect::PushToScript(lua_State* state) { Script::PushCopy(state, *this, "VyxRect"); }

namespace {
const Script::Property kVyxRectProperties[] = {
    Script::Field<&VyxRect::top>("top"),
    Script::Field<&VyxRect::left>("left"),
    Script::Field<&VyxRect::right>("right"),
    Script::Field<&VyxRect::bottom>("bottom"),
};
const Script::MethodTable<VyxRect> kVyxRectTable("VyxRect", kVyxRectProperties, Script::kByCopy);
}  // namespace

}  // namespace Collision2D
