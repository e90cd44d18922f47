#pragma once
// Base classes of every engine object: Core::Base (pooled allocation and the
// script push), Core::Object (intrusive reference count, clone, save, load,
// class name) and Core::Ref (a counted reference).
#include <cstddef>
#include <cstdint>

#include "Core_Memory.h"
#include "Core_ObjectHandle.h"

struct lua_State;
class LuaScript;

namespace Core {

class File;

// Pushes a full userdata holding `object` with the metatable registered under
// `metatableName` in the script registry (nil metatable when none is there).
void PushUserdata(lua_State* state, const void* object, const char* metatableName);

// Pushes a full userdata that owns a copy of `value`: its first word points at
// the copy, which lies right after that word in the same block, so the copy
// goes with the userdata. Returns the copy.
template <class T>
T* PushUserdataCopy(lua_State* state, const T& value, const char* metatableName);
// The storage of PushUserdataCopy: a new userdata of one null pointer and
// `size` bytes, with its metatable; returns the bytes after the pointer.
void* NewUserdataCopyBlock(lua_State* state, std::size_t size, const char* metatableName);

class Base {
public:
    Base() = default;
    Base(const Base&) = default;
    Base& operator=(const Base&) = default;
    virtual ~Base() = default;

    virtual LuaScript* GetScript();
    // Scripts name engine objects by handle (Core_ObjectHandle.h), never by
    // address. A class a script may reach overrides this; the base pushes a
    // value that holds no object.
    virtual void PushToScript(lua_State* state);

    // Pooled allocation under the memory lock; freed with the object's size.
    static void* operator new(std::size_t size) { return AllocateObject(size); }
    static void* operator new(std::size_t size, const char* file, int line) { return AllocateObject(size, file, line); }
    static void operator delete(void* p, std::size_t size) { FreeObject(p, size); }
    // Runs when a constructor of a tracked new throws: the size is the
    // allocated type's, so the block goes back to the pool.
    static void operator delete(void* p, std::size_t size, const char*, int) { FreeObject(p, size); }
};

class Object : public Base {
public:
    Object() = default;
    Object(const Object&) : Base() {}  // the count is never copied
    Object& operator=(const Object&) { return *this; }
    ~Object() override = default;

    // By handle, as an "Object" (classes without a table of their own). A
    // class whose end may reach scripts or handle lookups holds a handle of
    // its own as its last member instead, so that it goes first.
    void PushToScript(lua_State* state) override;
    virtual Object* Clone() const;
    virtual void Save(File& file);
    virtual void Load(File& file);
    virtual const char* GetClassName() const;
    virtual int32_t GetSize() const;

    void AddRef() { ++refCount_; }
    // Drops one count; at zero the object is destroyed.
    void Release() {
        if (refCount_-- == 1) delete this;
    }
    int32_t GetRefCount() const { return refCount_; }

    static Object* Create();

private:
    int32_t refCount_ = 0;
    LazyHandle handle_;  // taken the first time the object is pushed as an "Object"
};

// A counted reference to a Core::Object (or a class derived from it).
template <class T = Object>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : p_(p) {
        if (p_) p_->AddRef();
    }
    Ref(const Ref& other) : Ref(other.p_) {}
    template <class U>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}
    Ref(Ref&& other) noexcept : p_(other.p_) { other.p_ = nullptr; }
    ~Ref() {
        if (p_) Drop(p_);
    }

    Ref& operator=(const Ref& other) { return Assign(other.p_); }
    template <class U>
    Ref& operator=(const Ref<U>& other) {
        return Assign(other.Get());
    }
    Ref& operator=(T* p) { return Assign(p); }
    Ref& operator=(Ref&& other) noexcept {
        if (this != &other) {
            T* old = p_;
            p_ = other.p_;
            other.p_ = nullptr;
            if (old) Drop(old);
        }
        return *this;
    }

    T* Get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void Reset() { Assign(nullptr); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.p_ == b.p_; }
    friend bool operator!=(const Ref& a, const Ref& b) { return a.p_ != b.p_; }
    friend bool operator==(const Ref& a, const T* b) { return a.p_ == b; }
    friend bool operator!=(const Ref& a, const T* b) { return a.p_ != b; }

private:
    // Adds to the new object before releasing the old one, so assigning an
    // object that only the old one kept alive is safe.
    Ref& Assign(T* p) {
        if (p == p_) return *this;
        if (p) p->AddRef();
        T* old = p_;
        p_ = p;
        if (old) Drop(old);
        return *this;
    }
    // Drops one count through Core::Object: a class may have an operation of
    // its own named Release (game objects do).
    static void Drop(T* p) { static_cast<Object*>(p)->Release(); }

    T* p_ = nullptr;
};

template <class T>
T* PushUserdataCopy(lua_State* state, const T& value, const char* metatableName) {
    static_assert(alignof(T) <= alignof(void*), "the copy must fit the userdata alignment");
    void* storage = NewUserdataCopyBlock(state, sizeof(T), metatableName);
    T* copy = ::new (storage) T(value);
    // Set only once the copy exists, so a collector never sees a half-made one.
    static_cast<void**>(storage)[-1] = copy;
    return copy;
}

}  // namespace Core

// Tracked allocation at a call site: new (CORE_HERE) Type(...)
#define CORE_HERE __FILE__, __LINE__
