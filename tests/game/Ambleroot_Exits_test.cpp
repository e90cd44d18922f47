// The exits on the real levels: the party placed beside each stage's exit
// walks into it and the next level comes; in finalS4a one throw from below
// its lever does. And the first picture every level draws once its fade-in
// is over, through the window's renderer, written as levelNN_visible.png.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Ambleroot_FindObject.h"
#include "Ambleroot_LevelContent.h"
#include "Ambleroot_MyLevelFactory.h"
#include "Ambleroot_PartyMovement.h"
#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_character.h"
#include "Ambleroot_class_controller.h"
#include "FakeInput.h"
#include "GLDriverPin.h"
#include "GameFixtures.h"
#include "Orvane_Layer.h"
#include "RouteDriver.h"
#include "StageStart.h"
#include "TestFiles.h"

namespace {

using gt::kFrame;

// Steps until the level's camera is visible; false after `limit` frames.
bool StepUntilVisible(MyGame& game, int limit = 120) {
    for (int i = 0; i < limit; ++i) {
        gt::StepFrame(game, kFrame);
        if (gt::FadeState(game) == "State_Visible") return true;
    }
    return false;
}

class ExitTest : public ::testing::Test {
protected:
    ExitTest() { renderer.logging = false; }  // nothing reads it
    void SetUp() override { Ambleroot::InstallLevelContent(); }
    void TearDown() override { ss::Restore(); }
    ft::FakeInput input;
    rt::RecordingRenderer renderer;
};

// In each stage's solved state (gates.tsv), from the search's reach point
// beside each exit (within 4 px, overlapping by 8), with the order turned
// as often as the search turned it and in the formation it reached it in,
// 20 frames of the arrow into the exit, then nothing: the next level comes
// within 60 frames (a fade-out of about 31, then the switch). In finalS4a
// the party stands at the throw point below the lever; Up, then Space: the
// rock hits the lever, its bridge ends the stage within 150 frames (the
// rock flies up to 1.25 s).
TEST_F(ExitTest, WalkingIntoEveryExitGivesTheNextLevel) {
    const rd::Stages stages(AMBLE_LEVELS, "Resources");
    ASSERT_EQ(stages.All().size(), gt::StageLevels().size()) << "a floor plan for every stage";
    for (const rd::Stage& stage : stages.All()) {
        SCOPED_TRACE(stage.plan.name);
        const std::vector<rd::Step> route = rd::MakeRoute(stage);
        ASSERT_GE(route.size(), 2u) << "the search finds no way";
        const rd::Step& last = route.back();
        ASSERT_TRUE(last.kind != rd::Kind::Push || last.key != 0) << "no arrow leads into the exit";
        const Math::Vector2D start(static_cast<float>(last.x), static_cast<float>(last.y));
        int32_t formationKey = 0;  // the last formation the route takes
        int rotations = 0;         // and how often it turns the order
        for (const rd::Step& step : route) {
            if (step.kind == rd::Kind::Formation) formationKey = step.key;
            if (step.kind == rd::Kind::Rotate) ++rotations;
        }
        ASSERT_TRUE(ss::StartAt(stage.plan.level, start, stage.solved));
        input.ReleaseAll();
        Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, static_cast<uint32_t>(stage.plan.level));
        ASSERT_TRUE(StepUntilVisible(*game));
        const auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        ASSERT_NE(controller, nullptr);
        // The search may reach the exit moving where a party at rest
        // settles (a hot spot past its stopping line): the party starts
        // where the movement rule settles the row there.
        const FloorPlan::Obstacles obstacles(FloorPlan::Applied(stage.level, stage.solved), *stage.ground);
        FloorPlan::KeptWays ways(obstacles, 0, 0, 0, 0);
        Math::Vector2D centres[Ambleroot::kMostMembers];
        const int members = controller->GetPartyCount();
        for (int k = 0; k < members; ++k) centres[k] = start - Math::Vector2D(FloorPlan::kMember * k, 0);
        float steps[4];
        Ambleroot::SettleOverGround(ways, centres, members, steps);
        EXPECT_EQ(controller->GetPosition(), centres[0]) << "the party starts at the moved checkpoint";
        for (int r = 0; r < rotations; ++r) {
            input.Hold(Input::KeyToVirtualKey[Input::KeyR]);
            gt::StepFrame(*game, kFrame);
            input.Hold(Input::KeyToVirtualKey[Input::KeyR], false);
            gt::StepFrame(*game, kFrame);
        }
        if (formationKey && formationKey != Input::KeyQ) {
            input.Hold(Input::KeyToVirtualKey[formationKey]);
            gt::StepFrame(*game, kFrame);
            input.Hold(Input::KeyToVirtualKey[formationKey], false);
            gt::StepFrame(*game, kFrame);
        }
        const uint32_t next = static_cast<uint32_t>(stage.plan.level + 1);
        int limit = 0;
        if (last.kind == rd::Kind::Push) {
            input.Hold(Input::KeyToVirtualKey[last.key]);
            for (int i = 0; i < rd::kPushFrames; ++i) gt::StepFrame(*game, kFrame);
            input.Hold(Input::KeyToVirtualKey[last.key], false);
            limit = 60;
        } else {
            ASSERT_EQ(last.kind, rd::Kind::Attack);
            input.Hold(Input::KeyToVirtualKey[Input::KeyUp]);
            gt::StepFrame(*game, kFrame);
            input.Hold(Input::KeyToVirtualKey[Input::KeyUp], false);
            gt::StepFrame(*game, kFrame);
            input.Hold(Input::KeyToVirtualKey[Input::KeySpace]);
            gt::StepFrame(*game, kFrame);
            input.Hold(Input::KeyToVirtualKey[Input::KeySpace], false);
            limit = 150;
        }
        int frames = 0;
        while (frames < limit && game->GetCurrentLevelIndex() != next) gt::StepFrame(*game, kFrame), ++frames;
        EXPECT_EQ(game->GetCurrentLevelIndex(), next)
            << "from (" << start.x << "," << start.y << "), still in level " << game->GetCurrentLevelIndex();
        std::printf("%s: next level %d frames after the %s\n", stage.plan.name.c_str(), frames,
                    last.kind == rd::Kind::Push ? "push" : "throw");
        game = nullptr;
        ss::Restore();
    }
}

// Probes played on the real stages by their arrows alone: the stage's
// party, placed in a row beside a wall that holds a stage shut (at a chunk
// seam, on the ring at a chunk's cell (0, 0), at the map's edge, at a
// convex corner with two arrows held), holds each set of arrows in turn.
// In every frame every hot spot of every member stands in a cell of the
// ground that is not wall and lies in a chunk, the party does not jump
// (fall and respawn), and the stage goes on.
TEST_F(ExitTest, WallProbesKeepThePartyOutOfTheWalls) {
    using Keys = std::vector<int32_t>;
    const int32_t L = Input::KeyLeft, R = Input::KeyRight, U = Input::KeyUp, D = Input::KeyDown;
    const struct Probe {
        const char* stage;  // the level's name
        const char* what;
        Math::Vector2D start;
        std::vector<std::pair<Keys, int>> holds;  // arrows, frames
    } probes[] = {
        {"finalS1", "the west ring at tileMap0's cell (0, 0)", {296, -760}, {{{L}, 20}, {{L, D}, 30}, {{L, U}, 30}}},
        {"finalS1", "the wall strip over the hidden fence", {312, -392}, {{{L}, 20}, {{L, U}, 40}, {{L, D}, 40}}},
        {"finalS1", "the map's north edge", {600, -300}, {{{U}, 20}, {{U, R}, 30}, {{U, L}, 30}}},
        {"finalS2a", "C2's east wall across the seam y -768", {96, -768}, {{{R}, 20}, {{R, U}, 30}, {{R, D}, 30}}},
        {"finalS2a", "the rock over C1 on the seam x 256", {272, -952}, {{{U}, 20}, {{U, R}, 30}, {{U, L}, 10}}},
        {"finalS3b", "the north room's west wall on the seam x 256", {280, 200}, {{{L}, 20}, {{D}, 40}, {{R}, 60}}},
        {"finalS4a", "the band east of the narrowed water window", {536, 144}, {{{U}, 20}, {{U, R}, 30}, {{U, L}, 8}}},
        {"finalS4b", "the band's corner at the water window", {488, 252}, {{{L, D}, 60}, {{D}, 10}}},
        {"finalS5a",
         "the room's east wall across the seam y -768",
         {752, -768},
         {{{R}, 20}, {{R, U}, 30}, {{R, D}, 30}}},
        {"finalS6a", "the 2-cell wall west of the seam x 256", {368, -344}, {{{L}, 40}, {{L, U}, 20}, {{L, D}, 20}}},
    };
    for (const Probe& probe : probes) {
        const std::string what = std::string(probe.stage) + ": " + probe.what;
        SCOPED_TRACE(what);
        const uint32_t level = gt::LevelNamed(probe.stage);
        ASSERT_TRUE(ss::StartAt(static_cast<int32_t>(level), probe.start));
        input.ReleaseAll();
        Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, level);
        ASSERT_TRUE(StepUntilVisible(*game));
        const auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        ASSERT_NE(controller, nullptr);
        // At rest the party may have settled a pixel or two.
        ASSERT_LE((controller->GetPosition() - probe.start).Length(), 8.0f);
        const Ambleroot::LayerGround ground(controller->GetLayer());
        Math::Vector2D last = controller->GetPosition();
        int frame = 0;
        for (const auto& hold : probe.holds) {
            for (int32_t key : hold.first) input.Hold(Input::KeyToVirtualKey[key]);
            for (int i = 0; i < hold.second; ++i, ++frame) {
                gt::StepFrame(*game, kFrame);
                ASSERT_EQ(game->GetCurrentLevelIndex(), level) << "frame " << frame;
                const Math::Vector2D at = controller->GetPosition();
                // A respawn jumps; a step moves at most 2 px forward and 8
                // back out of a stopping cell on each axis.
                ASSERT_LE(std::abs(at.x - last.x) + std::abs(at.y - last.y), 16.0f) << "a jump at frame " << frame;
                last = at;
                for (int32_t m = 0; m < controller->GetPartyCount(); ++m)
                    for (int32_t way = 0; way < 4; ++way) {
                        Math::Vector2D spots[2];
                        ASSERT_TRUE(controller->GetMember(m)->GetEdgeHotSpots(spots, 0, way));
                        for (const Math::Vector2D& p : spots) {
                            const int32_t tile = ground.TileAt(Ambleroot::WorldCell(p.x), Ambleroot::WorldCell(p.y));
                            ASSERT_TRUE(tile != Ambleroot::GroundCells::kOutside &&
                                        !Ambleroot::StopsMove(tile, Ambleroot::kWayLeft) &&
                                        !Ambleroot::StopsMove(tile, Ambleroot::kWayRight) &&
                                        !Ambleroot::StopsMove(tile, Ambleroot::kWayUp) &&
                                        !Ambleroot::StopsMove(tile, Ambleroot::kWayDown))
                                << "member " << m << " at (" << p.x << "," << p.y << "), tile " << tile << ", frame "
                                << frame;
                        }
                    }
            }
            for (int32_t key : hold.first) input.Hold(Input::KeyToVirtualKey[key], false);
        }
        std::printf("%s: the party at (%g,%g) after %d frames\n", what.c_str(), last.x, last.y, frame);
        game = nullptr;
        ss::Restore();
    }
}

// The floor-plan search's step meets the stages' bodies as the game does:
// the party, played on the real stages by its keys alone, stands where the
// search's own step (KeptWays over StepOverGround and SettleOverGround)
// puts it after each hold. Between a stray boulder and an open door's leaf
// the line one behind the other passes a 33 px gap (a 1 px margin or the
// boulder's box shut it); a fence's end stops a row whose edge touches it,
// and not one a pixel lower; a member that slid up beside a shut door's
// end cannot step on through its face; the boulder in finalS3c's shaft
// leaves a lone member no way past. (A party held onto a shut door's end is
// eased off it in the game, which the search, trying every position, does
// not play: the stage tests sweep that.)
TEST_F(ExitTest, TheSearchMeetsBodiesAsTheGameDoes) {
    using Keys = std::vector<int32_t>;
    const int32_t L = Input::KeyLeft, R = Input::KeyRight, U = Input::KeyUp, D = Input::KeyDown, E = Input::KeyE;
    const int32_t arrowKeys[4] = {L, R, U, D};  // by move way
    const std::string s5a = "gone obj_lever2Destroy; open obj_door@993,-1000; gone obj_switch1Disappear; ";
    const std::string alone = "gone obj_character1; gone obj_character2; gone obj_character3";
    const struct Case {
        const char* what;
        const char* stage;
        std::string state;
        Math::Vector2D start;
        std::vector<std::pair<Keys, int>> holds;  // keys, frames
    } cases[] = {
        {"finalS5a: the line between a stray boulder and the door's leaf",
         "finalS5a",
         s5a + "open obj_door@416,-702; moved obj_boulder1 416,-896; moved obj_boulder2 400,-976",
         {500, -440},
         {{{L}, 46}, {{U}, 15}, {{E}, 1}, {{}, 2}, {{D}, 200}, {{R}, 40}, {{D}, 60}}},
        {"finalS5a: a row touching the fence's end", "finalS5a", "-", {660, -462}, {{{R}, 30}}},
        {"finalS5a: a row a pixel below the fence's end", "finalS5a", "-", {660, -463}, {{{R}, 30}}},
        {"finalS4c: beside the end of the shut door at x 608, then into it",
         "finalS4c",
         "open obj_door@415,516; " + alone,
         {584, 630},
         {{{U}, 16}, {{R}, 10}, {{}, 3}, {{U}, 4}, {{R}, 10}}},
        {"finalS3c: under the boulder in the shaft",
         "finalS3c",
         "gone obj_character1; gone obj_character2",
         {592, 250},
         {{{U}, 30}, {{R}, 20}, {{U, R}, 20}, {{U}, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const rd::Stages stages(AMBLE_LEVELS, "Resources", c.stage);
        const rd::Stage& stage = *stages.Get(c.stage);
        const FloorPlan::State state = FloorPlan::ParseState(c.state);
        ASSERT_TRUE(ss::StartAt(stage.plan.level, c.start, state));
        input.ReleaseAll();
        Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, static_cast<uint32_t>(stage.plan.level));
        ASSERT_TRUE(StepUntilVisible(*game));
        const auto* controller = Ambleroot::FindObject<class_controller>("obj_controller");
        ASSERT_NE(controller, nullptr);
        ASSERT_EQ(controller->GetPosition(), c.start);
        const int members = controller->GetPartyCount();
        const FloorPlan::Obstacles obstacles(FloorPlan::Applied(stage.level, state), *stage.ground);
        FloorPlan::KeptWays ways(obstacles, 0, 0, 0, 0);
        FloorPlan::Pose model{c.start.x, c.start.y, FloorPlan::kH};
        for (const auto& hold : c.holds) {
            uint8_t arrows = 0;
            for (int32_t key : hold.first) {
                input.Hold(Input::KeyToVirtualKey[key]);
                for (int32_t way = 0; way < 4; ++way)
                    if (key == arrowKeys[way]) arrows |= static_cast<uint8_t>(1u << way);
            }
            for (int i = 0; i < hold.second; ++i) {
                gt::StepFrame(*game, kFrame);
                ASSERT_EQ(game->GetCurrentLevelIndex(), static_cast<uint32_t>(stage.plan.level));
                Math::Vector2D centres[Ambleroot::kMostMembers];
                for (int k = 0; k < members; ++k) {
                    const std::pair<double, double> place = FloorPlan::PlaceOf(model.formation, k);
                    centres[k] = Math::Vector2D(static_cast<float>(model.x + place.first),
                                                static_cast<float>(model.y + place.second));
                }
                float steps[4];
                ways.SetFormation(model.formation);
                if (arrows)
                    Ambleroot::StepOverGround(ways, centres, members, arrows, FloorPlan::kSpeed, FloorPlan::kSpeed,
                                              steps);
                else
                    Ambleroot::SettleOverGround(ways, centres, members, steps);
                model.x = centres[0].x, model.y = centres[0].y;
            }
            for (int32_t key : hold.first) input.Hold(Input::KeyToVirtualKey[key], false);
            if (hold.first == Keys{E}) model.formation = FloorPlan::kV;
            // A formation key applies as it goes up, in the next frame.
            if (hold.first.empty() || hold.first == Keys{E}) continue;
            EXPECT_EQ(controller->GetPosition(),
                      Math::Vector2D(static_cast<float>(model.x), static_cast<float>(model.y)))
                << "the game at (" << controller->GetPosition().x << "," << controller->GetPosition().y
                << "), the search at (" << model.x << "," << model.y << ")";
            EXPECT_EQ(controller->GetFormation(), model.formation);
        }
        std::printf("%s: the party at (%g,%g)\n", c.what, model.x, model.y);
        game = nullptr;
        ss::Restore();
    }
}

// The ending places a party controller too, which names itself the
// camera's target when it starts, before the camera has its bounds: the
// camera stays where the level put it and eases onto "obj_target" (taken
// to a clamp against bounds not yet made, it showed nothing for seconds).
TEST_F(ExitTest, TheEndingsCameraStartsOnItsTableau) {
    Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(&renderer, gt::LevelNamed(Ambleroot::kEndingLevel));
    gt::StepFrame(*game, kFrame);
    gt::StepFrame(*game, kFrame);
    class_camera* camera = game->GetRegisteredCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetPosition(), Math::Vector2D(516.0f, -604.0f));
    EXPECT_EQ(camera->GetTarget(), Ambleroot::FindObject<Orvane::Sprite>("obj_target"));
    ASSERT_TRUE(StepUntilVisible(*game));
    // Closer to the target than where it started (17 px in x and y).
    EXPECT_LT(std::fabs(camera->GetPositionX() - 511.0f) + std::fabs(camera->GetPositionY() + 592.0f), 17.0f);
}

// ---------------------------------------------------------------- pictures

constexpr int kW = 800, kH = 600;

struct Picture {
    std::vector<uint8_t> rgba;  // bottom row first, as GL reads it
    uint32_t At(int x, int yFromBottom) const {
        const std::size_t i = (static_cast<std::size_t>(yFromBottom) * kW + x) * 4;
        return static_cast<uint32_t>(rgba[i]) << 16 | static_cast<uint32_t>(rgba[i + 1]) << 8 | rgba[i + 2];
    }
    // The colours most pixels have, the commonest first.
    std::vector<uint32_t> Commonest(std::size_t n) const {
        std::map<uint32_t, int> counts;
        for (int y = 0; y < kH; y += 4)
            for (int x = 0; x < kW; x += 4) ++counts[At(x, y)];
        std::vector<std::pair<uint32_t, int>> sorted(counts.begin(), counts.end());
        std::stable_sort(sorted.begin(), sorted.end(),
                         [](const auto& a, const auto& b) { return a.second > b.second; });
        std::vector<uint32_t> colours;
        for (std::size_t i = 0; i < std::min(n, sorted.size()); ++i) colours.push_back(sorted[i].first);
        return colours;
    }
    bool Uniform() const {
        for (std::size_t i = 4; i < rgba.size(); i += 4)
            if (!std::equal(rgba.begin() + static_cast<std::ptrdiff_t>(i),
                            rgba.begin() + static_cast<std::ptrdiff_t>(i) + 3, rgba.begin()))
                return false;
        return true;
    }
};

Picture ReadPicture() {
    Picture picture;
    picture.rgba.resize(static_cast<std::size_t>(kW) * kH * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, kW, kH, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
    return picture;
}

void WritePicture(const std::string& path, const Picture& picture) {
    std::vector<uint8_t> topFirst(picture.rgba.size());
    for (int y = 0; y < kH; ++y)
        std::copy_n(picture.rgba.begin() + static_cast<std::ptrdiff_t>(y) * kW * 4, kW * 4,
                    topFirst.begin() + static_cast<std::ptrdiff_t>(kH - 1 - y) * kW * 4);
    EXPECT_TRUE(TestSupport::WritePng(path, kW, kH, topFirst));
}

// The first frame every level draws once its camera is visible. The
// splash screens show their logo (its centre is not black); the stages
// show the dark icon bar at the bottom centre ("ui_bottomBar" at (0, -276)
// of the view; sampled 50 px above the bottom row, above its icons) over a
// lighter floor; the ending hides the bar and shows its tableau around
// "obj_target" (a camera left elsewhere would show nothing but the clear
// colour).
TEST_F(ExitTest, EveryLevelsFirstVisiblePictureShowsItsContent) {
    const auto brightness = [](uint32_t c) { return (c >> 16 & 255) + (c >> 8 & 255) + (c & 255); };
    for (uint32_t level = 0; level < static_cast<uint32_t>(Ambleroot::kLevelCount); ++level) {
        SCOPED_TRACE(MyLevelFactory::GetLevelName(static_cast<int32_t>(level)));
        Core::Ref<gt::TestMyGame> game = gt::MakeMyGame(nullptr, level);
        TestSupport::PinGLDriver();
        ASSERT_TRUE(StepUntilVisible(*game));
        const Picture picture = ReadPicture();
        char name[32];
        std::snprintf(name, sizeof name, "level%02u_visible.png", level);
        WritePicture(name, picture);
        EXPECT_FALSE(picture.Uniform());
        // A stage walled in shows more wall than floor: the floor is the
        // brightest of the eight commonest colours.
        const std::vector<uint32_t> common = picture.Commonest(8);
        const uint32_t bar = picture.At(kW / 2, 50),
                       floor = *std::max_element(common.begin(), common.end(),
                                                 [&](uint32_t a, uint32_t b) { return brightness(a) < brightness(b); });
        const Ambleroot::LevelEntry& entry = Ambleroot::kLevelList[level];
        const bool ending = std::string(entry.name) == Ambleroot::kEndingLevel;
        const bool stage = entry.shell == Ambleroot::LevelShell::PlayMenu;
        if (entry.shell == Ambleroot::LevelShell::SplashScreen && !ending) {
            EXPECT_NE(picture.At(kW / 2, kH / 2), 0u) << "the logo's centre";
        } else if (stage || ending) {
            // The bar is at most two thirds as bright as the floor in the
            // stages (the dark grass of finalS2a comes closest).
            const bool darkBar = 3 * brightness(bar) < 2 * brightness(floor);
            EXPECT_EQ(darkBar, stage) << std::hex << "bar " << bar << ", floor " << floor;
        }
        game = nullptr;
    }
}

}  // namespace
