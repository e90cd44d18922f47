// The physics engine's saved form: byte-identical round trips, ids and the
// world's joints after loading, and damaged records that fail the file
// without changing the running engine.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "PhysicsEngineFixture.h"

using namespace Physics2D;
using Math::Vector2D;
using physics_test::EngineTest;
using physics_test::LoadObject;
using physics_test::SaveObject;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// Reads an engine saved as an object reference; the loaded engine (now the
// newest one) owns the world's static body.
Core::Ref<PhysicsEngine> Reload(PhysicsEngine& engine) {
    physics_test::Loaded loaded = LoadObject(SaveObject(&engine));
    EXPECT_FALSE(loaded.failed);
    return Core::Ref<PhysicsEngine>(dynamic_cast<PhysicsEngine*>(loaded.object.Get()));
}

}  // namespace

TEST_F(EngineTest, SavedWorldRoundTripsByteForByte) {
    engine->SetScale(15);
    engine->SetAccuracy(40);
    std::vector<uint32_t> ids;
    for (int32_t kind : {0, 1, 2, 3, 0}) ids.push_back(AddBox({2.0f * ids.size(), 1}, kind));
    engine->RemoveRigidBody(ids[4]);
    engine->RemoveRigidBody(ids[1]);
    int32_t forceId = 0;
    engine->AddRigidBodyForce(ids[0], new GravityForce({0, -1}, 9.8f, 0), forceId);
    // (A steady drag: a saved one that turns a body's spin over is refused.)
    engine->AddRigidBodyForce(ids[0], new DragForce(0.1f, 0.005f, 5), forceId);
    // (A constant force's mode is not saved: a loaded one pushes in mode 0.)
    engine->AddRigidBodyForce(ids[2], new ConstantForce({1, 1}, {0, 3}, 0, ConstantForce::ForceOnly), forceId);
    engine->RemoveRigidBodyForce(ids[0], 0);
    auto* hinge = new JointHinge();
    hinge->SetAnchors({1, 1}, {1, 1});
    hinge->SetAxis({1, 0});
    hinge->SetLimit(30);
    engine->AddJoint(ids[0], ids[2], hinge);
    auto* spring = new JointSpring();
    spring->SetSpring(50, 1);
    engine->AddJoint(ids[2], 0, spring);
    engine->AddJoint(ids[3], ids[0], new JointSlider());
    engine->AddJoint(0, ids[3], new JointFixed(0.4f));
    engine->AddJoint(ids[0], ids[3], new JointAngularMotor());
    source = [&](PhysicsEngine&) { WorldContact(ids[0], Body(ids[0])->GetPosition() - Vector2D(0, 0.5f), 0.1f); };
    for (int frame = 0; frame < 3; ++frame) {
        engine->Update(kFrame);
        engine->PostCollisionUpdate(kFrame);
    }
    ASSERT_FALSE(engine->GetStepBodies().empty());  // saved with the engine

    const std::vector<uint8_t> saved = SaveObject(engine.Get());
    Core::Ref<PhysicsEngine> copy = Reload(*engine);
    ASSERT_TRUE(copy);
    EXPECT_EQ(SaveObject(copy.Get()), saved);
    EXPECT_EQ(copy->GetAccuracy(), 40u);
    EXPECT_EQ(copy->GetJoints().size(), 5u);
    // Saved references to the world name the loaded engine's own static body.
    EXPECT_EQ(World::staticBody, copy->GetStaticBody());
    EXPECT_EQ(copy->GetJoints()[1]->GetBody2(), copy->GetStaticBody());
    EXPECT_EQ(copy->GetJoints()[3]->GetBody1(), copy->GetStaticBody());
    // Both worlds go on alike (contacts are not saved: the original drops
    // its own first).
    while (!engine->GetContacts().empty()) engine->RemoveContact(engine->GetContacts()[0].Get());
    Install(*copy);
    for (PhysicsEngine* e : {engine.Get(), copy.Get()}) {
        World::staticBody = e->GetStaticBody();
        source = [&](PhysicsEngine& target) {
            RigidBody* body = target.GetRigidBody(ids[0]);
            target.AddContact(ids[0], 0,
                              new Contact(body->GetPosition() - Vector2D(0, 0.5f), {0, 1}, body->GetPosition(), {},
                                          0.1f, 0.3f, 0.5f, 0));
        };
        e->Update(kFrame);
        e->PostCollisionUpdate(kFrame);
    }
    for (uint32_t id : {ids[0], ids[2], ids[3]}) {
        EXPECT_EQ(copy->GetRigidBody(id)->GetPosition(), engine->GetRigidBody(id)->GetPosition()) << id;
        EXPECT_EQ(copy->GetRigidBody(id)->GetVelocity(), engine->GetRigidBody(id)->GetVelocity()) << id;
    }
}

TEST_F(EngineTest, LoadingRestoresTheQueueOfFreeIds) {
    const struct Case {
        std::vector<uint32_t> removed, next;
    } cases[] = {{{2}, {2, 5}}, {{2, 3}, {3, 2, 5}}, {{4, 1, 3}, {3, 1, 4, 5}}};
    for (const Case& c : cases) {
        engine->Reset();
        for (int i = 0; i < 4; ++i) AddBox({0, 0});
        for (uint32_t id : c.removed) engine->RemoveRigidBody(id);
        Core::Ref<PhysicsEngine> copy = Reload(*engine);
        ASSERT_TRUE(copy);
        for (uint32_t id : c.next) {
            EXPECT_EQ(copy->AddRigidBody(new RigidBody(MassProperties(1, 1, {}), 0, nullptr, nullptr, 0)), id);
            EXPECT_EQ(AddBox({0, 0}), id);
        }
    }
}

TEST_F(EngineTest, LoadedWorldJointsStillJoinThePostCollisionSolve) {
    const uint32_t held = AddBox({0, 0});
    const uint32_t other = AddBox({5, 0});
    engine->AddJoint(held, 0, new JointFixed());
    engine->SetRigidBodyPosition(held, {1, 0});
    Core::Ref<PhysicsEngine> copy = Reload(*engine);
    ASSERT_TRUE(copy);
    Install(*copy);
    source = [&](PhysicsEngine& e) {
        e.AddContact(other, 0, new Contact({5, -0.5f}, {0, 1}, {5, 0}, {}, 0, 0.3f, 0.5f, 0));
    };
    copy->PostCollisionUpdate(kFrame);
    EXPECT_NEAR(copy->GetRigidBody(held)->GetPosition().x, 0.3f, 1e-5f);
}

namespace {

// A saved engine record written field by field, to be damaged one field at
// a time.
struct Record {
    Core::Object* staticBody;
    std::vector<int32_t> freeIds;
    std::vector<Core::Object*> slots, steps, joints;
    int32_t iterations = 75;
    uint8_t warmStart = 0;
    float relaxation = 1;
    int32_t kept[2] = {500, 25};
    float world[6] = {3.4028235e38f, 0, 0, 0.02f, 1, 1e-10f};
    int32_t freeIdCount = -2;  // -2: the number of ids

    std::vector<uint8_t> Write() const {
        Core::MemoryFile file;
        file.WriteInt32(PhysicsEngine::kSavedTag);
        file.WriteObject(staticBody);
        file.WriteInt32(freeIdCount == -2 ? static_cast<int32_t>(freeIds.size()) : freeIdCount);
        for (auto it = freeIds.rbegin(); it != freeIds.rend(); ++it) file.WriteInt32(*it);
        for (const std::vector<Core::Object*>* list : {&slots, &steps, &joints}) {
            file.WriteInt32(static_cast<int32_t>(list->size()));
            for (Core::Object* object : *list) file.WriteObject(object);
        }
        file.WriteInt32(iterations);
        file.WriteUInt8(warmStart);
        file.WriteFloat(relaxation);
        file.WriteInt32(kept[0]);
        file.WriteInt32(kept[1]);
        for (float v : world) file.WriteFloat(v);
        return file.Bytes();
    }
};

}  // namespace

TEST_F(EngineTest, DamagedRecordsFailTheFileAndChangeNothing) {
    auto body = [](float x) {
        auto* b = new RigidBody(MassProperties(1, 1, {}), RigidBody::Euler, nullptr, nullptr, 0);
        b->SetPosition({x, 0});
        return Core::Ref<RigidBody>(b);
    };
    Core::Ref<RigidBody> savedStatic = body(0), first = body(1), third = body(3);
    Core::Ref<Joint> joint(new JointFixed());
    joint->SetBodies(first.Get(), savedStatic.Get());
    Core::Ref<Joint> loose(new JointFixed());
    loose->SetBodies(first.Get(), nullptr);
    Core::Ref<Force> notABody(new DragForce(1, 1, 0));
    // A contact in the list of joints (the engine saves what AddJoint took).
    Core::Ref<Joint> contact(new Contact({1, -0.5f}, {0, 1}, {1, 0}, {}, 0.1f, 0.3f, 0.5f, 0));
    contact->SetBodies(first.Get(), savedStatic.Get());
    const Record sound{
        savedStatic.Get(), {2}, {first.Get(), nullptr, third.Get()}, {first.Get()}, {joint.Get(), contact.Get()}};

    const struct Case {
        const char* why;
        std::function<void(Record&)> damage;
        // The bodies' saved clamp: one that loads, so that a record failing
        // after its bodies shows whether the old clamp came back.
        float clamp = 3.0f;
    } cases[] = {
        {"negative free id count", [](Record& r) { r.freeIdCount = -1; }},
        {"free id naming a filled slot", [](Record& r) { r.freeIds = {3}; }},
        {"free id 0", [](Record& r) { r.freeIds = {0}; }},
        {"free id beyond the slots", [](Record& r) { r.freeIds = {4}; }},
        {"free id twice",
         [](Record& r) {
             r.slots[0] = nullptr, r.freeIds = {1, 2, 1};
         }},
        {"slot of another class", [&](Record& r) { r.slots[1] = notABody.Get(), r.freeIds.clear(); }},
        // A body in two slots is stepped twice a frame, and removing one of
        // its ids leaves it stepping under the other.
        {"one body in two slots", [&](Record& r) { r.slots[1] = first.Get(), r.freeIds.clear(); }},
        // The static body in a slot would be stepped, and the world moves.
        {"the static body in a slot", [&](Record& r) { r.slots[1] = savedStatic.Get(), r.freeIds.clear(); }},
        {"no static body", [](Record& r) { r.staticBody = nullptr; }},
        {"static body of another class", [&](Record& r) { r.staticBody = notABody.Get(); }},
        {"empty entry among the bodies of the last solve", [](Record& r) { r.steps.push_back(nullptr); }},
        {"empty joint", [](Record& r) { r.joints.push_back(nullptr); }},
        {"joint without a body", [&](Record& r) { r.joints.push_back(loose.Get()); }},
        // Each entry is a joint of its own: one listed twice is solved twice,
        // and RemoveJoint takes out only the first entry, so it acts on.
        {"joint listed twice", [&](Record& r) { r.joints.push_back(joint.Get()); }},
        {"contact listed twice", [&](Record& r) { r.joints.push_back(contact.Get()); }},
        {"iterations beyond any frame", [](Record& r) { r.iterations = 100001; }},
        {"relaxation not finite", [](Record& r) { r.relaxation = NAN; }},
        {"relaxation of 1e30", [](Record& r) { r.relaxation = 1e30f; }},
        {"relaxation of 0", [](Record& r) { r.relaxation = 0; }},
        {"relaxation of 2", [](Record& r) { r.relaxation = 2; }},
        {"kept contacts beyond the engine's bound", [](Record& r) { r.kept[0] = 501; }},
        {"kept contacts at INT32_MAX", [](Record& r) { r.kept[0] = INT32_MAX; }},
        {"negative kept contacts", [](Record& r) { r.kept[0] = -1; }},
        {"kept per contact beyond the engine's bound", [](Record& r) { r.kept[1] = 26; }},
        {"kept per contact at INT32_MAX", [](Record& r) { r.kept[1] = INT32_MAX; }},
        {"maximum step 1e-9", [](Record& r) { r.world[3] = 1e-9f; }},
        {"maximum step 2 s", [](Record& r) { r.world[3] = 2; }},
        {"negative scale", [](Record& r) { r.world[4] = -15; }},
        {"scale of 1e30", [](Record& r) { r.world[4] = 1e30f; }},
        {"negative step", [](Record& r) { r.world[1] = -1; }},
        {"inverse step of 1e30", [](Record& r) { r.world[2] = 1e30f; }},
        {"plus infinity not above 0", [](Record& r) { r.world[0] = 0; }},
        {"plus infinity infinite", [](Record& r) { r.world[0] = INFINITY; }},
        {"maximum step 0", [](Record& r) { r.world[3] = 0; }},
        {"scale not a number", [](Record& r) { r.world[4] = NAN; }},
        {"scale 0", [](Record& r) { r.world[4] = 0; }},
        {"negative epsilon", [](Record& r) { r.world[5] = -1; }},
        {"a body's clamp of 0", [](Record&) {}, 0.0f},
        {"a body's negative clamp", [](Record&) {}, -1.0f},
    };
    // The sound record, with the smallest and the largest bounds the engine
    // itself may save, loads.
    for (const auto& bounds : {std::pair<int32_t, int32_t>{0, 0}, {500, 25}}) {
        Record record = sound;
        record.kept[0] = bounds.first;
        record.kept[1] = bounds.second;
        const std::vector<uint8_t> bytes = record.Write();
        Core::MemoryFile in(bytes.data(), bytes.size());
        Core::Ref<PhysicsEngine> fresh(new PhysicsEngine());
        fresh->Load(in);
        EXPECT_FALSE(in.HasFailed()) << bounds.first;
    }
    // The running world: two bodies and its own settings.
    AddBox({0, 0});
    AddBox({1, 0});
    engine->SetScale(15);
    RigidBody* running = engine->GetStaticBody();
    {
        Core::MemoryFile file;
        const std::vector<uint8_t> bytes = sound.Write();
        Core::MemoryFile in(bytes.data(), bytes.size());
        Core::Ref<PhysicsEngine> fresh(new PhysicsEngine());
        fresh->Load(in);
        ASSERT_FALSE(in.HasFailed()) << "the record the cases damage is sound";
        EXPECT_EQ(fresh->GetRigidBodies().size(), 3u);
        ASSERT_EQ(fresh->GetJoints().size(), 2u);
        EXPECT_EQ(fresh->GetJoints()[0]->GetBody2(), fresh->GetStaticBody());
        EXPECT_EQ(fresh->GetJoints()[1]->GetBody2(), fresh->GetStaticBody());
        EXPECT_EQ(fresh->AddRigidBody(body(7).Get()), 2u);
        World::staticBody = running;
        World::scale = 15;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        Record record = sound;
        c.damage(record);
        World::angularClamp = c.clamp;
        std::vector<uint8_t> bytes = record.Write();
        World::angularClamp = 6.2831855f;
        for (bool truncated : {false, true}) {
            if (truncated) bytes.pop_back();
            Core::MemoryFile in(bytes.data(), bytes.size());
            engine->Load(in);
            EXPECT_TRUE(in.HasFailed());
            EXPECT_EQ(engine->GetRigidBodies().size(), 2u);
            EXPECT_TRUE(engine->GetJoints().empty());
            EXPECT_EQ(engine->GetScale(), 15.0f);
            EXPECT_EQ(engine->GetAccuracy(), 75u);
            EXPECT_EQ(World::angularClamp, 6.2831855f);
            EXPECT_EQ(World::staticBody, running);
        }
    }
}

namespace {

// A body record under the body's class name, written field by field with
// the integrators and forces it is given: another body's, if a test says so.
class BodyRecord : public Core::Object {
public:
    BodyRecord(Core::Object* velocity, Core::Object* position, std::vector<Core::Object*> forces = {})
        : velocity_(velocity), position_(position), forces_(std::move(forces)) {}
    const char* GetClassName() const override { return "Physics2D::RigidBody"; }
    void Save(Core::File& file) override {
        for (float v : {1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f}) file.WriteFloat(v);  // mass properties
        file.WriteInt32(0);                                                       // free force ids
        file.WriteInt32(static_cast<int32_t>(forces_.size()));
        for (Core::Object* force : forces_) file.WriteObject(force);
        for (int i = 0; i < 9; ++i) file.WriteFloat(0);  // force, torque, velocities, pose
        const Math::Matrix3x3 identity;
        for (int i = 0; i < 3; ++i) identity.Write(file);
        for (float v : {0.0f, 0.0f, 6.2831855f}) file.WriteFloat(v);  // world centre, clamp
        file.WriteInt32(RigidBody::Euler);
        file.WriteObject(velocity_);
        file.WriteObject(position_);
    }

private:
    Core::Object* velocity_;
    Core::Object* position_;
    std::vector<Core::Object*> forces_;
};

Core::Ref<ODESolver> Integrator() {
    const float zero[3] = {0, 0, 0};
    return Core::Ref<ODESolver>(new ODESolverEuler(nullptr, zero, 3, nullptr));
}

}  // namespace

TEST_F(EngineTest, RecordsWhoseBodiesShareAnIntegratorOrAForceAreRefused) {
    // Four integrator pairs and two forces; a case makes one body take
    // another's. Loaded, two bodies stepping one integrator read the first
    // body after its removal.
    std::vector<Core::Ref<ODESolver>> v, p;
    for (int i = 0; i < 4; ++i) {
        v.push_back(Integrator());
        p.push_back(Integrator());
    }
    Core::Ref<Force> push(new ConstantForce({}, {0, 1}, 0, ConstantForce::ForceOnly));
    Core::Ref<Force> pull(new ConstantForce({}, {0, -1}, 0, ConstantForce::ForceOnly));
    using Refs = std::vector<Core::Ref<Core::Object>>;
    auto body = [](Core::Object* a, Core::Object* b, std::vector<Core::Object*> forces = {}) {
        return Core::Ref<Core::Object>(new BodyRecord(a, b, std::move(forces)));
    };
    const struct Case {
        const char* why;
        bool refused;
        // The saved static body, two slots and (if given) a body only the
        // list of the last solve names.
        std::function<Refs()> bodies;
    } cases[] = {
        {"each its own", false,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[1].Get(), {push.Get()}),
                         body(v[2].Get(), p[2].Get(), {pull.Get()}), body(v[3].Get(), p[3].Get())};
         }},
        {"two slots, one velocity integrator", true,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[1].Get()), body(v[1].Get(), p[2].Get())};
         }},
        {"one body's pose integrator is another's velocity integrator", true,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[1].Get()), body(v[2].Get(), v[1].Get())};
         }},
        {"a slot shares with the saved static body", true,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[0].Get()), body(v[2].Get(), p[2].Get())};
         }},
        {"a body of the last solve shares with a slot", true,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[1].Get()), body(v[2].Get(), p[2].Get()),
                         body(v[3].Get(), p[1].Get())};
         }},
        {"two slots, one force", true,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[1].Get(), {push.Get()}),
                         body(v[2].Get(), p[2].Get(), {push.Get()})};
         }},
        {"one force in two slots of a body", true,
         [&] {
             return Refs{body(v[0].Get(), p[0].Get()), body(v[1].Get(), p[1].Get(), {push.Get(), push.Get()}),
                         body(v[2].Get(), p[2].Get())};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const Refs bodies = c.bodies();
        Record record{bodies[0].Get(), {}, {bodies[1].Get(), bodies[2].Get()}, {}, {}};
        if (bodies.size() > 3) record.steps = {bodies[3].Get()};
        const std::vector<uint8_t> bytes = record.Write();
        Core::Ref<PhysicsEngine> loaded(new PhysicsEngine());
        Install(*loaded);
        bool failed = false;
        {
            // The stream holds what it made until it goes.
            Core::MemoryFile in(bytes.data(), bytes.size());
            loaded->Load(in);
            failed = in.HasFailed();
        }
        EXPECT_EQ(failed, c.refused);
        if (failed) continue;
        ASSERT_EQ(loaded->GetRigidBodies().size(), 2u);
        // (The body read last is the one a shared integrator calls back.)
        loaded->RemoveRigidBody(2);
        for (int frame = 0; frame < 2; ++frame) {
            loaded->Update(kFrame);
            loaded->PostCollisionUpdate(kFrame);
        }
        EXPECT_TRUE(std::isfinite(loaded->GetRigidBody(1)->GetPosition().y));
    }
}

TEST_F(EngineTest, SavedBodiesMustBeSteadyInTheSavedWorld) {
    engine->SetScale(15);  // maximum step 0.02
    // A box with a drag force (linear, angular coefficients), or without
    // integrators and spinning (degrees per second).
    const struct Case {
        const char* why;
        float linear, angular, spin;
        bool refused;
    } cases[] = {
        // linear x scale x inverse mass x step: 1 x 15 x 1 x 0.02 = 0.3; 3
        // for 10, and each step turns the velocity over and doubles it.
        {"drag that slows within a step", 1, 0, 0, false},
        {"drag that turns the velocity over", 10, 0, 0, true},
        // angular x 57.29578 x scale x inverse inertia x step: 0.005 x 57.3 x
        // 15 x 6 x 0.02 = 0.52, and twice that.
        {"angular drag that slows within a step", 0, 0.005f, 0, false},
        {"angular drag that turns the spin over", 0, 0.01f, 0, true},
        // The clamp is 15 x 2 pi = 94.2 rad/s: 5000 degrees/s is 87.3, 6000 is 104.7.
        {"a body without integrators spinning within the clamp", 0, 0, 5000, false},
        {"a body without integrators spinning past the clamp", 0, 0, 6000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        engine->Reset();
        const uint32_t box = AddBox({0, 0}, c.spin != 0 ? RigidBody::NoIntegrator : RigidBody::Euler);
        engine->SetRigidBodyAngularVelocity(box, c.spin);
        int32_t id = 0;
        if (c.linear != 0 || c.angular != 0) engine->AddRigidBodyForce(box, new DragForce(c.linear, c.angular, 0), id);
        EXPECT_EQ(LoadObject(SaveObject(engine.Get())).failed, c.refused);
        World::staticBody = engine->GetStaticBody();
    }
}
