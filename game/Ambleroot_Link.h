#pragma once
// Ambleroot::Link<T>: a non-owning link of game code to an engine object that
// carries an object handle (game objects, layers, levels, viewports). It
// stores the handle and resolves it at every use, so a link whose object is
// gone (its level released, the object freed) answers null, even after the
// handle's slot has been reused; a link to an object of another class
// answers null too.
//
//   Link<Orvane::Sprite> fadeScreen;
//   fadeScreen.Set(FindObject<Orvane::Sprite>("obj_fadeScreen"));
//   if (Orvane::Sprite* screen = fadeScreen.Get()) screen->SetVisible(true);
#include <cstdint>

#include "Orvane_ObjectHandle.h"

namespace Ambleroot {

// The object a stored handle names, when it is a T; null otherwise.
template <class T>
T* Resolve(int32_t handle) {
    return Orvane::ObjectHandles::Lookup<T>(handle);
}

template <class T>
class Link {
public:
    Link() = default;
    explicit Link(const T* object) { Set(object); }

    // Null clears the link.
    void Set(const T* object) { handle_ = object ? object->GetHandle() : 0; }
    void SetHandle(int32_t handle) { handle_ = handle; }
    void Reset() { handle_ = 0; }
    T* Get() const { return Resolve<T>(handle_); }
    int32_t GetHandle() const { return handle_; }
    // The link names this object.
    bool Names(const T* object) const { return object && handle_ != 0 && handle_ == object->GetHandle(); }

private:
    int32_t handle_ = 0;
};

}  // namespace Ambleroot
