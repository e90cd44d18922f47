// Game object records: sizes, saved-game round trips, replicas fed by
// creation and sync records (complete or cut short), the script names a
// record may start, and the script-value block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Collision_DynamicObject.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "Orvane_GameObject_Script.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "PAL_System.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

using Bytes = std::vector<uint8_t>;

// The helpers build a client-side replica from a creation record, then feed it sync records, whole
// or cut short.
class RecordsTest : public ft::FrameworkTest {
protected:
    // A replica as a client makes one: created from the source's creation
    // record, in a network game where this side is not the server.
    Core::Ref<GameObject> Replicate(GameObject& source) {
        // These flags make the load below behave as a client's load in a network game.
        Network().networkGame = true;
        Network().server = false;
        Core::MemoryFile creation;
        source.NetworkSave(creation);
        Core::Ref<GameObject> replica = new GameObject();
        Core::MemoryFile in(creation.GetData(), creation.GetSize());
        replica->NetworkLoad(in);
        EXPECT_FALSE(in.HasFailed());
        return replica;
    }
    static Bytes Sync(GameObject& source) {
        Core::MemoryFile out;
        source.NetworkSyncSend(out);
        return out.Bytes();
    }
    // Only the first size bytes are offered, so callers can pass a shorter size to cut a record;
    // the result is true when the read did not fail.
    static bool Receive(GameObject& replica, const Bytes& bytes, std::size_t size) {
        Core::MemoryFile in(bytes.data(), size);
        replica.NetworkSyncReceive(in);
        return !in.HasFailed();
    }
};

// A record's size is measured by writing it into a fresh memory file.
std::size_t SizeOf(const std::function<void(Core::File&)>& write) {
    Core::MemoryFile file;
    write(file);
    return file.GetSize();
}

}  // namespace

// A saved record is 94 bytes plus the lengths of the name and the script name: 94 + 1 for "a"
// gives 95. A creation record is 77 plus the same lengths. A sync record is 51 plus the name's
// length, plus 4 and the script name's length for the hooked object.
TEST_F(RecordsTest, RecordSizes) {
    Core::Ref<GameObject> a = new GameObject();
    a->SetName("a");
    Core::Ref<GameObject> scripted = HookedObject("crate", "s.lua", "x = 1");
    const std::size_t n = 5;  // "crate"
    const std::size_t s = 5;  // "s.lua"
    struct Case {
        const char* why;
        std::size_t size;
        std::size_t expected;
    };
    const Case cases[] = {
        {"saved, fresh object \"a\"", SizeOf([&](Core::File& f) { a->Save(f); }), 95},
        {"saved, with a script name", SizeOf([&](Core::File& f) { scripted->Save(f); }), 94 + n + s},
        {"creation, no network id", SizeOf([&](Core::File& f) { scripted->NetworkSave(f); }), 77 + n + s},
        {"sync, no script", SizeOf([&](Core::File& f) { a->NetworkSyncSend(f); }), 51 + 1},
        {"sync, hooks and script", SizeOf([&](Core::File& f) { scripted->NetworkSyncSend(f); }), 51 + n + 4 + s},
    };
    for (const Case& c : cases) EXPECT_EQ(c.size, c.expected) << c.why;
    // A network id adds 8 bytes to the creation record: 77 becomes 85.
    scripted->SetNetworkId(new NetObjectID(2, 40));
    EXPECT_EQ(SizeOf([&](Core::File& f) { scripted->NetworkSave(f); }), 85 + n + s) << "creation with a network id";
}

TEST_F(RecordsTest, SavedRecordRoundTripsThroughTheRegistry) {
    // A collision layer is added first, so that AddCollision below, given 0, succeeds.
    Collision().AddLayer();
    // The saved id lies above the counter of the loading game (which resets
    // it after a load).
    GameObject::SetObjectIdCounter(40);
    Core::Ref<GameObject> source = new GameObject();
    source->SetName("lever");
    source->SetPositionXY(12.5f, -3);
    source->SetCenter({1, 2});
    source->SetRotationAngle(30);
    source->SetScale(2, 0.5f);
    source->SetOpacity(0.25f);
    source->SetModulationColor(0.1f, 0.2f, 0.3f, 0.4f);
    source->SetVisible(false);
    source->SetLifeTime(9);
    source->SetZOrder(-2);
    // Ticking for 0.5 s sets the age, which the load must bring back.
    source->Tick(0.5f);
    ASSERT_TRUE(source->AddCollision(new Collision2D::DynamicObject(), 0));

    Core::MemoryFile saved;
    source->Save(saved);
    // Resetting the counter plays the part of the loading game; Load must then lift the counter
    // above the loaded id 40.
    GameObject::ResetObjectIdCounter();
    // The object is made by class name through the registry, the same path a load takes.
    auto* loaded = dynamic_cast<GameObject*>(Core::ClassRegistry::Create("Orvane::GameObject"));
    Core::Ref<GameObject> keep = loaded;
    Core::MemoryFile in(saved.GetData(), saved.GetSize());
    loaded->Load(in);
    ASSERT_FALSE(in.HasFailed());
    Core::MemoryFile again;
    loaded->Save(again);
    // Saving the loaded object again must give the same bytes, so every saved field came back.
    EXPECT_EQ(again.Bytes(), saved.Bytes());
    EXPECT_EQ(loaded->GetID(), source->GetID());
    EXPECT_FALSE(loaded->GetVisible());
    EXPECT_EQ(loaded->GetAge(), 0.5f);
    EXPECT_EQ(loaded->GetID(), 40u);
    EXPECT_EQ(Core::Ref<GameObject>(new GameObject())->GetID(), 41u) << "new objects take ids above loaded ones";

    // The loaded object owns the collision object its id names.
    ASSERT_NE(loaded->GetCollisionObject(), nullptr);
    EXPECT_EQ(loaded->GetCollisionObject()->GetUserId(), loaded->GetHandle());
}

TEST_F(RecordsTest, MountsComeBackAsObjects) {
    Core::Ref<GameObject> support = new GameObject();
    Core::Ref<GameObject> mount = new GameObject();
    support->SetName("support");
    mount->SetName("mount");
    ASSERT_TRUE(support->Mount(mount.Get()));

    Core::MemoryFile saved;
    // WriteObject writes the support together with its mount, so one ReadObject brings both back.
    saved.WriteObject(support.Get());
    Core::MemoryFile in(saved.GetData(), saved.GetSize());
    Core::Ref<GameObject> loadedSupport = dynamic_cast<GameObject*>(in.ReadObject());
    ASSERT_TRUE(loadedSupport);
    ASSERT_FALSE(in.HasFailed());
    GameObject* loadedMount = loadedSupport->GetMount(0);
    ASSERT_NE(loadedMount, nullptr);
    EXPECT_EQ(loadedMount->GetName(), "mount");
    EXPECT_EQ(loadedMount->GetMountSupport(), loadedSupport.Get());
    // Moving the loaded support moves its mount, which shows the mount link was rebuilt and not
    // only the list entry.
    loadedSupport->SetPositionXY(4, 4);
    EXPECT_EQ(loadedMount->GetPosition(), Vector2D(4, 4));
}

TEST_F(RecordsTest, ALoadedObjectIsNeitherItsOwnMountNorItsOwnSupport) {
    // The object's saved form: its stream header (presence byte, class name,
    // id 1), then its record, whose links start after position, centre and
    // rotation. A back reference to id 1 names the object itself.
    Core::Ref<GameObject> object = new GameObject();
    object->SetName("loop");
    Core::MemoryFile saved;
    saved.WriteObject(object.Get());
    const Bytes bytes = saved.Bytes();
    // The class name's 18 characters behind a 4-byte length give a header of 1 + 4 + 18 + 4 = 27
    // bytes, so the links start at byte 47.
    const std::size_t header = 1 + 4 + std::strlen("Orvane::GameObject") + 4;
    const std::size_t links = header + 20;
    // These bytes repeat the object's own header, so a reader meets a reference to object 1, the
    // object being read.
    Core::MemoryFile self;
    self.WriteUInt8(1);
    Core::WriteString(self, "Orvane::GameObject");
    self.WriteInt32(1);
    const Bytes itself = self.Bytes();
    struct Case {
        const char* why;
        Bytes record;
    };
    std::vector<Case> cases;
    {
        // mount count 1, the mount itself; no support, no layer
        Bytes record(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(links));
        const Bytes count = {1, 0, 0, 0};
        record.insert(record.end(), count.begin(), count.end());
        record.insert(record.end(), itself.begin(), itself.end());
        record.insert(record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(links + 4), bytes.end());
        cases.push_back({"listed as its own mount", record});
    }
    {
        // no mounts, the support itself, no layer
        Bytes record(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(links + 4));
        record.insert(record.end(), itself.begin(), itself.end());
        record.insert(record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(links + 5), bytes.end());
        cases.push_back({"named as its own support", record});
    }
    // Each damaged record must still be read to its last byte without failing, while both self
    // links are dropped.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Core::MemoryFile in(c.record.data(), c.record.size());
        Core::Ref<GameObject> loaded = dynamic_cast<GameObject*>(in.ReadObject());
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(loaded->GetName(), "loop");
        EXPECT_EQ(loaded->GetMountsCount(), 0);
        EXPECT_EQ(loaded->GetMountSupport(), nullptr);
        EXPECT_FALSE(loaded->IsMounted());
    }
}

TEST_F(RecordsTest, AReplicaJumpsToItsFirstSyncThenHalvesItsError) {
    Core::Ref<GameObject> source = new GameObject();
    source->SetName("drone");
    source->SetNetworkId(new NetObjectID(1, 7));
    Core::Ref<GameObject> replica = Replicate(*source);
    ASSERT_NE(replica->GetNetworkId(), nullptr);
    EXPECT_EQ(replica->GetNetworkId()->GetSerial(), 7);
    EXPECT_EQ(replica->GetName(), "drone");

    source->SetPositionXY(20, 0);
    source->SetRotationAngle(170);
    // Sync is called twice, once for the bytes and once for their size; nothing changes on the
    // source between the two calls.
    ASSERT_TRUE(Receive(*replica, Sync(*source), Sync(*source).size()));
    EXPECT_EQ(replica->GetPosition(), Vector2D(20, 0)) << "the first sync jumps";
    EXPECT_EQ(replica->GetRotationAngle(), 170.0f);

    // Later syncs only move the target: 20 units and 20 degrees (170 to
    // -170 the short way) away.
    source->SetPositionXY(40, 0);
    source->SetRotationAngle(-170);
    // This sync moves only the target to x 40; the position stays at 20 until ticks close the gap.
    ASSERT_TRUE(Receive(*replica, Sync(*source), Sync(*source).size()));
    EXPECT_EQ(replica->GetPosition(), Vector2D(20, 0));
    // The short lifetime shows that a replica is neither aged nor marked for destruction, however
    // long it ticks.
    replica->SetLifeTime(0.01f);
    // Each 1 s tick halves the gap: 20 becomes 10, then 5, then 2.5, for the position and the
    // angle alike.
    for (float error : {10.0f, 5.0f, 2.5f}) {
        replica->Tick(1.0f);
        EXPECT_FLOAT_EQ(40 - replica->GetPositionX(), error);
        // std::remainder folds the angle gap into [-180, 180]. After the first tick the angle is
        // 180, so -170 - 180 = -350 folds to 10.
        const float turn = std::remainder(-170.0f - replica->GetRotationAngle(), 360.0f);
        EXPECT_FLOAT_EQ(turn, error);
    }
    EXPECT_EQ(replica->GetAge(), 0.0f) << "a replica does not age";
    EXPECT_FALSE(replica->IsDestroyRequested());

    // A name received in a sync record moves the replica in its layer's
    // name index.
    Core::Ref<Layer> layer = new Layer();
    ASSERT_TRUE(layer->AddGameObject(replica.Get()));
    source->SetName("drone 2");
    ASSERT_TRUE(Receive(*replica, Sync(*source), Sync(*source).size()));
    std::vector<GameObject*> named;
    layer->GetGameObjectsByName("drone 2", named);
    EXPECT_EQ(named, std::vector<GameObject*>{replica.Get()});
    // named still holds the replica from the call before, so an empty result shows that this call
    // replaces the list's contents.
    layer->GetGameObjectsByName("drone", named);
    EXPECT_TRUE(named.empty());
    layer->ReleaseAll();
}

TEST_F(RecordsTest, AShortRecordChangesNothing) {
    Core::Ref<GameObject> source = new GameObject();
    source->SetName("drone");
    source->SetNetworkId(new NetObjectID(1, 7));
    Core::Ref<GameObject> replica = Replicate(*source);
    source->SetPositionXY(20, 10);
    // The first sync is taken whole, so the replica's target is (20, 10) before the cut records
    // arrive.
    ASSERT_TRUE(Receive(*replica, Sync(*source), Sync(*source).size()));

    source->SetName("moved");
    source->SetPositionXY(300, 300);
    source->SetScale(4, 4);
    source->SetModulationColor(0, 0, 0, 0);
    source->SetVisible(false);
    const Bytes sync = Sync(*source);
    // Every prefix of the sync record, from 0 bytes up to one short of the full length, fails, and
    // the name, target, scale, alpha and visibility all stay as they were.
    for (std::size_t size = 0; size < sync.size(); ++size) {
        SCOPED_TRACE(size);
        EXPECT_FALSE(Receive(*replica, sync, size));
        EXPECT_EQ(replica->GetName(), "drone");
        EXPECT_EQ(replica->GetNetworkTargetPosition(), Vector2D(20, 10));
        EXPECT_EQ(replica->GetScale(), Vector2D(1, 1));
        EXPECT_EQ(replica->GetModulationColor()[3], 1.0f);
        EXPECT_TRUE(replica->GetVisible());
    }

    Core::MemoryFile creation;
    source->NetworkSave(creation);
    // Each cut creation record leaves the fresh object with no name and no network id.
    for (std::size_t size = 0; size < creation.GetSize(); ++size) {
        Core::Ref<GameObject> fresh = new GameObject();
        Core::MemoryFile in(creation.GetData(), size);
        fresh->NetworkLoad(in);
        EXPECT_TRUE(in.HasFailed()) << size;
        EXPECT_EQ(fresh->GetName(), "") << size;
        EXPECT_EQ(fresh->GetNetworkId(), nullptr) << size;
    }
}

TEST_F(RecordsTest, APeerStartsOnlyTheScriptOfTheObjectsTemplate) {
    WriteScript("drone.lua", "function Constructor() started = 1 end");
    WriteScript("evil.lua", "function Constructor() started = 666 end");
    Core::Ref<GameObject> model = new GameObject();
    model->SetScriptFileName("drone.lua");
    // The template named "drone" carries drone.lua, the one script a peer's record may start for
    // that name.
    Network().templates["drone"] = model;

    struct Case {
        const char* why;
        const char* templateName;
        const char* script;
        bool runs;
    };
    const Case cases[] = {
        {"the template's script", "drone", "drone.lua", true},
        {"another script of the folder", "drone", "evil.lua", false},
        {"a path out of the folder", "drone", "..\\Scripts\\drone.lua", false},
        {"no template of that name", "ghost", "drone.lua", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // The sender runs hooks with the named script.
        Core::Ref<GameObject> sender = HookedObject("s", "sender.lua", "");
        // The sender's script name is replaced after its hooks were set up, so its creation record
        // carries c.script.
        sender->SetScriptFileName(c.script);
        Core::MemoryFile creation;
        sender->NetworkSave(creation);
        Core::Ref<GameObject> replica = new GameObject();
        // The replica's template name is chosen before the load; the record's script starts only
        // when it is the script of that template.
        replica->SetNetworkTemplateName(c.templateName);
        Core::MemoryFile in(creation.GetData(), creation.GetSize());
        replica->NetworkLoad(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(replica->GetScript() != nullptr, c.runs);
        if (c.runs) {
            EXPECT_EQ(Number(*replica, "started"), 1);
        }
    }
}

TEST_F(RecordsTest, ASavedObjectWhoseScriptCannotStartFailsTheLoad) {
    // Its managed records and "Save" data may follow; nothing can read them.
    Core::Ref<GameObject> saver = HookedObject("s", "gone.lua", "function Save() end");
    Core::MemoryFile saved;
    saver->Save(saved);
    // Removing the file and shutting the engine down leaves nothing, on disk or compiled, from
    // which the script can start.
    std::filesystem::remove(services_->directory + "/Resources/Scripts/gone.lua");
    LuaScriptEngine::Shutdown();  // forget the compiled chunk too
    saver.Reset();

    Core::Ref<GameObject> loaded = new GameObject();
    Core::MemoryFile in(saved.GetData(), saved.GetSize());
    loaded->Load(in);
    // The load fails and no script is attached, since the record's later data can't be read
    // without it.
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(loaded->GetScript(), nullptr);
}

namespace {

// The values on a stack as text: nil, true, 3.5, abc, Color{1,0.5,0,1}.
std::string Describe(lua_State* state, int from, int to) {
    std::string text;
    for (int i = from; i <= to; ++i) {
        if (!text.empty()) text += ",";
        char number[32];
        // Nil, booleans, numbers and strings print as their value; any other type except a table
        // prints as its type name.
        switch (lua_type(state, i)) {
            case LUA_TNIL: text += "nil"; break;
            case LUA_TBOOLEAN: text += lua_toboolean(state, i) ? "true" : "false"; break;
            case LUA_TNUMBER:
                std::snprintf(number, sizeof number, "%g", lua_tonumber(state, i));
                text += number;
                break;
            case LUA_TSTRING: text += lua_tostring(state, i); break;
            // A table prints its className, or "?" without one, then whichever of X, Y, R, G, B
            // and A are numbers, inside braces.
            case LUA_TTABLE: {
                lua_getfield(state, i, "className");
                text += lua_isstring(state, -1) ? lua_tostring(state, -1) : "?";
                lua_pop(state, 1);
                text += "{";
                for (const char* key : {"X", "Y", "R", "G", "B", "A"}) {
                    lua_getfield(state, i, key);
                    if (lua_isnumber(state, -1)) {
                        // A space goes before each field except the first, which follows the brace
                        // directly.
                        std::snprintf(number, sizeof number, "%s%g", text.back() == '{' ? "" : " ",
                                      lua_tonumber(state, -1));
                        text += number;
                    }
                    lua_pop(state, 1);
                }
                text += "}";
                break;
            }
            default: text += lua_typename(state, lua_type(state, i));
        }
    }
    return text;
}

}  // namespace

TEST_F(RecordsTest, ScriptValuesAreWrittenWithTagsAndReadBackOnePerEntry) {
    Core::Ref<GameObject> object = new GameObject();
    lua_State* L = LuaScriptEngine::GetState();
    lua_settop(L, 0);
    Core::MemoryFile out;
    // With no network file set, the call returns 0; once a file is set, an empty stack writes no
    // bytes, not even a count.
    EXPECT_EQ(SaveNetworkData(*object, L), 0);
    object->SetNetworkFile(&out);
    SaveNetworkData(*object, L);
    EXPECT_EQ(out.GetSize(), 0u) << "no values: nothing at all";

    // The block is an int32 count, then each value's tag and its data: 4 + (9 + 1) + (8 + 8) + (10
    // + 7) + 7 = 54 bytes, with nil carrying no data.
    lua_pushboolean(L, 1);
    lua_pushnumber(L, 3.5);
    lua_pushliteral(L, "abc");
    lua_pushnil(L);
    SaveNetworkData(*object, L);
    Core::MemoryFile expected;
    expected.WriteInt32(4);
    Core::WriteString(expected, "tbool");
    expected.WriteUInt8(1);
    Core::WriteString(expected, "tnum");
    expected.WriteDouble(3.5);
    Core::WriteString(expected, "string");
    Core::WriteString(expected, "abc");
    Core::WriteString(expected, "nil");
    EXPECT_EQ(out.GetSize(), 54u);
    EXPECT_EQ(out.Bytes(), expected.Bytes());

    // A coroutine, a table without a class name, a colour, a function.
    lua_settop(L, 0);
    // The thread, the plain table and the function can't be carried as values; the colour, made by
    // CreateColor and filled in, can.
    lua_newthread(L);
    lua_newtable(L);
    luaL_dostring(L, "return CreateColor()");
    lua_pushnumber(L, 1);
    lua_setfield(L, -2, "R");
    lua_pushnumber(L, 0.5);
    lua_setfield(L, -2, "G");
    lua_pushnumber(L, 0);
    lua_setfield(L, -2, "B");
    lua_pushnumber(L, 1);
    lua_setfield(L, -2, "A");
    lua_getglobal(L, "print");
    Core::MemoryFile second;
    object->SetNetworkFile(&second);
    SaveNetworkData(*object, L);
    lua_settop(L, 0);

    Core::MemoryFile in(second.GetData(), second.GetSize());
    object->SetNetworkFile(&in);
    // Four entries come back as four values: the colour keeps its class name and fields, and the
    // other three are nil.
    ASSERT_EQ(LoadNetworkData(*object, L), 4);
    EXPECT_EQ(Describe(L, 1, 4), "nil,nil,Color{1 0.5 0 1},nil") << "one value per entry";
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(in.BytesLeft(), 0u);
    lua_settop(L, 0);
}

TEST_F(RecordsTest, DamagedScriptValueBlocksFailTheFile) {
    struct Case {
        const char* why;
        std::function<void(Core::File&)> write;
        const char* values;  // what is pushed before the damage
    };
    // Oversized and negative counts, an unknown tag after one good number, a double cut to 4
    // bytes, 10000 entries and a block that ends early each fail the file. Values read before the
    // damage stay pushed.
    const Case cases[] = {
        {"a count of 2^31 - 1", [](Core::File& f) { f.WriteInt32(0x7FFFFFFF); }, ""},
        {"a negative count", [](Core::File& f) { f.WriteInt32(-1); }, ""},
        {"an unknown tag stops the reading",
         [](Core::File& f) {
             f.WriteInt32(3);
             Core::WriteString(f, "tnum");
             f.WriteDouble(2);
             Core::WriteString(f, "tbogus");
             Core::WriteString(f, "nil");
         },
         "2"},
        {"a number cut short",
         [](Core::File& f) {
             f.WriteInt32(1);
             Core::WriteString(f, "tnum");
             f.WriteInt32(0);
         },
         ""},
        {"more entries than a script's stack can hold",
         [](Core::File& f) {
             f.WriteInt32(10000);
             for (int i = 0; i < 10000; ++i) Core::WriteString(f, "nil");
         },
         ""},
        {"fewer entries than counted",
         [](Core::File& f) {
             f.WriteInt32(3);
             Core::WriteString(f, "string");
             Core::WriteString(f, "ab");
             Core::WriteString(f, "nil");
         },
         "ab,nil"},
    };
    Core::Ref<GameObject> object = new GameObject();
    lua_State* L = LuaScriptEngine::GetState();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Core::MemoryFile out;
        c.write(out);
        Core::MemoryFile in(out.GetData(), out.GetSize());
        object->SetNetworkFile(&in);
        lua_settop(L, 0);
        // The return counts the values left on the stack, which Describe then prints.
        const int pushed = LoadNetworkData(*object, L);
        EXPECT_EQ(Describe(L, 1, pushed), c.values);
        EXPECT_TRUE(in.HasFailed());
    }
    // A block longer than the stack's start, within what it can grow to.
    Core::MemoryFile many;
    // 500 entries exceed the stack's starting size but not what it can grow to, so all 500 load
    // and the last holds 499.
    many.WriteInt32(500);
    for (int i = 0; i < 500; ++i) {
        Core::WriteString(many, "tnum");
        many.WriteDouble(i);
    }
    Core::MemoryFile in(many.GetData(), many.GetSize());
    object->SetNetworkFile(&in);
    lua_settop(L, 0);
    ASSERT_EQ(LoadNetworkData(*object, L), 500);
    EXPECT_EQ(lua_tonumber(L, 500), 499);
    EXPECT_FALSE(in.HasFailed());
    lua_settop(L, 0);
    // The object's network file is cleared, since in goes out of scope at the end of the test.
    object->SetNetworkFile(nullptr);
}

TEST_F(RecordsTest, APeerRecordWithANumberOutOfRangeChangesNothing) {
    // Both records start: name, position, centre, rotation, scale; then the
    // sync record has visible and colour, the creation record visible,
    // lifetime, age, z and colour. Offsets for the one-letter name "d".
    Core::Ref<GameObject> source = new GameObject();
    source->SetName("d");
    source->SetNetworkId(new NetObjectID(1, 7));
    // In both records a 4-byte length and "d" take bytes 0 to 4, so position x is at 5. The sync
    // record's visible byte at 33 puts red at 34 and alpha at 46; the creation record's lifetime,
    // age, z and colour sit at 34, 38, 42 and 46.
    const Bytes sync = Sync(*source);
    Core::MemoryFile creationFile;
    source->NetworkSave(creationFile);
    const Bytes creation = creationFile.Bytes();
    const float nan = std::nanf("");
    const float inf = INFINITY;
    struct Case {
        const char* why;
        bool creationRecord;
        std::size_t offset;
        float value;
        bool taken;
    };
    const Case cases[] = {
        {"position x 3e38", false, 5, 3e38f, false},
        {"position y NaN", false, 9, nan, false},
        {"centre x -inf", false, 13, -inf, false},
        {"centre y past 2^24", false, 17, 16777218.0f, false},
        {"rotation NaN", false, 21, nan, false},
        {"scale x inf", false, 25, inf, false},
        {"scale y -3e38", false, 29, -3e38f, false},
        {"colour red NaN", false, 34, nan, false},
        {"colour alpha inf", false, 46, inf, false},
        {"position x one million is a position", false, 5, 1e6f, true},
        {"creation: position x -inf", true, 5, -inf, false},
        {"creation: lifetime NaN", true, 34, nan, false},
        {"creation: age inf", true, 38, inf, false},
        {"creation: z NaN", true, 42, nan, false},
        {"creation: colour green -inf", true, 50, -inf, false},
        {"creation: position y 2^24 is a position", true, 9, 16777216.0f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Bytes record = c.creationRecord ? creation : sync;
        ASSERT_LE(c.offset + 4, record.size());
        // One float is overwritten in a copy of the record. 1e6 and 2^24 are taken, while
        // 16777218, ±3e38, infinities and NaN are refused.
        std::memcpy(record.data() + c.offset, &c.value, 4);
        Core::Ref<GameObject> replica = new GameObject();
        replica->SetName("before");
        Core::MemoryFile in(record.data(), record.size());
        if (c.creationRecord) {
            replica->NetworkLoad(in);
        } else {
            replica->NetworkSyncReceive(in);
        }
        // A refused record fails the read and leaves every field, the name included, at the new
        // object's defaults.
        EXPECT_EQ(!in.HasFailed(), c.taken);
        EXPECT_EQ(replica->GetName(), c.taken ? "d" : "before");
        if (!c.taken) {
            EXPECT_EQ(replica->GetNetworkTargetPosition(), Vector2D(0, 0));
            EXPECT_EQ(replica->GetPosition(), Vector2D(0, 0));
            EXPECT_EQ(replica->GetCenter(), Vector2D(0, 0));
            EXPECT_EQ(replica->GetScale(), Vector2D(1, 1));
            EXPECT_EQ(replica->GetModulationColor()[0], 1.0f);
            EXPECT_EQ(replica->GetNetworkId(), nullptr);
        }
    }
}

TEST_F(RecordsTest, AManagedObjectTakenOutsideTheScriptsStartFailsTheSave) {
    // "Constructor" takes "part", so a load's "Constructor" takes a part to
    // read its record into. "OnStart" takes "late" (when there is one): no
    // load can re-create it, so no save is made and the log names the object.
    std::vector<std::string> logged;
    PAL::SetLogHandler([&logged](const std::string& line) { logged.push_back(line); });
    lua_State* L = LuaScriptEngine::GetState();
    // The object is stored as a Lua global of this name, which the keeper's script reads.
    const auto share = [L](const char* name, GameObject& object) {
        object.PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    };
    Core::Ref<GameObject> part = new GameObject();
    part->SetPositionXY(3, 4);
    share("part", *part);
    Core::Ref<GameObject> keeper = ScriptedObject("keeper.lua",
                                                  "function Constructor() self:AddManagedObject(part, 'part') end\n"
                                                  "function OnStart() if late then self:AddManagedObject(late, "
                                                  "'late') end end\n");
    keeper->SetName("keeper");
    keeper->SetScriptHooksEnabled(true);
    // Constructor has already taken part, so the count is 1 before OnStart runs.
    ASSERT_EQ(keeper->GetManagedObjectsCount(), 1);
    // late is nil here, so OnStart adds nothing and the save below succeeds.
    keeper->OnStart();
    Core::MemoryFile saved;
    keeper->Save(saved);
    EXPECT_FALSE(saved.HasFailed());
    {
        Core::Ref<GameObject> loaded = dynamic_cast<GameObject*>(Core::ClassRegistry::Create("Orvane::GameObject"));
        Core::MemoryFile in(saved.GetData(), saved.GetSize());
        // The load runs Constructor again, which takes a part to read the saved record into; the
        // file is read to its end and one managed object results.
        loaded->Load(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(loaded->GetManagedObjectsCount(), 1);
        loaded->Release();
    }
    EXPECT_TRUE(logged.empty());

    Core::Ref<GameObject> late = new GameObject();
    share("late", *late);
    // With late now a global, OnStart adds a second managed object, one that a load's Constructor
    // would not re-create.
    keeper->OnStart();
    ASSERT_EQ(keeper->GetManagedObjectsCount(), 2);
    Core::MemoryFile refused;
    keeper->Save(refused);
    // The save fails the file and writes one log line naming "keeper" in quotes.
    EXPECT_TRUE(refused.HasFailed());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("\"keeper\""), std::string::npos) << logged[0];
    // The late global and the log handler are cleared, so neither outlives this test.
    lua_pushnil(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "late");
    PAL::SetLogHandler(nullptr);
}
