#include "Resgen_Levels.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Resgen_Table.h"

namespace Resgen {

std::vector<LevelTable> ListLevelTables(const std::string& folder) {
    std::vector<LevelTable> levels;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        const std::string file = entry.path().filename().string();
        // "level" two digits "_" name ".tsv"
        const std::size_t n = file.size();
        if (n < 13 || file.compare(0, 5, "level") != 0 || file[7] != '_' || file.compare(n - 4, 4, ".tsv") != 0)
            continue;
        int number;
        if (!std::isdigit(static_cast<unsigned char>(file[5])) || !ParseInt(file.substr(5, 2), number)) continue;
        levels.push_back({number, file.substr(8, n - 12), file});
    }
    if (error) throw Error("cannot list " + folder + ": " + error.message());
    if (levels.empty()) throw Error(folder + ": no level tables (levelNN_<name>.tsv)");
    std::sort(levels.begin(), levels.end(),
              [](const LevelTable& a, const LevelTable& b) { return a.number < b.number; });
    for (std::size_t i = 1; i < levels.size(); ++i)
        if (levels[i].number == levels[i - 1].number)
            throw Error(levels[i].file + ": a second table for level " + std::to_string(levels[i].number));
    return levels;
}

namespace {

constexpr int kMainLayer = 2;

Lane LaneOf(const Table::Row& row) {
    const std::vector<std::string> animations = Split(row.Text("animations"), ';');
    const int anim = row.Int("anim");
    if (anim < 0 || anim >= static_cast<int>(animations.size()))
        row.Fail("anim", "no animation " + row.Text("anim") + " in the row's list");
    const std::string asset = Split(animations[static_cast<std::size_t>(anim)], ' ')[0];
    const std::string suffix = asset.substr(asset.rfind('_') + 1);
    if (suffix == "down") return Lane::Down;
    if (suffix == "up") return Lane::Up;
    if (suffix == "left") return Lane::Left;
    if (suffix == "right") return Lane::Right;
    row.Fail("anim", "\"" + asset + "\" names no direction");
}

}  // namespace

std::vector<Shooter> ReadShooters(const std::string& folder, const std::vector<LevelTable>& levels) {
    std::vector<Shooter> shooters;
    for (const LevelTable& level : levels) {
        const Table table(folder, level.file);
        for (const Table::Row& row : table.Rows()) {
            if (row.Text("class") != "class_arrowBlock" || row.Int("layer") != kMainLayer) continue;
            shooters.push_back({level.name, level.file + ":" + std::to_string(row.line), row.Number("x"),
                                row.Number("y"), LaneOf(row)});
        }
    }
    return shooters;
}

}  // namespace Resgen
