// Game objects: lifetime and destruction through a layer, copies, the pose
// and its transform, mounts, and script files.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "Collision_DynamicObject.h"
#include "FrameworkTestSupport.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"

using namespace Orvane;

namespace {

// Counts the calls a layer and a tick make.
class Probe : public GameObject {
public:
    Probe() = default;
    // The copy constructor copies only the GameObject part, so a clone starts with an empty log
    // and zero counts.
    Probe(const Probe& other) : GameObject(other) {}
    Probe* Clone() const override { return new Probe(*this); }

    // The destroy test expects "SE", meaning each of these runs exactly once.
    void OnStart() override { log += "S"; }
    void OnEnd() override { log += "E"; }
    // The lifetime test compares these counts with the index of the destroying tick.
    void Update(float) override { ++updates; }
    void UpdateRenderState(float) override { ++renders; }

    std::string log;
    int updates = 0;
    int renders = 0;
};

// Shows the node, whose local transform is the object's whole transform.
struct Exposed : GameObject {
    using GameObject::GetNode;
};

// The point the object's transform makes of a local point.
Math::Vector3D Transformed(Exposed& object, float x, float y) {
    // The local point gets z = 0; the z of the result therefore comes from the transform, which
    // carries the z-order.
    Math::Vector3D out;
    Math::Matrix4x4::TransformPoint(out, object.GetNode()->GetTransformation(), Math::Vector3D(x, y, 0));
    return out;
}

using GameObjectTest = ft::FrameworkTest;

}  // namespace

TEST_F(GameObjectTest, LifetimeEndsTheTickWithoutUpdateOnceTheAgePassesIt) {
    struct Case {
        const char* why;
        float lifetime;
        float dt;
        bool ends;
    };
    // At 1/60 s a tick the age passes 2 s after about 120 ticks; the test
    // reads the age around the destroying tick instead of counting ticks.
    const Case cases[] = {
        {"lifetime 2 s", 2.0f, 1.0f / 60.0f, true},
        // Ticks of 0.5 s reach an age of exactly 1 s: still alive, ended by
        // the next tick.
        {"an age equal to the lifetime does not end it yet", 1.0f, 0.5f, true},
        {"lifetime 0 never ends", 0.0f, 1.0f / 60.0f, false},
        {"a negative lifetime never ends", -1.0f, 1.0f / 60.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Core::Ref<Probe> probe = new Probe();
        probe->SetLifeTime(c.lifetime);
        int destroyedAt = 0;
        float ageBefore = 0.0f;
        // The loop stops at the first tick that requests destruction. ageBefore keeps the age from
        // before that tick, so one tick too late would show an ageBefore above the lifetime.
        for (int tick = 1; tick <= 200 && !destroyedAt; ++tick) {
            ageBefore = probe->GetAge();
            probe->Tick(c.dt);
            if (probe->IsDestroyRequested()) destroyedAt = tick;
        }
        // With no positive lifetime the age is never counted, and all 200 ticks run Update.
        if (!c.ends) {
            EXPECT_EQ(destroyedAt, 0);
            EXPECT_EQ(probe->GetAge(), 0.0f) << "no lifetime, no age";
            EXPECT_EQ(probe->updates, 200);
            continue;
        }
        // Example with a lifetime of 1 and ticks of 0.5: tick 2 reaches age 1.0, which is not past
        // the lifetime, and tick 3 reaches 1.5, so destroyedAt is 3, ageBefore is 1.0 and Update
        // ran 2 times.
        ASSERT_GT(destroyedAt, 0);
        EXPECT_GT(probe->GetAge(), c.lifetime);
        EXPECT_LE(ageBefore, c.lifetime) << "not one tick late";
        EXPECT_EQ(probe->updates, destroyedAt - 1) << "the destroying tick runs no Update";
        EXPECT_EQ(probe->renders, destroyedAt - 1) << "nor UpdateRenderState";
    }
}

TEST_F(GameObjectTest, DestroyRunsItsHookOnceAndTheLayerEndsTheObjectOnce) {
    // The "Destroy" hook calls Destroy again; the script also calls it twice.
    WriteScript("twice.lua", R"(
        runs = 0
        function Destroy() runs = runs + 1; self:Destroy() end
    )");
    Core::Ref<Layer> layer = new Layer();
    Core::Ref<Probe> probe = new Probe();
    probe->SetScriptFileName("twice.lua");
    // The false argument to SetScriptFile is used as it stands; the load has to succeed so that
    // the "Destroy" hook exists.
    ASSERT_TRUE(probe->SetScriptFile(false));
    ASSERT_TRUE(layer->AddGameObject(probe.Get()));
    // The object joins the layer before it is destroyed, so the layer ends it.
    layer->Update(0.0f);
    probe->Destroy();
    probe->Destroy();
    // A second removal is refused because Destroy has already queued one.
    EXPECT_FALSE(layer->RemoveGameObject(probe.Get())) << "its removal is queued already";
    EXPECT_EQ(Number(*probe, "runs"), 1);
    layer->Update(0.0f);
    // A second update checks that the queued removal does not run OnEnd twice.
    layer->Update(0.0f);
    EXPECT_EQ(probe->log, "SE");
    EXPECT_TRUE(probe->IsDestroyed());
    EXPECT_TRUE(probe->IsReleased());
    EXPECT_EQ(probe->GetLayer(), nullptr);
    EXPECT_EQ(probe->GetScript(), nullptr) << "the release removed the script";
}

TEST_F(GameObjectTest, ACopyHasItsOwnIdentityAndCollisionObject) {
    Collision().AddLayer();
    Core::Ref<GameObject> source = new GameObject();
    source->SetName("crate");
    source->SetPositionXY(4, 5);
    source->SetLifeTime(3);
    ASSERT_TRUE(source->AddCollision(new Collision2D::DynamicObject(), 0));
    Core::Ref<Layer> layer = new Layer();
    ASSERT_TRUE(layer->AddGameObject(source.Get()));
    Core::Ref<GameObject> support = new GameObject();
    support->Mount(source.Get());
    // The network id and template name are set on the source only, to check that the copy does not
    // take them.
    source->SetNetworkId(new NetObjectID(3, 9));
    source->SetNetworkTemplateName("crate template");

    Core::Ref<GameObject> copy = source->Clone();
    EXPECT_NE(copy->GetID(), source->GetID());
    EXPECT_NE(copy->GetHandle(), source->GetHandle());
    EXPECT_EQ(copy->GetName(), "crate");
    EXPECT_EQ(copy->GetPosition(), Math::Vector2D(4, 5));
    EXPECT_EQ(copy->GetLifeTime(), 3.0f);
    EXPECT_EQ(copy->GetLayer(), nullptr);
    EXPECT_EQ(copy->GetMountSupport(), nullptr);
    EXPECT_EQ(copy->GetNetworkId(), nullptr);
    // The copy's template name reads "0", not the source's.
    EXPECT_EQ(copy->GetNetworkTemplateName(), "0");
    ASSERT_NE(copy->GetCollisionObject(), nullptr);
    EXPECT_NE(copy->GetCollisionId(), source->GetCollisionId());
    // Each collision object's user id is its owner's handle, so a collision can be traced back to
    // the right object.
    EXPECT_EQ(copy->GetCollisionObject()->GetUserId(), copy->GetHandle());
    EXPECT_EQ(source->GetCollisionObject()->GetUserId(), source->GetHandle());

    // A released source gives an unreleased copy, which still removes its
    // own collision object when it goes.
    source->Release();
    // Cloning a released source still gives a destroyed but unreleased copy with no collision
    // object.
    Core::Ref<GameObject> late = source->Clone();
    EXPECT_TRUE(late->IsDestroyed());
    EXPECT_FALSE(late->IsReleased());
    const uint32_t lateId = late->GetCollisionId();
    EXPECT_EQ(lateId, 0u) << "the released source owns no collision object to clone";
    const uint32_t copyId = copy->GetCollisionId();
    // Freeing the copy must also remove its collision object from the collision service.
    copy.Reset();
    EXPECT_EQ(Collision().GetDynamicObject(copyId), nullptr);
}

TEST_F(GameObjectTest, TheTransformScalesTurnsAboutTheCentreAndPlacesTheCentre) {
    Core::Ref<Exposed> object = new Exposed();
    object->SetPositionXY(10, 20);
    object->SetCenter(Math::Vector2D(2, 0));
    object->SetRotationAngle(90);
    object->SetScale(2, 1);
    object->SetZOrder(5);
    // The node's transform is only rebuilt here, so the point has to be read after this call.
    object->UpdateTransformation();
    // (3, 0) scaled (6, 0), less the centre (4, 0), turned (0, 4), placed (10, 24).
    Math::Vector3D point = Transformed(*object, 3, 0);
    EXPECT_NEAR(point.x, 10, 1e-4);
    EXPECT_NEAR(point.y, 24, 1e-4);
    // The z of the point is the z-order, 5.
    EXPECT_NEAR(point.z, 5, 1e-6);

    // With sync off, SetPositionXY no longer reaches the node, and the old y of 24 is still read.
    object->SetTransformSyncEnabled(false);
    object->SetPositionXY(0, 0);
    point = Transformed(*object, 3, 0);
    EXPECT_NEAR(point.y, 24, 1e-4) << "no sync, no change";
}

TEST_F(GameObjectTest, SettersAndDirections) {
    Core::Ref<GameObject> object = new GameObject();
    object->SetPositionXY(1, 2);
    object->SetPositionX(3);
    EXPECT_EQ(object->GetPosition(), Math::Vector2D(3, 2));
    object->SetPositionY(-4);
    EXPECT_EQ(object->GetPosition(), Math::Vector2D(3, -4));
    const struct {
        float x, y, degrees;
    } directions[] = {{0, 1, 90}, {-1, 0, 180}, {1, 0, 0}, {0, -1, -90}, {1, 1, 45}};
    for (const auto& d : directions) {
        object->SetDirectionXY(d.x, d.y);
        EXPECT_NEAR(object->GetRotationAngle(), d.degrees, 1e-4) << d.x << "," << d.y;
    }
    object->SetRotationAngle(0);
    object->SetDirectionY(1);  // keeps x = cos 0 = 1
    EXPECT_NEAR(object->GetRotationAngle(), 45, 1e-4);
    object->SetDirectionX(0);  // keeps y = sin 45
    EXPECT_NEAR(object->GetRotationAngle(), 90, 1e-4);
}

TEST_F(GameObjectTest, MountsFollowTheirSupportAndAChainTurnsAboutItsTop) {
    Core::Ref<GameObject> top = new GameObject();
    Core::Ref<GameObject> middle = new GameObject();
    Core::Ref<GameObject> bottom = new GameObject();
    middle->SetPositionXY(10, 0);
    bottom->SetPositionXY(20, 0);
    ASSERT_TRUE(top->Mount(middle.Get()));
    // This builds the chain top, middle, bottom, each mounted on the one before.
    ASSERT_TRUE(middle->Mount(bottom.Get()));

    // Turning the top by 90 about (0, 0): (10, 0) -> (0, 10), (20, 0) -> (0, 20).
    top->SetRotationAngle(90);
    EXPECT_NEAR(middle->GetPositionX(), 0, 1e-4);
    EXPECT_NEAR(middle->GetPositionY(), 10, 1e-4);
    EXPECT_NEAR(bottom->GetPositionX(), 0, 1e-4);
    EXPECT_NEAR(bottom->GetPositionY(), 20, 1e-4);
    // The mounts take the support's new angle as well as a new position.
    EXPECT_EQ(middle->GetRotationAngle(), 90);
    EXPECT_EQ(bottom->GetRotationAngle(), 90);

    top->SetRotationAngle(90);  // no turn: nothing moves
    // Moving the top by (5, 5) moves each mount by the same amount: (0, 10) goes to (5, 15) and
    // (0, 20) goes to (5, 25).
    top->SetPositionXY(5, 5);
    EXPECT_NEAR(middle->GetPositionX(), 5, 1e-4);
    EXPECT_NEAR(middle->GetPositionY(), 15, 1e-4);
    EXPECT_NEAR(bottom->GetPositionY(), 25, 1e-4);
    EXPECT_EQ(bottom->GetRotationAngle(), 90);

    // A mount's own setters do not move its support.
    middle->SetPositionXY(100, 100);
    EXPECT_EQ(top->GetPosition(), Math::Vector2D(5, 5));
}

TEST_F(GameObjectTest, MountingRefusesSelfDuplicatesAndCyclesAndMovesBetweenSupports) {
    Core::Ref<GameObject> a = new GameObject();
    Core::Ref<GameObject> b = new GameObject();
    Core::Ref<GameObject> c = new GameObject();
    // A null pointer and the object itself are both refused.
    EXPECT_FALSE(a->Mount(a.Get()));
    EXPECT_FALSE(a->Mount(nullptr));
    ASSERT_TRUE(a->Mount(b.Get()));
    EXPECT_FALSE(a->Mount(b.Get())) << "already mounted here";
    ASSERT_TRUE(b->Mount(c.Get()));
    EXPECT_FALSE(c->Mount(a.Get())) << "a is c's support's support";
    // a is b's support, so this would close a cycle.
    EXPECT_FALSE(b->Mount(a.Get()));
    EXPECT_EQ(a->GetMountsCount(), 1);

    // Re-mounting c on a takes it out of b's list.
    ASSERT_TRUE(a->Mount(c.Get()));
    EXPECT_EQ(b->GetMountsCount(), 0);
    EXPECT_EQ(c->GetMountSupport(), a.Get());
    // c comes after b in a's list, at index 1; 2 and -1 are out of range and give null.
    EXPECT_EQ(a->GetMount(1), c.Get());
    EXPECT_EQ(a->GetMount(2), nullptr);
    EXPECT_EQ(a->GetMount(-1), nullptr);
    // b no longer holds c, and a cannot unmount itself.
    EXPECT_FALSE(b->UnMount(c.Get()));
    EXPECT_FALSE(a->UnMount(a.Get()));
    ASSERT_TRUE(a->UnMount(b.Get()));
    EXPECT_FALSE(b->IsMounted());
    // Unmounting b moves c down to index 0.
    EXPECT_EQ(a->GetMount(0), c.Get());
}

TEST_F(GameObjectTest, FreeingEitherEndOfAMountLeavesNoLink) {
    Core::Ref<GameObject> support = new GameObject();
    Core::Ref<GameObject> mount = new GameObject();
    ASSERT_TRUE(support->Mount(mount.Get()));
    mount.Reset();  // freed without a release
    EXPECT_EQ(support->GetMountsCount(), 0);
    support->SetPositionXY(1, 1);  // would move a freed object (ASan)

    mount = new GameObject();
    ASSERT_TRUE(support->Mount(mount.Get()));
    // The support is freed without a release, but its mount must still lose the link.
    support.Reset();
    EXPECT_FALSE(mount->IsMounted());
    mount->SetPositionXY(2, 2);

    // A released support lets its mounts go and leaves its own support.
    Core::Ref<GameObject> base = new GameObject();
    support = new GameObject();
    ASSERT_TRUE(base->Mount(support.Get()));
    ASSERT_TRUE(support->Mount(mount.Get()));
    // Release of the middle object cuts both of its links, to the mount above it and to the base
    // below.
    support->Release();
    EXPECT_FALSE(mount->IsMounted());
    EXPECT_EQ(base->GetMountsCount(), 0);
    EXPECT_EQ(support->GetMountsCount(), 0);
}

TEST_F(GameObjectTest, OnlyPlainNamesOfExistingScriptFilesAreRun) {
    const char kText[] = "built = (built or 0) + 1  function Constructor() made = 1 end";
    WriteScript("ok.lua", kText);
    // Each refused name would otherwise reach a script: "sub" holds one, a
    // file is named with a colon, and "folder.lua" is a folder.
    const std::string scripts = services_->directory + "/Resources/Scripts/";
    std::filesystem::create_directories(scripts + "sub");
    std::filesystem::create_directories(scripts + "folder.lua");
    WriteScript("sub/ok.lua", kText);
    WriteScript("c:ok.lua", kText);
    struct Case {
        std::string name;
        bool runs;
    };
    const Case cases[] = {
        {"ok.lua", true},
        {"missing.lua", false},
        {"", false},
        {"..\\Scripts\\ok.lua", false},
        {"../ok.lua", false},
        {"sub/ok.lua", false},
        {"sub\\ok.lua", false},
        {"c:ok.lua", false},
        {std::string("ok.lua\0.x", 9), false},  // the host would stop at the NUL
        {"ok..lua", false},
        {".", false},  // the folder itself
        {"..", false},
        {"folder.lua", false},
        {std::string(256, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Core::Ref<GameObject> object = new GameObject();
        object->SetScriptFileName(c.name);
        // The return value, the script pointer and IsScriptLoaded must all agree for each name.
        EXPECT_EQ(object->SetScriptFile(false), c.runs);
        EXPECT_EQ(object->GetScript() != nullptr, c.runs);
        EXPECT_EQ(object->IsScriptLoaded(), c.runs);
        if (c.runs) {
            EXPECT_EQ(String(*object, "made"), "1") << "\"Constructor\" ran";
        }
    }
}

TEST_F(GameObjectTest, ASecondObjectOfAScriptRunsItsCompiledChunkWithItsOwnSelf) {
    WriteScript("self.lua", "function Constructor() myName = self:GetName() end");
    Core::Ref<GameObject> first = new GameObject();
    Core::Ref<GameObject> second = new GameObject();
    first->SetName("first");
    second->SetName("second");
    for (GameObject* object : {first.Get(), second.Get()}) {
        object->SetScriptFileName("self.lua");
        ASSERT_TRUE(object->SetScriptFile(false));
    }
    // The file is deleted after two objects have loaded it, so the third can only succeed with the
    // compiled chunk.
    std::filesystem::remove(services_->directory + "/Resources/Scripts/self.lua");
    Core::Ref<GameObject> third = new GameObject();
    third->SetName("third");
    third->SetScriptFileName("self.lua");
    EXPECT_TRUE(third->SetScriptFile(false)) << "found compiled, the file is not read again";
    // Each object's Constructor ran with its own self, even though the three share one chunk.
    EXPECT_EQ(String(*first, "myName"), "first");
    EXPECT_EQ(String(*second, "myName"), "second");
    EXPECT_EQ(String(*third, "myName"), "third");
}

TEST_F(GameObjectTest, IdsComeFromOneCounterThatALevelSwitchResets) {
    // A counter reset makes the first id 0, and the clone then takes 1 from the same counter.
    GameObject::ResetObjectIdCounter();
    Core::Ref<GameObject> a = new GameObject();
    Core::Ref<GameObject> b = a->Clone();
    EXPECT_EQ(a->GetID(), 0u);
    EXPECT_EQ(b->GetID(), 1u);
    // After the second reset a new object starts again at 0.
    GameObject::ResetObjectIdCounter();
    Core::Ref<GameObject> c = new GameObject();
    EXPECT_EQ(c->GetID(), 0u);
}
