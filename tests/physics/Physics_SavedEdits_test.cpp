// Saved engines edited one field at a time: every edited record either
// fails to load or gives a world whose poses stay finite for 60 frames.
//
// The record is that of a small world with every kind of body, force and
// joint (boxes resting on the ground through contacts, bodies of each
// integrator kind, gravity, drag and constant forces, a hinge with a limit,
// a spring, a slider, a fixed joint and a motor) after a few frames, with
// the game's solver settings but fewer sweeps. A field is one scalar the
// savers wrote (a byte or four); the edits come from a fixed seed: special
// values (0, -1, huge, tiny, NaN, infinities, integer extremes), the old
// value scaled, and random bits.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <sstream>
#include <vector>

#include "Math_Matrix3x3.h"
#include "PhysicsEngineFixture.h"

using namespace Physics2D;
using Math::Vector2D;
using physics_test::EngineTest;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A memory stream that notes where each scalar went.
class FieldFile : public Core::MemoryFile {
public:
    struct Field {
        std::size_t offset;
        std::size_t size;  // 1 or 4
    };
    void Write(const void* bytes, std::size_t count) override {
        if (count == 1 || count == 4) fields.push_back({GetSize(), count});
        MemoryFile::Write(bytes, count);
    }
    std::vector<Field> fields;
};

// Stands in for the collision step: every body is a unit box, and each of
// its bottom corners at or below the ground (y = 0) touches it.
void AddGroundContacts(PhysicsEngine& engine) {
    const auto& bodies = engine.GetRigidBodies();
    for (uint32_t id = 1; id <= bodies.size(); ++id) {
        const RigidBody* body = bodies[id - 1].Get();
        if (!body) continue;
        for (float side : {-0.5f, 0.5f}) {
            Vector2D corner;
            Math::Matrix3x3::TransformPoint(corner, body->GetWorld(), {side, -0.5f});
            if (corner.y <= 0.0f)
                engine.AddContact(id, 0,
                                  new Contact(corner, {0, 1}, body->GetPosition(), {}, -corner.y, 0.3f, 0.5f, 0));
        }
    }
}

// The world: two boxes on the ground and five bodies held by joints.
void BuildWorld(PhysicsEngine& engine) {
    engine.SetScale(15);
    engine.SetAccuracy(20);
    auto add = [&](Vector2D at, int32_t kind, float mass) {
        auto* body = new RigidBody(MassProperties(mass, mass / 6.0f, {0.1f, 0}), kind, nullptr, nullptr, 0);
        body->SetPosition(at);
        return engine.AddRigidBody(body);
    };
    for (float x : {0.0f, 1.5f}) {
        int32_t gravity = 0;
        engine.AddRigidBodyForce(add({x, 0.5f}, RigidBody::Euler, 1), new GravityForce({0, -1}, 9.8f, 0), gravity);
    }
    const uint32_t a = add({5, 3}, RigidBody::Euler, 1);
    const uint32_t b = add({7, 3}, RigidBody::Heun, 2);
    const uint32_t c = add({9, 4}, RigidBody::RungeKutta4, 0.5f);
    const uint32_t d = add({11, 3}, RigidBody::NoIntegrator, 1);
    const uint32_t gone = add({13, 3}, RigidBody::Euler, 1);
    const uint32_t e = add({15, 3}, RigidBody::Euler, 3);
    engine.RemoveRigidBody(gone);  // a free id
    engine.SetRigidBodyVelocity(e, {1, -0.5f});
    engine.SetRigidBodyAngularVelocity(e, 45);
    int32_t id = 0;
    engine.AddRigidBodyForce(a, new GravityForce({0, -1}, 9.8f, 0), id);
    engine.AddRigidBodyForce(a, new DragForce(0.1f, 0.005f, 0), id);
    engine.AddRigidBodyForce(b, new ConstantForce({7.5f, 3}, {1, 2}, 0, ConstantForce::ForceAndTorque), id);
    engine.AddRigidBodyForce(c, new ConstantForce({}, {3, 0}, 2, ConstantForce::TorqueOnly), id);
    engine.AddRigidBodyForce(e, new GravityForce({0.2f, -1}, 4, 0), id);
    engine.RemoveRigidBodyForce(a, 0);
    engine.AddRigidBodyForce(a, new GravityForce({0, -1}, 9.8f, 0), id);

    auto* hinge = new JointHinge();
    hinge->SetAnchors({6, 3}, {6, 3});
    hinge->SetAxis({1, 0});
    hinge->SetLimit(30);
    hinge->SetErrorReduction(0.3f);
    engine.AddJoint(a, b, hinge);
    auto* spring = new JointSpring();
    spring->SetAnchors({9, 4}, {9, 6});
    spring->SetAxis({0, 1});
    spring->SetSpring(50, 1);
    engine.AddJoint(c, 0, spring);
    auto* slider = new JointSlider();
    slider->SetAxis({1, 0});
    slider->SetErrorReduction(0.2f);
    engine.AddJoint(d, a, slider);
    engine.AddJoint(0, e, new JointFixed(0.4f));
    auto* motor = new JointAngularMotor();
    motor->SetTarget(1);
    motor->SetMaximum(5);
    engine.AddJoint(b, c, motor);
}

struct Edit {
    std::size_t field;
    uint32_t bits;

    std::string Describe(const FieldFile::Field& f, const std::vector<uint8_t>& saved) const {
        uint32_t old = 0;
        std::memcpy(&old, &saved[f.offset], f.size);
        float oldFloat, newFloat;
        std::memcpy(&oldFloat, &old, 4);
        std::memcpy(&newFloat, &bits, 4);
        std::ostringstream text;
        text << "field " << field << " (byte " << f.offset << ", " << f.size << " bytes): " << old << " (" << oldFloat
             << ") -> " << bits << " (" << newFloat << ")";
        return text.str();
    }
};

uint32_t FloatBits(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// An edit of `field`, whose saved value is `old`.
uint32_t EditedValue(std::mt19937& random, const FieldFile::Field& field, uint32_t old) {
    if (field.size == 1) {
        const uint32_t bytes[] = {0, 1, 2, 255, old ^ 1u};
        return bytes[random() % 5];
    }
    static const float kFloats[] = {0.0f,    -0.0f,  1.0f,     -1.0f,     0.5f,   2.0f,    1e-30f,
                                    -1e-30f, 1e-6f,  1e6f,     1e30f,     -1e30f, FLT_MAX, -FLT_MAX,
                                    FLT_MIN, 1e-45f, INFINITY, -INFINITY, NAN,    100.0f,  -100.0f};
    static const int32_t kInts[] = {0, 1, -1, 2, 3, 7, 99, 1000, INT32_MAX, INT32_MIN, 0x7F7FFFFF};
    static const float kScales[] = {-1.0f, 10.0f, 1000.0f, 1e6f, 1e-3f, 1e20f};
    switch (random() % 4) {
        case 0: return FloatBits(kFloats[random() % (sizeof kFloats / sizeof kFloats[0])]);
        case 1: return static_cast<uint32_t>(kInts[random() % (sizeof kInts / sizeof kInts[0])]);
        case 2: {
            float value;
            std::memcpy(&value, &old, 4);
            return FloatBits(value * kScales[random() % (sizeof kScales / sizeof kScales[0])]);
        }
        default: return static_cast<uint32_t>(random());
    }
}

bool PosesAreFinite(const PhysicsEngine& engine) {
    for (const Core::Ref<RigidBody>& body : engine.GetRigidBodies()) {
        if (!body) continue;
        const Vector2D& p = body->GetPosition();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(body->GetOrientation())) return false;
    }
    return true;
}

}  // namespace

TEST_F(EngineTest, EveryEditedSavedWorldFailsToLoadOrStaysFinite) {
    BuildWorld(*engine);
    source = AddGroundContacts;
    for (int frame = 0; frame < 3; ++frame) {
        engine->Update(kFrame);
        engine->PostCollisionUpdate(kFrame);
    }
    FieldFile file;
    file.WriteObject(engine.Get());
    const std::vector<uint8_t> saved = file.Bytes();
    ASSERT_GT(file.fields.size(), 500u);

    std::mt19937 random(20251213);
    const int kEdits = 1200;
    int loaded = 0;
    std::vector<std::string> broken;
    for (int n = 0; n < kEdits; ++n) {
        Edit edit{random() % file.fields.size(), 0};
        const FieldFile::Field& field = file.fields[edit.field];
        uint32_t old = 0;
        std::memcpy(&old, &saved[field.offset], field.size);
        edit.bits = EditedValue(random, field, old);
        std::vector<uint8_t> bytes = saved;
        std::memcpy(&bytes[field.offset], &edit.bits, field.size);

        physics_test::WorldGuard worldBack;
        Core::Ref<PhysicsEngine> copy;
        {
            Core::MemoryFile in(bytes.data(), bytes.size());
            copy = dynamic_cast<PhysicsEngine*>(in.ReadObject());
            if (in.HasFailed() || !copy) continue;
        }
        ++loaded;
        PhysicsEngine& world = *copy;
        Install(world);
        for (int frame = 0; frame < 60; ++frame) {
            world.Update(kFrame);
            world.PostCollisionUpdate(kFrame);
            if (!PosesAreFinite(world)) {
                broken.push_back(edit.Describe(field, saved) + ", frame " + std::to_string(frame));
                break;
            }
        }
    }
    std::string list;
    for (const std::string& b : broken) list += b + "\n";
    EXPECT_TRUE(broken.empty()) << broken.size() << " of " << loaded << " loaded records broke:\n" << list;
    // The edits reach far enough: many records still load and run.
    EXPECT_GT(loaded, kEdits / 5);
}
