// The global script state: its libraries, its prelude and script files.
#include "Lua_ScriptEngine.h"

#include "FifoInPlace.h"
#include "ScriptTestSupport.h"

namespace {

// TearDown points the prelude back at the installed file, so a test that redirects it cannot
// affect later tests.
class ScriptEngineTest : public ScriptTest {
protected:
    void TearDown() override {
        ScriptTest::TearDown();
        LuaScriptEngine::SetPreludeFileForTesting(std::string(PAL::GetExecutableDirectory()) +
                                                  LuaScriptEngine::kPreludePath);
    }

    // Runs `code` as a script; returns its global `result` as text.
    std::string Evaluate(const std::string& code) {
        // Load runs the chunk as its own script, so result is read from that script thread's
        // globals, not from the shared state.
        LuaScript* script = Load("evaluate.lua", code);
        lua_State* thread = script->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, "result");
        // Strings and numbers come back as text (lua_isstring accepts numbers), nil and booleans
        // by name, anything else by its type name such as "table".
        std::string value = lua_isstring(thread, -1)    ? lua_tostring(thread, -1)
                            : lua_isnil(thread, -1)     ? "nil"
                            : lua_isboolean(thread, -1) ? (lua_toboolean(thread, -1) ? "true" : "false")
                                                        : lua_typename(thread, lua_type(thread, -1));
        lua_pop(thread, 1);
        return value;
    }
};

TEST_F(ScriptEngineTest, ScriptsGetOnlyTheSafeLibraries) {
    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"result = type(io)", "nil"},
        {"result = type(os)", "nil"},
        {"result = type(package)", "nil"},
        {"result = type(require)", "nil"},
        {"result = type(debug)", "nil"},
        {"result = type(dofile)", "nil"},
        {"result = type(loadfile)", "nil"},
        {"result = string.format('%d', math.floor(2.5)) .. table.concat({'a', 'b'})", "2ab"},
        {"result = coroutine.wrap(function() coroutine.yield(4) end)()", "4"},
        {"result = loadstring('return 1 + 2')()", "3"},
        {"local f, e = loadstring(string.dump(function() end)) result = e", "binary chunks are not allowed"},
        {"local f, e = loadstring('\\27Lua') result = e", "binary chunks are not allowed"},
        {"local parts = {'return ', '5'} local i = 0\n"
         "result = load(function() i = i + 1 return parts[i] end)()",
         "5"},
        {"local done = false\n"
         "local f, e = load(function() if done then return nil end done = true return string.dump(function() end) end)\n"
         "result = e",
         "binary chunks are not allowed"},
        {"local f, e = load(function() return {} end) result = f == nil and e ~= nil", "true"},
    };
    // Each case runs as a new script; the refusal of binary chunks is checked through loadstring
    // and through load fed by a reader function, whole or in parts.
    for (const Case& c : cases) EXPECT_EQ(Evaluate(c.code), c.expected) << c.code;
    // No case may raise an error dialog: a refused load returns its error message to the script
    // instead.
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(ScriptEngineTest, ThePreludeDefinesEveryConstructorTheEngineCalls) {
    const char* const names[] = {"CreatePoint",          "CreateVector",     "CreateColor",         "CreateMatrix",
                                 "CreateSize",           "CreateArrayTable", "CreateArrayTableVar", "CreateBRECT_C",
                                 "CreateCIR_C",          "CreateLNS_C",      "CreateDGEO_C",        "CreateTMAP_C",
                                 "CreateTMAP_DATA_BASE", "CreateTMAP_DATA"};
    // One pass loads the prelude file and the other uses the built-in text; both must define the
    // same constructors with the same results.
    for (bool fromFile : {true, false}) {
        SCOPED_TRACE(fromFile ? "prelude file" : "built-in prelude");
        // Shutdown drops the state, so the next State() builds a new one that runs the prelude
        // chosen here.
        LuaScriptEngine::Shutdown();
        LuaScriptEngine::SetPreludeFileForTesting(
            fromFile ? std::string(PAL::GetExecutableDirectory()) + LuaScriptEngine::kPreludePath : "");
        lua_State* state = State();
        EXPECT_EQ(LuaScriptEngine::RanPreludeFile(), fromFile);
        for (const char* name : names) {
            lua_getglobal(state, name);
            EXPECT_TRUE(lua_isfunction(state, -1)) << name;
            lua_pop(state, 1);
        }
        EXPECT_EQ(Evaluate("result = CreatePoint().className .. CreateVector().className .. CreateColor().className"),
                  "Point2DVector2DColor");
        // A new matrix is the identity: the three diagonal entries sum to 3 and the two
        // off-diagonal ones add 0.
        EXPECT_EQ(Evaluate("local m = CreateMatrix() result = m.Ma00 + m.Ma11 + m.Ma22 + m.Ma01 + m.Ma20"), "3");
        EXPECT_EQ(Evaluate("local s = CreateSize() result = s.Width + s.Height"), "0");
        EXPECT_EQ(Evaluate("local t = {} CreateArrayTable(t, 'a', 'b', 'c', 'd') result = table.concat(t)"), "abcd");
        // CreateArrayTableVar({}) passes no values and must not raise; t keeps its 3 entries.
        EXPECT_EQ(Evaluate("local t = {} CreateArrayTableVar(t, 1, 2, 3) CreateArrayTableVar({}) result = #t"), "3");
        EXPECT_EQ(Evaluate("local r = CreateCIR_C() result = #r.contactPoint .. r.contactPoint[4].className .. "
                           "r.normal[1].className .. #r.myCircleUserId"),
                  "4Point2DVector2D4");
        EXPECT_EQ(Evaluate("result = CreateTMAP_DATA().normal.className .. CreateTMAP_DATA_BASE().hotSpotIndex .. "
                           "type(CreateTMAP_C().staticEntries) .. type(CreateDGEO_C().circles) .. "
                           "type(CreateBRECT_C().rectangleIntersection) .. CreateLNS_C().userId"),
                  "Vector2D0tabletabletable0");
    }
    // The built-in copy is kept as text and must at least define CreatePoint.
    EXPECT_EQ(LuaScriptEngine::GetBuiltInPrelude().find("function CreatePoint()") != std::string::npos, true);
}

TEST_F(ScriptEngineTest, ABrokenPreludeFileFallsBackToTheBuiltInCopy) {
    // The file does not parse, so the engine must run the built-in prelude instead and show no
    // error box.
    LuaScriptEngine::SetPreludeFileForTesting(WriteScript("Prelude.lua", "function CreatePoint( oops"));
    lua_State* state = State();
    EXPECT_FALSE(LuaScriptEngine::RanPreludeFile());
    lua_getglobal(state, "CreateTMAP_DATA");
    EXPECT_TRUE(lua_isfunction(state, -1));
    lua_pop(state, 1);
    EXPECT_TRUE(boxes_.empty());
}

// A FIFO in a script's place fails its load at once: the reader does not
// wait for a writer.
TEST_F(ScriptEngineTest, AFifoInAScriptsPlaceFailsItsLoadAtOnce) {
    // A FIFO stands at the path a script would have; the load must come back on its own with
    // LUA_ERRFILE.
    TestSupport::FifoInPlace fifo(folder_ + "/level.lua");
    ASSERT_TRUE(fifo.Made());
    lua_State* state = State();
    int status = 0;
    EXPECT_TRUE(
        fifo.ReturnsByItself([&] { status = LuaScriptEngine::LoadTextFile(state, fifo.Path(), "@level.lua"); }));
    EXPECT_EQ(status, LUA_ERRFILE);
    // The failed load leaves its error message on the stack; popping it restores the stack.
    lua_pop(state, 1);
}

TEST_F(ScriptEngineTest, ShutdownRemovesEveryScriptAndANewStateStartsClean) {
    Load("a.lua", "x = 1");
    lua_pushnumber(State(), 5);
    lua_setglobal(State(), "leftover");
    LuaScriptEngine::Shutdown();
    EXPECT_FALSE(LuaScriptEngine::HasState());
    EXPECT_TRUE(LuaScript::GetScripts().empty());
    // State() after Shutdown builds a new state, so a global set on the old one reads nil.
    lua_getglobal(State(), "leftover");
    EXPECT_TRUE(lua_isnil(State(), -1));
    lua_pop(State(), 1);
}

}  // namespace
