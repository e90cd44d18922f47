#include "Lua_MethodTable.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace Script {

namespace {

// Registry key of the table that maps each registered metatable to its
// MethodTableBase (as light userdata). Scripts cannot reach the registry.
const char kClassIndexKey = 0;

std::vector<const MethodTableBase*>& DeclaredTables() {
    static std::vector<const MethodTableBase*> tables;
    return tables;
}

const MethodTableBase* TableOfUpvalue(lua_State* state) {
    return static_cast<const MethodTableBase*>(lua_touserdata(state, lua_upvalueindex(1)));
}

// The table whose metatable the userdata at `index` carries, when that table
// is the one declared under className.
const MethodTableBase* TableCarried(lua_State* state, int index, const char* className) {
    const MethodTableBase* table = MethodTableBase::Of(state, index);
    return table && std::strcmp(table->GetName(), className) == 0 ? table : nullptr;
}

// The object of a userdata that carries `table`'s metatable.
void* ObjectOf(lua_State* state, int index, const MethodTableBase& table) {
    return table.Resolve(*static_cast<void**>(lua_touserdata(state, index)));
}

// obj:Method(...): checks the receiver, drops it, and calls the entry's
// function with the arguments from position 1. The receiver's errors are
// the library's own ("calling 'Method' on bad self (...)"); the serving
// function's argument errors go through ArgumentError, which counts the
// receiver back in.
int DispatchMethod(lua_State* state) {
    const MethodTableBase* table = TableOfUpvalue(state);
    auto entry = static_cast<std::size_t>(lua_tointeger(state, lua_upvalueindex(2)));
    if (!TableCarried(state, 1, table->GetName())) luaL_typerror(state, 1, table->GetName());
    void* object = ObjectOf(state, 1, *table);
    if (!object) luaL_argerror(state, 1, lua_pushfstring(state, "%s holds no object", table->GetName()));
    lua_remove(state, 1);
    return table->GetMethods()[entry].function(object, state);
}

// __index of a class with properties: (object, key).
int IndexProperty(lua_State* state) {
    const MethodTableBase* table = TableOfUpvalue(state);
    if (lua_type(state, 2) == LUA_TSTRING) {
        if (const Property* property = table->FindProperty(lua_tostring(state, 2))) {
            void* object = CheckObject(state, 1, table->GetName());
            if (property->get) return property->get(state, object);
            lua_pushnil(state);
            return 1;
        }
    }
    // A method is looked up without its object: the call checks the
    // receiver, and names the method when it holds no object.
    lua_pushvalue(state, 2);
    lua_rawget(state, lua_upvalueindex(2));  // the methods
    return 1;
}

// __newindex of a class with properties: (object, key, value).
int NewIndexProperty(lua_State* state) {
    const MethodTableBase* table = TableOfUpvalue(state);
    void* object = CheckObject(state, 1, table->GetName());
    const char* key = lua_type(state, 2) == LUA_TSTRING ? lua_tostring(state, 2) : nullptr;
    const Property* property = key ? table->FindProperty(key) : nullptr;
    if (!property || !property->set) {
        return luaL_error(state, "%s has no property '%s' to set", table->GetName(), key ? key : "?");
    }
    property->set(state, object);
    return 0;
}

// __gc: destroys a copy the userdata holds in its own block. The pointer is
// cleared first, so a second call does nothing.
int CollectCopy(lua_State* state) {
    const MethodTableBase* table = TableOfUpvalue(state);
    if (!ToObject(state, 1, table->GetName()) || !OwnsCopy(state, 1)) return 0;
    auto* slot = static_cast<void**>(lua_touserdata(state, 1));
    void* object = *slot;
    *slot = nullptr;
    table->DestroyCopy(object);
    return 0;
}

}  // namespace

// ---------------------------------------------------------------- typed field accessors

int GetField(lua_State* state, float* field) {
    lua_pushnumber(state, *field);
    return 1;
}

int SetField(lua_State* state, float* field) {
    *field = static_cast<float>(luaL_checknumber(state, 3));
    return 0;
}

int GetField(lua_State* state, uint8_t* field) {
    lua_pushnumber(state, *field);
    return 1;
}

int SetField(lua_State* state, uint8_t* field) {
    double value = std::trunc(static_cast<double>(luaL_checknumber(state, 3)));
    // The low 8 bits of the truncated value, without converting a value that
    // does not fit an integer.
    double low = std::isfinite(value) ? std::fmod(value, 256.0) : 0.0;
    if (low < 0.0) low += 256.0;
    *field = static_cast<uint8_t>(low);
    return 0;
}

int GetField(lua_State* state, bool* field) {
    lua_pushboolean(state, *field ? 1 : 0);
    return 1;
}

int SetField(lua_State* state, bool* field) {
    *field = lua_toboolean(state, 3) != 0;
    return 0;
}

int GetField(lua_State* state, int32_t* field) {
    lua_pushnumber(state, *field);
    return 1;
}

int SetField(lua_State* state, int32_t* field) {
    *field = static_cast<int32_t>(luaL_checkinteger(state, 3));
    return 0;
}

// ---------------------------------------------------------------- tables

MethodTableBase::MethodTableBase(const char* name, const Method* methods, std::size_t methodCount,
                                 const Property* properties, std::size_t propertyCount, PushFunction push,
                                 CopyFunction copy, DestroyFunction destroy, CoreObjectFunction asCoreObject,
                                 Resolver resolve, bool byCopy)
    : name_(name),
      methods_(methods),
      methodCount_(methodCount),
      properties_(properties),
      propertyCount_(propertyCount),
      push_(push),
      copy_(copy),
      destroy_(destroy),
      asCoreObject_(asCoreObject),
      resolve_(resolve),
      byCopy_(byCopy) {
    DeclaredTables().push_back(this);
}

MethodTableBase::~MethodTableBase() {
    auto& tables = DeclaredTables();
    for (auto it = tables.begin(); it != tables.end(); ++it) {
        if (*it == this) {
            tables.erase(it);
            break;
        }
    }
}

const Property* MethodTableBase::FindProperty(const char* name) const {
    for (std::size_t i = 0; i < propertyCount_; ++i) {
        if (std::strcmp(properties_[i].name, name) == 0) return &properties_[i];
    }
    return nullptr;
}

bool MethodTableBase::PushAgain(lua_State* state, void* object, bool ownsCopy) const {
    if (ownsCopy) {
        // The new value must not point into the old one's block, which goes
        // with the old value.
        if (!copy_) return false;
        copy_(state, object, name_);
        return true;
    }
    push_(state, object, name_);
    return true;
}

void MethodTableBase::Register(lua_State* state) const {
    if (!luaL_newmetatable(state, name_)) {
        lua_pop(state, 1);
        return;
    }
    const int metatable = lua_gettop(state);

    PushRegistryTable(state, &kClassIndexKey);
    lua_pushvalue(state, metatable);
    lua_pushlightuserdata(state, const_cast<MethodTableBase*>(this));
    lua_rawset(state, -3);
    lua_pop(state, 1);

    lua_createtable(state, 0, static_cast<int>(methodCount_));
    for (std::size_t i = 0; i < methodCount_; ++i) {
        lua_pushlightuserdata(state, const_cast<MethodTableBase*>(this));
        lua_pushinteger(state, static_cast<lua_Integer>(i));
        lua_pushcclosure(state, &DispatchMethod, 2);
        lua_setfield(state, -2, methods_[i].name);
    }
    if (propertyCount_ > 0) {
        lua_pushlightuserdata(state, const_cast<MethodTableBase*>(this));
        lua_pushvalue(state, -2);
        lua_pushcclosure(state, &IndexProperty, 2);
        lua_setfield(state, metatable, "__index");
        lua_pushlightuserdata(state, const_cast<MethodTableBase*>(this));
        lua_pushcclosure(state, &NewIndexProperty, 1);
        lua_setfield(state, metatable, "__newindex");
        lua_pop(state, 1);
    } else {
        lua_setfield(state, metatable, "__index");
    }
    if (destroy_) {
        lua_pushlightuserdata(state, const_cast<MethodTableBase*>(this));
        lua_pushcclosure(state, &CollectCopy, 1);
        lua_setfield(state, metatable, "__gc");
    }
    // Every script shares this metatable: getmetatable answers false.
    lua_pushboolean(state, 0);
    lua_setfield(state, metatable, "__metatable");
    lua_pop(state, 1);
}

void MethodTableBase::RegisterAll(lua_State* state) {
    for (const MethodTableBase* table : DeclaredTables()) table->Register(state);
}

const MethodTableBase* MethodTableBase::Of(lua_State* state, int index) {
    index = AbsoluteIndex(state, index);
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) < sizeof(void*)) return nullptr;
    if (!lua_getmetatable(state, index)) return nullptr;
    PushRegistryTable(state, &kClassIndexKey);
    lua_pushvalue(state, -2);
    lua_rawget(state, -2);
    auto* table = static_cast<const MethodTableBase*>(lua_touserdata(state, -1));
    lua_pop(state, 3);
    return table;
}

const std::vector<const MethodTableBase*>& MethodTableBase::GetDeclared() { return DeclaredTables(); }

const MethodTableBase* MethodTableBase::Find(const char* className) {
    for (const MethodTableBase* table : DeclaredTables()) {
        if (std::strcmp(table->name_, className) == 0) return table;
    }
    return nullptr;
}

// ---------------------------------------------------------------- stack and registry

int AbsoluteIndex(lua_State* state, int index) {
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(state) + index + 1;
}

void PushRegistryTable(lua_State* state, const void* key) {
    lua_pushlightuserdata(state, const_cast<void*>(key));
    lua_rawget(state, LUA_REGISTRYINDEX);
    if (lua_istable(state, -1)) return;
    lua_pop(state, 1);
    lua_newtable(state);
    lua_pushlightuserdata(state, const_cast<void*>(key));
    lua_pushvalue(state, -2);
    lua_rawset(state, LUA_REGISTRYINDEX);
}

// ---------------------------------------------------------------- argument errors

int ArgumentError(lua_State* state, int index, const char* message) {
    // Inside a method call the receiver left the stack before the serving
    // function ran: the script counts this value one further than its
    // position (the library then counts self out again for obj:Method()).
    lua_Debug frame;
    if (index > 0 && lua_getstack(state, 0, &frame) && lua_getinfo(state, "f", &frame)) {
        const bool dispatched = lua_tocfunction(state, -1) == &DispatchMethod;
        lua_pop(state, 1);
        if (dispatched) return luaL_argerror(state, index + 1, message);
    }
    return luaL_argerror(state, index, message);
}

int TypeError(lua_State* state, int index, const char* expected) {
    return ArgumentError(state, index,
                         lua_pushfstring(state, "%s expected, got %s", expected, luaL_typename(state, index)));
}

double CheckNumber(lua_State* state, int index) {
    const lua_Number value = lua_tonumber(state, index);
    if (value == 0 && !lua_isnumber(state, index)) TypeError(state, index, lua_typename(state, LUA_TNUMBER));
    return value;
}

// ---------------------------------------------------------------- objects in scripts

namespace {
int NoObjectError(lua_State* state, int index, const char* className) {
    return ArgumentError(state, index, lua_pushfstring(state, "%s holds no object", className));
}
}  // namespace

void* ToObject(lua_State* state, int index, const char* className) {
    index = AbsoluteIndex(state, index);
    const MethodTableBase* table = TableCarried(state, index, className);
    return table ? ObjectOf(state, index, *table) : nullptr;
}

void* CheckObject(lua_State* state, int index, const char* className) {
    index = AbsoluteIndex(state, index);
    const MethodTableBase* table = TableCarried(state, index, className);
    if (!table) {
        TypeError(state, index, className);
        return nullptr;
    }
    void* object = ObjectOf(state, index, *table);
    if (!object) NoObjectError(state, index, className);
    return object;
}

void* ToObjectArgument(lua_State* state, int index, const char* className) {
    index = AbsoluteIndex(state, index);
    const MethodTableBase* table = TableCarried(state, index, className);
    if (!table) return nullptr;
    void* object = ObjectOf(state, index, *table);
    if (!object) NoObjectError(state, index, className);
    return object;
}

Core::Object* ToCoreObjectArgument(lua_State* state, int index) {
    index = AbsoluteIndex(state, index);
    const MethodTableBase* table = MethodTableBase::Of(state, index);
    if (!table || OwnsCopy(state, index)) return nullptr;
    void* object = ObjectOf(state, index, *table);
    if (!object) NoObjectError(state, index, table->GetName());
    return table->AsCoreObject(object);
}

Core::Object* ToCoreObject(lua_State* state, int index) {
    index = AbsoluteIndex(state, index);
    const MethodTableBase* table = MethodTableBase::Of(state, index);
    if (!table || OwnsCopy(state, index)) return nullptr;
    return table->AsCoreObject(ObjectOf(state, index, *table));
}

// The block layout of Core::PushUserdataCopy.
bool OwnsCopy(lua_State* state, int index) {
    if (lua_type(state, index) != LUA_TUSERDATA || lua_objlen(state, index) <= sizeof(void*)) return false;
    auto* block = static_cast<char*>(lua_touserdata(state, index));
    return *reinterpret_cast<void**>(block) == block + sizeof(void*);
}

}  // namespace Script
