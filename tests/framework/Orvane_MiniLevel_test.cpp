// A mini level run in game-frame order: two layers, six sprites with a
// two-frame collision actor, and the room's generated collision file. A
// sprite driven into a wall (and one onto a circle) gets the shape's result
// every frame it meets it, with its own shapes of the frame shown, and its
// update keeps it out; with rigid bodies, contacts made from the same
// results keep a body pushed against the wall out of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "FrameworkTestSupport.h"
#include "MiniLevel.h"
#include "Physics_Engine.h"
#include "Physics_Force.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kFrames = 120;

// A sprite that moves by `step` every update; when the last collision step
// met the static shape `target`, it first goes back to where the step found
// the contact (as its old position, so the next step sweeps from there).
class Runner : public Sprite {
public:
    using Sprite::Sprite;

    void Tick(float dt) override {
        frameOfLastStep = frameOfThisStep;
        frameOfThisStep = GetCurrentFrameIndex();
        Sprite::Tick(dt);
    }

    void Update(float) override {
        const CollisionData data = GetCollisionData();
        Vector2D start = GetPosition();
        const Collision2D::ShapeContact_C* met = nullptr;
        const int32_t count = circleTarget ? data.GetCircleCount() : data.GetLineSegmentCount();
        for (int32_t i = 0; i < count && !met; ++i) {
            const Collision2D::ShapeContact_C* entry =
                circleTarget ? static_cast<const Collision2D::ShapeContact_C*>(data.GetCircleEntry(i))
                             : data.GetLineSegmentEntry(i);
            if (entry->userId == target) met = entry;
        }
        if (met) {
            ++contactFrames;
            start = met->contactPosition;
            contactPositions.push_back(start);
            // The own shape of the box frame the step tested: frame 0's
            // shapes have ids 1 to 5, frame 1's 11 to 15.
            const auto collided = [&](int32_t id) {
                return ownCircle ? data.IsMyCircleCollided(id) : data.IsMyLineSegmentCollided(id);
            };
            if (!collided(ownShape + 10 * frameOfLastStep) || collided(ownShape + 10 * (1 - frameOfLastStep))) {
                ++wrongFrames;
            }
            framesSeen |= 1 << frameOfLastStep;
        } else if (contactFrames > 0) {
            ++framesWithoutContact;
        }
        if (met) SetOldPosition(start);
        SetPosition(start + step);
    }

    Vector2D step;
    uint32_t target = 0;
    bool circleTarget = false;
    int32_t ownShape = 1;  // the own shape (frame 0's id) that meets the target
    bool ownCircle = false;
    int32_t frameOfThisStep = 0;
    int32_t frameOfLastStep = 0;
    int contactFrames = 0;
    int framesWithoutContact = 0;
    int wrongFrames = 0;
    int framesSeen = 0;
    std::vector<Vector2D> contactPositions;
};

class MiniLevelTest : public ft::FrameworkTest {
protected:
    void SetUp() override {
        ft::FrameworkTest::SetUp();
        services_->assets.push_back(resources_.actor.actor);
        Layer& main = level_.AddLayer(0.0f);
        Layer& above = level_.AddLayer(10.0f);
        main.ReadInformation_StaticCollision(ml::WriteRoomFile(services_->directory, 0, 0));
        runner_ = ml::BuildSprite<Runner>(resources_, main, {"runner", {300, 100}});
        runner_->step = {3, 0};
        runner_->target = ml::kRightWall;
        faller_ = ml::BuildSprite<Runner>(resources_, main, {"faller", {290, 260}});
        faller_->step = {0, -2};
        faller_->target = ml::kFirstCircle + 1;
        faller_->circleTarget = true;
        faller_->ownShape = 5;
        faller_->ownCircle = true;
        for (const ml::SpritePlacement& placement :
             {ml::SpritePlacement{"rock", {50, 50}}, ml::SpritePlacement{"tree", {150, 150}}}) {
            others_.push_back(ml::BuildSprite(resources_, main, placement));
        }
        for (const ml::SpritePlacement& placement :
             {ml::SpritePlacement{"bird", {390, 100}, 1.0f}, {"cloud", {10, 10}, 1.0f}}) {
            others_.push_back(ml::BuildSprite(resources_, above, placement));
        }
    }
    void TearDown() override {
        runner_.Reset();
        faller_.Reset();
        others_.clear();
        level_.layers.clear();
        ft::FrameworkTest::TearDown();
    }

    ml::Resources resources_;
    ml::Level level_;
    Core::Ref<Runner> runner_;
    Core::Ref<Runner> faller_;
    std::vector<Core::Ref<Sprite>> others_;
};

}  // namespace

TEST_F(MiniLevelTest, SpritesDrivenIntoStaticShapesMeetThemEveryFrameAndStayOut) {
    for (int frame = 0; frame < kFrames; ++frame) level_.Frame(Collision(), kDt);

    // The runner's box (20 wide) reaches the wall at x = 400 after 27 moves
    // of 3 from x = 300, and meets it in every frame from then on, with its
    // bottom and top edges.
    EXPECT_GT(runner_->contactFrames, 80);
    EXPECT_EQ(runner_->framesWithoutContact, 0);
    EXPECT_EQ(runner_->wrongFrames, 0) << "the collision frame follows the animation frame shown";
    EXPECT_EQ(runner_->framesSeen, 3) << "both animation frames met the wall";
    for (const Vector2D& p : runner_->contactPositions) ASSERT_LE(p.x + 20.0f, ml::kRoomWidth + 1e-3f);
    EXPECT_GE(runner_->contactPositions.back().x + 20.0f, ml::kRoomWidth - 3.0f);

    // The faller's box (x 290 to 310) comes down onto the circle at (300,
    // 200), radius 10: its own circle (radius 5 at the box's middle) meets it
    // with the box at y = 205 (segments meet static circles with their end
    // points only, and the edge's ends pass beside it).
    EXPECT_GT(faller_->contactFrames, 80);
    EXPECT_EQ(faller_->framesWithoutContact, 0);
    EXPECT_EQ(faller_->wrongFrames, 0);
    for (const Vector2D& p : faller_->contactPositions) ASSERT_GE(p.y, 205.0f - 1e-3f);

    // The sprites of the upper layer meet nothing: its collision layer has
    // no static shapes.
    EXPECT_FALSE(others_[2]->ObjectInCollision());
    EXPECT_EQ(level_.layers[0]->GetGameObjectsCount(), 4);
    EXPECT_EQ(level_.layers[1]->GetGameObjectsCount(), 2);
}

namespace {

// The contacts of the test's bodies with the walls: one per point of every
// static segment result (restitution 0.3, friction 0.5, against the world).
struct WallContacts {
    std::vector<GameObject*> bodies;
    int contacts = 0;

    static void Add(Physics2D::PhysicsEngine* engine, uintptr_t data) {
        auto& self = *reinterpret_cast<WallContacts*>(data);
        for (GameObject* object : self.bodies) {
            const CollisionData results = object->GetCollisionData();
            for (int32_t i = 0; i < results.GetLineSegmentCount(); ++i) {
                const Collision2D::LNS_C& entry = *results.GetLineSegmentEntry(i);
                const int32_t points = std::clamp(entry.numberOfIntersectedPoints, 0, 4);
                for (int32_t j = 0; j < points; ++j) {
                    engine->AddContact(
                        object->GetPhysicsId(), 0,
                        new Physics2D::Contact(entry.contactPoint[j], entry.normal[j], entry.contactPosition,
                                               Vector2D(), entry.penetrationDistance, 0.3f, 0.5f, 0));
                    ++self.contacts;
                }
            }
        }
    }
};

}  // namespace

TEST_F(MiniLevelTest, ABodyPushedAgainstAWallStaysOut) {
    // The runner rides a body instead of moving itself: no rotation (inverse
    // inertia 0), 3 units a frame toward the wall and a force pushing on.
    runner_->step = {0, 0};
    runner_->target = 0;
    ASSERT_TRUE(runner_->AddPhysicalProperties(Physics2D::MassProperties(1.0f, 0.0f, Vector2D()), 0));
    ASSERT_TRUE(runner_->SetVelocity({3.0f / kDt, 0.0f}));
    ASSERT_TRUE(runner_->AddForce(new Physics2D::ConstantForce({}, {600.0f, 0.0f}, 0.0f, 0)));
    WallContacts walls;
    walls.bodies.push_back(runner_.Get());
    Physics2D::PhysicsEngine& physics = *services_->physics;
    physics.SetContactListUpdate(&WallContacts::Add);
    physics.SetContactListUpdateData(reinterpret_cast<uintptr_t>(&walls));

    float deepest = 0.0f;
    for (int frame = 0; frame < kFrames; ++frame) {
        level_.UpdatePass(kDt);
        level_.PrePostPasses(kDt);
        physics.Update(kDt);
        Collision().Update(kDt);
        physics.PostCollisionUpdate(kDt);
        level_.SyncAndScene(kDt);
        deepest = std::max(deepest, runner_->GetPositionX() + 20.0f - ml::kRoomWidth);
    }
    // It bounces off (restitution 0.3) and the force brings it back, ever
    // closer: it meets the wall again and again.
    EXPECT_GT(walls.contacts, 20);
    EXPECT_LE(deepest, 0.5f) << "penetration stays within tolerance";
    EXPECT_GE(runner_->GetPositionX() + 20.0f, ml::kRoomWidth - 1.0f) << "pressed against the wall";
    physics.SetContactListUpdate(nullptr);
}
