// The contact callback as one table: collision results written into the
// objects' buffers become contacts of the physics engine (which bodies,
// which points, anchors, flags, restitution and friction), through the
// game's contact-properties hook, in body slot order.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "Collision_Engine.h"
#include "GameHarness.h"
#include "Lua_ScriptEngine.h"
#include "Physics_Engine.h"
#include "RecordingRenderer.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

// Objects on one layer of the game's collision engine, with result records
// written by hand.
struct Scene {
    // Add reads the layer's collision index whenever it gives an object a collision object, so the
    // test sets this before any such Add.
    Layer* layer = nullptr;
    // Holds the only references the scene keeps, so erasing an entry or clearing the map may
    // release the object; a repeated name replaces the earlier entry.
    std::map<std::string, Core::Ref<GameObject>> objects;
    // Filled only for objects added with a body; Contacts prints any body found neither here nor
    // as the world's body as "?".
    std::map<const Physics2D::RigidBody*, std::string> bodies;  // by owner name

    // An object with a collision object (and a body).
    GameObject& Add(const std::string& name, bool body = true, bool collision = true) {
        Core::Ref<GameObject> object = new GameObject();
        object->SetName(name);
        // Each object goes 10 units right of the one before: the first is at (0, 5) and the second
        // at (10, 5). The "10,5" anchors in the expectations are the second object's position.
        object->SetPosition({static_cast<float>(10 * objects.size()), 5.0f});
        if (collision) object->AddCollision(new Collision2D::DynamicObject(), layer->GetCollisionLayerIndex());
        if (body) object->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 1.0f, Vector2D()), 0);
        // The body exists only after AddPhysicalProperties, so it is looked up here rather than
        // before.
        if (body) bodies[object->GetRigidBody()] = name;
        objects[name] = object;
        return *object;
    }
    // Only for objects added with a collision object, because the buffer pointer is dereferenced
    // unchecked.
    static Collision2D::CollisionBuffer& Buffer(GameObject& object) { return *object.GetCollisionData().GetBuffer(); }
    // `points` points (x = first, first + 1, ...), each with its own normal.
    static void Fill(Collision2D::ShapeContact_C& record, int32_t points, float first, float penetration = 0.5f) {
        record.numberOfIntersectedPoints = points;
        // All four slots are written whatever `points` is, so a record whose count is clamped up
        // to 4 still holds defined points: x = first..first+3 at y 1.
        for (int j = 0; j < 4; ++j) {
            record.contactPoint[j] = Vector2D(first + static_cast<float>(j), 1.0f);
            // Even slots get normal (0, 1) and odd slots get (1, 0). Contacts prints these as
            // "n01" and "n10".
            record.normal[j] = Vector2D(j % 2 ? 1.0f : 0.0f, j % 2 ? 0.0f : 1.0f);
        }
        record.penetrationDistance = penetration;
    }
    // A geometry result of `a` meeting `b` at `at`: a segment sub-result of
    // `segmentPoints` points (x from 0), then a circle sub-result of
    // `circlePoints` points (x from 10).
    static void Geometry(GameObject& a, const GameObject* b, Vector2D at, int32_t segmentPoints, int32_t circlePoints,
                         int32_t otherHandle = 0) {
        // Writes into the buffer's current geometry record, which becomes a result only when
        // NextDGEO_C runs at the end.
        Collision2D::DGEO_C& g = Buffer(a).CurrentDGEO_C();
        // With no object given, the raw handle is stored instead, which lets a case name an object
        // that no longer exists.
        g.otherUserId = b ? b->GetHandle() : otherHandle;
        g.contactPosition = at;
        // Both sub-result counts start at zero, so the first segment and the first circle land in
        // slot 0 of this record.
        g.currentLineSegmentsNumber = 0;
        g.currentCirclesNumber = 0;
        if (segmentPoints) {
            Fill(g.CurrentLineSegment(), segmentPoints, 0.0f);
            // Advancing is what counts the sub-result. The record holds only those sub-results
            // advanced past.
            g.NextLineSegment();
        }
        if (circlePoints) {
            Fill(g.CurrentCircle(), circlePoints, 10.0f);
            g.NextCircle();
        }
        Buffer(a).NextDGEO_C();
    }
    // Static segment (x from 20) and circle (x from 30) results.
    static void StaticSegment(GameObject& a, int32_t points, Vector2D at = {}) {
        // Static results use penetration 0.25 against 0.5 for geometry results, so "e0.25" in an
        // expected line marks a static contact.
        Fill(Buffer(a).CurrentLNS_C(), points, 20.0f, 0.25f);
        // The static segment's contact position becomes its contact's first anchor, for example
        // "at6,6/0,0". StaticCircle sets none, and its contacts read "at0,0".
        Buffer(a).CurrentLNS_C().contactPosition = at;
        Buffer(a).NextLNS_C();
    }
    static void StaticCircle(GameObject& a, int32_t points) {
        Fill(Buffer(a).CurrentCIR_C(), points, 30.0f, 0.25f);
        Buffer(a).NextCIR_C();
    }
};

class ContactCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Closing any script state left from earlier, before the game is made, gives each test a
        // fresh one.
        LuaScriptEngine::Shutdown();
        levels_->Add("empty", [](uint32_t) { return new Level(); });
        game_ = new gt::TestGame(levels_.Get(), &renderer_);
        game_->Update();
    }
    // The game shuts down before the test drops its reference, and the script engine is closed
    // only after the game is gone.
    void TearDown() override {
        game_->Shutdown();
        game_.Reset();
        LuaScriptEngine::Shutdown();
    }

    // "first>second flag x,y n(x,y) at(x,y)/(x,y) e r f" per contact, bodies
    // named by their owners ("static" for the world's).
    std::vector<std::string> Contacts(const Scene& scene) const {
        Physics2D::PhysicsEngine& physics = *game_->GetPhysicsEngine();
        // The world's static body prints as "static". Bodies not found in the scene's map print as
        // "?".
        const auto name = [&](const Physics2D::RigidBody* body) -> std::string {
            if (body == physics.GetStaticBody()) return "static";
            auto it = scene.bodies.find(body);
            return it == scene.bodies.end() ? "?" : it->second;
        };
        std::vector<std::string> list;
        // The list follows the engine's contact order, so each case's expected vector fixes the
        // order in which the callback made them.
        for (const auto& joint : physics.GetContacts()) {
            const Physics2D::Contact& c = *joint;
            std::ostringstream text;
            // Only the point's x is printed, which is the Fill index plus its base (0, 10, 20 or
            // 30). The normal's x and y are printed with no separator.
            text << name(c.GetBody1()) << '>' << name(c.GetBody2()) << ' ' << int(c.GetFlag()) << ' ' << c.GetPoint().x
                 << " n" << c.GetNormal().x << c.GetNormal().y << " at" << c.GetAnchor1().x << ',' << c.GetAnchor1().y
                 << '/' << c.GetAnchor2().x << ',' << c.GetAnchor2().y << " e" << c.GetPenetration() << " r"
                 << c.GetRestitution() << " f" << c.GetFriction();
            list.push_back(text.str());
        }
        return list;
    }

    // The renderer and level list are declared before game_, so they are destroyed after the game
    // that was given pointers to them.
    rt::RecordingRenderer renderer_;
    Core::Ref<gt::LevelList> levels_ = new gt::LevelList();
    Core::Ref<gt::TestGame> game_;
};

using Hook = std::function<bool(GameObject*, GameObject*, float*, float*)>;

}  // namespace

// Each case builds a scene, installs a hook (nullptr for none), runs the callback once and
// compares the printed contacts. With no hook, the expectations show restitution 0.3 and friction
// 0.5.
TEST_F(ContactCallbackTest, ResultsBecomeContactsOfTheBodies) {
    const struct {
        const char* what;
        std::function<void(Scene&)> build;
        Hook hook;
        std::vector<std::string> contacts;
    } cases[] = {
        {"no collision object", [](Scene& s) { s.Add("a", true, false); }, nullptr, {}},
        {"no results", [](Scene& s) { s.Add("a"); }, nullptr, {}},
        {"four points against another body, anchored at the other's position",
         [](Scene& s) {
             // a is at (0, 5) and b at (10, 5). b has no result naming a, so the second anchor is
             // b's position.
             GameObject& a = s.Add("a");
             GameObject& b = s.Add("b");
             Scene::Geometry(a, &b, {7, 8}, 4, 0);
         },
         nullptr,
         {"a>b 1 0 n01 at7,8/10,5 e0.5 r0.3 f0.5", "a>b 1 1 n10 at7,8/10,5 e0.5 r0.3 f0.5",
          "a>b 1 2 n01 at7,8/10,5 e0.5 r0.3 f0.5", "a>b 1 3 n10 at7,8/10,5 e0.5 r0.3 f0.5"}},
        {"the other's last result naming the first anchors the second side; each side makes its own",
         [](Scene& s) {
             GameObject& a = s.Add("a");
             GameObject& b = s.Add("b");
             GameObject& c = s.Add("c");
             // a's segment contact is anchored at (7, 8) on a's side. Its other side takes (4, 5),
             // the position of b's last result naming a.
             Scene::Geometry(a, &b, {7, 8}, 1, 0);
             Scene::Geometry(b, &a, {1, 2}, 0, 1);
             // A result with no sub-results makes no contact. Both results still count when the
             // callback looks for b's last result naming a.
             Scene::Geometry(b, &c, {3, 3}, 0, 0);
             Scene::Geometry(b, &a, {4, 5}, 0, 0);
         },
         nullptr,
         {"a>b 1 0 n01 at7,8/4,5 e0.5 r0.3 f0.5", "b>a 1 10 n01 at1,2/7,8 e0.5 r0.3 f0.5"}},
        {"an other object without a body: the world's body",
         [](Scene& s) {
             GameObject& a = s.Add("a");
             // b has a collision object but no body, so a's contact goes to the world body, with a
             // second anchor of 0,0.
             GameObject& b = s.Add("b", false);
             Scene::Geometry(a, &b, {7, 8}, 1, 0);
         },
         nullptr,
         {"a>static 1 0 n01 at7,8/0,0 e0.5 r0.3 f0.5"}},
        {"segment sub-results before circle sub-results, then static segments and circles",
         [](Scene& s) {
             GameObject& a = s.Add("a");
             GameObject& b = s.Add("b");
             // The static results are written first, yet their contacts (x 20, 21 and 30) come
             // after the geometry ones (x 0, 10 and 11), with flag 0 rather than 1.
             Scene::StaticCircle(a, 1);
             Scene::StaticSegment(a, 2, {6, 6});
             Scene::Geometry(a, &b, {7, 8}, 1, 2);
         },
         nullptr,
         {"a>b 1 0 n01 at7,8/10,5 e0.5 r0.3 f0.5", "a>b 1 10 n01 at7,8/10,5 e0.5 r0.3 f0.5",
          "a>b 1 11 n10 at7,8/10,5 e0.5 r0.3 f0.5", "a>static 0 20 n01 at6,6/0,0 e0.25 r0.3 f0.5",
          "a>static 0 21 n10 at6,6/0,0 e0.25 r0.3 f0.5", "a>static 0 30 n01 at0,0/0,0 e0.25 r0.3 f0.5"}},
        {"a hook refusing static geometry keeps the object contacts",
         [](Scene& s) {
             // The hook is called with a null other object for static results. Returning false
             // there drops those contacts and keeps a's contact with b.
             GameObject& a = s.Add("a");
             GameObject& b = s.Add("b");
             Scene::Geometry(a, &b, {7, 8}, 1, 0);
             Scene::StaticSegment(a, 2);
             Scene::StaticCircle(a, 1);
         },
         [](GameObject*, GameObject* b, float*, float*) { return b != nullptr; },
         {"a>b 1 0 n01 at7,8/10,5 e0.5 r0.3 f0.5"}},
        {"one way: the other body takes no part; static contacts ignore the flag",
         [](Scene& s) {
             GameObject& a = s.Add("a");
             GameObject& b = s.Add("b");
             Scene::Geometry(a, &b, {7, 8}, 1, 0);
             Scene::StaticSegment(a, 1);
         },
         [](GameObject*, GameObject*, float* restitution, float* friction) {
             // The hook's one-way setting sends the object contact to the world body, and the flag
             // stays 1. The restitution and friction it writes appear in both contacts.
             Game::SetOneWayCollision(true);
             *restitution = 0.0f;
             *friction = 0.9f;
             return true;
         },
         {"a>static 1 0 n01 at7,8/0,0 e0.5 r0 f0.9", "a>static 0 20 n01 at0,0/0,0 e0.25 r0 f0.9"}},
        {"point counts are taken as 0 to 4",
         [](Scene& s) {
             GameObject& a = s.Add("a");
             // A count of 7 gives four contacts (x 20 to 23), and a count of -2 gives none.
             Scene::StaticSegment(a, 7);
             Scene::StaticCircle(a, -2);
         },
         nullptr,
         {"a>static 0 20 n01 at0,0/0,0 e0.25 r0.3 f0.5", "a>static 0 21 n10 at0,0/0,0 e0.25 r0.3 f0.5",
          "a>static 0 22 n01 at0,0/0,0 e0.25 r0.3 f0.5", "a>static 0 23 n10 at0,0/0,0 e0.25 r0.3 f0.5"}},
        {"an other object that is gone is skipped",
         [](Scene& s) {
             GameObject& a = s.Add("a");
             Core::Ref<GameObject> gone = new GameObject();
             // The handle is read before the last reference goes, so the geometry result names an
             // object that no longer exists.
             const int32_t handle = gone->GetHandle();
             gone.Reset();
             Scene::Geometry(a, nullptr, {7, 8}, 2, 0, handle);
             Scene::StaticSegment(a, 1);
         },
         nullptr,
         {"a>static 0 20 n01 at0,0/0,0 e0.25 r0.3 f0.5"}},
        {"bodies in slot order; a body without an owner, or owned by an object that lost it, is skipped",
         [](Scene& s) {
             // Adding a bare body first means the scene's objects get later slots.
             Physics2D::PhysicsEngine& physics = *GetPhysicsEngine();
             physics.AddRigidBody(new Physics2D::RigidBody());  // slot 1, no owner
             GameObject& c = s.Add("c");
             GameObject& a = s.Add("a");
             Scene::StaticSegment(a, 1);
             Scene::StaticSegment(c, 1);
             // A body whose user word names a (which owns another body).
             auto* stray = new Physics2D::RigidBody();
             // The stray body's user word names a, but a owns a different body, so the stray makes
             // no contacts. a's own static contact appears once, after c's.
             stray->SetUserData(static_cast<uintptr_t>(a.GetHandle()));
             physics.AddRigidBody(stray);
         },
         nullptr,
         {"c>static 0 20 n01 at0,0/0,0 e0.25 r0.3 f0.5", "a>static 0 20 n01 at0,0/0,0 e0.25 r0.3 f0.5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case gets a fresh layer and scene, so no object, result or body carries into the
        // next case.
        Core::Ref<Layer> layer = new Layer(0.0f);
        Scene scene;
        scene.layer = layer.Get();
        c.build(scene);
        game_->contactProperties = c.hook;
        Physics2D::PhysicsEngine& physics = *game_->GetPhysicsEngine();
        // The game is passed as the callback's user word, and the callback reaches the hook
        // through it.
        Game::ContactCallback(&physics, reinterpret_cast<uintptr_t>(game_.Get()));
        EXPECT_EQ(Contacts(scene), c.contacts);
        // The objects are released first, then the layer's holdings, the physics contacts and
        // bodies, and the collision engine's state.
        scene.objects.clear();
        layer->ReleaseAll();
        physics.Reset();
        game_->GetCollisionEngine()->Clear();
    }
}

TEST_F(ContactCallbackTest, AHookMayLetGoOfObjectsAndBodies) {
    Core::Ref<Layer> layer = new Layer(0.0f);
    Scene scene;
    scene.layer = layer.Get();
    GameObject& a = scene.Add("a");
    GameObject& b = scene.Add("b");
    // a has two geometry points against b and three static points: five candidate contacts.
    Scene::Geometry(a, &b, {7, 8}, 2, 0);
    Scene::StaticSegment(a, 3);
    int calls = 0;
    game_->contactProperties = [&](GameObject*, GameObject*, float*, float*) {
        // The first call lets go of b: its contact is made (the callback
        // holds b through the point) and leaves with b's body, and b's second
        // point is skipped. The second takes a's collision object, whose
        // points were read already.
        if (++calls == 1) scene.objects.erase("b");
        if (calls == 2) a.RemoveCollision();
        return true;
    };
    Physics2D::PhysicsEngine& physics = *game_->GetPhysicsEngine();
    Game::ContactCallback(&physics, reinterpret_cast<uintptr_t>(game_.Get()));
    // Four calls: b's first point, then a's three static points. b's second point is skipped once
    // b is gone.
    EXPECT_EQ(calls, 4);
    EXPECT_EQ(Contacts(scene), (std::vector<std::string>{"a>static 0 20 n01 at0,0/0,0 e0.25 r0.3 f0.5",
                                                         "a>static 0 21 n10 at0,0/0,0 e0.25 r0.3 f0.5",
                                                         "a>static 0 22 n01 at0,0/0,0 e0.25 r0.3 f0.5"}));

    // A body taken away by the hook makes no more contacts.
    physics.Reset();
    // c's three static points reach the hook once. That call removes c's body, so the remaining
    // points are not offered.
    GameObject& c = scene.Add("c");
    Scene::StaticSegment(c, 3);
    calls = 0;
    game_->contactProperties = [&](GameObject* object, GameObject*, float*, float*) {
        ++calls;
        object->RemovePhysicalProperties();
        return true;
    };
    Game::ContactCallback(&physics, reinterpret_cast<uintptr_t>(game_.Get()));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Contacts(scene).empty());
    // The scene's objects are released before the layer lets go of what it holds.
    scene.objects.clear();
    layer->ReleaseAll();
}
