// The "GameObject" table seen from Lua: argument conventions, kinds of
// userdata, indices, calls on freed objects, and the scripts of copies.
#include "Orvane_GameObject_Script.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "Collision_TileMap.h"
#include "FrameworkTestSupport.h"
#include "Lua_MethodTable.h"
#include "Orvane_ObjectHandle.h"

using namespace Orvane;

namespace {

// A kind with a table of its own.
class Kind : public GameObject {
public:
    void PushToScript(lua_State* state) override { PushHandle(state, GetHandle(), "TestKind"); }
};
const Script::MethodTable<Kind> kKindTable("TestKind", &ResolveHandle<Kind>);

class ScriptTableTest : public ft::FrameworkTest {
protected:
    // The class table of the script global `name` of the object's script.
    static std::string TableOf(GameObject& object, const char* name) {
        lua_State* thread = object.GetScript()->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, name);
        const Script::MethodTableBase* table = Script::MethodTableBase::Of(thread, -1);
        lua_pop(thread, 1);
        return table ? table->GetName() : "<none>";
    }
};

}  // namespace

// The cases run in order on one object, so each expected position carries over from the case
// before; "SetPosition(7)" and "SetPosition()" expect the (5, 6) left by the two-number call.
TEST_F(ScriptTableTest, PositionsTakeATableOrTwoNumbers) {
    Core::Ref<GameObject> object = ScriptedObject("o.lua", "");
    struct Case {
        const char* call;
        float x, y;
    };
    const Case cases[] = {
        {"self:SetPosition({X = 3, Y = 4})", 3, 4},
        {"self:SetPosition(5, 6)", 5, 6},
        {"self:SetPosition(7)", 5, 6},  // a single number does nothing
        {"self:SetPosition()", 5, 6},
        {"self:SetPositionX(1)", 1, 6},
        {"self:SetOldPosition(CreatePoint())", 0, 0},
    };
    for (const Case& c : cases) {
        Run(*object, c.call);
        EXPECT_EQ(object->GetPosition(), Math::Vector2D(c.x, c.y)) << c.call;
    }
    // CreatePoint() in the last case set the position to (0, 0), and GetPosition hands back a
    // table that carries the className "Point2D" with its X and Y.
    EXPECT_EQ(Run(*object, "local p = self:GetPosition() result = p.className .. ' ' .. p.X .. ' ' .. p.Y"),
              "Point2D 0 0");
    // The direction (0, 2) points along +Y, so the angle is 90 degrees whatever its length.
    EXPECT_EQ(Run(*object, "self:SetDirection({X = 0, Y = 2}) result = tostring(self:GetRotationAngle())"), "90");
    // pcall catches the error that SetPositionX raises on a string; only the word "number" in the
    // message is checked, not its full text.
    EXPECT_NE(Run(*object, "local ok, e = pcall(function() self:SetPositionX('x') end) result = e").find("number"),
              std::string::npos)
        << "a wrong number is a script error";
}

// Several arguments that are not game objects are passed on purpose, to check that Mount and
// AddManagedObject turn down a wrong kind of userdata, a number or a missing argument.
TEST_F(ScriptTableTest, UserdataArgumentsAreCheckedByKind) {
    Core::Ref<GameObject> object = ScriptedObject("o.lua", "");
    // A collision layer is added before AddCollision binds the dynamic object with 0 as its second
    // argument.
    Collision().AddLayer();
    ASSERT_TRUE(object->AddCollision(new Collision2D::DynamicObject(), 0));
    Core::Ref<Kind> kind = new Kind();
    kind->SetName("kind");
    // "kind" is set as a global through Kind's own push, so in the object's script it carries the
    // "TestKind" table rather than "GameObject".
    lua_State* thread = object->GetScript()->GetThread();
    kind->PushToScript(thread);
    lua_setfield(thread, LUA_GLOBALSINDEX, "kind");

    // Not game objects: a dynamic object, a number, nothing.
    Run(*object, "self:Mount(self:GetCollisionObject()) self:Mount(3) self:Mount()");
    EXPECT_EQ(object->GetMountsCount(), 0);
    // AddManagedObject fails with a collision object, and it also fails with a game object given
    // without a name.
    Run(*object, "self:AddManagedObject(self:GetCollisionObject(), 'shape') self:AddManagedObject(kind)");
    EXPECT_EQ(object->GetManagedObjectsCount(), 0);

    // A kind of game object mounts; GetMount shows it as a "GameObject",
    // its own push as what it is.
    Run(*object, "self:Mount(kind) mounted = self:GetMount(0) back = kind:GetName() support = 1");
    EXPECT_EQ(object->GetMountsCount(), 1);
    // The kind was mounted, but GetMount still pushes it through the "GameObject" table.
    EXPECT_EQ(TableOf(*object, "mounted"), "GameObject");
    Run(*object, "asKind = self:GetMount(0) ~= nil and kind or nil");
    EXPECT_EQ(TableOf(*object, "asKind"), "TestKind");
    EXPECT_EQ(Run(*object, "result = self:GetMount(0):GetName()"), "kind");
    // Mount indices start at 0, so with one mount index 1 is past the end; both it and -1 give nil
    // rather than an error.
    EXPECT_EQ(Run(*object, "result = tostring(self:GetMount(1))"), "nil");
    EXPECT_EQ(Run(*object, "result = tostring(self:GetMount(-1))"), "nil");
    // The same object added under two names is kept once.
    Run(*object, "self:AddManagedObject(kind, 'helper') self:AddManagedObject(kind, 'again')");
    EXPECT_EQ(object->GetManagedObjectsCount(), 1) << "once";
}

TEST_F(ScriptTableTest, ACallOnAFreedObjectIsAScriptError) {
    Core::Ref<GameObject> holder = ScriptedObject("holder.lua", R"(
        function Keep(o) kept = o end
        function Poke()
            local ok, e = pcall(function() return kept:GetName() end)
            result = ok and ('alive ' .. e) or e
        end
    )");
    Core::Ref<GameObject> other = new GameObject();
    other->SetName("other");
    // Keep stores the handle in the global "kept"; the later calls check whether that handle still
    // reaches the object.
    holder->GetScript()->CallHook("Keep", other.Get());
    holder->GetScript()->CallHook("Poke");
    EXPECT_EQ(String(*holder, "result"), "alive other");

    // The test's Ref is the only owner, because the value kept in the script does not hold the
    // object alive, as the next check shows.
    other.Reset();
    // A new object may take the freed handle slot; the old handle stays dead.
    Core::Ref<GameObject> newcomer = new GameObject();
    holder->GetScript()->CallHook("Poke");
    // The error text from the dead handle has to name the missing object, even if a new object may
    // now use the old slot.
    EXPECT_NE(String(*holder, "result").find("holds no object"), std::string::npos) << String(*holder, "result");
}

// The collision objects a script fetches go with their owner's binding: a
// value kept past it names nothing, and using it is a script error (it was
// a read of freed memory).
TEST_F(ScriptTableTest, AKeptCollisionObjectOfAFreedBindingIsAScriptError) {
    // One collision layer serves every case.
    Collision().AddLayer();
    struct Case {
        const char* what;
        bool tileMap;
        const char* fetch;
        const char* use;
        // The lambdas capture nothing, so they convert to this plain function pointer.
        void (*release)(Core::Ref<GameObject>& object);
    };
    const Case cases[] = {
        {"removed", false, "self:GetCollisionObject()", "kept:GetBoundingRectangle()",
         [](Core::Ref<GameObject>& o) { o->RemoveCollision(); }},
        {"replaced", false, "self:GetCollisionObject()", "kept:GetBoundingRectangle()",
         [](Core::Ref<GameObject>& o) { o->AddCollision(new Collision2D::DynamicObject(), 0); }},
        {"owner released", false, "self:GetCollisionObject()", "kept:GetBoundingRectangle()",
         [](Core::Ref<GameObject>& o) { o.Reset(); }},
        {"tile map removed", true, "self:GetTileMapCollisionObject()", "kept:Width()",
         [](Core::Ref<GameObject>& o) { o->RemoveCollision(); }},
    };
    // The holder is made once; Poke calls whatever keptUse each case defines, so one hook checks
    // every kind of use.
    Core::Ref<GameObject> holder = ScriptedObject("holder.lua", R"(
        function Poke()
            local ok, e = pcall(function() return tostring(keptUse()) end)
            result = ok and ('alive ' .. e) or e
        end
    )");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Core::Ref<GameObject> object = ScriptedObject("o.lua", "");
        Collision2D::MainCollisionObject* bound = nullptr;
        if (c.tileMap) {
            bound = new Collision2D::TileMap();
        } else {
            bound = new Collision2D::DynamicObject();
        }
        // A TileMap or a DynamicObject is bound, depending on the case, so the matching getter in
        // "fetch" returns it.
        ASSERT_TRUE(object->AddCollision(bound, 0));
        // The holder's script keeps what the object's script fetched.
        Run(*object, std::string("kept = ") + c.fetch);
        // lua_xmove only works between threads of one Lua state, so the two objects' scripts have
        // to share it; the value moves off the object's stack, keeping that stack balanced.
        lua_State* thread = object->GetScript()->GetThread();
        lua_getfield(thread, LUA_GLOBALSINDEX, "kept");
        lua_State* other = holder->GetScript()->GetThread();
        lua_xmove(thread, other, 1);
        lua_setfield(other, LUA_GLOBALSINDEX, "kept");
        Run(*holder, std::string("keptUse = function() return ") + c.use + " end");
        holder->GetScript()->CallHook("Poke");
        // rfind with position 0 checks that the result starts with "alive", which means the kept
        // value still worked before the release.
        EXPECT_EQ(String(*holder, "result").rfind("alive", 0), 0u) << String(*holder, "result");

        // Each release ends the binding in its own way: removal, a new binding that takes its
        // place, or freeing the owner through its last Ref.
        c.release(object);
        holder->GetScript()->CallHook("Poke");
        EXPECT_NE(String(*holder, "result").find("holds no object"), std::string::npos) << String(*holder, "result");
    }
}

TEST_F(ScriptTableTest, CollisionQueriesThroughTheTable) {
    Core::Ref<GameObject> object = ScriptedObject("o.lua", "");
    // No collision object is bound yet, so the query gives nil instead of raising an error.
    EXPECT_EQ(Run(*object, "result = tostring(self:GetCollidedCircleData(0))"), "nil") << "no collision object";
    Collision().AddLayer();
    ASSERT_TRUE(object->AddCollision(new Collision2D::DynamicObject(), 0));
    // A circle record is filled in place, with user id 7 and one intersected point whose own
    // circle id is 2, then NextCIR_C is called; the cases expect one collided circle afterwards.
    Collision2D::CollisionBuffer& buffer = *object->GetCollisionObject()->GetCollisionBuffer();
    Collision2D::CIR_C& circle = buffer.CurrentCIR_C();
    circle.userId = 7;
    circle.numberOfIntersectedPoints = 1;
    circle.myCircleUserId[0] = 2;
    buffer.NextCIR_C();
    Collision2D::TMAP_C& map = buffer.CurrentTMAP_C();
    // Three tile-map entries with ids 3, 4 and 3 sit at indices 0, 1 and 2, which the entry
    // queries below return.
    for (int i = 0; i < 3; ++i) {
        Collision2D::TMAP_DATA entry;
        entry.id = static_cast<uint8_t>(i == 1 ? 4 : 3);
        entry.collisionSide = 1;
        map.AddNewEntry(entry);
    }
    buffer.NextTMAP_C();

    struct Case {
        const char* code;
        const char* result;
    };
    // The bare call to IsMyCircleCollided(2) matches the circle id 2; with a second argument the
    // user id must also match, which is 7 and not 8. The hot-spot query returns nothing with six
    // arguments and the indices 0,1,2 with seven. The bounding-rectangle query returns the indices
    // 0,2 of the id-3 entries, and 259 gives the same result as 3.
    const Case cases[] = {
        {"result = tostring(self:IsMyCircleCollided(2))", "true"},
        {"result = tostring(self:IsMyCircleCollided(2, 7))", "true"},
        {"result = tostring(self:IsMyCircleCollided(2, 8))", "false"},
        {"result = tostring((self:IsMyCircleCollided()))", "nil"},
        {"result = tostring(select('#', self:GetCollidedTileMap(0)))", "0"},
        {"result = tostring(self:GetNumberOfCollidedCircles())", "1"},
        {"result = tostring((self:GetNumberOfCollidedSprites()))", "nil"},
        {"result = tostring(self:GetCollidedCircleData(0).userId)", "7"},
        {"result = tostring(self:GetCollidedCircleData(1))", "nil"},
        {"result = tostring(self:GetCollidedSpriteData(0, true))", "nil"},
        {"result = tostring(select('#', self:GetTileMapNewEntries_UsingHotSpot(255, -1, -1, -1, 0, 0)))", "0"},
        {"result = table.concat(self:GetTileMapNewEntries_UsingHotSpot(255, -1, -1, -1, 0, 0, 0), ',')", "0,1,2"},
        {"result = table.concat(self:GetTileMapNewEntries_UsingBoundingRectangle(3, -1, -1, 0, 0, 0), ',')", "0,2"},
        {"result = table.concat(self:GetTileMapNewEntries_UsingBoundingRectangle(259, -1, -1, 0, 0, 0), ',')", "0,2"},
        {"result = tostring(#self:GetTileMapStaticEntries_UsingHotSpot(255, -1, -1, -1, 0, 0))", "0"},
    };
    for (const Case& c : cases) {
        // result is reset first, so a case that fails before assigning it cannot pass on the value
        // a previous case left behind.
        Run(*object, "result = 'not run'");
        EXPECT_EQ(Run(*object, c.code), c.result) << c.code;
    }
}

TEST_F(ScriptTableTest, ScriptsAndObjectFunctions) {
    WriteScript("later.lua", "function Constructor() started = 1 end");
    Core::Ref<GameObject> other = ScriptedObject("other.lua", "function Twice(n) return n * 2, 'x' end");
    Core::Ref<GameObject> object = ScriptedObject("o.lua", "");
    lua_State* thread = object->GetScript()->GetThread();
    other->PushToScript(thread);
    lua_setfield(thread, LUA_GLOBALSINDEX, "other");
    // ObjectFunction calls the global Twice of the other object's script with 21 and hands back
    // both of its results, 42 and 'x'.
    EXPECT_EQ(Run(*object, "local a, b = other:ObjectFunction('Twice', 2, 21) result = a .. b"), "42x");

    // plain has no script of its own, yet its methods are called from the object's script.
    Core::Ref<GameObject> plain = new GameObject();
    plain->PushToScript(thread);
    lua_setfield(thread, LUA_GLOBALSINDEX, "plain");
    Run(*object, "plain:SetScript('later.lua')");
    EXPECT_EQ(plain->GetScriptFileName(), "later.lua");
    EXPECT_EQ(plain->GetScript(), nullptr) << "SetScript only names the file";
    // RunScript loads the named file and runs its Constructor, which sets "started" in plain's new
    // script.
    Run(*object, "plain:RunScript()");
    ASSERT_NE(plain->GetScript(), nullptr);
    EXPECT_EQ(Number(*plain, "started"), 1);
}

TEST_F(ScriptTableTest, ACopyOfAHookedObjectGetsAScriptWithClonesOfItsManagedObjects) {
    // HookedObject gives the source a script, so the copy must get a script of its own.
    Core::Ref<GameObject> source = HookedObject("source", "hooked.lua", "");
    Core::Ref<GameObject> helper = new GameObject();
    helper->SetName("helper");
    ASSERT_TRUE(source->AddManagedObject(helper.Get(), "myHelper"));
    Core::Ref<GameObject> copy = source->Clone();
    EXPECT_TRUE(copy->IsClone());
    ASSERT_NE(copy->GetScript(), nullptr);
    EXPECT_NE(copy->GetScript(), source->GetScript());
    EXPECT_TRUE(copy->GetScript()->IsFinished()) << "empty until the kind loads its chunk";
    lua_State* thread = copy->GetScript()->GetThread();
    // The managed object shows up in the copy's script under the same global name, but as a
    // separate clone that keeps the helper's name.
    lua_getfield(thread, LUA_GLOBALSINDEX, "myHelper");
    auto* clone = dynamic_cast<GameObject*>(Script::ToCoreObject(thread, -1));
    lua_pop(thread, 1);
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, helper.Get());
    EXPECT_EQ(clone->GetName(), "helper");

    // Released, the source drops its managed objects and its script.
    source->Release();
    EXPECT_EQ(source->GetManagedObjectsCount(), 0);
    // Only the test's Ref is left, so both the source's managed list and its script have dropped
    // their hold on the helper.
    EXPECT_EQ(helper->GetRefCount(), 1) << "only the test holds it now";
}

TEST(GameObjectMethods, TheTableAndTheKindsBlock) {
    std::size_t count = 0;
    const Script::Method* methods = GetGameObjectMethods(count);
    // The full table has a fixed size, with ObjectFunction first and RunScript last.
    EXPECT_EQ(count, 111u);
    EXPECT_STREQ(methods[0].name, "ObjectFunction");
    EXPECT_STREQ(methods[count - 1].name, "RunScript");

    for (bool managedLast : {false, true}) {
        const std::vector<Script::Method> block = GetObjectMethodBlock(managedLast);
        // The block has five fewer methods than the full table and two more; the loop checks that
        // ChangeNetworkOwner and the GetCollided…Data queries are among those left out.
        EXPECT_EQ(block.size(), count - 5 + 2);
        for (const Script::Method& method : block) {
            EXPECT_NE(std::strcmp(method.name, "ChangeNetworkOwner"), 0);
            EXPECT_FALSE(std::strstr(method.name, "GetCollided") && std::strstr(method.name, "Data")) << method.name;
        }
        // With managedLast one method follows LoadNetworkData, so the save pair starts three from
        // the end; otherwise LoadNetworkData is last and the pair starts two from the end.
        const std::size_t saveAt = block.size() - (managedLast ? 3 : 2);
        EXPECT_STREQ(block[saveAt].name, "SaveNetworkData");
        EXPECT_STREQ(block[saveAt + 1].name, "LoadNetworkData");
        EXPECT_STREQ(block[1].name, managedLast ? "Mount" : "AddManagedObject");
    }
}
