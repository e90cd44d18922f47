#pragma once
// Event callbacks of the controls: bound member functions kept in per-event
// lists that own them, fire them in insertion order and refuse duplicates.
//
//   GUI::AddCallback(button->Click, form, &Form::OnOkClicked);
//
// A list fires the callbacks it holds when the event starts; callbacks added
// by a callback wait for the next event.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace GUI {

// The mouse record of the four mouse events: button 0 left, 1 middle,
// 2 right, 3 none; the position in client pixels with y up.
struct MouseEventArgs {
    int32_t button = 3;
    int32_t reserved0 = 0;
    int32_t reserved1 = 0;
    float x = 0.0f;
    float y = 0.0f;
};

// The abstract callback; P... are the event's arguments (the control that
// fires it, and for the mouse events its MouseEventArgs).
template <class... P>
class MemberFunctionBase1Param {
public:
    virtual ~MemberFunctionBase1Param() = default;
    virtual void Invoke(P... arguments) = 0;
    // The same target object and member function.
    virtual bool IsSame(const MemberFunctionBase1Param& other) const = 0;
    virtual bool IsBoundTo(const void* object) const = 0;
};

template <class T, class... P>
class MemberFunction1Param : public MemberFunctionBase1Param<P...> {
public:
    using Function = void (T::*)(P...);
    MemberFunction1Param(T* object, Function function) : object_(object), function_(function) {}

    void Invoke(P... arguments) override { (object_->*function_)(arguments...); }
    bool IsSame(const MemberFunctionBase1Param<P...>& other) const override {
        auto* same = dynamic_cast<const MemberFunction1Param*>(&other);
        return same && same->object_ == object_ && same->function_ == function_;
    }
    bool IsBoundTo(const void* object) const override { return object_ == object; }

private:
    T* object_;
    Function function_;
};

// The callbacks of one event.
template <class... P>
class EventList {
public:
    // Takes the callback unless the list holds the same one.
    void Add(std::unique_ptr<MemberFunctionBase1Param<P...>> callback) {
        for (const auto& held : callbacks_)
            if (held->IsSame(*callback)) return;
        callbacks_.push_back(std::move(callback));
    }
    // Calls every callback held when the event starts, in insertion order.
    void Fire(P... arguments) {
        const std::size_t count = callbacks_.size();
        for (std::size_t i = 0; i < count && i < callbacks_.size(); ++i) callbacks_[i]->Invoke(arguments...);
    }
    std::size_t GetCount() const { return callbacks_.size(); }
    // Drops the callbacks of `object`, which is going away while the control
    // that fires them may stay.
    void RemoveBoundTo(const void* object) {
        callbacks_.erase(std::remove_if(callbacks_.begin(), callbacks_.end(),
                                        [object](const auto& held) { return held->IsBoundTo(object); }),
                         callbacks_.end());
    }

private:
    std::vector<std::unique_ptr<MemberFunctionBase1Param<P...>>> callbacks_;
};

// Appends a callback of object->function; nothing for a null object or a
// callback the list already holds.
template <class T, class U, class... P>
void AddCallback(EventList<P...>& list, T* object, void (U::*function)(P...)) {
    if (!object || !function) return;
    list.Add(std::make_unique<MemberFunction1Param<U, P...>>(object, function));
}

}  // namespace GUI
