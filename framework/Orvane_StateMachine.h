#pragma once
// Timed, condition-driven state machines over an owner type T (usually a
// game object): a state's actions and its transitions' conditions are member
// functions of T.
//
//   StateBase<T>     name, transitions, enter and exit actions, minimum time
//   State<T>         a leaf state with an update action
//   StateMachine<T>  a machine of states that is itself a state, so machines
//                    nest; leaving a nested machine resets it
//
// A state's transitions are looked at only once the state has been current
// for its minimum time; a transition then fires once its condition has held
// without interruption for its hold time. The first transition in list order
// that fires wins, and firing clears every hold timer of the state.
//
//   auto* idle = new State<Camera>(0.0f);
//   idle->SetName("State_Visible");
//   idle->SetOnUpdate(&Camera::WhileVisible);
//   idle->AddTransition(1, &Camera::FadeRequested, 0.0f);
//   Core::Ref<StateMachine<Camera>> fade = new StateMachine<Camera>({idle, black}, 0, 0.0f, camera);
//   fade->UpdateOwned(dt);  // once a frame
//
// Saved form: a state writes per transition its target (int32), hold and
// held-for time (floats), then its name (string) and minimum time (float);
// the transition count is not written, so Load fills the transitions the
// owner has built. A machine writes each state's record, then time in state
// (float), current, requested, initial (int32) and the entering flag (byte).
// Load refuses indices outside the state lists: the file fails and the
// machine keeps what it had.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core_File.h"
#include "Core_Object.h"

namespace Orvane {

template <class T>
class StateBase : public Core::Object {
public:
    using Action = void (T::*)(float);
    using Condition = bool (T::*)(float);

    struct Transition {
        int32_t target;       // index in the owning machine's state list
        Condition condition;  // never null
        float hold;           // seconds the condition must hold
        float heldFor;        // seconds it has held so far
    };

    explicit StateBase(float minimumTime) : minimumTime_(minimumTime) {}

    // Appends a transition (held-for 0). A negative target or a missing
    // condition is refused; the machine ignores a target beyond its list.
    bool AddTransition(int32_t target, Condition condition, float hold) {
        if (target < 0 || !condition) return false;
        transitions_.push_back({target, condition, hold, 0.0f});
        return true;
    }
    const std::vector<Transition>& GetTransitions() const { return transitions_; }

    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }
    float GetMinimumTime() const { return minimumTime_; }

    virtual void SetOnEnter(Action action) { enter_ = action; }
    virtual void SetOnExit(Action action) { exit_ = action; }

    // A deep copy; a machine's copy drives `owner`.
    virtual StateBase* Duplicate(T* owner) const = 0;
    // Clears every hold timer.
    virtual void Reset(T* owner, float dt) {
        for (Transition& transition : transitions_) transition.heldFor = 0.0f;
    }
    virtual void Update(T* owner, float dt) = 0;
    virtual void Enter(T* owner, float dt) { Call(enter_, owner, dt); }
    virtual void Exit(T* owner, float dt) { Call(exit_, owner, dt); }
    // The target of the first transition that fires, or -1.
    virtual int32_t CheckTransitions(T* owner, float dt) {
        if (!owner) return -1;
        for (Transition& transition : transitions_) {
            if (!(owner->*transition.condition)(dt)) {
                transition.heldFor = 0.0f;
                continue;
            }
            transition.heldFor += dt;
            if (transition.hold <= transition.heldFor) {
                transition.heldFor = 0.0f;
                const int32_t target = transition.target;
                Reset(owner, dt);
                return target;
            }
        }
        return -1;
    }

    void Save(Core::File& file) override {
        for (const Transition& transition : transitions_) {
            file.WriteInt32(transition.target);
            file.WriteFloat(transition.hold);
            file.WriteFloat(transition.heldFor);
        }
        Core::WriteString(file, name_);
        file.WriteFloat(minimumTime_);
    }
    void Load(Core::File& file) override {
        for (Transition& transition : transitions_) {
            transition.target = file.ReadInt32();
            transition.hold = file.ReadFloat();
            transition.heldFor = file.ReadFloat();
        }
        Core::ReadString(file, name_);
        minimumTime_ = file.ReadFloat();
    }

    // True when every transition names a state of a list of `stateCount`.
    virtual bool HasValidIndices(int32_t stateCount) const {
        for (const Transition& transition : transitions_) {
            if (transition.target < 0 || transition.target >= stateCount) return false;
        }
        return true;
    }

protected:
    StateBase(const StateBase& other) = default;

    static void Call(Action action, T* owner, float dt) {
        if (action && owner) (owner->*action)(dt);
    }

    std::vector<Transition> transitions_;
    std::string name_;
    Action enter_ = nullptr;
    Action exit_ = nullptr;
    float minimumTime_;
};

template <class T>
class State : public StateBase<T> {
public:
    using typename StateBase<T>::Action;

    explicit State(float minimumTime) : StateBase<T>(minimumTime) {}

    void SetOnUpdate(Action action) { update_ = action; }

    State* Duplicate(T*) const override { return new (CORE_HERE) State(*this); }
    void Update(T* owner, float dt) override { StateBase<T>::Call(update_, owner, dt); }

private:
    State(const State& other) = default;

    Action update_ = nullptr;
};

template <class T>
class StateMachine : public StateBase<T> {
public:
    using States = std::vector<Core::Ref<StateBase<T>>>;

    StateMachine(States states, int32_t initial, float minimumTime, T* owner)
        : StateBase<T>(minimumTime), states_(std::move(states)), owner_(owner), current_(initial), initial_(initial) {}

    StateMachine* Duplicate(T* owner) const override {
        States copies;
        copies.reserve(states_.size());
        for (const auto& state : states_) copies.emplace_back(state ? state->Duplicate(owner) : nullptr);
        auto* copy = new (CORE_HERE) StateMachine(*this);
        copy->states_ = std::move(copies);
        copy->owner_ = owner;
        return copy;
    }
    // A deep copy that still drives this machine's owner (see SetOwner).
    Core::Object* Clone() const override { return Duplicate(owner_); }

    // The owner of this machine and of every nested machine.
    void SetOwner(T* owner) {
        owner_ = owner;
        for (auto& state : states_) {
            if (auto* machine = dynamic_cast<StateMachine*>(state.Get())) machine->SetOwner(owner);
        }
    }
    T* GetOwner() const { return owner_; }

    // One step: enters the current state when it is pending entry; else
    // takes a requested state, or checks the current state's transitions
    // once it has lasted its minimum time; then updates the current state.
    // At most one change of state per step, the old state's exit before the
    // new state's enter.
    void Update(T* owner, float dt) override {
        StateBase<T>* state = Current();
        if (!state) return;
        const bool requested = !entering_ && requested_ != -1;
        if (entering_) {
            timeInState_ = 0.0f;
            entering_ = 0;
            state->Enter(owner, dt);
        } else if (requested) {
            if (IsIndex(requested_)) ChangeTo(requested_, owner, dt);
        } else {
            timeInState_ += dt;
            if (state->GetMinimumTime() <= timeInState_) {
                const int32_t target = state->CheckTransitions(owner, dt);
                if (IsIndex(target)) ChangeTo(target, owner, dt);
            }
        }
        Current()->Update(owner, dt);
        if (requested) requested_ = -1;
    }
    // Back to the initial state, pending entry, with every nested state reset.
    void Reset(T* owner, float dt) override {
        timeInState_ = 0.0f;
        current_ = initial_;
        entering_ = 1;
        requested_ = -1;
        for (auto& state : states_) {
            if (state) state->Reset(owner, dt);
        }
    }
    // Leaving a nested machine resets it; it has no exit action of its own.
    void Exit(T* owner, float dt) override { Reset(owner, dt); }

    void UpdateOwned(float dt) {
        if (owner_) Update(owner_, dt);
    }
    void ResetOwned(float dt) {
        if (owner_) Reset(owner_, dt);
    }

    // Asks for a change to `index` at the next update; false (nothing asked)
    // for an index outside the state list.
    bool RequestState(int32_t index) {
        if (!IsIndex(index)) return false;
        requested_ = index;
        return true;
    }

    int32_t GetCurrentStateIndex() const { return current_; }
    // A copy of the current state's name (empty when there is none).
    std::string GetCurrentStateName() const {
        const StateBase<T>* state = Current();
        return state ? state->GetName() : std::string();
    }
    float GetTimeInState() const { return timeInState_; }
    const States& GetStates() const { return states_; }

    void Save(Core::File& file) override {
        for (auto& state : states_) {
            if (state) state->Save(file);
        }
        file.WriteFloat(timeInState_);
        file.WriteInt32(current_);
        file.WriteInt32(requested_);
        file.WriteInt32(initial_);
        file.WriteUInt8(entering_);
    }
    // Reads over the built states; a short record or an index outside the
    // lists fails the file and puts back what the machine held before.
    void Load(Core::File& file) override {
        Core::MemoryFile before;
        Save(before);
        Read(file);
        if (!file.HasFailed() && HasValidInterior()) return;
        file.SetFailed();
        Core::MemoryFile restore(before.GetData(), before.GetSize());
        Read(restore);
    }

    // The machine's own transitions against the enclosing list, and its
    // interior.
    bool HasValidIndices(int32_t stateCount) const override {
        return StateBase<T>::HasValidIndices(stateCount) && HasValidInterior();
    }
    // Its indices and its states' targets against its own list.
    bool HasValidInterior() const {
        const auto count = static_cast<int32_t>(states_.size());
        if (!IsIndex(current_) || !IsIndex(initial_) || (requested_ != -1 && !IsIndex(requested_))) return false;
        for (const auto& state : states_) {
            if (state && !state->HasValidIndices(count)) return false;
        }
        return true;
    }

private:
    StateMachine(const StateMachine& other) = default;

    // The index names a state of the list.
    bool IsIndex(int32_t index) const {
        return index >= 0 && static_cast<std::size_t>(index) < states_.size() &&
               states_[static_cast<std::size_t>(index)];
    }
    StateBase<T>* Current() const {
        return IsIndex(current_) ? states_[static_cast<std::size_t>(current_)].Get() : nullptr;
    }

    void ChangeTo(int32_t target, T* owner, float dt) {
        timeInState_ = 0.0f;
        Current()->Exit(owner, dt);
        current_ = target;
        Current()->Enter(owner, dt);
    }

    // The record as Save writes it, without checks.
    void Read(Core::File& file) {
        for (auto& state : states_) {
            if (state) state->Load(file);
        }
        timeInState_ = file.ReadFloat();
        current_ = file.ReadInt32();
        requested_ = file.ReadInt32();
        initial_ = file.ReadInt32();
        entering_ = file.ReadUInt8();
    }

    States states_;
    T* owner_;
    float timeInState_ = 0.0f;
    int32_t current_;
    int32_t requested_ = -1;
    int32_t initial_;
    uint8_t entering_ = 1;
};

}  // namespace Orvane
