#pragma once
// The script interface of game objects: the "GameObject" table, the block
// of methods every object kind's table begins with, and the script-value
// block that kinds read and write through SaveNetworkData and
// LoadNetworkData.
//
// Script-value block, appended to the record the object's network file is
// writing or reading: int32 count (nothing more when 0), then per value a
// tag string and its data:
//   "nil"      nil (and a coroutine, which has no tag of its own)
//   "tbool"    byte 0 or 1
//   "tldata"   light userdata, no data
//   "tnum"     double
//   "string"   string
//   "ttable"   the table's "className" (empty when it is not a string); then
//              "X", "Y" as doubles for "Point2D" and "Vector2D", "R", "G",
//              "B", "A" for "Color"
//   "tfun"     function, no data
//   "tuser"    full userdata, no data
// Reading gives one value per entry (nil where the entry has no value); a
// count the record cannot hold or an unknown tag fails the file.
#include <cstddef>
#include <lua.hpp>
#include <vector>

#include "Lua_MethodTable.h"

namespace Orvane {

class GameObject;

// The entries of the "GameObject" table, in table order.
const Script::Method* GetGameObjectMethods(std::size_t& count);

// The block every object kind's table begins with: the "GameObject" order
// without "ChangeNetworkOwner" and the four "GetCollided...Data" entries,
// followed by "SaveNetworkData" and "LoadNetworkData". `managedLast` moves
// "AddManagedObject" to the end of the block.
std::vector<Script::Method> GetObjectMethodBlock(bool managedLast);

// Clone(): the kinds' script clone (GameObject::CloneFromScript).
int ScriptClone(GameObject& object, lua_State* state);

// SaveNetworkData(values...): the script-value block of the values (nothing
// without a network file or without values). LoadNetworkData(): the values
// of the next block.
int SaveNetworkData(GameObject& object, lua_State* state);
int LoadNetworkData(GameObject& object, lua_State* state);

}  // namespace Orvane
