// The floor plans on the generated ground: from its first checkpoint, the
// start party of every stage walks to the stage's exit (read from the
// generated Main layer file), and in finalS4a, which ends through the bridge
// its lever shows, to the point below the lever from which a thrown rock
// reaches it. The search (FloorPlan.h) is conservative: boulders stay put,
// closed doors and guards' sight are kept clear of, and the lane stoppers
// block like any wall.
#include <gtest/gtest.h>

#include <cstdio>

#include "FloorPlan.h"
#include "TestFiles.h"

namespace {

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The explored positions, one pixel each (white), for a person to look at.
void WriteExplored(const std::string& path, const std::set<std::pair<int, int>>& explored) {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (const auto& p : explored)
        x0 = std::min(x0, p.first), y0 = std::min(y0, p.second), x1 = std::max(x1, p.first), y1 = std::max(y1, p.second);
    const int w = x1 - x0 + 1, h = y1 - y0 + 1;
    std::vector<uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 0);
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    for (const auto& p : explored) {
        const std::size_t at = (static_cast<std::size_t>(y1 - p.second) * w + (p.first - x0)) * 4;
        rgba[at] = rgba[at + 1] = rgba[at + 2] = 255;
    }
    TestSupport::WritePng(path, w, h, rgba);
}

TEST(FloorPlans, EveryStageReachesItsExitFromTheFirstCheckpoint) {
    const std::vector<FloorPlan::Level> levels = FloorPlan::ReadLevels(AMBLE_LEVELS);
    const std::vector<FloorPlan::Plan> plans = FloorPlan::ReadPlans(AMBLE_LEVELS);
    ASSERT_EQ(plans.size(), 13u);
    for (const FloorPlan::Plan& plan : plans) {
        SCOPED_TRACE(plan.name);
        const FloorPlan::Level* level = nullptr;
        for (const FloorPlan::Level& l : levels)
            if (l.number == plan.level) level = &l;
        ASSERT_NE(level, nullptr);
        ASSERT_EQ(level->name, plan.name);
        const std::vector<FloorPlan::Segment> exits = FloorPlan::ExitSegments(
            ReadText("Resources/Layers Collisions/level" + std::to_string(plan.level) + "_layer2.txt"));
        EXPECT_EQ(exits.size(), plan.exit.size());
        const FloorPlan::Row* start = level->Find("obj_checkpoint0");
        ASSERT_NE(start, nullptr);
        EXPECT_EQ(FloorPlan::Number(*start, "x"), plan.startX);  // the plan names where the search starts
        EXPECT_EQ(FloorPlan::Number(*start, "y"), plan.startY);

        const FloorPlan::Ground ground(*level, "Resources");
        const FloorPlan::SearchResult found = FloorPlan::SearchExit(*level, plan, exits, ground);
        if (!found.reached) {
            const std::string picture = "level" + std::to_string(plan.level) + "_explored.png";
            WriteExplored(picture, found.explored);
            ADD_FAILURE() << plan.name << ": no way from (" << plan.startX << "," << plan.startY << ") to the "
                          << (exits.empty() ? "throw point" : "exit") << " after " << found.explored.size()
                          << " positions; see " << picture;
            continue;
        }
        std::printf("%s: from %g,%g reached at %g,%g, path %d px, %zu positions\n", plan.name.c_str(), plan.startX,
                    plan.startY, found.x, found.y, found.depth * 8, found.explored.size());
    }
}

}  // namespace
