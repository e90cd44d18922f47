// State machines: when transitions are looked at and fire, nesting, the
// saved record and its checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core_File.h"
#include "Orvane_StateMachine.h"

using namespace Orvane;

namespace {

// Logs every action and condition it is asked for: "[A" enter A, "A]" exit A,
// "a" update A, "x"/"y" a look at condition X/Y.
struct Owner {
    std::string log;
    bool x = false;
    bool y = false;

    void EnterA(float) { log += "[A"; }
    void ExitA(float) { log += "A]"; }
    void UpdateA(float) { log += "a"; }
    void EnterB(float) { log += "[B"; }
    void UpdateB(float) { log += "b"; }
    void EnterC(float) { log += "[C"; }
    void UpdateC(float) { log += "c"; }
    bool X(float) { return (log += "x", x); }
    bool Y(float) { return (log += "y", y); }
    bool NotX(float) { return (log += "!", !x); }
};

using Machine = StateMachine<Owner>;

State<Owner>* MakeState(const char* name, float minimumTime, void (Owner::*enter)(float), void (Owner::*exit)(float),
                        void (Owner::*update)(float)) {
    auto* state = new State<Owner>(minimumTime);
    state->SetName(name);
    state->SetOnEnter(enter);
    state->SetOnExit(exit);
    state->SetOnUpdate(update);
    return state;
}

// States A (0), B (1), C (2); A carries the transitions given.
struct TransitionRow {
    int32_t target;
    bool (Owner::*condition)(float);
    float hold;
};

Core::Ref<Machine> MakeMachine(Owner& owner, float minimumTimeOfA, const std::vector<TransitionRow>& transitions) {
    State<Owner>* a = MakeState("A", minimumTimeOfA, &Owner::EnterA, &Owner::ExitA, &Owner::UpdateA);
    for (const TransitionRow& t : transitions) a->AddTransition(t.target, t.condition, t.hold);
    Machine::States states{a, MakeState("B", 0.0f, &Owner::EnterB, nullptr, &Owner::UpdateB),
                           MakeState("C", 0.0f, &Owner::EnterC, nullptr, &Owner::UpdateC)};
    return new Machine(states, 0, 0.0f, &owner);
}

}  // namespace

TEST(StateMachine, TransitionsAreLookedAtAndFireAsTimed) {
    struct Case {
        const char* why;
        float minimumTime;
        std::vector<TransitionRow> transitions;
        float dt;
        // Per update: '0' no condition holds, 'x' X holds, 'y' Y holds, 'b' both.
        const char* conditions;
        const char* log;
    };
    const Case cases[] = {
        {"the first update enters and updates A and looks at nothing, though X holds",
         0.0f,
         {{1, &Owner::X, 0.0f}},
         0.5f,
         "x",
         "[Aa"},
        {"minimum time 2 s at 0.5 s a step: X is first looked at in the 4th update after entry (time 2.0)",
         2.0f,
         {{1, &Owner::X, 0.0f}},
         0.5f,
         "000000",
         "[Aaaaaxaxa"},
        {"X must hold 0.75 s without a break: held 0.5, broken, then held 0.75 from 0 again",
         0.0f,
         {{1, &Owner::X, 0.75f}},
         0.25f,
         "0xx0xxx",
         "[AaxaxaxaxaxaxA][Bb"},
        {"two zero-hold transitions that both hold: the first in the list wins and the second is not looked at",
         0.0f,
         {{1, &Owner::X, 0.0f}, {2, &Owner::Y, 0.0f}},
         0.1f,
         "0b",
         "[AaxA][Bb"},
        {"a failing first transition is looked at, then the second fires",
         0.0f,
         {{1, &Owner::X, 0.0f}, {2, &Owner::Y, 0.0f}},
         0.1f,
         "0y",
         "[AaxyA][Cc"},
        {"a target beyond the state list never fires: A stays current",
         0.0f,
         {{7, &Owner::X, 0.0f}},
         0.1f,
         "0xx",
         "[Aaxaxa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Owner owner;
        Core::Ref<Machine> machine = MakeMachine(owner, c.minimumTime, c.transitions);
        for (const char* step = c.conditions; *step; ++step) {
            owner.x = *step == 'x' || *step == 'b';
            owner.y = *step == 'y' || *step == 'b';
            machine->UpdateOwned(c.dt);
        }
        EXPECT_EQ(owner.log, c.log);
    }
}

TEST(StateMachine, FiringClearsEveryHoldTimerOfTheState) {
    // X fires after 0.5 s; Y (hold 1 s) had held 0.5 s by then. Back in A, Y
    // must hold a full second again.
    Owner owner;
    State<Owner>* a = MakeState("A", 0.0f, &Owner::EnterA, &Owner::ExitA, &Owner::UpdateA);
    a->AddTransition(1, &Owner::X, 0.5f);
    a->AddTransition(2, &Owner::Y, 1.0f);
    State<Owner>* b = MakeState("B", 0.0f, &Owner::EnterB, nullptr, &Owner::UpdateB);
    b->AddTransition(0, &Owner::NotX, 0.0f);
    Machine::States states{a, b, MakeState("C", 0.0f, &Owner::EnterC, nullptr, &Owner::UpdateC)};
    Core::Ref<Machine> machine = new Machine(states, 0, 0.0f, &owner);

    owner.x = owner.y = true;
    machine->UpdateOwned(0.25f);  // enter A
    machine->UpdateOwned(0.25f);  // X 0.25, Y 0.25
    machine->UpdateOwned(0.25f);  // X fires at 0.5 (Y was at 0.25)
    owner.x = false;
    machine->UpdateOwned(0.25f);  // back to A
    owner.log.clear();
    for (int i = 0; i < 3; ++i) machine->UpdateOwned(0.25f);  // Y held 0.75 s
    EXPECT_EQ(machine->GetCurrentStateName(), "A") << owner.log;
    machine->UpdateOwned(0.25f);  // Y held 1 s
    EXPECT_EQ(machine->GetCurrentStateName(), "C") << owner.log;
}

TEST(StateMachine, LeavingANestedMachineResetsIt) {
    // Outer: [inner (P, Q), B]. Inner goes P -> Q on Y; the outer leaves the
    // inner machine on X and comes back when X stops holding.
    Owner owner;
    State<Owner>* p = MakeState("P", 0.0f, &Owner::EnterA, &Owner::ExitA, &Owner::UpdateA);
    p->AddTransition(1, &Owner::Y, 0.0f);
    State<Owner>* q = MakeState("Q", 0.0f, &Owner::EnterC, nullptr, &Owner::UpdateC);
    auto* inner = new Machine(Machine::States{p, q}, 0, 0.0f, &owner);
    inner->AddTransition(1, &Owner::X, 0.0f);
    State<Owner>* b = MakeState("B", 0.0f, &Owner::EnterB, nullptr, &Owner::UpdateB);
    b->AddTransition(0, &Owner::NotX, 0.0f);
    Core::Ref<Machine> outer = new Machine(Machine::States{inner, b}, 0, 0.0f, &owner);

    outer->UpdateOwned(0.1f);  // outer enters inner; inner enters P
    owner.y = true;
    outer->UpdateOwned(0.1f);  // inner: P -> Q
    owner.y = false;
    owner.x = true;
    outer->UpdateOwned(0.1f);  // outer: inner -> B (inner reset)
    owner.x = false;
    outer->UpdateOwned(0.1f);  // outer: B -> inner, which enters P again
    EXPECT_EQ(owner.log,
              "[Aa"
              "x"
              "yA][Cc"
              "x[Bb"
              "![Aa");
    EXPECT_EQ(inner->GetCurrentStateName(), "P");
}

TEST(StateMachine, RequestedStateIsTakenAtTheNextUpdate) {
    Owner owner;
    Core::Ref<Machine> machine = MakeMachine(owner, 5.0f, {});
    EXPECT_FALSE(machine->RequestState(3)) << "outside the list";
    EXPECT_FALSE(machine->RequestState(-1));
    machine->UpdateOwned(0.1f);
    ASSERT_TRUE(machine->RequestState(2));
    machine->UpdateOwned(0.1f);  // the minimum time of A does not hold a request back
    EXPECT_EQ(owner.log, "[AaA][Cc");
    machine->UpdateOwned(0.1f);
    EXPECT_EQ(owner.log, "[AaA][Ccc") << "the request is taken once";
}

TEST(StateMachine, CopyDrivesItsNewOwner) {
    Owner first;
    Owner second;
    Core::Ref<Machine> machine = MakeMachine(first, 0.0f, {{1, &Owner::X, 0.0f}});
    machine->UpdateOwned(0.1f);
    Core::Ref<Machine> copy = machine->Duplicate(&second);
    machine.Reset();  // the copy shares nothing with the source
    second.x = true;
    copy->UpdateOwned(0.1f);
    EXPECT_EQ(first.log, "[Aa");
    EXPECT_EQ(second.log, "xA][Bb") << "the copy kept the source's current state";
}

TEST(StateMachine, SavedRecordRoundTripsAndBadIndicesAreRefused) {
    Owner owner;
    Core::Ref<Machine> machine = MakeMachine(owner, 0.0f, {{1, &Owner::X, 1.0f}});
    machine->UpdateOwned(0.25f);
    owner.x = true;
    machine->UpdateOwned(0.25f);  // X held 0.25 s

    Core::MemoryFile saved;
    machine->Save(saved);
    // A: one transition (12) + name "A" (5) + minimum time (4) = 21; B and C
    // have no transition: 9 each; the machine's own fields 17.
    EXPECT_EQ(saved.GetSize(), 21u + 9u + 9u + 17u);

    Owner other;
    Core::Ref<Machine> loaded = MakeMachine(other, 0.0f, {{1, &Owner::X, 1.0f}});
    Core::MemoryFile in(saved.GetData(), saved.GetSize());
    loaded->Load(in);
    ASSERT_FALSE(in.HasFailed());
    Core::MemoryFile again;
    loaded->Save(again);
    EXPECT_EQ(again.Bytes(), saved.Bytes());

    // The current index is the int32 at offset 21 + 9 + 9 + 4.
    struct Damage {
        const char* why;
        std::size_t offset;
        int32_t value;
        std::size_t size;
    };
    const Damage damages[] = {
        {"current 7 in a 3-state machine", 43, 7, saved.GetSize()},
        {"requested -2", 47, -2, saved.GetSize()},
        {"initial 3", 51, 3, saved.GetSize()},
        {"a transition target of 3", 0, 3, saved.GetSize()},
        {"a record cut short", 0, 1, saved.GetSize() - 1},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.why);
        std::vector<uint8_t> bytes = saved.Bytes();
        for (int i = 0; i < 4; ++i)
            bytes[d.offset + i] = static_cast<uint8_t>(static_cast<uint32_t>(d.value) >> (8 * i));
        Core::Ref<Machine> target = MakeMachine(other, 0.0f, {{1, &Owner::X, 1.0f}});
        Core::MemoryFile before;
        target->Save(before);
        Core::MemoryFile damaged(bytes.data(), d.size);
        target->Load(damaged);
        EXPECT_TRUE(damaged.HasFailed());
        Core::MemoryFile after;
        target->Save(after);
        EXPECT_EQ(after.Bytes(), before.Bytes()) << "the machine keeps what it had";
    }
}
