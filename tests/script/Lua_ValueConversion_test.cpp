// Copying values between scripts and the point, vector and colour conversions.
#include <functional>

#include "Lua_MethodTable.h"
#include "ScriptTestSupport.h"

namespace {

struct Token {
    int id = 0;
    void PushToScript(lua_State* state) { Core::PushUserdata(state, this, "TestToken"); }
};
const Script::MethodTable<Token> kTokenTable("TestToken");

class CopyValuesTest : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // Both sides are script coroutines; the destination's constructors
        // mark what they made, to show that its own constructors ran.
        source_ = Load("source.lua", "");
        target_ = Load("target.lua",
                       "function CreatePoint() return {className = 'Point2D', by = 'target'} end\n"
                       "function CreateVector() return {className = 'Vector2D', by = 'target'} end\n"
                       "function CreateColor() return {className = 'Color', by = 'target'} end\n");
        from_ = source_->GetThread();
        // Both calls go through the loaded scripts, so CopyValues below moves values between two
        // separate coroutines and not within one stack.
        to_ = target_->GetThread();
    }

    // Runs `code` on the source coroutine; its results stay on the stack.
    void PushFromScript(const std::string& code) {
        // ASSERT_* in a helper returns only from the helper, so a case whose code fails to load or
        // run still goes on to call CopyValues; the failure message is the error string left on
        // the source stack.
        ASSERT_EQ(luaL_loadstring(from_, code.c_str()), 0) << code;
        ASSERT_EQ(lua_pcall(from_, 0, LUA_MULTRET, 0), 0) << lua_tostring(from_, -1);
    }
    // Reads `key` from the table at `index` on the target stack. With a negative index,
    // lua_getfield runs before anything is pushed, so -1 still names the table. Numbers count as
    // strings for lua_isstring, so 3 reads back as "3" and 0.5 as "0.5". The in-place number
    // conversion by lua_tostring touches only the pushed copy, which is popped. Absent or
    // non-string, non-number fields read as "nil".
    std::string Field(int index, const char* key) {
        lua_getfield(to_, index, key);
        std::string value = lua_isstring(to_, -1) ? lua_tostring(to_, -1) : "nil";
        lua_pop(to_, 1);
        return value;
    }

    LuaScript* source_ = nullptr;
    LuaScript* target_ = nullptr;
    lua_State* from_ = nullptr;
    lua_State* to_ = nullptr;
    Token token_;
};

// Each case starts from two empty stacks, pushes onto the source, and calls CopyValues(from_, to_,
// skip, count). The return value must equal `expected`, the target height must equal it too, and
// the source height must not change. The case names and numbers, not a formula, fix how skip and
// count pick positions.
TEST_F(CopyValuesTest, CopyRulesTable) {
    struct Case {
        const char* name;
        std::function<void()> push;  // onto the source stack
        int skip;
        int count;
        // Because the target starts empty, this is both the return value of CopyValues and the
        // target's stack height afterwards.
        int expected;
        std::function<void()> check;  // the copies are the top `expected` values of the target
    };
    const Case cases[] = {
        {"plain values, positions 1..count", [&] { PushFromScript("return 1.5, 'a\\0b', true, nil"); }, 0, 4, 4,
         [&] {
             // The four copies keep their order, so the first pushed value sits at -4 and the nil
             // at -1.
             EXPECT_EQ(lua_tonumber(to_, -4), 1.5);
             size_t size = 0;
             lua_tolstring(to_, -3, &size);
             EXPECT_EQ(size, 3u);  // the whole string, zero byte included
             EXPECT_TRUE(lua_toboolean(to_, -2));
             EXPECT_TRUE(lua_isnil(to_, -1));
         }},
        {"skip with a stack of two copies nothing", [&] { PushFromScript("return 'f', 2"); }, 1, 0, 0, nullptr},
        {"skip 1 copies from position 3", [&] { PushFromScript("return 'f', 2, 'x', 'y'"); }, 1, 0, 2,
         [&] {
             EXPECT_STREQ(lua_tostring(to_, -2), "x");
             EXPECT_STREQ(lua_tostring(to_, -1), "y");
         }},
        {"a count below the stack size takes the last values", [&] { PushFromScript("return 1, 2, 3, 4"); }, 0, 2, 2,
         [&] {
             EXPECT_EQ(lua_tonumber(to_, -2), 3);
             EXPECT_EQ(lua_tonumber(to_, -1), 4);
         }},
        {"a count above the stack size takes what is there", [&] { PushFromScript("return 1, 2"); }, 0, 5, 2,
         [&] { EXPECT_EQ(lua_tonumber(to_, -1), 2); }},
        {"count 0 copies nothing", [&] { PushFromScript("return 1, 2"); }, 0, 0, 0, nullptr},
        {"a negative skip starts at position 1 at the earliest", [&] { PushFromScript("return 1, 2"); }, -9, 0, 2,
         nullptr},
        {"Point2D through CreatePoint", [&] { PushFromScript("local p = CreatePoint(); p.X = 3; p.Y = -4; return p"); },
         0, 1, 1,
         [&] {
             // A "by" of "target" shows that the copy came from the target's CreatePoint and not
             // from the source table. X and Y are copied as numbers and read back through the
             // string conversion in Field.
             EXPECT_EQ(Field(-1, "by"), "target");
             EXPECT_EQ(Field(-1, "className"), "Point2D");
             EXPECT_EQ(Field(-1, "X"), "3");
             EXPECT_EQ(Field(-1, "Y"), "-4");
         }},
        {"Vector2D through CreateVector", [&] { PushFromScript("return {className = 'Vector2D', X = 1, Y = 2}"); }, 0,
         1, 1,
         [&] {
             // The source table has no "by" field, so its class name alone must have selected the
             // target's CreateVector.
             EXPECT_EQ(Field(-1, "by"), "target");
             EXPECT_EQ(Field(-1, "className"), "Vector2D");
             EXPECT_EQ(Field(-1, "Y"), "2");
         }},
        {"Color through CreateColor with all four components",
         [&] { PushFromScript("return {className = 'Color', R = 1, G = 0.5, B = 0, A = 0.25}"); }, 0, 1, 1,
         [&] {
             EXPECT_EQ(Field(-1, "by"), "target");
             EXPECT_EQ(Field(-1, "R"), "1");
             EXPECT_EQ(Field(-1, "G"), "0.5");
             EXPECT_EQ(Field(-1, "B"), "0");
             EXPECT_EQ(Field(-1, "A"), "0.25");
         }},
        {"unnamed and unknown tables are neither copied nor counted",
         [&] { PushFromScript("return {X = 1}, 7, {className = 'Other'}, {className = 5}"); }, 0, 4, 1,
         [&] { EXPECT_EQ(lua_tonumber(to_, -1), 7); }},
        {"functions and coroutines are not copied",
         [&] { PushFromScript("return print, coroutine.create(function() end), 'kept'"); }, 0, 3, 1,
         [&] { EXPECT_STREQ(lua_tostring(to_, -1), "kept"); }},
        {"light userdata passes as it is", [&] { lua_pushlightuserdata(from_, &token_); }, 0, 1, 1,
         [&] { EXPECT_EQ(lua_touserdata(to_, -1), &token_); }},
        {"an engine object is pushed again", [&] { token_.PushToScript(from_); }, 0, 1, 1,
         [&] { EXPECT_EQ(Script::ToObject<Token>(to_, -1, "TestToken"), &token_); }},
        {"a userdata holding null is not copied", [&] { Core::PushUserdata(from_, nullptr, "TestToken"); }, 0, 1, 0,
         nullptr},
        {"a userdata of no engine class is not copied", [&] { PushFromScript("return newproxy(true)"); }, 0, 1, 0,
         nullptr},
        {"a copy owned by its value gets a copy of its own",
         [&] {
             // `value` is destroyed when this lambda returns, yet the check later reads id 42. The
             // object the pushed userdata refers to must therefore outlive this local.
             Token value;
             value.id = 42;
             Script::PushCopy(from_, value, "TestToken");
         },
         0, 1, 1,
         [&] {
             Token* copy = Script::ToObject<Token>(to_, -1, "TestToken");
             ASSERT_NE(copy, nullptr);
             EXPECT_EQ(copy->id, 42);
             // The target's object must be a different Token from the source's, and the target
             // must own it.
             EXPECT_NE(copy, Script::ToObject<Token>(from_, -1, "TestToken"));
             EXPECT_TRUE(Script::OwnsCopy(to_, -1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing both stacks keeps earlier cases from leaking values, so the target height
        // measures only this case's copies.
        lua_settop(from_, 0);
        lua_settop(to_, 0);
        c.push();
        // Recorded so the check after the call can confirm that copying consumed nothing from the
        // source stack.
        int sourceTop = lua_gettop(from_);
        EXPECT_EQ(LuaScript::CopyValues(from_, to_, c.skip, c.count), c.expected);
        EXPECT_EQ(lua_gettop(to_), c.expected);
        EXPECT_EQ(lua_gettop(from_), sourceTop);
        if (c.check) c.check();
    }
    lua_settop(from_, 0);
    lua_settop(to_, 0);
}

// The target's CreatePoint raises an error and its CreateColor returns 5 instead of a table.
// Neither class table is copied or counted, but the plain 'after' behind them still is. A bad
// constructor costs one value and does not abort the copy.
TEST_F(CopyValuesTest, AFailingConstructorSkipsTheValue) {
    ASSERT_EQ(luaL_dostring(to_, "function CreatePoint() error('nope') end function CreateColor() return 5 end"), 0);
    PushFromScript("return CreatePoint(), {className = 'Color'}, 'after'");
    EXPECT_EQ(LuaScript::CopyValues(from_, to_, 0, 3), 1);
    EXPECT_STREQ(lua_tostring(to_, -1), "after");
}

// ---------------------------------------------------------------- conversions

using ConversionTest = ScriptTest;

// Runs `function` in protected mode on a coroutine holding `code`'s results.
struct Protected {
    // Pushes `function`, runs `code` unprotected so its results land above it, then pcalls
    // `function` with those results as arguments. For example, "return {X = 1}" gives top 2 and
    // one argument. The return is -1 if `code` does not compile, otherwise the pcall status.
    // `error` is filled only on failure and only when non-null.
    static int Run(lua_State* state, lua_CFunction function, const std::string& code, std::string* error) {
        lua_settop(state, 0);
        lua_pushcfunction(state, function);
        if (luaL_loadstring(state, code.c_str()) != 0) return -1;
        lua_call(state, 0, LUA_MULTRET);
        int status = lua_pcall(state, lua_gettop(state) - 1, LUA_MULTRET, 0);
        if (status != 0 && error) *error = lua_tostring(state, -1);
        return status;
    }
};

// Plain C functions cannot capture state, so the readers report through these globals.
Math::Vector2D g_read;
float g_color[4];

// Index 1 is the first argument that Protected::Run passed in.
int ReadPointAt1(lua_State* state) {
    g_read = LuaScript::ReadPoint2D(state, 1);
    return 0;
}
int ReadVectorAt1(lua_State* state) {
    g_read = LuaScript::ReadVector2D(state, 1);
    return 0;
}
int ReadColorAt1(lua_State* state) {
    LuaScript::ReadColor(state, 1, g_color);
    return 0;
}

TEST_F(ConversionTest, ReadersTakeTablesAndReadAnythingElseAsDefaults) {
    // Its stack is reset on each Protected::Run.
    lua_State* thread = Load("reader.lua", "")->GetThread();
    struct Case {
        const char* code;
        float x, y;
    };
    const Case cases[] = {
        {"return {X = 1.5, Y = -2}", 1.5f, -2.0f},
        {"return 3", 0, 0},
        {"return 'text'", 0, 0},
        {"return nil", 0, 0},
        {"return", 0, 0},  // past the top
        {"local p = CreateVector(); p.X = 4; p.Y = 5; return p", 4, 5},
    };
    for (const Case& c : cases) {
        for (lua_CFunction reader : {&ReadPointAt1, &ReadVectorAt1}) {
            // The 99 sentinel shows that a reader wrote (0, 0) itself and did not leave the old
            // value.
            g_read = Math::Vector2D(99, 99);
            ASSERT_EQ(Protected::Run(thread, reader, c.code, nullptr), 0) << c.code;
            EXPECT_EQ(g_read.x, c.x) << c.code;
            EXPECT_EQ(g_read.y, c.y) << c.code;
        }
    }

    std::string error;
    // Unlike a non-table, a table with a missing component is an argument error that names the
    // field.
    EXPECT_NE(Protected::Run(thread, &ReadPointAt1, "return {X = 1}", &error), 0);
    EXPECT_NE(error.find("bad argument #1"), std::string::npos) << error;
    EXPECT_NE(error.find("'Y'"), std::string::npos) << error;

    // A non-table colour reads as 0, 0, 0 with alpha 1.
    ASSERT_EQ(Protected::Run(thread, &ReadColorAt1, "return 'red'", nullptr), 0);
    EXPECT_EQ(g_color[0], 0.0f);
    EXPECT_EQ(g_color[1], 0.0f);
    EXPECT_EQ(g_color[2], 0.0f);
    EXPECT_EQ(g_color[3], 1.0f);
    // An explicit A of 0 overrides the default alpha of 1.
    ASSERT_EQ(Protected::Run(thread, &ReadColorAt1, "return {R = 0.25, G = 0.5, B = 0.75, A = 0}", nullptr), 0);
    EXPECT_EQ(g_color[0], 0.25f);
    EXPECT_EQ(g_color[2], 0.75f);
    EXPECT_EQ(g_color[3], 0.0f);
    // A table without A fails, although a non-table gets alpha 1.
    EXPECT_NE(Protected::Run(thread, &ReadColorAt1, "return {R = 1, G = 1, B = 1}", &error), 0);
}

int PushBoth(lua_State* state) {
    // With the 1 at index 1, the point lands at 2, the vector at 3 and the colour at 4. The
    // returned indices can then be told apart from a constant 1.
    lua_pushnumber(state, 1);  // something below, so the index is not simply 1
    int point = LuaScript::PushPoint2D(state, 1.5f, 2.5f);
    int vector = LuaScript::PushVector2D(state, -3.0f, 4.0f);
    int color = LuaScript::PushColor(state, 0.1f, 0.2f, 0.3f, 0.4f);
    lua_pushinteger(state, point);
    lua_pushinteger(state, vector);
    lua_pushinteger(state, color);
    // Seven values are on the stack, and returning 6 drops the leading 1. Run then receives the
    // point, vector, colour and their three indices.
    return 6;
}

TEST_F(ConversionTest, PushersReturnTheIndexOfTheConstructorsTable) {
    LuaScript* script = Load("pushers.lua",
                             "function Run(f)\n"
                             "  p, v, c, ip, iv, ic = f()\n"
                             "end\n");
    lua_State* thread = script->GetThread();
    lua_pushcfunction(thread, &PushBoth);
    lua_setglobal(thread, "pushBoth");
    ASSERT_EQ(luaL_dostring(thread, "Run(pushBoth)"), 0) << lua_tostring(thread, -1);
    EXPECT_EQ(Number(script, "ip"), 2);
    EXPECT_EQ(Number(script, "iv"), 3);
    EXPECT_EQ(Number(script, "ic"), 4);
    ASSERT_EQ(luaL_dostring(thread,
                            "ok = p.className == 'Point2D' and p.X == 1.5 and p.Y == 2.5 and "
                            "v.className == 'Vector2D' and v.X == -3 and v.Y == 4 and "
                            "c.className == 'Color' and math.abs(c.R - 0.1) < 1e-6 and math.abs(c.A - 0.4) < 1e-6"),
              0);
    EXPECT_TRUE(Truth(script, "ok"));

    // Without a constructor the push is a script error.
    ASSERT_EQ(luaL_dostring(thread, "CreatePoint = 5"), 0);
    std::string error;
    // "return" passes no arguments. The error comes from PushPoint2D finding CreatePoint to be 5,
    // and pcall catches it.
    EXPECT_NE(Protected::Run(thread, &PushBoth, "return", &error), 0);
    EXPECT_NE(error.find("CreatePoint"), std::string::npos) << error;
}

}  // namespace
