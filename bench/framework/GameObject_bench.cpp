// Per-object costs of game objects, and the cost of one script call into
// the "GameObject" table.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "FrameworkServices.h"
#include "Lua_Script.h"
#include "Lua_ScriptEngine.h"
#include "Orvane_GameObject.h"

namespace {

constexpr int kObjects = 1000;

// Installed services and the objects of one run.
struct World {
    ft::TestServices services;
    std::vector<Core::Ref<Orvane::GameObject>> objects;

    World() { LuaScriptEngine::Shutdown(); }
    ~World() {
        objects.clear();
        LuaScriptEngine::Shutdown();
    }

    // `count` objects; with a script file, each runs it with hooks enabled.
    void Make(int count, const char* scriptFile = nullptr) {
        for (int i = 0; i < count; ++i) {
            Core::Ref<Orvane::GameObject> object = new Orvane::GameObject();
            object->SetPositionXY(static_cast<float>(i), 0);
            if (scriptFile) {
                object->SetScriptFileName(scriptFile);
                object->SetScriptFile(false);
                object->SetScriptHooksEnabled(true);
            }
            objects.push_back(object);
        }
    }
};

void BM_Tick(benchmark::State& state) {
    World world;
    const bool hooked = state.range(0) != 0;
    world.services.WriteScript("update.lua", "t = 0 function Update(dt) t = t + dt end");
    world.Make(kObjects, hooked ? "update.lua" : nullptr);
    for (auto _ : state) {
        for (auto& object : world.objects) object->Tick(1.0f / 60.0f);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetLabel(hooked ? "Lua Update hook" : "no script");
}
BENCHMARK(BM_Tick)->Arg(0)->Arg(1);

void BM_UpdateTransformation(benchmark::State& state) {
    World world;
    world.Make(kObjects);
    for (auto& object : world.objects) {
        object->SetCenter({3, 4});
        object->SetRotationAngle(30);
    }
    for (auto _ : state) {
        for (auto& object : world.objects) object->UpdateTransformation();
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_UpdateTransformation);

// SetPosition of a support carrying `range(0)` mounts.
void BM_SetPosition(benchmark::State& state) {
    World world;
    const int mounts = static_cast<int>(state.range(0));
    world.Make(kObjects * (1 + mounts));
    for (int i = 0; i < kObjects; ++i) {
        for (int m = 1; m <= mounts; ++m) world.objects[i]->Mount(world.objects[kObjects * m + i].Get());
    }
    float x = 0;
    for (auto _ : state) {
        x += 1;
        for (int i = 0; i < kObjects; ++i) world.objects[i]->SetPositionXY(x, x);
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
}
BENCHMARK(BM_SetPosition)->Arg(0)->Arg(1)->Arg(3);

// A script's Run(n) called with n = 1000; the per_call counter is the time
// of one of its n calls.
void RunScriptCalls(benchmark::State& state, const char* text) {
    World world;
    world.services.WriteScript("calls.lua", text);
    world.Make(1, "calls.lua");
    LuaScript* script = world.objects[0]->GetScript();
    constexpr int kCalls = 1000;
    for (auto _ : state) script->CallHook("Run", kCalls);
    state.SetItemsProcessed(state.iterations() * kCalls);
    state.counters["per_call"] = benchmark::Counter(
        static_cast<double>(kCalls), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// self:SetPosition(x, y) from Lua: dispatch, handle resolution, argument
// reading and the move itself.
void BM_ScriptSetPosition(benchmark::State& state) {
    RunScriptCalls(state, "function Run(n) for i = 1, n do self:SetPosition(i, i) end end");
}
BENCHMARK(BM_ScriptSetPosition);

// The same loop calling a Lua function that does nothing: the loop and call
// cost the table dispatch adds to.
void BM_ScriptEmptyCall(benchmark::State& state) {
    RunScriptCalls(state, "local function f(x, y) end function Run(n) for i = 1, n do f(i, i) end end");
}
BENCHMARK(BM_ScriptEmptyCall);

}  // namespace
