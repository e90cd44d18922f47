// Shooters and levers on a real stage: the arrow each shooter animation
// fires, the firing cadence, the arming shooter, lever targets, the camera
// pan (and a pan started during another), the switch-back, double levers,
// and a lever-shown exit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ambleroot_class_arrowBlock.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_controller.h"
#include "Ambleroot_class_endObject.h"
#include "Ambleroot_class_lever.h"
#include "Ambleroot_class_projectile.h"
#include "WorldFixtures.h"

namespace {

using Math::Vector2D;

constexpr int32_t kShooterActor = 83;  // spr_shooter_down, _up, _left, _right: 3 frames, box edges 101-104
constexpr int32_t kArrowActor = 63;
constexpr int32_t kRockActor = 64;    // circle code 3
constexpr int32_t kLeverActor = 58;   // env_lever: 2 frames, box of code 2
constexpr int32_t kBoxActor = 53;     // col_lone
constexpr int32_t kFodderActor = 50;  // spr_playerTest: 32 x 32 box
constexpr float kTemplateRotation = 33.0f;

const Vector2D kShooterAt(200.0f, 200.0f);

class MechanismTest : public wt::WorldTest {
protected:
    // The template arrow, hidden far away, with a rotation of its own.
    static void PlaceArrowTemplate(wt::Placer& p) {
        class_arrow* arrow = p.Sprite<class_arrow>(kArrowActor, "cobj_arrow", Vector2D(-900.0f, -900.0f));
        arrow->SetVisible(false);
        arrow->SetRotationAngle(kTemplateRotation);
    }
    // The ground rocks fly over (off the tile maps a rock stops at once).
    static void Ground(wt::Placer& p) { p.Chunk("tileMap0", {0, 0}); }
    // A rock thrown into the running stage from 40 px left of the point
    // toward it.
    void ThrowRockAt(const Vector2D& at) {
        Later()
            .Sprite<class_rock>(kRockActor, "obj_rock", Vector2D(at.x - 40.0f, at.y))
            ->SetDirection(class_projectile::kRight);
    }
};

// ---------------------------------------------------------------- shooters

TEST_F(MechanismTest, EachShooterAnimationFiresItsWay) {
    const struct {
        const char* animation;
        int32_t direction;
        float rotation;
        float dx, dy;
    } rows[] = {
        {"spr_shooter_up", class_projectile::kUp, -90.0f, 0, 8},
        {"spr_shooter_down", class_projectile::kDown, 90.0f, 0, -8},
        {"spr_shooter_left", class_projectile::kLeft, kTemplateRotation, -8, 0},
        {"spr_shooter_right", class_projectile::kRight, 180.0f, 8, 0},
        {"spr_mShooter_right", class_projectile::kRight, 180.0f, 8, 0},
        {"spr_mShooter_up", class_projectile::kUp, -90.0f, 0, 8},
        {"spr_shooter_sideways", class_projectile::kLeft, kTemplateRotation, -8, 0},  // not in the table
        {"spr_mShooter_Right", class_projectile::kLeft, kTemplateRotation, -8, 0},    // compared whole
    };
    for (const auto& row : rows) {
        class_arrowBlock* shooter = nullptr;
        Place([&](wt::Placer& p) {
            PlaceArrowTemplate(p);
            shooter = p.Sprite<class_arrowBlock>(kShooterActor, "obj_shooter1", kShooterAt, {row.animation});
        });
        Start();
        ASSERT_EQ(shooter->GetCurrentAnimationName(), row.animation);
        EXPECT_EQ(shooter->GetCurrentFrameIndex(), 1) << "a shooter starts on frame 1";
        shooter->Fire();
        EXPECT_EQ(shooter->GetCurrentFrameIndex(), 2);
        auto* arrow = Find<class_arrow>("obj_arrow");
        ASSERT_NE(arrow, nullptr) << row.animation;
        EXPECT_TRUE(arrow->GetVisible());
        EXPECT_EQ(arrow->GetDirection(), row.direction) << row.animation;
        EXPECT_EQ(arrow->GetRotationAngle(), row.rotation) << row.animation;
        EXPECT_EQ(arrow->GetPosition(), Vector2D(kShooterAt.x + row.dx, kShooterAt.y + row.dy)) << row.animation;
    }
}

TEST_F(MechanismTest, AShooterWithoutATemplateOnlyShowsItsFiringFrame) {
    class_arrowBlock* shooter = nullptr;
    Place([&](wt::Placer& p) { shooter = p.Sprite<class_arrowBlock>(kShooterActor, "obj_shooter1", kShooterAt); });
    Start();
    shooter->Fire();
    EXPECT_EQ(shooter->GetCurrentFrameIndex(), 2);
    EXPECT_EQ(Count("obj_arrow"), 0);
}

TEST_F(MechanismTest, ShotsComeOnePeriodPlusOneFrameApart) {
    class_arrowBlock* shooter = nullptr;
    Place([&](wt::Placer& p) {
        PlaceArrowTemplate(p);
        shooter = p.Sprite<class_arrowBlock>(kShooterActor, "obj_shooter1", kShooterAt);
    });
    Start();
    // The updates that take the timer from 2.0 to 0 or below, as floats.
    int subtractions = 0;
    for (float t = class_arrowBlock::kPeriod; t > 0.0f; t -= gt::kFrame) ++subtractions;
    std::vector<int> shots;
    std::vector<int> framesShown;
    for (int frame = 1; frame <= 3 * (subtractions + 1); ++frame) {
        Step();
        if (shooter->GetTimer() == class_arrowBlock::kPeriod) shots.push_back(frame);
        framesShown.push_back(shooter->GetCurrentFrameIndex());
    }
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[1] - shots[0], subtractions + 1);
    EXPECT_EQ(shots[2] - shots[1], subtractions + 1);
    // After a shot: frame 2 until half the period is left, 1 until a
    // quarter, then 0.
    const int afterShot = shots[0];  // index of the frame after the shot
    EXPECT_EQ(framesShown[afterShot - 1], 2);
    EXPECT_EQ(framesShown[afterShot + 50], 2);
    EXPECT_EQ(framesShown[afterShot + 70], 1);
    EXPECT_EQ(framesShown[afterShot + 100], 0);
}

TEST_F(MechanismTest, AnArmingShooterFiresWhenArmedAndBreaksUnderAttack) {
    class_activateArrowBlock* shooter = nullptr;
    Place([&](wt::Placer& p) {
        PlaceArrowTemplate(p);
        shooter = p.Sprite<class_activateArrowBlock>(kShooterActor, "obj_shooter1Trigger", kShooterAt);
    });
    Start();
    EXPECT_EQ(shooter->GetPeriod(), 1.0f);
    Step(5);
    EXPECT_EQ(shooter->GetTimer(), 0.0f) << "unarmed it rests at 0";
    EXPECT_EQ(shooter->GetCurrentFrameIndex(), 0);
    EXPECT_EQ(Count("obj_arrow"), 0);

    shooter->SetName("obj_shooter1TriggerTriggered");
    Step();
    EXPECT_EQ(Count("obj_arrow"), 1) << "armed, it fires in the same update";
    EXPECT_EQ(shooter->GetTimer(), 1.0f);
    Step(30);
    shooter->SetName("obj_shooter1Trigger");
    Step();
    EXPECT_EQ(shooter->GetTimer(), 0.0f);
    EXPECT_EQ(shooter->GetCurrentFrameIndex(), 0);

    // An attacker arrives while it is unarmed: every update in contact
    // takes a hit, and the update of the last one fires nothing.
    Core::Ref<class_activateArrowBlock> held(shooter);
    Later().Sprite<Orvane::Sprite>(kFodderActor, "obj_cannonFodder", Vector2D(kShooterAt.x, kShooterAt.y + 24.0f));
    int frames = 0;
    while (shooter->GetHitsLeft() == 3 && frames < 5) {
        Step();
        ++frames;
    }
    ASSERT_EQ(shooter->GetHitsLeft(), 2);
    const int arrows = Count("obj_arrow");
    shooter->SetName("obj_shooter1TriggerTriggered");
    Step();
    EXPECT_EQ(shooter->GetHitsLeft(), 1);
    EXPECT_TRUE(shooter->IsAlive());
    Step();
    EXPECT_FALSE(shooter->IsAlive());
    EXPECT_EQ(Count("obj_arrow"), arrows) << "no shot in the updates of a contact";
}

// ---------------------------------------------------------------- levers

TEST_F(MechanismTest, ALeverHitByARockActsOnItsTargetsOnce) {
    const Vector2D leverAt(300.0f, 300.0f);
    class_lever* lever = nullptr;
    Orvane::Sprite* appear = nullptr;
    Orvane::Sprite* switched = nullptr;
    Place([&](wt::Placer& p) {
        p.Sprite<Orvane::Sprite>(kBoxActor, "obj_lever1Destroy", Vector2D(600.0f, 300.0f));
        appear = p.Sprite<Orvane::Sprite>(kBoxActor, "obj_lever1Appear", Vector2D(900.0f, -300.0f));
        appear->SetVisible(false);
        switched = p.Sprite<Orvane::Sprite>(kBoxActor, "obj_lever1Switched", Vector2D(600.0f, 600.0f));
        lever = p.Sprite<class_lever>(kLeverActor, "obj_lever1", leverAt);
        Ground(p);
    });
    Start();
    EXPECT_EQ(lever->GetAppearTarget(), appear);
    EXPECT_FALSE(appear->GetVisible()) << "visibility stays as placed";
    EXPECT_TRUE(switched->GetVisible());
    EXPECT_EQ(appear->GetCollisionObject()->GetCanCollid(0), 0);
    EXPECT_EQ(switched->GetCollisionObject()->GetCanCollid(0), 0);
    Orvane::GameObject* party = game->GetRegisteredCamera()->GetTarget();
    ThrowRockAt(leverAt);

    int frames = 0;
    while (lever->GetCurrentFrameIndex() == 0 && frames < 60) {
        Step();
        ++frames;
    }
    ASSERT_EQ(lever->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(Count("obj_rock"), 0);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"Door_SmallMetalFlapOpen1.wav"});
    Step();
    EXPECT_EQ(Count("obj_lever1Destroy"), 0);
    EXPECT_TRUE(appear->GetVisible());
    EXPECT_EQ(appear->GetCollisionObject()->GetCanCollid(0), 1);
    EXPECT_FALSE(switched->GetVisible()) << "flipped";
    EXPECT_EQ(switched->GetCollisionObject()->GetCanCollid(0), 0);

    // The camera pans to the Appear target for 2 s.
    class_camera* camera = game->GetRegisteredCamera();
    EXPECT_EQ(camera->GetTarget(), appear);
    EXPECT_EQ(camera->GetPreviousTarget(), party);
    EXPECT_GT(camera->GetPanTimer(), 1.9f);

    // The switch-back comes after 3 s: frame 0 and the Switched target
    // back.
    int back = 0;
    while (lever->GetCurrentFrameIndex() == 1 && back < 400) {
        Step();
        ++back;
    }
    EXPECT_NEAR(back, 180, 3);
    EXPECT_FALSE(lever->IsSwitchBackPending());
    EXPECT_TRUE(switched->GetVisible());
}

TEST_F(MechanismTest, ALeverWithoutASwitchedTargetStaysPulled) {
    const Vector2D leverAt(300.0f, 300.0f);
    class_lever* lever = nullptr;
    Place([&](wt::Placer& p) {
        lever = p.Sprite<class_lever>(kLeverActor, "obj_lever2", leverAt);
        Ground(p);
    });
    Start();
    ThrowRockAt(leverAt);
    Step(240);
    EXPECT_EQ(lever->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(lever->GetDestroyTarget(), nullptr);
}

TEST_F(MechanismTest, ALeverShownExitSwitchesTheStage) {
    // finalS4a: the lever shows the exit, the stage's only way out.
    const Vector2D leverAt(300.0f, 300.0f);
    Place([&](wt::Placer& p) {
        p.Sprite<class_endObject>(kBoxActor, "obj_lever1Appear", Vector2D(600.0f, 300.0f))->SetVisible(false);
        p.Sprite<class_lever>(kLeverActor, "obj_lever1", leverAt);
        Ground(p);
    });
    Start();
    ThrowRockAt(leverAt);
    int frames = 0;
    while (game->GetCurrentLevelIndex() == wt::kStage && frames < 200) {
        Step();
        ++frames;
    }
    EXPECT_EQ(game->GetCurrentLevelIndex(), wt::kStage + 1);
}

TEST_F(MechanismTest, APanDuringAPanReturnsToWhatTheCameraFollowedBefore) {
    // Two levers turned about 1 s apart: the second pan starts while the
    // first runs, and the camera comes back to the party, not to the first
    // lever's Appear target.
    const Vector2D firstAt(300.0f, 300.0f);
    const Vector2D secondAt(300.0f, 400.0f);
    class_lever* first = nullptr;
    class_lever* second = nullptr;
    class_controller* controller = nullptr;
    Place([&](wt::Placer& p) {
        p.Sprite<Orvane::Sprite>(kBoxActor, "obj_lever1Appear", Vector2D(600.0f, 300.0f))->SetVisible(false);
        p.Sprite<Orvane::Sprite>(kBoxActor, "obj_lever2Appear", Vector2D(600.0f, 400.0f))->SetVisible(false);
        first = p.Sprite<class_lever>(kLeverActor, "obj_lever1", firstAt);
        second = p.Sprite<class_lever>(kLeverActor, "obj_lever2", secondAt);
        controller = p.Sprite<class_controller>(kFodderActor, "obj_controller", Vector2D(100.0f, 100.0f));
        Ground(p);
    });
    Start();
    class_camera* camera = game->GetRegisteredCamera();
    ASSERT_EQ(camera->GetTarget(), controller);
    const auto stepUntilPulled = [this](const class_lever* lever) {
        for (int frames = 0; lever->GetCurrentFrameIndex() == 0 && frames < 60; ++frames) Step();
        return lever->GetCurrentFrameIndex() == 1;
    };
    ThrowRockAt(firstAt);
    ASSERT_TRUE(stepUntilPulled(first));
    Step(60);
    ASSERT_EQ(camera->GetTarget(), Find<Orvane::Sprite>("obj_lever1Appear")) << "the first pan still runs";
    ThrowRockAt(secondAt);
    ASSERT_TRUE(stepUntilPulled(second));
    EXPECT_EQ(camera->GetTarget(), Find<Orvane::Sprite>("obj_lever2Appear"));
    EXPECT_EQ(camera->GetPreviousTarget(), controller);
    // The second pan's 2 s, then 2 s more.
    Step(4 * 60);
    EXPECT_EQ(camera->GetTarget(), controller);
    EXPECT_LE(camera->GetPanTimer(), 0.0f);
}

TEST_F(MechanismTest, DoubleLeversActOnlyAsAPair) {
    EXPECT_EQ(class_lever_double::PartnerName("obj_dlA"), "obj_dlB");
    EXPECT_EQ(class_lever_double::PartnerName("obj_dlB"), "obj_dlA");
    EXPECT_EQ(class_lever_double::PartnerName("obj_dlC"), "");
    EXPECT_EQ(class_lever_double::PartnerName(""), "");
    for (bool pair : {false, true}) {
        SCOPED_TRACE(pair ? "a pair" : "a lone half");
        class_lever_double* a = nullptr;
        class_lever_double* b = nullptr;
        Orvane::Sprite* appear = nullptr;
        class_controller* controller = nullptr;
        Place([&](wt::Placer& p) {
            appear = p.Sprite<Orvane::Sprite>(kBoxActor, "obj_dlAAppear", Vector2D(600.0f, 300.0f));
            appear->SetVisible(false);
            a = p.Sprite<class_lever_double>(kLeverActor, "obj_dlA", Vector2D(300.0f, 300.0f));
            if (pair) b = p.Sprite<class_lever_double>(kLeverActor, "obj_dlB", Vector2D(300.0f, 400.0f));
            controller = p.Sprite<class_controller>(kFodderActor, "obj_controller", Vector2D(100.0f, 100.0f));
            Ground(p);
        });
        Start();
        class_camera* camera = game->GetRegisteredCamera();
        ThrowRockAt(Vector2D(300.0f, 300.0f));
        if (pair) ThrowRockAt(Vector2D(300.0f, 400.0f));
        EXPECT_EQ(a->GetPartner(), b);
        // Every pan the pair starts restarts the camera's pan timer: a frame
        // whose timer is above the last frame's started one.
        int pans = 0;
        int pulledFrames = 0;
        float timer = camera->GetPanTimer();
        const auto stepCounting = [&](int frames) {
            for (int i = 0; i < frames; ++i) {
                Step();
                if (camera->GetPanTimer() > timer) ++pans;
                timer = camera->GetPanTimer();
                if (a->GetCurrentFrameIndex() == 1) ++pulledFrames;
            }
        };
        stepCounting(30);
        EXPECT_EQ(a->GetCurrentFrameIndex(), 1) << "the hit shows frame 1";
        EXPECT_EQ(appear->GetVisible(), pair) << "only a pair activates";
        // The pan lasts 2 s; then the camera is back on the party.
        stepCounting(2 * 60 + 5);
        EXPECT_EQ(camera->GetTarget(), controller);
        // Each half falls back when its 7 s period ends, and nothing pulls
        // it again.
        stepCounting(5 * 60 + 30);
        EXPECT_EQ(a->GetCurrentFrameIndex(), 0);
        if (b) {
            EXPECT_EQ(b->GetCurrentFrameIndex(), 0);
        }
        EXPECT_EQ(pans, pair ? 1 : 0) << "one activation per pull";
        EXPECT_LE(pulledFrames, 7 * 60 + 1);
        stepCounting(60);
        EXPECT_EQ(a->GetCurrentFrameIndex(), 0);
        EXPECT_EQ(pans, pair ? 1 : 0);
    }
}

}  // namespace
