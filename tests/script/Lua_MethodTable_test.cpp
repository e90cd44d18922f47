/*
 * Tests Script::MethodTable, which registers C++ classes with Lua by name: each table lists
 * methods wrapped by Script::Call or Script::Setter, optional properties, and an optional resolver
 * that turns a stored word into an object. SetUp makes a fresh lua_State and calls RegisterAll
 * before a test pushes objects with Core::PushUserdata or Script::PushCopy. The tests then run Lua
 * chunks and check what reached the C++ objects, the exact error text for wrong receivers and
 * arguments, how owned copies are finalised, and how tables are found.
 */
#include "Lua_MethodTable.h"

#include <gtest/gtest.h>

#include "Lua_Arguments.h"

#include <map>
#include <string>

namespace {

// A class served by one free and one member function.
struct Counter {
    // Starting at -1 lets a test tell a call that saw zero arguments from no call at all.
    int value = 0;
    int lastArgumentCount = -1;

    virtual ~Counter() = default;
    // Pushes a pointer to this object, not a copy, under the name kCounterTable registers, so
    // script calls change this very counter.
    virtual void PushToScript(lua_State* state) { Core::PushUserdata(state, this, "TestCounter"); }

    // counter:Add(n): adds n, returns the new value.
    int Add(lua_State* state) {
        // The receiver is gone from the stack before this runs, so only the script's arguments are
        // counted: counter:Add(3) gives 1.
        lastArgumentCount = lua_gettop(state);
        // With no argument nothing is added and no value is returned to the script.
        if (lastArgumentCount < 1) return 0;
        value += static_cast<int>(luaL_checkinteger(state, 1));
        lua_pushinteger(state, value);
        return 1;
    }
};

// A free function serving a method receives the object by reference; counter:GetValue() leaves a
// stack top of 0 here.
int GetValue(Counter& counter, lua_State* state) {
    counter.lastArgumentCount = lua_gettop(state);
    lua_pushinteger(state, counter.value);
    return 1;
}

// counter:Take(other): adds the other counter's value (a userdata argument).
int Take(Counter& counter, lua_State* state) {
    if (lua_gettop(state) < 1) return 0;
    // CheckObject raises a Lua error rather than returning when argument 1 is not a live
    // TestCounter, so other is never null on the next line.
    Counter* other = Script::CheckObject<Counter>(state, 1, "TestCounter");
    counter.value += other->value;
    return 0;
}

// Each entry pairs the name scripts call with a wrapper; Call accepts a member function as well as
// a free function taking the object first.
const Script::Method kCounterMethods[] = {
    {"Add", Script::Call<&Counter::Add>},
    {"GetValue", Script::Call<&GetValue>},
    {"Take", Script::Call<&Take>},
};
// Defined at namespace scope so SetUp's RegisterAll registers it with each new state, and Find can
// look it up by this name.
const Script::MethodTable<Counter> kCounterTable("TestCounter", kCounterMethods);

// A record with properties of every accessor type and one method.
struct Record {
    float width = 1.5f;
    uint8_t column = 0;
    bool active = false;
    int32_t index = 0;
    float hidden = 0.0f;
    // Counts live Records so the copy tests can see how many PushCopy made and how many its
    // finaliser destroyed.
    static int live;

    Record() { ++live; }
    // The copy counts itself in live like any other Record.
    Record(const Record& other) : width(other.width), column(other.column), active(other.active), index(other.index) {
        ++live;
    }
    ~Record() { --live; }
};
int Record::live = 0;

int Area(Record& record, lua_State* state) {
    // Twice the width: with the default 1.5 the script gets 3.
    lua_pushnumber(state, record.width * 2);
    return 1;
}

int SetHidden(Record& record, lua_State* state) {
    // A property setter reads its value at stack index 3, after the receiver and the key; r.hidden
    // = 4 stores 4 * 10 = 40.
    record.hidden = static_cast<float>(luaL_checknumber(state, 3)) * 10;
    return 0;
}
int GetHidden(Record& record, lua_State* state) {
    lua_pushnumber(state, record.hidden);
    return 1;
}

const Script::Method kRecordMethods[] = {{"Area", Script::Call<&Area>}};
// Field exposes a member for reads and writes, converting by the member's type; CustomProperty
// sends writes to its first function and reads to its second.
const Script::Property kRecordProperties[] = {
    Script::Field<&Record::width>("width"),
    Script::Field<&Record::column>("column"),
    Script::Field<&Record::active>("active"),
    Script::Field<&Record::index>("index"),
    Script::CustomProperty<&SetHidden, &GetHidden>("hidden"),
};
// Passing properties as a third argument makes the table answer field names as well as method
// names.
const Script::MethodTable<Record> kRecordTable("TestRecord", kRecordMethods, kRecordProperties);

// Settings served by Script::Setter, one per argument type. The base holds
// a setter the derived class inherits (its table names the derived class).
struct SettingsBase {
    float scale = 0.0f;
    virtual ~SettingsBase() = default;
    // Defined on the base, so the Setter entry for it names Settings as its class.
    void SetScale(float value) { scale = value; }
};
struct Settings : SettingsBase {
    int32_t count = 0;
    bool visible = false;
    std::string name = "unset";
    void SetCount(int32_t value) { count = value; }
    void SetVisible(bool value) { visible = value; }
    // A result is ignored.
    bool SetName(const std::string& value) {
        name = value;
        return true;
    }
};

// Each Setter reads argument 1 as the parameter type of the function it wraps and calls it;
// SetName's bool result is dropped.
const Script::Method kSettingsMethods[] = {
    {"SetScale", Script::Setter<&Settings::SetScale, Settings>},
    {"SetCount", Script::Setter<&Settings::SetCount>},
    {"SetVisible", Script::Setter<&Settings::SetVisible>},
    {"SetName", Script::Setter<&Settings::SetName>},
};
const Script::MethodTable<Settings> kSettingsTable("TestSettings", kSettingsMethods);

// Objects scripts name by a number: the table's resolver finds them in a
// registry that forgets an object once it is gone.
struct Named : Core::Object {
    int value = 0;
};
// Maps words to live objects; erasing an entry is how a test makes an object gone.
std::map<uintptr_t, Named*> g_named;

// The pushed userdata holds a word, not a pointer; the lookup gives nullptr once the entry is
// erased, and the table then treats the value as holding no object.
void* ResolveNamed(void* word) {
    auto it = g_named.find(reinterpret_cast<uintptr_t>(word));
    return it == g_named.end() ? nullptr : it->second;
}

int GetNamedValue(Named& named, lua_State* state) {
    lua_pushinteger(state, named.value);
    return 1;
}

const Script::Method kNamedMethods[] = {{"GetValue", Script::Call<&GetNamedValue>}};
// With a resolver as the third argument, a TestNamed value's stored word is passed through
// ResolveNamed before its object is used.
const Script::MethodTable<Named> kNamedTable("TestNamed", kNamedMethods, &ResolveNamed);

// Two arguments of different kinds, and an object argument: their errors.
struct Arguments {
    std::string seen;
};

int Two(Arguments& arguments, lua_State* state) {
    // The number is checked before the string, so a call wrong in both reports argument #1.
    const float number = Script::CheckFloat(state, 1);
    // The cast truncates toward zero: 3.5 and 'x' give "3x".
    arguments.seen = std::to_string(static_cast<int>(number)) + Script::CheckString(state, 2);
    return 0;
}

int Object(Arguments&, lua_State* state) {
    Script::CheckObject<Counter>(state, 1, "TestCounter");
    return 0;
}

int Optional(Arguments& arguments, lua_State* state) {
    // ToObjectArgument gives null for a value of another kind instead of raising, yet still raises
    // for a TestCounter userdata that holds no object, as the cases below expect.
    arguments.seen = Script::ToObjectArgument<Counter>(state, 1, "TestCounter") ? "counter" : "ignored";
    return 0;
}

const Script::Method kArgumentsMethods[] = {
    {"Two", Script::Call<&Two>},
    {"Object", Script::Call<&Object>},
    {"Optional", Script::Call<&Optional>},
};
const Script::MethodTable<Arguments> kArgumentsTable("TestArguments", kArgumentsMethods);

class MethodTableTest : public ::testing::Test {
protected:
    // A new state per test, so no globals or garbage from one test reach the next.
    void SetUp() override {
        L = luaL_newstate();
        luaL_openlibs(L);
        Script::MethodTableBase::RegisterAll(L);
    }
    void TearDown() override { lua_close(L); }

    void SetGlobalObject(const char* name, Counter& counter) {
        counter.PushToScript(L);
        lua_setglobal(L, name);
    }
    // Runs a chunk; returns "" or the error message.
    std::string Run(const std::string& code) {
        // Load and run errors both leave their message on top; popping it keeps the stack
        // balanced. A failed load short-circuits, so pcall is never reached.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, 0, 0) != 0) {
            std::string message = lua_tostring(L, -1);
            lua_pop(L, 1);
            return message;
        }
        return "";
    }
    // lua_tonumber gives 0 for a nil or non-numeric global, so a result of 0 cannot tell those
    // apart.
    double GlobalNumber(const char* name) {
        lua_getglobal(L, name);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    lua_State* L = nullptr;
};

TEST_F(MethodTableTest, MemberAndFreeFunctionsReceiveTheObjectAndArgumentsFromPositionOne) {
    Counter counter;
    counter.value = 5;
    SetGlobalObject("counter", counter);
    // Colon syntax passes the receiver first; lastArgumentCount shows it is not counted among the
    // arguments.
    EXPECT_EQ(Run("r = counter:Add(3)"), "");
    EXPECT_EQ(counter.value, 8);
    EXPECT_EQ(counter.lastArgumentCount, 1);
    EXPECT_EQ(GlobalNumber("r"), 8);
    EXPECT_EQ(Run("v = counter:GetValue()"), "");
    EXPECT_EQ(counter.lastArgumentCount, 0);
    EXPECT_EQ(GlobalNumber("v"), 8);
}

TEST_F(MethodTableTest, UserdataArgumentsOfTheRightClassAreAccepted) {
    Counter a, b;
    a.value = 1;
    b.value = 40;
    SetGlobalObject("a", a);
    SetGlobalObject("b", b);
    EXPECT_EQ(Run("a:Take(b)"), "");
    EXPECT_EQ(a.value, 41);
}

TEST_F(MethodTableTest, WrongValuesAreScriptErrorsNotCrashes) {
    Counter counter;
    Record record;
    SetGlobalObject("counter", counter);
    // A TestRecord, so calling a TestCounter method on it exercises the receiver's class check.
    Core::PushUserdata(L, &record, "TestRecord");
    lua_setglobal(L, "record");
    // The right class holding a null pointer: its error is "holds no object", not a class
    // mismatch.
    Core::PushUserdata(L, nullptr, "TestCounter");
    lua_setglobal(L, "empty");
    // A userdata with no metatable of a registered class; the expected message is the class error.
    lua_newuserdata(L, 2);  // a foreign userdata, too small for a pointer
    lua_setglobal(L, "tiny");

    struct Case {
        const char* code;
        const char* expected;
    };
    const Case cases[] = {
        {"counter.GetValue(record)", "TestCounter expected"},  // receiver of another class
        {"counter.GetValue({})", "TestCounter expected"},
        {"counter.GetValue()", "TestCounter expected"},
        {"counter.GetValue(tiny)", "TestCounter expected"},
        {"counter.GetValue(empty)", "holds no object"},
        {"counter:Take(record)", "TestCounter expected"},  // argument of another class
        {"counter:Take(newproxy(true))", "TestCounter expected"},
        {"counter:Take(empty)", "holds no object"},
        {"counter:Add('x')", "number expected"},
    };
    for (const Case& c : cases) {
        std::string message = Run(c.code);
        EXPECT_NE(message.find(c.expected), std::string::npos) << c.code << " -> " << message;
    }
    // None of the failing calls reached Add's addition or Take's, so the value is still 0.
    EXPECT_EQ(counter.value, 0);
}

// Serving functions read from position 1 with the receiver gone from the
// stack; their errors still count the arguments as the script wrote them,
// and a value that holds no object is an argument's error, not self's.
TEST_F(MethodTableTest, ArgumentErrorsNameTheArgumentTheScriptWrote) {
    Arguments arguments;
    Core::PushUserdata(L, &arguments, "TestArguments");
    lua_setglobal(L, "a");
    Counter counter;
    SetGlobalObject("counter", counter);
    Core::PushUserdata(L, nullptr, "TestCounter");
    lua_setglobal(L, "empty");
    Core::PushUserdata(L, nullptr, "TestArguments");
    lua_setglobal(L, "none");
    Core::PushUserdata(L, nullptr, "TestRecord");
    lua_setglobal(L, "gone");

    struct Case {
        const char* code;
        const char* expected;  // after the chunk's position
    };
    const Case cases[] = {
        {"a:Two('x', 'y')", "bad argument #1 to 'Two' (number expected, got string)"},
        {"a:Two(1)", "bad argument #2 to 'Two' (string expected, got no value)"},
        {"a:Two(1, {})", "bad argument #2 to 'Two' (string expected, got table)"},
        // Called with a dot, the receiver is the first argument.
        {"a.Two(a, 'x', 'y')", "bad argument #2 to 'Two' (number expected, got string)"},
        {"a:Object(empty)", "bad argument #1 to 'Object' (TestCounter holds no object)"},
        {"a:Object({})", "bad argument #1 to 'Object' (TestCounter expected, got table)"},
        {"a:Optional(empty)", "bad argument #1 to 'Optional' (TestCounter holds no object)"},
        {"counter:Take(empty)", "bad argument #1 to 'Take' (TestCounter holds no object)"},
        // The receiver itself.
        {"none:Two(1, 'y')", "calling 'Two' on bad self (TestArguments holds no object)"},
        // A class with properties finds its methods the same way.
        {"gone:Area()", "calling 'Area' on bad self (TestRecord holds no object)"},
        {"a.Two(counter, 1, 'y')", "bad argument #1 to 'Two' (TestArguments expected, got userdata)"},
    };
    for (const Case& c : cases) {
        const std::string message = Run(c.code);
        // Errors from a loaded string carry its chunk name and line, e.g. [string "a:Two(1)"]:1:,
        // so each message is compared whole.
        const std::string prefix = "[string \"" + std::string(c.code) + "\"]:1: ";
        EXPECT_EQ(message, prefix + c.expected) << c.code;
    }
    // Every case above raised before Two or Optional assigned anything, so seen is still empty.
    EXPECT_EQ(arguments.seen, "");
    EXPECT_EQ(Run("a:Optional(7)"), "");
    EXPECT_EQ(arguments.seen, "ignored") << "a value of another kind is no error";
    EXPECT_EQ(Run("a:Optional(counter)"), "");
    EXPECT_EQ(arguments.seen, "counter");
    EXPECT_EQ(Run("a:Two(3.5, 'x')"), "");
    EXPECT_EQ(arguments.seen, "3x");
}

TEST_F(MethodTableTest, PropertiesReadAndWriteTheirFields) {
    Record record;
    Core::PushUserdata(L, &record, "TestRecord");
    lua_setglobal(L, "r");

    EXPECT_EQ(Run("w = r.width; a = r:Area(); h = r.hidden; n = r.nothing"), "");
    EXPECT_EQ(GlobalNumber("w"), 1.5);
    EXPECT_EQ(GlobalNumber("a"), 3.0);
    lua_getglobal(L, "n");
    EXPECT_TRUE(lua_isnil(L, -1));
    lua_pop(L, 1);

    // index = -7.9 is stored as -7, truncated toward zero, and active = 0 is true because 0 is
    // true in Lua.
    EXPECT_EQ(Run("r.width = 2.25; r.active = 0; r.index = -7.9; r.hidden = 4"), "");
    EXPECT_EQ(record.width, 2.25f);
    EXPECT_TRUE(record.active);  // only nil and false are false
    EXPECT_EQ(record.index, -7);
    EXPECT_EQ(record.hidden, 40.0f);
    EXPECT_EQ(Run("r.active = nil"), "");
    EXPECT_FALSE(record.active);

    struct ByteCase {
        const char* value;
        int expected;
    };
    // A byte field wraps modulo 256: 300.7 truncates to 300 and 300 - 256 = 44; -1.5 truncates to
    // -1, which wraps to 255; 256 wraps to 0. 1e300 and the NaN from 0/0 are expected to store 0.
    const ByteCase bytes[] = {{"300.7", 44}, {"-1.5", 255}, {"255", 255}, {"256", 0}, {"1e300", 0}, {"0/0", 0}};
    for (const ByteCase& c : bytes) {
        // Resetting to 99 before each case makes a write that silently did nothing show up.
        record.column = 99;
        EXPECT_EQ(Run(std::string("r.column = ") + c.value), "");
        EXPECT_EQ(record.column, c.expected) << c.value;
    }

    EXPECT_NE(Run("r.width = 'wide'").find("number expected"), std::string::npos);
    // Writing an unknown name is an error, although reading one (r.nothing above) gives nil.
    EXPECT_NE(Run("r.unknown = 1").find("no property 'unknown'"), std::string::npos);
}

TEST_F(MethodTableTest, CopiesLiveInTheirUserdataAndAreDestroyedOnce) {
    {
        Record original;
        original.width = 7;
        // PushCopy copy-constructs the Record inside the userdata: live is 2 while original exists
        // and 1 once the block ends.
        Script::PushCopy(L, original, "TestRecord");
        EXPECT_TRUE(Script::OwnsCopy(L, -1));
        auto* copy = Script::ToObject<Record>(L, -1, "TestRecord");
        ASSERT_NE(copy, nullptr);
        EXPECT_NE(copy, &original);
        EXPECT_EQ(copy->width, 7.0f);
        lua_setglobal(L, "copy");
    }
    // Only the copy held by the global copy is left.
    EXPECT_EQ(Record::live, 1);
    // Calling the finaliser by hand, and with a value of another class, must
    // not destroy twice or destroy the wrong object.
    Counter counter;
    SetGlobalObject("counter", counter);
    // Scripts cannot read the locked metatable: the finaliser is handed over.
    lua_getglobal(L, "copy");
    // C reads the metatable directly and stores its finaliser as a global so a script can call it.
    lua_getmetatable(L, -1);
    lua_getfield(L, -1, "__gc");
    lua_setglobal(L, "gc");
    lua_pop(L, 2);
    // gc(counter) passes a value of another class and must do nothing; the first gc(copy) destroys
    // the copy and the second must find it already destroyed.
    EXPECT_EQ(Run("gc(counter); gc(copy); gc(copy)"), "");
    EXPECT_EQ(Record::live, 0);
    // The userdata outlives its destroyed copy and is reported as holding no object.
    EXPECT_NE(Run("return copy.width").find("holds no object"), std::string::npos);
    EXPECT_EQ(Run("copy = nil; collectgarbage()"), "");
    // Collecting the userdata runs the finaliser again; live stays 0, so the copy is not destroyed
    // twice.
    EXPECT_EQ(Record::live, 0);

    Record another;
    Script::PushCopy(L, another, "TestRecord");
    lua_pop(L, 1);
    // another plus the popped but uncollected copy make 2; a full collection finalises the copy,
    // leaving 1.
    EXPECT_EQ(Record::live, 2);
    lua_gc(L, LUA_GCCOLLECT, 0);
    EXPECT_EQ(Record::live, 1);
}

TEST_F(MethodTableTest, TablesAreFoundByNameAndByValue) {
    const Script::MethodTableBase* counterTable = Script::MethodTableBase::Find("TestCounter");
    ASSERT_EQ(counterTable, &kCounterTable);
    // Three entries: Add, GetValue and Take.
    EXPECT_EQ(counterTable->GetMethodCount(), 3u);
    EXPECT_EQ(Script::MethodTableBase::Find("NoSuchClass"), nullptr);

    Counter counter;
    counter.PushToScript(L);
    // Of finds the table from a value's metatable; a plain table has none of a registered class,
    // so it gives nullptr.
    EXPECT_EQ(Script::MethodTableBase::Of(L, -1), &kCounterTable);
    EXPECT_FALSE(Script::OwnsCopy(L, -1));
    lua_newtable(L);
    EXPECT_EQ(Script::MethodTableBase::Of(L, -1), nullptr);
    lua_pop(L, 2);
}

TEST_F(MethodTableTest, PushAgainCopiesOwnedCopiesAndRepushesBorrowedObjects) {
    Counter counter;
    // false pushes the same pointer again, so ToObject returns &counter; true makes a new owned
    // copy, as the Record case checks.
    ASSERT_TRUE(kCounterTable.PushAgain(L, &counter, false));
    EXPECT_EQ(Script::ToObject<Counter>(L, -1, "TestCounter"), &counter);

    Record record;
    record.index = 12;
    ASSERT_TRUE(kRecordTable.PushAgain(L, &record, true));
    auto* copy = Script::ToObject<Record>(L, -1, "TestRecord");
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &record);
    EXPECT_EQ(copy->index, 12);
    EXPECT_TRUE(Script::OwnsCopy(L, -1));
    lua_pop(L, 2);
}

TEST_F(MethodTableTest, ResolvedWordsNameTheirObjectUntilItIsGone) {
    Named named;
    named.value = 7;
    // The word 42 names the object only while g_named lists it.
    g_named[42] = &named;
    Core::PushUserdata(L, reinterpret_cast<void*>(uintptr_t{42}), "TestNamed");
    lua_setglobal(L, "named");
    EXPECT_EQ(Run("v = named:GetValue()"), "");
    EXPECT_EQ(GlobalNumber("v"), 7);
    lua_getglobal(L, "named");
    EXPECT_EQ(Script::ToObject<Named>(L, -1, "TestNamed"), &named);
    // Named derives from Core::Object, so ToCoreObject also reaches it through the resolver.
    EXPECT_EQ(Script::ToCoreObject(L, -1), &named);

    g_named.erase(42);
    // Erasing the entry makes the same userdata resolve to nothing, with no change on the Lua
    // side.
    EXPECT_EQ(Script::ToObject<Named>(L, -1, "TestNamed"), nullptr);
    EXPECT_EQ(Script::ToCoreObject(L, -1), nullptr);
    lua_pop(L, 1);
    EXPECT_NE(Run("named:GetValue()").find("holds no object"), std::string::npos);

    // Only engine objects are Core::Objects: not a counter, not a record copy.
    Counter counter;
    counter.PushToScript(L);
    EXPECT_EQ(Script::ToCoreObject(L, -1), nullptr);
    // A temporary Record is copied into the userdata; ToCoreObject gives nullptr for it, as for
    // the Counter.
    Script::PushCopy(L, Record(), "TestRecord");
    EXPECT_EQ(Script::ToCoreObject(L, -1), nullptr);
    lua_pop(L, 2);
}

}  // namespace

// A setter reads its one argument as its parameter type; called without
// one it changes nothing; a value of the wrong type is a script error.
TEST_F(MethodTableTest, SettersReadTheirArgumentAsTheirParameterType) {
    Settings settings;
    Core::PushUserdata(L, &settings, "TestSettings");
    lua_setglobal(L, "settings");

    // One chunk sets all four: -7.9 becomes -7, and the number 12 is read as the string "12".
    EXPECT_EQ(Run("settings:SetScale(2.5) settings:SetCount(-7.9) settings:SetVisible(0) settings:SetName(12)"), "");
    EXPECT_EQ(settings.scale, 2.5f);
    EXPECT_EQ(settings.count, -7);  // truncated toward zero
    EXPECT_TRUE(settings.visible);  // only nil and false are false
    EXPECT_EQ(settings.name, "12");
    // 4294967297 is 2^32 + 1, so a 32-bit wrap gives 1; the embedded zero byte survives because
    // the string is read with its length.
    EXPECT_EQ(Run("settings:SetCount(4294967297) settings:SetName('a\\0b')"), "");
    EXPECT_EQ(settings.count, 1);  // wrapped modulo 2^32
    EXPECT_EQ(settings.name, std::string("a\0b", 3));

    // Calls with no argument must leave every field as the previous chunks set it.
    EXPECT_EQ(Run("settings:SetScale() settings:SetCount() settings:SetVisible() settings:SetName()"), "");
    EXPECT_EQ(settings.scale, 2.5f);
    EXPECT_EQ(settings.count, 1);
    EXPECT_TRUE(settings.visible);
    EXPECT_EQ(settings.name, std::string("a\0b", 3));
    EXPECT_EQ(Run("settings:SetVisible(nil)"), "");
    EXPECT_FALSE(settings.visible);

    // Each call raises a type error; the checks after the loop show no field changed.
    for (const char* code : {"settings:SetScale('x')", "settings:SetCount({})", "settings:SetName({})"}) {
        const std::string message = Run(code);
        EXPECT_NE(message.find("expected"), std::string::npos) << code << " -> " << message;
    }
    EXPECT_EQ(settings.scale, 2.5f);
    EXPECT_EQ(settings.count, 1);
}
