// Layers: the queues that start and end objects between frames, the name
// index, ids, and the release of everything a layer holds.
#include "Orvane_Layer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "FrameworkTestSupport.h"
#include "Orvane_NetworkPort.h"

using namespace Orvane;

namespace {

// Logs "<name>S" on start, "<name>E" on end, "<name>T" on every tick and
// "<name>R" on release into one shared log; may run an action on start.
class Probe : public GameObject {
public:
    Probe(const char* name, std::string& log) : log_(log) { SetName(name); }
    void OnStart() override {
        log_ += GetName() + "S ";
        if (onStart) onStart();
    }
    void OnEnd() override { log_ += GetName() + "E "; }
    void Tick(float) override { log_ += GetName() + "T "; }
    void Release() override {
        if (!IsReleased()) log_ += GetName() + "R ";
        GameObject::Release();
    }
    std::function<void()> onStart;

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
    const Case cases[] = {
        {"added and removed in one frame: started, then ended",
         [](Layer& l, Probe& a, Probe&) {
             l.AddGameObject(&a);
             l.RemoveGameObject(&a);
             l.Update(0);
         },
         "aS aE aR "},
        {"an object added from another's OnStart starts in the same update",
         [](Layer& l, Probe& a, Probe& b) {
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
             l.Update(0);
         },
         "aS bS aT bT bE bR aT "},
        {"release all: started and queued objects, once",
         [](Layer& l, Probe& a, Probe& b) {
             l.AddGameObject(&a);
             l.Update(0);
             l.AddGameObject(&b);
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
    layer->GetGameObjectsByName("door", list);
    EXPECT_EQ(list.size(), 2u) << "queued objects are in the name index";
    layer->GetGameObjects(list);
    EXPECT_TRUE(list.empty()) << "but not started";

    a->SetName("doorOpen");
    layer->GetGameObjectsByName("door", list);
    EXPECT_EQ(list, std::vector<GameObject*>{b.Get()});
    layer->GetGameObjectsByName("doorOpen", list);
    EXPECT_EQ(list, std::vector<GameObject*>{a.Get()});

    layer->Update(0);
    layer->RemoveGameObject(b.Get());
    layer->GetGameObjectsByName("door", list);
    EXPECT_TRUE(list.empty()) << "a removal leaves the index at once";
    b->SetName("renamed after removal");
    layer->GetGameObjectsByName("renamed after removal", list);
    EXPECT_TRUE(list.empty());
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
    GameObject::ResetObjectIdCounter();
    Core::Ref<Probe> first = new Probe("first", log);
    GameObject::ResetObjectIdCounter();
    Core::Ref<Probe> second = new Probe("second", log);
    ASSERT_EQ(first->GetID(), second->GetID());
    layer->AddGameObject(first.Get());
    layer->AddGameObject(second.Get());
    layer->Update(0);
    EXPECT_NE(first->GetID(), second->GetID());
    EXPECT_EQ(layer->GetGameObjectsCount(), 2);
    EXPECT_EQ(log, "firstS secondS firstT secondT ");
    layer->ReleaseAll();
}

TEST_F(LayerTest, NetworkObjectsNeedTheReplicationsConsent) {
    std::string log;
    Core::Ref<Layer> layer = new Layer();
    Core::Ref<Probe> a = new Probe("a", log);
    Network().acceptObjects = false;
    EXPECT_FALSE(layer->AddGameObject(a.Get(), true)) << "refused by the replication";
    EXPECT_EQ(a->GetLayer(), nullptr);
    Network().acceptObjects = true;
    ASSERT_TRUE(layer->AddGameObject(a.Get(), true));
    layer->Update(0);
    a->SetNetworkId(new NetObjectID(2, 5));

    Network().networkGame = true;
    Network().server = false;
    EXPECT_FALSE(layer->RemoveGameObject(a.Get())) << "a client does not remove a replica";
    Network().server = true;
    Network().acceptObjects = false;
    EXPECT_FALSE(layer->RemoveGameObject(a.Get())) << "the server's announcement was refused";
    Network().acceptObjects = true;
    EXPECT_TRUE(layer->RemoveGameObject(a.Get()));
    EXPECT_EQ(Network().removed.size(), 2u);
    layer->ReleaseAll();
}
