// Layers: the queues that start and end objects between frames, the name
// index, ids, and the release of everything a layer holds.
#include "Orvane_Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Collision_Engine.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "Orvane_Circle.h"
#include "Orvane_Line.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_TileMap.h"

using namespace Orvane;

namespace {

// Logs "<name>S" on start, "<name>E" on end, "<name>T" on every tick and
// "<name>R" on release into one shared log; may run an action on start and
// on end.
class Probe : public GameObject {
public:
    // The log is held by reference, so a Probe must not outlive its string. Each test declares the
    // log before the probes, so the log outlives them.
    Probe(const char* name, std::string& log) : log_(log) { SetName(name); }
    void OnStart() override {
        log_ += GetName() + "S ";
        if (onStart) onStart();
    }
    void OnEnd() override {
        log_ += GetName() + "E ";
        if (onEnd) onEnd();
    }
    void Tick(float) override { log_ += GetName() + "T "; }
    // Logs R only on the first release, so a second Release adds no second entry; the base Release
    // runs every time.
    void Release() override {
        if (!IsReleased()) log_ += GetName() + "R ";
        GameObject::Release();
    }
    std::function<void()> onStart;
    std::function<void()> onEnd;

private:
    std::string& log_;
};

using LayerTest = ft::FrameworkTest;

std::vector<std::string> Names(const std::vector<GameObject*>& list) {
    std::vector<std::string> names;
    for (GameObject* object : list) names.push_back(object->GetName());
    return names;
}

}  // namespace

TEST_F(LayerTest, QueuedChangesTakeEffectAtTheNextUpdate) {
    struct Case {
        const char* why;
        std::function<void(Layer&, Probe& a, Probe& b)> act;
        const char* log;
    };
    // Each case runs on a fresh layer with fresh probes.
    const Case cases[] = {
        {"added and removed in one frame: started, then ended",
         [](Layer& l, Probe& a, Probe&) {
             l.AddGameObject(&a);
             l.RemoveGameObject(&a);
             // In this one update a starts, ends and is released without ever ticking.
             l.Update(0);
         },
         "aS aE aR "},
        {"an object added from another's OnStart starts in the same update",
         [](Layer& l, Probe& a, Probe& b) {
             // b joins from inside a's OnStart and still starts in the same update; both then tick
             // in the order they joined.
             a.onStart = [&] { l.AddGameObject(&b); };
             l.AddGameObject(&a);
             l.Update(0);
         },
         "aS bS aT bT "},
        {"a second removal is refused: one end",
         [](Layer& l, Probe& a, Probe&) {
             l.AddGameObject(&a);
             l.Update(0);
             EXPECT_TRUE(l.RemoveGameObject(&a));
             EXPECT_FALSE(l.RemoveGameObject(&a));
             // The second update ends and releases a, and the third finds nothing left to do, so
             // the log has one E.
             l.Update(0);
             l.Update(0);
         },
         "aS aT aE aR "},
        {"refused: null, twice, another layer's, a destroyed object",
         [](Layer& l, Probe& a, Probe& b) {
             EXPECT_FALSE(l.AddGameObject(nullptr));
             EXPECT_TRUE(l.AddGameObject(&a));
             EXPECT_FALSE(l.AddGameObject(&a));
             Core::Ref<Layer> other = new Layer();
             EXPECT_FALSE(other->RemoveGameObject(&a));
             // Releasing b logs "bR" before any update, so the expected log begins with it; the
             // refused add then keeps b out.
             b.Release();
             EXPECT_FALSE(l.AddGameObject(&b));
             l.Update(0);
         },
         "bR aS aT "},
        {"a removed object ticks to the end of its frame and ends next update",
         [](Layer& l, Probe& a, Probe& b) {
             l.AddGameObject(&a);
             l.AddGameObject(&b);
             l.Update(0);
             l.RemoveGameObject(&b);
             // In the second update b ends and is released before a ticks, so only "aT" follows.
             l.Update(0);
         },
         "aS bS aT bT bE bR aT "},
        {"insert queues without checks of the collision placement; detach ends without the network",
         [](Layer& l, Probe& a, Probe& b) {
             EXPECT_TRUE(l.InsertGameObject(&a));
             EXPECT_FALSE(l.InsertGameObject(&a)) << "already in a layer";
             EXPECT_FALSE(l.DetachGameObject(&b)) << "not this layer's";
             l.Update(0);
             // DetachGameObject answers true once and false the second time. It ends and releases
             // a at the next update, as a removal does.
             EXPECT_TRUE(l.DetachGameObject(&a));
             EXPECT_FALSE(l.DetachGameObject(&a)) << "already queued";
             l.Update(0);
         },
         "aS aT aE aR "},
        {"an object added and destroyed from another's OnEnd is released, never started",
         [](Layer& l, Probe& a, Probe& b) {
             // a's OnEnd adds b and destroys it at once; the layer releases b without starting it
             // and ends up with no objects.
             a.onEnd = [&] {
                 EXPECT_TRUE(l.AddGameObject(&b));
                 b.Destroy();
             };
             l.AddGameObject(&a);
             l.Update(0);
             l.RemoveGameObject(&a);
             l.Update(0);
             l.Update(0);
             EXPECT_EQ(l.GetGameObjectsCount(), 0);
         },
         "aS aT aE aR bR "},
        {"an object whose destruction was requested before it joins is refused",
         [](Layer& l, Probe& a, Probe& b) {
             // An object whose destruction was requested before it joins is refused by both
             // AddGameObject and InsertGameObject. b is never released here, so no "bR" appears.
             b.Destroy();
             EXPECT_FALSE(l.AddGameObject(&b));
             EXPECT_FALSE(l.InsertGameObject(&b));
             l.AddGameObject(&a);
             l.Update(0);
         },
         "aS aT "},
        {"a copy made in a \"Destroy\" hook starts without the request and can be destroyed",
         [](Layer& l, Probe& a, Probe&) {
             l.AddGameObject(&a);
             l.Update(0);
             // a is destroy-requested and then cloned; the copy does not carry the request, so it
             // may join.
             a.Destroy();
             Core::Ref<GameObject> copy = a.Clone();
             EXPECT_FALSE(copy->IsDestroyRequested());
             EXPECT_TRUE(l.AddGameObject(copy.Get()));
             // This update ends and releases a and starts the copy. The copy, destroyed in turn,
             // is released at the following update, and the log holds no entry of it.
             l.Update(0);
             copy->Destroy();
             l.Update(0);
             EXPECT_TRUE(copy->IsReleased());
             EXPECT_EQ(l.GetGameObjectsCount(), 0);
         },
         "aS aT aE aR "},
        {"release all: started and queued objects, once",
         [](Layer& l, Probe& a, Probe& b) {
             l.AddGameObject(&a);
             l.Update(0);
             l.AddGameObject(&b);
             // The first ReleaseAll releases the started a and the queued b. The second logs
             // nothing, because Probe logs R only once, and b is left with no layer.
             l.ReleaseAll();
             l.ReleaseAll();
             EXPECT_EQ(b.GetLayer(), nullptr);
         },
         "aS aT aR bR "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        std::string log;
        Core::Ref<Layer> layer = new Layer();
        Core::Ref<Probe> a = new Probe("a", log);
        Core::Ref<Probe> b = new Probe("b", log);
        c.act(*layer, *a, *b);
        // The log is compared before the ReleaseAll below, so releases made by that call are not
        // in the expected strings.
        EXPECT_EQ(log, c.log);
        layer->ReleaseAll();
    }
}

TEST_F(LayerTest, TheNameIndexFollowsRenamesAndRemovals) {
    std::string log;
    Core::Ref<Layer> layer = new Layer();
    Core::Ref<Probe> a = new Probe("door", log);
    Core::Ref<Probe> b = new Probe("door", log);
    layer->AddGameObject(a.Get());
    layer->AddGameObject(b.Get());
    std::vector<GameObject*> list;
    // a and b are both queued under "door", and both are listed.
    layer->GetGameObjectsByName("door", list);
    EXPECT_EQ(list.size(), 2u) << "queued objects are in the name index";
    layer->GetGameObjects(list);
    EXPECT_TRUE(list.empty()) << "but not started";

    // Renaming moves a's entry from "door" to "doorOpen" while it is still queued.
    a->SetName("doorOpen");
    layer->GetGameObjectsByName("door", list);
    EXPECT_EQ(list, std::vector<GameObject*>{b.Get()});
    layer->GetGameObjectsByName("doorOpen", list);
    EXPECT_EQ(list, std::vector<GameObject*>{a.Get()});

    layer->Update(0);
    layer->RemoveGameObject(b.Get());
    layer->GetGameObjectsByName("door", list);
    EXPECT_TRUE(list.empty()) << "a removal leaves the index at once";
    // After b's removal, a rename does not bring it back into the index.
    b->SetName("renamed after removal");
    layer->GetGameObjectsByName("renamed after removal", list);
    EXPECT_TRUE(list.empty());
    // This update ends b, leaving doorOpen as the only started object.
    layer->Update(0);
    layer->GetGameObjects(list);
    EXPECT_EQ(Names(list), std::vector<std::string>{"doorOpen"});
    EXPECT_EQ(layer->GetGameObjectsCount(), 1);
    layer->ReleaseAll();
}

TEST_F(LayerTest, AnIdAlreadyInTheLayerGivesTheNewcomerAFreshId) {
    // Ids restart at every level switch; an object kept across one (or
    // loaded) may meet a newcomer of the same id.
    std::string log;
    Core::Ref<Layer> layer = new Layer();
    // Resetting the counter before each construction gives both probes the same id.
    GameObject::ResetObjectIdCounter();
    Core::Ref<Probe> first = new Probe("first", log);
    GameObject::ResetObjectIdCounter();
    Core::Ref<Probe> second = new Probe("second", log);
    ASSERT_EQ(first->GetID(), second->GetID());
    layer->AddGameObject(first.Get());
    layer->AddGameObject(second.Get());
    // The update starts both, leaves their ids distinct, and both start and tick in the order they
    // joined.
    layer->Update(0);
    EXPECT_NE(first->GetID(), second->GetID());
    EXPECT_EQ(layer->GetGameObjectsCount(), 2);
    EXPECT_EQ(log, "firstS secondS firstT secondT ");
    layer->ReleaseAll();
}

// The layer lists its started tile maps in id order as they start and end,
// and a loaded layer lists those it took started.
TEST_F(LayerTest, TheTileMapsListFollowsTheStartedMapsInIdOrder) {
    std::string log;
    Core::Ref<Layer> layer = new Layer();
    Core::Ref<TileMap> first = new TileMap();
    Core::Ref<TileMap> second = new TileMap();
    Core::Ref<Probe> other = new Probe("other", log);
    ASSERT_LT(first->GetID(), second->GetID());
    using Maps = std::vector<TileMap*>;
    // The revision moves whenever the list of started tile maps changes. changed() reports whether
    // it moved since its last call and keeps the new value.
    uint32_t revision = layer->GetTileMapsRevision();
    const auto changed = [&] {
        const bool moved = layer->GetTileMapsRevision() != revision;
        revision = layer->GetTileMapsRevision();
        return moved;
    };

    // second is added before first, so the list's order shows id order and not the order of
    // addition.
    layer->AddGameObject(second.Get());
    layer->AddGameObject(first.Get());
    EXPECT_TRUE(layer->GetTileMaps().empty()) << "queued maps are not started";
    layer->Update(0);
    EXPECT_EQ(layer->GetTileMaps(), (Maps{first.Get(), second.Get()})) << "by id, not by addition";
    EXPECT_TRUE(changed());

    // A started object that is not a map leaves the revision where it was.
    layer->AddGameObject(other.Get());
    layer->Update(0);
    EXPECT_FALSE(changed()) << "another object changes no map";

    // After a WriteObject and ReadObject round trip, the loaded layer lists its two started maps,
    // still in id order.
    Core::MemoryFile out;
    out.WriteObject(layer.Get());
    Core::MemoryFile in(out.GetData(), out.GetSize());
    Core::Ref<Layer> loaded = dynamic_cast<Layer*>(in.ReadObject());
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->GetTileMaps().size(), 2u);
    EXPECT_LT(loaded->GetTileMaps()[0]->GetID(), loaded->GetTileMaps()[1]->GetID());

    // The removal is queued, so first stays in the list until the update applies it.
    layer->RemoveGameObject(first.Get());
    EXPECT_EQ(layer->GetTileMaps(), (Maps{first.Get(), second.Get()})) << "until the removal is applied";
    layer->Update(0);
    EXPECT_EQ(layer->GetTileMaps(), Maps{second.Get()});
    EXPECT_TRUE(changed());
    layer->ReleaseAll();
    // Both layers are released, since the loaded one holds its own maps.
    loaded->ReleaseAll();
}

TEST_F(LayerTest, NetworkObjectsNeedTheReplicationsConsent) {
    std::string log;
    Core::Ref<Layer> layer = new Layer();
    Core::Ref<Probe> a = new Probe("a", log);
    // Network() is the fixture's network object. Its acceptObjects field decides whether the
    // replication consents to an addition or a removal.
    Network().acceptObjects = false;
    // The second argument true joins a as a network object, which needs consent; when refused, a
    // gets no layer.
    EXPECT_FALSE(layer->AddGameObject(a.Get(), true)) << "refused by the replication";
    EXPECT_EQ(a->GetLayer(), nullptr);
    Network().acceptObjects = true;
    ASSERT_TRUE(layer->AddGameObject(a.Get(), true));
    layer->Update(0);
    a->SetNetworkId(new NetObjectID(2, 5));

    // In a network game a client refuses the removal outright, and the server needs consent as
    // well.
    Network().networkGame = true;
    Network().server = false;
    EXPECT_FALSE(layer->RemoveGameObject(a.Get())) << "a client does not remove a replica";
    Network().server = true;
    Network().acceptObjects = false;
    EXPECT_FALSE(layer->RemoveGameObject(a.Get())) << "the server's announcement was refused";
    Network().acceptObjects = true;
    EXPECT_TRUE(layer->RemoveGameObject(a.Get()));
    // Two removals have been recorded by this point.
    EXPECT_EQ(Network().removed.size(), 2u);
    layer->ReleaseAll();

    // A replica on a client: detached without asking anyone.
    Core::Ref<Probe> replica = new Probe("replica", log);
    replica->SetNetworkId(new NetObjectID(1, 9));
    Network().server = false;
    Core::Ref<Layer> client = new Layer();
    // On a client, the replica is inserted without asking the replication.
    EXPECT_TRUE(client->InsertGameObject(replica.Get()));
    client->Update(0);
    EXPECT_FALSE(client->RemoveGameObject(replica.Get()));
    // RemoveGameObject refuses the replica, but DetachGameObject accepts it without consent, so
    // the removed count stays at 2.
    EXPECT_TRUE(client->DetachGameObject(replica.Get()));
    EXPECT_EQ(Network().removed.size(), 2u);
    client->Update(0);
    // The update that applies the detach also releases the replica.
    EXPECT_TRUE(replica->IsReleased());
}

TEST_F(LayerTest, TheServerAddsClonesOfNetworkTemplates) {
    Core::Ref<GameObject> model = new GameObject();
    model->SetName("bullet");
    model->SetNetworkTemplateName("Bullet");
    // The fixture's template table maps "Bullet" to model.
    Network().templates["Bullet"] = model;
    Core::Ref<Layer> layer = new Layer();
    layer->SetIndex(2);
    // Four refusals in turn, each lifted before the next: no network game, a client, an unknown
    // template, no consent.
    EXPECT_EQ(layer->AddNetworkGameObject("Bullet", nullptr), nullptr) << "not a network game";
    Network().networkGame = true;
    EXPECT_EQ(layer->AddNetworkGameObject("Bullet", nullptr), nullptr) << "a client";
    Network().server = true;
    EXPECT_EQ(layer->AddNetworkGameObject("Missile", nullptr), nullptr) << "no such template";
    Network().acceptObjects = false;
    EXPECT_EQ(layer->AddNetworkGameObject("Bullet", nullptr), nullptr) << "refused by the replication";
    Network().acceptObjects = true;
    Core::Ref<NetObjectID> id = new NetObjectID(0, 3);
    // With every condition met, the server adds a clone rather than the model itself. The clone
    // keeps the model's name and template name, joins this layer and is reported as added.
    GameObject* clone = layer->AddNetworkGameObject("Bullet", id.Get());
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, model.Get());
    EXPECT_EQ(clone->GetName(), "bullet");
    EXPECT_EQ(clone->GetNetworkTemplateName(), "Bullet");
    EXPECT_EQ(clone->GetLayer(), layer.Get());
    EXPECT_EQ(Network().added.back(), clone);
    layer->ReleaseAll();
}

TEST_F(LayerTest, StaticShapesShowAsCirclesAndLinesOfTheLayer) {
    Core::Ref<Layer> layer = new Layer(0.0f);
    // Both adds answer non-zero, since a layer made with a z order has a collision layer.
    ASSERT_NE(layer->AddStaticLineSegment({0, 0}, {10, 0}, 0, 1), 0u);
    ASSERT_NE(layer->AddStaticCircle({5, 5}, 3, 0, 2), 0u);
    const float red[4] = {1, 0, 0, 1};
    layer->SetCollisionDataColor(red);
    // Showing is asked twice before the update; the count of 2 shows that each shape gets one
    // display.
    layer->SetVisibleCollisionData(true);
    layer->SetVisibleCollisionData(true);
    layer->Update(0);
    EXPECT_EQ(layer->GetGameObjectsCount(), 2) << "showing twice makes no duplicates";
    std::vector<GameObject*> objects;
    layer->GetGameObjects(objects);
    auto* circle = dynamic_cast<Circle*>(objects[0]);  // circles show first
    auto* line = dynamic_cast<Line*>(objects[1]);
    ASSERT_TRUE(line && circle);
    EXPECT_EQ(line->GetEnd(), Math::Vector2D(10, 0));
    EXPECT_EQ(circle->GetPosition(), Math::Vector2D(5, 5));
    EXPECT_EQ(circle->GetRadius(), 3.0f);
    EXPECT_EQ(circle->GetModulationColor()[0], 1.0f);

    // New shapes show incrementally; a display someone destroyed comes back.
    ASSERT_NE(layer->AddStaticLineSegment({0, 0}, {0, 10}, 0, 3), 0u);
    line->Destroy();
    layer->Update(0);
    layer->SetVisibleCollisionData(true);
    layer->Update(0);
    EXPECT_EQ(layer->GetGameObjectsCount(), 3);
    EXPECT_EQ(layer->GetSegmentDisplayCount(), 2);
    const float blue[4] = {0, 0, 1, 1};
    // A color change reaches the existing displays at once, with no update in between.
    layer->SetCollisionDataColor(blue);
    layer->GetGameObjects(objects);
    for (GameObject* object : objects) EXPECT_EQ(object->GetModulationColor()[2], 1.0f);

    // Hiding destroys the displays, and the counts reach 0 at the next update.
    layer->SetVisibleCollisionData(false);
    layer->Update(0);
    EXPECT_EQ(layer->GetGameObjectsCount(), 0) << "hiding destroys them";
    EXPECT_EQ(layer->GetCircleDisplayCount(), 0);
    layer->ReleaseAll();
}

TEST_F(LayerTest, TheLayerTable) {
    // Makes an object whose script layer.lua is empty, giving the cases a script thread and a
    // self.
    Core::Ref<GameObject> object = ScriptedObject("layer.lua", "");
    Core::Ref<Layer> layer = new Layer(0.0f);
    ASSERT_TRUE(layer->AddGameObject(object.Get()));
    layer->Update(0);
    lua_State* thread = object->GetScript()->GetThread();
    // Pushes the layer's table onto the script's thread and stores it as the global layer, which
    // every case's code uses.
    layer->PushToScript(thread);
    lua_setfield(thread, LUA_GLOBALSINDEX, "layer");
    // The cases run in order on one layer and share its state: SetScale(5) leaves X at the 2 set
    // by the case before it.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"layer:SetName('Main') result = layer:GetName()", "Main"},
        {"layer:SetZOrder(4) layer:SetScale(2, 3) layer:SetRotation(90) "
         "result = layer:GetZOrder() .. ' ' .. layer:GetScale().Y .. ' ' .. layer:GetRotation()",
         "4 3 90"},
        {"layer:SetScale(5) result = tostring(layer:GetScale().X)", "2"},  // needs two numbers
        {"result = layer:GetGameObjectsCount() .. ' ' .. tostring(layer:GetGameObjects()[1] == nil)", "1 false"},
        {"result = tostring(self:GetLayer():GetCollisionId() == layer:GetCollisionId())", "true"},
        {"result = tostring(layer:GetLayerCollision() ~= nil)", "true"},
        {"layer:AddCollisionData({X = 1, Y = 2}, {X = 3, Y = 4}, 257.9, 12) "
         "layer:AddCollisionData({X = 1, Y = 2}, 5, -1) layer:AddCollisionData(7, 5, 1) "
         "layer:AddCollisionData({X = 1, Y = 2}, 5) result = 'added'",
         "added"},
        {"layer:SetCollisionProperties({X = -5, Y = 0}, 300.7, 200) result = 'grid'", "grid"},
        {"layer:SetCollisionDataColor({R = 0.5, G = 0, B = 0, A = 1}) "
         "layer:SetLayerPartitionColor({R = 0, G = 1, B = 0, A = 1}) "
         "result = layer:GetLayerPartitionColor().R .. ' ' .. layer:GetCollisionDataColor().R",
         "0.5 0.5"},
        {"layer:SetVisibleLayerPartition(true) result = tostring(layer:GetVisibleCollisionData())", "true"},
        {"layer:SetVisibleLayerPartition(false) result = tostring(layer:GetVisibleLayerPartition())", "false"},
        {"layer:RemoveGameObject(self) layer:RemoveGameObject({}) result = tostring(self:IsDestroyed())", "false"},
        {"result = tostring((layer:AddNetworkGameObject('none')))", "nil"},
    };
    // Run executes the code in the object's script and its result is compared as a string.
    for (const auto& c : cases) EXPECT_EQ(Run(*object, c.code), c.result) << c.code;

    const Collision2D::CollisionLayer* shapes = Collision().GetLayer(layer->GetCollisionLayerIndex());
    // 1 for the empty table plus the one segment added from Lua.
    ASSERT_EQ(shapes->GetLineSegmentsNumber(), 2);
    EXPECT_EQ(shapes->GetStaticLineSegment(1)->GetZ(), 1) << "z 257.9: the low 8 bits of 257";
    EXPECT_EQ(shapes->GetStaticLineSegment(1)->GetShapeUserId(), 12);
    // 1 plus the circle at (1,2) with radius 5 and z -1; the call starting with 7 and the call
    // without a z add nothing.
    ASSERT_EQ(shapes->GetCirclesNumber(), 2) << "a circle; neither a point nor a z missing adds one";
    // A z of -1 arrives as 255, its low 8 bits.
    EXPECT_EQ(shapes->GetStaticCircle(1)->GetZ(), 255);
    // The width of 300.7 arrives truncated to 300.
    EXPECT_EQ(layer->GetPartitionWidth(), 300);
    EXPECT_EQ(layer->GetPartitionCellSize(), 100);
    EXPECT_EQ(layer->GetLayerPartitionColor()[1], 1.0f);
    // The scale and rotation set from Lua reached the group's matrix, whose first element is no
    // longer 1.
    EXPECT_TRUE(layer->GetGroup()->GetTransformation().m[0] != 1.0f) << "the transform followed";
    layer->Update(0);
    EXPECT_EQ(layer->GetGameObjectsCount(), 0) << "the removal was queued";
}
