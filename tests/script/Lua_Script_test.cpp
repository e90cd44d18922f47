/*
 * Tests LuaScript, where each script runs on its own thread with its own globals over the engine's
 * shared state: loading from a file or from another script's stored chunk, calling named hooks,
 * ObjectFunction calls between scripts, and removal while a script still runs. Scripted is the
 * test's object class; its table gives scripts ObjectFunction and two ways to remove a script.
 * Tests load scripts through ScriptTest helpers, read their globals with Number, String, Truth and
 * IsNil, and check boxes_ for error dialogs.
 */
#include "Lua_Script.h"

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "Core_FixedText.h"
#include "Lua_MethodTable.h"
#include "PAL_Window.h"
#include "ScriptTestSupport.h"
#include "SparseFile.h"

namespace {

// A scripted object: its "ObjectFunction" reaches its script, and
// "RemoveCaller" removes the script that calls it.
struct Scripted {
    // The script whose hooks ObjectFunction calls; while null, ObjectFunction returns no values.
    LuaScript* script = nullptr;

    void PushToScript(lua_State* state) { Core::PushUserdata(state, this, "TestScripted"); }

    int ObjectFunction(lua_State* state) { return script ? script->ObjectFunction(state) : 0; }
};

// Removes whichever script's thread made the call, found from the state it runs on.
int RemoveCaller(Scripted&, lua_State* state) {
    LuaScript::Remove(LuaScript::FromState(state));
    return 0;
}

// Removes the script attached to this object, which may not be the caller's, and clears the
// pointer so later calls find none.
int RemoveOwnScript(Scripted& scripted, lua_State*) {
    LuaScript::Remove(scripted.script);
    scripted.script = nullptr;
    return 0;
}

const Script::Method kScriptedMethods[] = {
    {"ObjectFunction", Script::Call<&Scripted::ObjectFunction>},
    {"RemoveCaller", Script::Call<&RemoveCaller>},
    {"RemoveOwnScript", Script::Call<&RemoveOwnScript>},
};
const Script::MethodTable<Scripted> kScriptedTable("TestScripted", kScriptedMethods);

using LuaScriptTest = ScriptTest;

TEST_F(LuaScriptTest, ASecondScriptOfAFileRunsFromTheStoredChunkWithoutTheFile) {
    std::string path = WriteScript("counter.lua",
                                   "local step = 2\n"
                                   "count = (count or 0) + step\n"
                                   "function Bump(n) count = count + n end\n");
    LuaScript* first = LuaScript::Create();
    ASSERT_EQ(first->LoadFile(path.c_str()), 0);
    EXPECT_FALSE(first->IsFinished());
    EXPECT_EQ(first->GetName(), path);
    ASSERT_GT(first->GetChunkSize(), 0);
    // Deleting the file shows the second script never reads it: LoadFrom takes the first script's
    // stored chunk.
    std::remove(path.c_str());

    LuaScript* found = LuaScript::Find(path);
    ASSERT_EQ(found, first);
    LuaScript* second = LuaScript::Create();
    // A newly created script counts as finished until something is loaded into it.
    EXPECT_TRUE(second->IsFinished());
    ASSERT_EQ(second->LoadFrom(*found), 0);
    EXPECT_FALSE(second->IsFinished());
    // A script loaded from a chunk has no file name, so Find(path) keeps returning the first.
    EXPECT_EQ(second->GetName(), "");
    ASSERT_EQ(second->GetChunkSize(), first->GetChunkSize());
    EXPECT_EQ(std::memcmp(second->GetChunk(), first->GetChunk(), first->GetChunkSize()), 0);

    // The chunk reran in the second script's own globals: count became 0 + 2 there and Bump(10)
    // makes it 12, while the first keeps 2.
    EXPECT_TRUE(second->CallHook("Bump", 10));
    EXPECT_EQ(Number(first, "count"), 2);
    EXPECT_EQ(Number(second, "count"), 12);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_EQ(LuaScript::Find("no such file.lua"), nullptr);
}

TEST_F(LuaScriptTest, TheStoredChunkCarriesNoDebugInformation) {
    std::string text =
        "local longLocalName = 1\n"
        "function Fail() local another = nil; return another.field end\n";
    std::string path = WriteScript("debug.lua", text);
    LuaScript* first = LuaScript::Create();
    ASSERT_EQ(first->LoadFile(path.c_str()), 0);

    // The full dump of the same text is larger: it keeps names and lines.
    lua_State* state = State();
    // The same text loaded and dumped with its debug information gives the size the stored chunk
    // must stay under.
    ASSERT_EQ(luaL_loadbuffer(state, text.data(), text.size(), ("@" + path).c_str()), 0);
    std::string dumped;
    lua_dump(
        state,
        [](lua_State*, const void* p, size_t n, void* out) {
            static_cast<std::string*>(out)->append(static_cast<const char*>(p), n);
            return 0;
        },
        &dumped);
    lua_pop(state, 1);
    EXPECT_LT(static_cast<size_t>(first->GetChunkSize()), dumped.size());
    std::string chunk(reinterpret_cast<const char*>(first->GetChunk()), first->GetChunkSize());
    // Neither a local's name nor the source file name may appear in the stored bytes.
    EXPECT_EQ(chunk.find("longLocalName"), std::string::npos);
    EXPECT_EQ(chunk.find("debug.lua"), std::string::npos);

    LuaScript* second = LuaScript::Create();
    ASSERT_EQ(second->LoadFrom(*first), 0);
    // Fail indexes nil and raises; the hook reports false and must leave the thread's stack empty.
    EXPECT_FALSE(second->CallHook("Fail"));
    EXPECT_EQ(lua_gettop(second->GetThread()), 0);
}

TEST_F(LuaScriptTest, EachScriptKeepsItsOwnGlobalsWhileSharedOnesStayVisible) {
    // A global of the shared state, set before either script loads.
    lua_pushnumber(State(), 7);
    lua_setglobal(State(), "shared");
    std::string text =
        "seen = shared\n"
        "function Set(n) value = n end\n"
        "function Shadow() shared = 99 end\n";
    LuaScript* a = Load("globals.lua", text);
    LuaScript* b = LuaScript::Create();
    ASSERT_EQ(b->LoadFrom(*a), 0);

    EXPECT_TRUE(a->CallHook("Set", 1));
    EXPECT_TRUE(b->CallHook("Set", 2));
    EXPECT_EQ(Number(a, "value"), 1);
    EXPECT_EQ(Number(b, "value"), 2);
    EXPECT_EQ(Number(a, "seen"), 7);
    EXPECT_EQ(Number(b, "seen"), 7);

    // Assigning shared inside a script writes that script's own global, hiding the shared 7 from
    // it alone.
    EXPECT_TRUE(a->CallHook("Shadow"));
    EXPECT_EQ(Number(a, "shared"), 99);
    EXPECT_EQ(Number(b, "shared"), 7);
    lua_getglobal(State(), "value");
    EXPECT_TRUE(lua_isnil(State(), -1));
    lua_getglobal(State(), "shared");
    EXPECT_EQ(lua_tonumber(State(), -1), 7);
    lua_pop(State(), 2);

    EXPECT_EQ(LuaScript::FromState(a->GetThread()), a);
    EXPECT_EQ(LuaScript::FromState(b->GetThread()), b);
    // The main state belongs to no script, so FromState gives nullptr.
    EXPECT_EQ(LuaScript::FromState(State()), nullptr);
}

// One script tampers with what scripts share; another must still see the
// shared globals, the prelude and the class and string metatables intact.
TEST_F(LuaScriptTest, AScriptCannotChangeWhatOtherScriptsShare) {
    struct Case {
        const char* tamper;
        const char* why;
    };
    const Case cases[] = {
        {"getmetatable(o).__index = {}", "class metatables answer false"},
        {"getmetatable(getfenv(0)).__index.CreatePoint = nil", "the environment's metatable answers false"},
        {"_G.CreatePoint = nil; _G.shared = 1", "_G is the script's own environment"},
        {"rawset(_G, 'CreateColor', nil)", "_G is the script's own environment"},
        {"getfenv(CreatePoint).CreatePoint = nil", "getfenv of a shared function is the caller's environment"},
        {"setfenv(CreateBRECT_C, {})", "shared functions keep their environment"},
        {"getmetatable('').__index = {}", "the string metatable answers false"},
    };
    const char* probe =
        "function Probe(o)\n"
        "  local p = CreatePoint()\n"
        "  intact = p.className == 'Point2D' and CreateColor().A == 1 and ('x'):rep(2) == 'xx'\n"
        "    and CreateBRECT_C().contactPosition.className == 'Point2D'\n"
        "    and type(o.ObjectFunction) == 'function' and shared == nil\n"
        "end\n";
    // Each case starts from a fresh engine, so one case's tampering cannot carry into the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tamper);
        LuaScriptEngine::Shutdown();
        Scripted object;
        LuaScript* tamperer = Load("tamper.lua", std::string("function Tamper(o) ") + c.tamper + " end\n");
        LuaScript* other = Load("probe.lua", probe);
        tamperer->CallHook("Tamper", &object);  // refused tampering fails the hook; either way is fine
        EXPECT_TRUE(other->CallHook("Probe", &object));
        EXPECT_TRUE(Truth(other, "intact")) << c.why;
    }

    // What scripts still may do: read shared globals through _G, keep their
    // own environment in functions they make, and set their own.
    LuaScriptEngine::Shutdown();
    // Set on the fresh state before own.lua loads, so the script can read it through _G.
    lua_pushnumber(State(), 7);
    lua_setglobal(State(), "shared");
    // own checks that _G is both the function and the thread environment and that its metatable
    // reads false; boxed checks setfenv on a function the script made.
    LuaScript* script = Load("own.lua",
                             "seen = _G.shared\n"
                             "own = getfenv(1) == _G and getfenv(0) == _G and getmetatable(_G) == false\n"
                             "local box = {}\n"
                             "local f = setfenv(loadstring('inside = 5'), box); f()\n"
                             "boxed = box.inside == 5 and getfenv(f) == box and inside == nil\n");
    EXPECT_EQ(Number(script, "seen"), 7);
    EXPECT_TRUE(Truth(script, "own"));
    EXPECT_TRUE(Truth(script, "boxed"));
}

// Files larger than the cap of text files are refused before any byte is
// read: planted as a line of text and a hole of zeros, they cost nothing to
// make. One of exactly the cap is read (its zeros are the syntax error). The
// smaller files come first: should a reader take every byte again, the row
// just past the cap fails after 64 MiB, before the 1 GiB file.
TEST_F(LuaScriptTest, FilesThatDoNotLoadShowScriptErrorAndPostQuit) {
    std::string binary = "\x1bLua\x51";
    // The expected messages below take this cap to be 64 MiB.
    const uint64_t cap = static_cast<uint64_t>(Core::kMaxTextFileSize);
    struct Case {
        const char* file;
        std::string text;  // empty: the file does not exist
        const char* expected;
        uint64_t planted = 0;  // a sparse file of this size, the text at its start
    };
    const Case cases[] = {
        {"syntax.lua", "function broken(\n", "syntax.lua:2:"},
        {"missing.lua", "", "cannot open"},
        {"binary.lua", binary + std::string(40, '\0'), "binary chunks are not allowed"},
        {"cap.lua", "x = 1\n", "cap.lua:2:", cap},
        {"over.lua", "x = 1\n", "over.lua: larger than 64 MiB", cap + 1},
        {"huge.lua", "x = 1\n", "huge.lua: larger than 64 MiB", uint64_t{1} << 30},
    };
    for (const Case& c : cases) {
        // Each case starts with no recorded dialogs and no pending quit message, so the single box
        // and the quit check below belong to this load.
        boxes_.clear();
        PAL::PumpMessages();  // takes any quit message left over
        // missing.lua is only a path in the test folder and is never written.
        std::string path = c.text.empty() ? folder_ + "/" + c.file : WriteScript(c.file, c.text);
        if (c.planted) {
            ASSERT_TRUE(TestSupport::PlantSparseFile(path, c.planted, {c.text.begin(), c.text.end()}));
        }
        LuaScript* script = LuaScript::Create();
        // Bytes read by the process are measured around the load, showing whether a refused
        // oversized file's contents were read.
        const int64_t before = TestSupport::BytesReadByProcess();
        EXPECT_NE(script->LoadFile(path.c_str()), 0) << c.file;
        if (c.planted > cap) {
            // Only files over the cap are measured, since cap.lua is read in full.
            ASSERT_LT(TestSupport::BytesReadByProcess() - before, TestSupport::kFewBytes) << c.file << " was read";
        }
        EXPECT_TRUE(script->IsFinished()) << c.file;
        EXPECT_EQ(script->GetChunkSize(), 0) << c.file;
        EXPECT_EQ(lua_gettop(script->GetThread()), 0) << c.file;
        // Exactly one dialog per failed load.
        ASSERT_EQ(boxes_.size(), 1u) << c.file;
        EXPECT_EQ(boxes_[0].caption, "Script Error");
        EXPECT_NE(boxes_[0].text.find(c.expected), std::string::npos) << boxes_[0].text;
        EXPECT_EQ(boxes_[0].icon, PAL::kIconError);
        EXPECT_EQ(boxes_[0].buttons, PAL::kResultOk);
        EXPECT_FALSE(PAL::PumpMessages()) << c.file << ": no quit message";
        // A failed load leaves nothing to call, so even the function the syntax case began is
        // absent.
        EXPECT_FALSE(script->CallHook("broken"));
    }
}

TEST_F(LuaScriptTest, HooksThatAreMissingOrFailLeaveNothingBehind) {
    LuaScript* script = Load("hooks.lua",
                             "calls = 0\n"
                             "function Update(dt, name, flag) calls = calls + 1; last = dt; who = name; on = flag end\n"
                             "function Fail() error('boom') end\n");
    // Hook arguments of float, string and bool arrive as Lua values: dt 0.5, name 'me', flag true.
    EXPECT_TRUE(script->CallHook("Update", 0.5f, "me", true));
    EXPECT_EQ(Number(script, "calls"), 1);
    EXPECT_EQ(Number(script, "last"), 0.5);
    EXPECT_EQ(String(script, "who"), "me");
    EXPECT_FALSE(script->CallHook("Missing"));
    // Each failing call must pop its error; a thousand calls would otherwise leave a growing
    // stack.
    for (int i = 0; i < 1000; ++i) EXPECT_FALSE(script->CallHook("Fail"));
    EXPECT_EQ(lua_gettop(script->GetThread()), 0);
    EXPECT_EQ(Number(script, "calls"), 1);

    LuaScript* empty = LuaScript::Create();
    EXPECT_FALSE(empty->CallHook("Update"));  // not loaded: no hook runs

    // A metatable that raises on every missing global must not escape.
    EXPECT_TRUE(script->CallHook("Update", 1.0f, "x", false));
    lua_State* thread = script->GetThread();
    // Update above still succeeded; the table this chunk returns becomes the metatable of the
    // script's globals, so looking up an absent global raises inside the lookup.
    ASSERT_EQ(luaL_loadstring(thread, "return {__index = function() error('no') end}"), 0);
    ASSERT_EQ(lua_pcall(thread, 0, 1, 0), 0);
    lua_setmetatable(thread, LUA_GLOBALSINDEX);
    // That raise is caught: CallHook returns false and the stack is left empty.
    EXPECT_FALSE(script->CallHook("Missing"));
    EXPECT_EQ(lua_gettop(thread), 0);
}

TEST_F(LuaScriptTest, AScriptRemovedDuringItsOwnHookFinishesSafely) {
    Scripted remover;
    LuaScript* script = Load("remove.lua",
                             "function Update(r)\n"
                             "  r:RemoveCaller()\n"
                             "  collectgarbage(); collectgarbage()\n"
                             "  local t = {} for i = 1, 100 do t[i] = {i} end\n"
                             "  done = true\n"
                             "end\n");
    // Taken before the hook, because the count must not drop when the script removes itself.
    int countBefore = LuaScript::GetScriptCount();
    std::string name = script->GetName();
    // Update removes its own script, then collects and allocates; the hook must still finish and
    // return true.
    EXPECT_TRUE(script->CallHook("Update", &remover));
    EXPECT_EQ(LuaScript::Find(name), nullptr);
    EXPECT_TRUE(LuaScript::GetScripts().empty());
    EXPECT_EQ(LuaScript::GetScriptCount(), countBefore);  // never decreases
    lua_gc(State(), LUA_GCCOLLECT, 0);

    LuaScript::Remove(reinterpret_cast<LuaScript*>(&remover));  // not a listed script: nothing happens
}

TEST_F(LuaScriptTest, AScriptRemovedWhileItWaitsOnAnotherFinishesSafely) {
    // a's hook calls into b; b removes a's script and collects garbage while
    // a's coroutine is suspended in that call. `watch`, a shared weak table,
    // tells whether that coroutine survived.
    ASSERT_EQ(luaL_dostring(State(), "watch = setmetatable({}, {__mode = 'v'})"), 0);
    // a is the victim and b the killer: a's Update calls b's Kill through ObjectFunction and waits
    // in that call while Kill removes a's script.
    Scripted a, b;
    a.script = Load("a.lua",
                    "function Update(me, other)\n"
                    "  local before = {1, 2, 3}\n"
                    "  watch[1] = coroutine.running()\n"
                    "  other:ObjectFunction('Kill', 0, me)\n"
                    "  after = before[3]\n"
                    "end\n");
    b.script = Load("b.lua",
                    "function Kill(victim)\n"
                    "  victim:RemoveOwnScript()\n"
                    "  for i = 1, 3 do local t = {} for j = 1, 1000 do t[j] = {j} end collectgarbage() end\n"
                    "  victimAlive = watch[1] ~= nil\n"
                    "end\n");
    LuaScript* script = a.script;
    // a's Update must resume after Kill returns and finish, reading before[3] although its script
    // was removed.
    EXPECT_TRUE(script->CallHook("Update", &a, &b));
    EXPECT_EQ(a.script, nullptr);
    EXPECT_TRUE(Truth(b.script, "victimAlive")) << "the coroutine of a running script was collected";
    EXPECT_EQ(LuaScript::GetScripts().size(), 1u);
    lua_gc(State(), LUA_GCCOLLECT, 0);
    // b now removes its own script by the same route, leaving no script listed.
    EXPECT_TRUE(b.script->CallHook("Kill", &b));
    EXPECT_TRUE(LuaScript::GetScripts().empty());
}

TEST_F(LuaScriptTest, ObjectFunctionCallsIntoAnotherScriptAndReturnsItsResults) {
    Scripted target;
    target.script = Load("target.lua",
                         "function Add(a, b, c) return a + b + c, 'sum' end\n"
                         "function Where(p) return p.X * 10, p end\n"
                         "function Fail() error('no') end\n");
    LuaScript* caller = Load("caller.lua",
                             "function Run(o)\n"
                             "  s, label = o:ObjectFunction('Add', 2, 1, 2, 3)\n"
                             "  n = select('#', o:ObjectFunction('Add', 0, 1, 2, 3))\n"
                             "  local p = CreatePoint(); p.X = 3\n"
                             "  x, back = o:ObjectFunction('Where', 2, p)\n"
                             "  copied = back ~= p and back.className == 'Point2D' and back.X == 3\n"
                             "  failed = select('#', o:ObjectFunction('Fail', 3))\n"
                             "  missing = select('#', o:ObjectFunction('Nothing', 1))\n"
                             "  local ok\n"
                             "  ok, err = pcall(function() return o:ObjectFunction('Add', 1e9) end)\n"
                             "  refused = not ok\n"
                             "end\n"
                             "function RunWithout(o) s = o:ObjectFunction('Add', 2, 1, 2, 3) end\n");
    // The number after the hook name is how many results to keep: 2 gives 6 and 'sum', 0 gives
    // none, and Fail or a missing hook give nothing. A count of 1e9 raises "too many results".
    EXPECT_TRUE(caller->CallHook("Run", &target));
    EXPECT_EQ(Number(caller, "s"), 6);
    EXPECT_EQ(String(caller, "label"), "sum");
    EXPECT_EQ(Number(caller, "n"), 0);
    EXPECT_EQ(Number(caller, "x"), 30);
    // The point comes back as a different table with the same fields, so values crossing scripts
    // are copied.
    EXPECT_TRUE(Truth(caller, "copied"));
    EXPECT_EQ(Number(caller, "failed"), 0);
    EXPECT_EQ(Number(caller, "missing"), 0);
    EXPECT_TRUE(Truth(caller, "refused"));
    EXPECT_NE(String(caller, "err").find("too many results"), std::string::npos);
    // The target's thread must be left empty after all these calls.
    EXPECT_EQ(lua_gettop(target.script->GetThread()), 0);

    Scripted none;
    EXPECT_TRUE(caller->CallHook("RunWithout", &none));
    // With no script attached ObjectFunction returns no values, so s, which was 6, becomes nil.
    EXPECT_TRUE(IsNil(caller, "s"));
}

// A script calling ObjectFunction on its own object: the call's values and
// results must not mix with the caller's own stack, whatever their number.
TEST_F(LuaScriptTest, ObjectFunctionOnTheCallersOwnObjectReturnsItsResults) {
    Scripted self;
    self.script = Load("self.lua",
                       "function Twice(a, b) return a * 2, b * 2, 'two', a + b, a - b end\n"
                       "function Many(n) local t = {} for i = 1, n do t[i] = i end return unpack(t) end\n"
                       "function Run(me)\n"
                       "  local before = 'kept'\n"
                       "  a, b, c, d, e = me:ObjectFunction('Twice', 5, 300, 21)\n"
                       "  local t = {me:ObjectFunction('Many', 150, 150)}\n"
                       "  count, first, last = #t, t[1], t[150]\n"
                       "  inner = select('#', me:ObjectFunction('Run2', 1, me))\n"
                       "  f, g = coroutine.wrap(function() return me:ObjectFunction('Twice', 2, 4, 5) end)()\n"
                       "  still = before\n"
                       "end\n"
                       "function Run2(me) return me:ObjectFunction('Twice', 1, 1, 1) end\n");
    // Twenty passes make any value left on a stack pile up and break a later pass; Twice(300, 21)
    // gives 600, 42, 'two', 321 and 279, and Many returns 150 values.
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(self.script->CallHook("Run", &self));
        EXPECT_EQ(Number(self.script, "a"), 600);
        EXPECT_EQ(Number(self.script, "b"), 42);
        EXPECT_EQ(String(self.script, "c"), "two");
        EXPECT_EQ(Number(self.script, "d"), 321);
        EXPECT_EQ(Number(self.script, "e"), 279);
        EXPECT_EQ(Number(self.script, "count"), 150);
        EXPECT_EQ(Number(self.script, "first"), 1);
        EXPECT_EQ(Number(self.script, "last"), 150);
        // Run2 nests a second ObjectFunction on the same object and keeps 1 result, so inner is 1.
        EXPECT_EQ(Number(self.script, "inner"), 1);
        EXPECT_EQ(Number(self.script, "f"), 8);  // from a coroutine of the script
        EXPECT_EQ(Number(self.script, "g"), 10);
        EXPECT_EQ(String(self.script, "still"), "kept");
        EXPECT_EQ(lua_gettop(self.script->GetThread()), 0);
    }
}

TEST_F(LuaScriptTest, RemoveDestroysOnlyListedScriptsAndFindStopsFindingThem) {
    std::string path = WriteScript("one.lua", "x = 1\n");
    LuaScript* a = LuaScript::Create();
    ASSERT_EQ(a->LoadFile(path.c_str()), 0);
    LuaScript* b = LuaScript::Create();
    ASSERT_EQ(b->LoadFile(path.c_str()), 0);
    // Two scripts from one path: Find returns the first listed, and the second once the first is
    // removed.
    EXPECT_EQ(LuaScript::Find(path), a);
    LuaScript::Remove(a);
    EXPECT_EQ(LuaScript::Find(path), b);
    LuaScript::Remove(a);  // already gone: no effect
    EXPECT_EQ(LuaScript::GetScripts().size(), 1u);
    LuaScript::Remove(b);
    EXPECT_EQ(LuaScript::Find(path), nullptr);
    EXPECT_EQ(LuaScript::GetScripts().size(), 0u);
}

}  // namespace
