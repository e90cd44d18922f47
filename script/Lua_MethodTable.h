#pragma once
// Script method tables: how a class shows its methods and properties to Lua.
//
// Objects reach scripts as full userdata whose first sizeof(void*) bytes hold
// a pointer to the object (Core::PushUserdata pushes them), with the
// metatable registered under the class name. A table names that metatable and
// lists the methods (and, for records, the properties) scripts may use on it.
//
// Declaring a table (namespace scope, usually in the class's *_Script.cpp):
//
//   // A serving function reads its arguments from stack position 1 (the
//   // object is not among them), pushes its results and returns their count.
//   int GetRadius(Math::Circle2D& circle, lua_State* state);   // free function
//   int Orvane::Layer::ScriptGetName(lua_State* state);         // or member
//
//   const Script::Method kCircleMethods[] = {
//       {"GetRadius", Script::Call<&GetRadius>},
//   };
//   const Script::MethodTable<Math::Circle2D> kCircleTable("Circle2D", kCircleMethods);
//
//   // Records expose fields as properties (obj.top, obj.top = 3):
//   const Script::Property kRectProperties[] = {
//       Script::Field<&Collision2D::VyxRect::top>("top"),
//   };
//   const Script::MethodTable<Collision2D::VyxRect> kRectTable("VyxRect", kRectProperties);
//
// Tables register themselves at static initialisation, in any order, and
// become metatables of the global script state when it is made. A static
// library drops an object file nothing refers to, so a file holding only
// tables needs its library linked whole (the executable links every engine
// library so; a test does it with "$<LINK_LIBRARY:WHOLE_ARCHIVE,lib>").
//
// Every call through a table first checks that the receiver carries the
// table's own metatable and names a live object: a wrong value is a script
// error.
//
// No table hands a script the address of an object the engine may free.
// Engine objects put a handle in the pointer word instead (Core_ObjectHandle.h);
// their table names a resolver that turns the word into the object, or null
// once the object is gone, so a call on a freed object is the script error
// "<Table> holds no object", and so is passing it as an argument.
//
//   void* ResolveLayer(void* word);  // the layer, or null
//   const Script::MethodTable<Orvane::Layer> kLayerTable("Layer", kLayerMethods, &ResolveLayer);
//
// Records and shapes given by value (rectangles, mass properties, circles)
// reach scripts as copies the script owns; their table says so, and any push
// through it makes a copy:
//
//   const Script::MethodTable<Math::Circle2D> kCircleTable("Circle2D", kCircleMethods, Script::kByCopy);
//
// Serving functions read their object arguments with Script::CheckObject,
// or with Script::ToObjectArgument where a value of another kind is ignored.
// Argument errors count the arguments as the script wrote them (the
// receiver is not among them): use the checks of Lua_Arguments.h.
// Class names are unique; a second table under a taken name is ignored.
#include <lua.hpp>

#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Core_Object.h"

namespace Script {

// A method's serving function, called with the receiver's pointer.
using MethodFunction = int (*)(void* object, lua_State* state);
// A property accessor: the getter pushes the value and returns 1; the setter
// reads the new value from stack position 3 (record, key, value) and returns 0.
using PropertyFunction = int (*)(lua_State* state, void* object);

struct Method {
    const char* name;
    MethodFunction function;
};

struct Property {
    const char* name;
    PropertyFunction set;
    PropertyFunction get;
};

// Turns the word a userdata holds into its object (null when there is none).
using Resolver = void* (*)(void* word);

// The mark of a table whose values scripts hold as copies.
struct ByCopy {};
inline constexpr ByCopy kByCopy{};

// ---------------------------------------------------------------- binding

template <auto F>
struct MethodThunk;
template <class T, int (*F)(T&, lua_State*)>
struct MethodThunk<F> {
    static int Invoke(void* object, lua_State* state) { return F(*static_cast<T*>(object), state); }
};
template <class T, int (T::*F)(lua_State*)>
struct MethodThunk<F> {
    static int Invoke(void* object, lua_State* state) { return (static_cast<T*>(object)->*F)(state); }
};

// The serving function of a table entry: Call<&FreeFunction> for
// int(T&, lua_State*), Call<&T::Member> for int T::Member(lua_State*).
template <auto F>
constexpr MethodFunction Call = &MethodThunk<F>::Invoke;

// ---------------------------------------------------------------- typed field accessors

// The accessors of Field rows, one pair per member type.
int GetField(lua_State* state, float* field);
int SetField(lua_State* state, float* field);
int GetField(lua_State* state, uint8_t* field);
// Truncates toward zero and keeps the low 8 bits (300.7 -> 44, -1.5 -> 255).
int SetField(lua_State* state, uint8_t* field);
int GetField(lua_State* state, bool* field);
// Only nil and false are false.
int SetField(lua_State* state, bool* field);
int GetField(lua_State* state, int32_t* field);
int SetField(lua_State* state, int32_t* field);

template <auto M>
struct FieldThunk;
template <class T, class V, V T::*M>
struct FieldThunk<M> {
    static int Get(lua_State* state, void* object) { return GetField(state, &(static_cast<T*>(object)->*M)); }
    static int Set(lua_State* state, void* object) { return SetField(state, &(static_cast<T*>(object)->*M)); }
};

// A property row for a float, uint8_t, bool or int32_t member.
template <auto M>
constexpr Property Field(const char* name) {
    return {name, &FieldThunk<M>::Set, &FieldThunk<M>::Get};
}

template <auto F>
struct AccessorThunk;
template <class T, int (*F)(T&, lua_State*)>
struct AccessorThunk<F> {
    static int Invoke(lua_State* state, void* object) { return F(*static_cast<T*>(object), state); }
};

// A property row served by two functions int(T&, lua_State*).
template <auto Set, auto Get>
constexpr Property CustomProperty(const char* name) {
    return {name, &AccessorThunk<Set>::Invoke, &AccessorThunk<Get>::Invoke};
}

// ---------------------------------------------------------------- tables

class MethodTableBase {
public:
    MethodTableBase(const MethodTableBase&) = delete;
    MethodTableBase& operator=(const MethodTableBase&) = delete;

    const char* GetName() const { return name_; }
    std::size_t GetMethodCount() const { return methodCount_; }
    const Method* GetMethods() const { return methods_; }
    std::size_t GetPropertyCount() const { return propertyCount_; }
    const Property* GetProperties() const { return properties_; }
    const Property* FindProperty(const char* name) const;

    // Pushes the object again onto a (possibly other) state: for a userdata
    // that owns a copy, a new copy owned by the new value; otherwise the
    // object's own push (PushToScript). False when nothing was pushed (an
    // owned copy of a class that cannot be copied).
    bool PushAgain(lua_State* state, void* object, bool ownsCopy) const;
    // Scripts hold this class's values as copies (a kByCopy table).
    bool IsByCopy() const { return byCopy_; }
    // Scripts name this class's objects by handle (the table has a resolver).
    bool IsByHandle() const { return resolve_ != nullptr; }
    // Runs the destructor of a copy held inside a userdata block.
    void DestroyCopy(void* object) const {
        if (destroy_) destroy_(object);
    }
    // The object a userdata word of this table names: the word itself, or
    // what the table's resolver makes of it.
    void* Resolve(void* word) const { return resolve_ ? resolve_(word) : word; }
    // The object as a Core::Object, or null for a class that is not one.
    Core::Object* AsCoreObject(void* object) const { return asCoreObject_ && object ? asCoreObject_(object) : nullptr; }

    // Makes the metatable of this table in a state (once per state).
    void Register(lua_State* state) const;
    // Makes the metatables of every table declared so far.
    static void RegisterAll(lua_State* state);
    // The table whose metatable the value at `index` carries (a userdata of
    // at least one pointer), else null.
    static const MethodTableBase* Of(lua_State* state, int index);
    // The table declared under a class name, else null.
    static const MethodTableBase* Find(const char* className);
    // Every table declared so far, in declaration order.
    static const std::vector<const MethodTableBase*>& GetDeclared();

protected:
    using PushFunction = void (*)(lua_State*, void*, const char*);
    using CopyFunction = void (*)(lua_State*, const void*, const char*);
    using DestroyFunction = void (*)(void*);
    using CoreObjectFunction = Core::Object* (*)(void*);

    MethodTableBase(const char* name, const Method* methods, std::size_t methodCount, const Property* properties,
                    std::size_t propertyCount, PushFunction push, CopyFunction copy, DestroyFunction destroy,
                    CoreObjectFunction asCoreObject, Resolver resolve, bool byCopy);
    ~MethodTableBase();

private:
    const char* name_;
    const Method* methods_;
    std::size_t methodCount_;
    const Property* properties_;
    std::size_t propertyCount_;
    PushFunction push_;
    CopyFunction copy_;
    DestroyFunction destroy_;
    CoreObjectFunction asCoreObject_;
    Resolver resolve_;
    bool byCopy_;
};

template <class T>
void PushCopy(lua_State* state, const T& value, const char* className);

template <class T, class = void>
struct HasPushToScript : std::false_type {};
template <class T>
struct HasPushToScript<T, std::void_t<decltype(std::declval<T&>().PushToScript(static_cast<lua_State*>(nullptr)))>>
    : std::true_type {};

template <class T>
class MethodTable : public MethodTableBase {
public:
    explicit MethodTable(const char* name) : MethodTable(name, nullptr, 0, nullptr, 0) {}
    template <std::size_t N>
    MethodTable(const char* name, const Method (&methods)[N]) : MethodTable(name, methods, N, nullptr, 0) {}
    template <std::size_t N>
    MethodTable(const char* name, const Property (&properties)[N]) : MethodTable(name, nullptr, 0, properties, N) {}
    template <std::size_t N, std::size_t P>
    MethodTable(const char* name, const Method (&methods)[N], const Property (&properties)[P])
        : MethodTable(name, methods, N, properties, P) {}
    // Tables of objects named by handles (see the top of this file); the
    // methods live as long as the table.
    template <std::size_t N>
    MethodTable(const char* name, const Method (&methods)[N], Resolver resolve)
        : MethodTable(name, methods, N, nullptr, 0, resolve) {}
    template <std::size_t N, std::size_t P>
    MethodTable(const char* name, const Method (&methods)[N], const Property (&properties)[P], Resolver resolve)
        : MethodTable(name, methods, N, properties, P, resolve) {}
    MethodTable(const char* name, const Method* methods, std::size_t count, Resolver resolve)
        : MethodTable(name, methods, count, nullptr, 0, resolve) {}
    MethodTable(const char* name, Resolver resolve) : MethodTable(name, nullptr, 0, nullptr, 0, resolve) {}
    // Tables of values held as copies (see the top of this file).
    template <std::size_t N>
    MethodTable(const char* name, const Method (&methods)[N], ByCopy)
        : MethodTable(name, methods, N, nullptr, 0, true) {}
    template <std::size_t P>
    MethodTable(const char* name, const Property (&properties)[P], ByCopy)
        : MethodTable(name, nullptr, 0, properties, P, true) {}
    template <std::size_t N, std::size_t P>
    MethodTable(const char* name, const Method (&methods)[N], const Property (&properties)[P], ByCopy)
        : MethodTable(name, methods, N, properties, P, true) {}
    MethodTable(const char* name, ByCopy) : MethodTable(name, nullptr, 0, nullptr, 0, true) {}

private:
    MethodTable(const char* name, const Method* m, std::size_t mc, const Property* p, std::size_t pc,
                Resolver resolve = nullptr)
        : MethodTableBase(name, m, mc, p, pc, &PushObject, CopyFunctionOf(), DestroyFunctionOf(),
                          CoreObjectFunctionOf(), resolve, false) {}
    MethodTable(const char* name, const Method* m, std::size_t mc, const Property* p, std::size_t pc, bool)
        : MethodTableBase(name, m, mc, p, pc, &PushObjectCopy, CopyFunctionOf(), DestroyFunctionOf(),
                          CoreObjectFunctionOf(), nullptr, true) {
        static_assert(kCopyable, "a table of copies needs a copyable value class");
    }

    static constexpr bool kCopyable =
        std::is_copy_constructible_v<T> && alignof(T) <= alignof(void*) && !std::is_base_of_v<Core::Object, T>;

    static void PushObject(lua_State* state, void* object, const char* className) {
        if constexpr (HasPushToScript<T>::value) {
            (void)className;
            static_cast<T*>(object)->PushToScript(state);
        } else {
            Core::PushUserdata(state, object, className);
        }
    }
    // A table of copies pushes every value as a new copy.
    static void PushObjectCopy(lua_State* state, void* object, const char* className) {
        PushCopy<T>(state, *static_cast<const T*>(object), className);
    }
    static constexpr CopyFunction CopyFunctionOf() {
        if constexpr (kCopyable) {
            return [](lua_State* state, const void* object, const char* className) {
                PushCopy<T>(state, *static_cast<const T*>(object), className);
            };
        } else {
            return nullptr;
        }
    }
    static constexpr CoreObjectFunction CoreObjectFunctionOf() {
        if constexpr (std::is_base_of_v<Core::Object, T>) {
            return [](void* object) -> Core::Object* { return static_cast<T*>(object); };
        } else {
            return nullptr;
        }
    }
    static constexpr DestroyFunction DestroyFunctionOf() {
        if constexpr (std::is_trivially_destructible_v<T>) {
            return nullptr;
        } else {
            return [](void* object) { static_cast<T*>(object)->~T(); };
        }
    }
};

// ---------------------------------------------------------------- stack and registry

// `index` counted from the bottom of the stack (pseudo-indices unchanged).
int AbsoluteIndex(lua_State* state, int index);
// Pushes registry[key] (key: the address of a static, as light userdata), a
// table made on first use. Scripts cannot reach the registry.
void PushRegistryTable(lua_State* state, const void* key);

// ---------------------------------------------------------------- objects in scripts

// The object a userdata at `index` names when it carries the metatable
// registered under `className`; null for any other value, for a null pointer
// and for a handle whose object is gone.
void* ToObject(lua_State* state, int index, const char* className);
// As ToObject, but a wrong value raises a script argument error: another
// kind of value, and a userdata of the class that holds no object
// ("<Table> holds no object").
void* CheckObject(lua_State* state, int index, const char* className);
// An optional object argument of a serving function: null for a value of
// another kind (which the caller ignores), the argument error of
// CheckObject for a userdata of the class that holds no object.
void* ToObjectArgument(lua_State* state, int index, const char* className);

template <class T>
T* ToObject(lua_State* state, int index, const char* className) {
    return static_cast<T*>(ToObject(state, index, className));
}
template <class T>
T* CheckObject(lua_State* state, int index, const char* className) {
    return static_cast<T*>(CheckObject(state, index, className));
}
template <class T>
T* ToObjectArgument(lua_State* state, int index, const char* className) {
    return static_cast<T*>(ToObjectArgument(state, index, className));
}

// The counted engine object a userdata at `index` names, whatever its class
// table; null for any other value (copies of records, plain values).
Core::Object* ToCoreObject(lua_State* state, int index);
// The same for an argument of a serving function: a userdata of any table
// that holds no object is the argument error of CheckObject.
Core::Object* ToCoreObjectArgument(lua_State* state, int index);

// True when the userdata at `index` holds its object inside its own block
// (a copy pushed with PushCopy).
bool OwnsCopy(lua_State* state, int index);

// Pushes a copy of `value` that the script owns (Core::PushUserdataCopy); the
// metatable's __gc runs its destructor. Only for value types: never for a
// counted Core::Object.
template <class T>
void PushCopy(lua_State* state, const T& value, const char* className) {
    Core::PushUserdataCopy(state, value, className);
}

}  // namespace Script
