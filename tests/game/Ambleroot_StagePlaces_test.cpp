// Where the stages put things on their generated ground. Every checkpoint,
// played with the game's own respawn: the party lands in a row to the left
// of the checkpoint, and each member's 32 px body must stand on floor (a
// member put into a wall could walk on through it, or stand stuck there).
// Every hidden wall (an object drawn nowhere whose body still stops the
// party) lies wholly in the ground's walls, where a player sees why the way
// ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_controller.h"
#include "FakeInput.h"
#include "GameFixtures.h"
#include "Internal_Keyboard.h"
#include "RouteDriver.h"

namespace {

using gt::kFrame;

// The cells under a member's body that are neither floor nor the stopper
// at a shooter's lane end (which stops only the lane's direction, and which
// the ground shows as floor), as "x,y" (the cells' lower left corners).
std::string CellsOffFloor(const FloorPlan::Level& level, const FloorPlan::Ground& ground, double x, double y) {
    std::set<std::pair<int, int>> stoppers;
    for (const FloorPlan::Shooter& s : FloorPlan::Shooters(level))
        stoppers.insert({static_cast<int>(std::floor(s.StopX() / 16)), static_cast<int>(std::floor(s.StopY() / 16))});
    std::string off;
    const double half = FloorPlan::kMember / 2;
    for (int cx = static_cast<int>(std::floor((x - half) / 16)); cx * 16 < x + half; ++cx)
        for (int cy = static_cast<int>(std::floor((y - half) / 16)); cy * 16 < y + half; ++cy)
            if (ground.Tile(cx, cy) != FloorPlan::kFloorTile && !stoppers.count({cx, cy}))
                off += " " + std::to_string(cx * 16) + "," + std::to_string(cy * 16);
    return off;
}

// From the start of each stage: checkpoint 0 by the controller's own
// respawn, every later one by L (the next checkpoint by number, which
// respawns the party there). Every checkpoint shows its active picture
// first, as if passed, so that the party landing on one does not count it
// once more. After each, the controller stands on the checkpoint, and no
// member's body covers a cell that is not floor.
TEST(CheckpointRespawn, EveryMemberStandsOnFloorAtEveryCheckpoint) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    ASSERT_EQ(stages.All().size(), gt::StageLevels().size()) << "a floor plan for every stage";
    int checked = 0;
    int checkpoints = 0;  // the stages' checkpoint rows
    for (const rd::Stage& stage : stages.All()) {
        SCOPED_TRACE(stage.plan.name);
        for (const FloorPlan::Row* row : stage.level.Main())
            checkpoints += row->at("name").rfind("obj_checkpoint", 0) == 0 ? 1 : 0;
        Ambleroot::InstallLevelContent();
        ft::FakeInput input;
        rt::RecordingRenderer renderer;
        renderer.logging = false;  // nothing reads it
        Core::Ref<gt::TestMyGame> game = gt::MakeVisibleGame(&renderer, static_cast<uint32_t>(stage.plan.level));
        auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->GetPartyCount(), static_cast<int32_t>(stage.plan.party.size()));
        for (int32_t k = 0; k < controller->GetCheckpointCount(); ++k)
            controller->GetCheckpoint(k)->SetCurrentAnimationName("env_checkpoint_active");
        for (int32_t k = 0; k < controller->GetCheckpointCount(); ++k) {
            const std::string name = "obj_checkpoint" + std::to_string(k);
            SCOPED_TRACE(name);
            if (k == 0) {
                controller->RespawnAtCheckpoint();
            } else {
                input.Tap(Input::KeyToVirtualKey[Input::KeyL]);
            }
            gt::StepFrame(*game, kFrame);
            const auto* checkpoint = Ambleroot::FindObject<Orvane::Sprite>(name);
            ASSERT_NE(checkpoint, nullptr);
            ASSERT_EQ(controller->GetCurrentCheckpoint(), k);
            ASSERT_EQ(controller->GetPosition(), checkpoint->GetPosition());
            for (int32_t place = 0; place < controller->GetPartyCount(); ++place) {
                const class_character* member = controller->GetMember(place);
                ASSERT_NE(member, nullptr);
                EXPECT_EQ(CellsOffFloor(stage.level, *stage.ground, member->GetPositionX(), member->GetPositionY()), "")
                    << "member " << place << " at " << member->GetPositionX() << "," << member->GetPositionY();
            }
            ++checked;
            // A key tapped again in the next update reads as no new press.
            for (int frame = 0; frame < 2; ++frame) gt::StepFrame(*game, kFrame);
        }
    }
    EXPECT_GT(checkpoints, 0);
    EXPECT_EQ(checked, checkpoints) << "the stages' checkpoints: each row of the level tables";
}

// The level objects that are hidden but stop the party: visible 0, with a
// geometry body whose frame has wall edges (codes 101 to 104). Every cell
// under the body's box is wall (neither floor nor water, or off the
// chunks): a body that reached out of the walls would stop the party on
// open ground, where a player sees nothing in the way.
TEST(HiddenWalls, EachStandsInsideTheWalls) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    int checked = 0;
    int fences = 0;  // the hidden fences, which must be among the walls checked
    std::set<const FloorPlan::Row*> walls;
    for (const rd::Stage& stage : stages.All()) {
        for (const FloorPlan::Row* row : stage.level.Main()) {
            fences += row->at("name") == "obj_fence" && row->at("visible") == "0" ? 1 : 0;
            const std::string& body = row->at("body");
            if (row->at("visible") != "0" || (body != "G" && body != "GN")) continue;
            if (FloorPlan::WallsOf(stage.level, *row).empty()) continue;
            SCOPED_TRACE(stage.plan.name + ": " + row->at("name") + " at " + row->at("x") + "," + row->at("y"));
            // The box of its wall edges (the frame's rectangle may be wider).
            FloorPlan::Box b{1e9, 1e9, -1e9, -1e9};
            for (const FloorPlan::Wall& w : FloorPlan::WallsOf(stage.level, *row))
                b = {std::min(b.x0, w.x0), std::min(b.y0, w.y0), std::max(b.x1, w.x1), std::max(b.y1, w.y1)};
            std::string open;
            for (int cx = static_cast<int>(std::floor(b.x0 / 16)); cx * 16 < b.x1; ++cx)
                for (int cy = static_cast<int>(std::floor(b.y0 / 16)); cy * 16 < b.y1; ++cy) {
                    const int tile = stage.ground->Tile(cx, cy);
                    if (tile == FloorPlan::kFloorTile || tile == FloorPlan::kFallTile)
                        open += " " + std::to_string(cx * 16) + "," + std::to_string(cy * 16);
                }
            EXPECT_EQ(open, "") << "cells of floor or water under the box " << b.x0 << "," << b.y0 << " to " << b.x1
                                << "," << b.y1;
            ++checked;
            if (row->at("name") == "obj_fence") walls.insert(row);
        }
    }
    EXPECT_GT(fences, 0);
    EXPECT_EQ(static_cast<int>(walls.size()), fences) << "every hidden fence is a hidden wall";
    EXPECT_GE(checked, fences) << "the stages' hidden walls";
}

}  // namespace
