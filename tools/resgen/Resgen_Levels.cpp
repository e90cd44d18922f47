/*
 * Lists the level tables that levels.tsv names and pulls the arrow shooters out of them.
 * ListLevelTables marks a level as a stage when its layer count equals the stage count.
 * ReadShooters then opens each listed table and keeps only class_arrowBlock rows on the Main
 * layer. LaneOf reads each shooter's direction from the suffix of its chosen animation.
 */
#include "Resgen_Levels.h"

#include "../gen_support/LevelList.h"
#include "Resgen_Table.h"

namespace Resgen {

std::vector<LevelTable> ListLevelTables(const std::string& folder) {
    std::vector<LevelTable> levels;
    for (const gen::LevelRow& row : gen::ReadLevelList(folder, std::string(gen::kLevelListFile)))
        levels.push_back({row.number, row.name, row.TableFile(), row.Layers() == gen::kStageLayers});
    return levels;
}

namespace {

constexpr int kMainLayer = 2;

Lane LaneOf(const Table::Row& row) {
    // "anim" indexes the ';'-separated list, and the first space-separated word of the chosen
    // entry is the asset name.
    const std::vector<std::string_view> animations = gen::Split(row.Text("animations"), ";");
    const int anim = row.Int("anim", 0, static_cast<int>(animations.size()) - 1);
    const std::string asset(gen::Split(animations[static_cast<std::size_t>(anim)], " ")[0]);
    // The text after the last '_' is the suffix, so "arrow_down" gives "down". With no '_', npos +
    // 1 wraps to 0 and the whole name is compared.
    const std::string suffix = asset.substr(asset.rfind('_') + 1);
    if (suffix == "down") return Lane::Down;
    if (suffix == "up") return Lane::Up;
    if (suffix == "left") return Lane::Left;
    if (suffix == "right") return Lane::Right;
    row.Fail("anim", gen::Quote(asset) + " names no direction");
}

}  // namespace

std::vector<Shooter> ReadShooters(const std::string& folder, const std::vector<LevelTable>& levels) {
    std::vector<Shooter> shooters;
    for (const LevelTable& level : levels) {
        const Table table(folder, level.file);
        for (const Table::Row& row : table.Rows()) {
            // Because of the short-circuit, the layer column is range-checked only on
            // class_arrowBlock rows.
            if (row.Text("class") != "class_arrowBlock" || row.Int("layer", 0, gen::kStageLayers - 1) != kMainLayer)
                continue;
            shooters.push_back({level.name, level.file + ":" + std::to_string(row.line),
                                row.Number("x", -gen::kMaxPosition, gen::kMaxPosition),
                                row.Number("y", -gen::kMaxPosition, gen::kMaxPosition), LaneOf(row)});
        }
    }
    return shooters;
}

}  // namespace Resgen
