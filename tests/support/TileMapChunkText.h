#pragma once
// Tile-map rendering files (framework/Orvane_TileMapFile.h) in the layout
// the resource generator writes, for the reader's tests and benchmark:
// definitions with their delays and frames, placements as written.
#include <string>
#include <vector>

namespace tmtext {

struct Definition {
    int column, row;                  // bank cell
    std::vector<std::string> delays;  // F of them, as written
    std::vector<int> frames;          // F definition numbers
};

struct Placed {
    std::string column, row, bankColumn, bankRow;  // as written
};

inline std::string Joined(const std::vector<std::string>& values) {
    std::string out;
    for (const std::string& v : values) out += (out.empty() ? "" : " ") + v;
    return out;
}

inline std::string Joined(const std::vector<int>& values) {
    std::vector<std::string> text;
    for (int v : values) text.push_back(std::to_string(v));
    return Joined(text);
}

inline std::string RenderingText(const std::vector<Definition>& definitions, const std::vector<Placed>& placements) {
    std::string text = "w: 32\nh: 32\ndim: 16\nnumOfTiles: " + std::to_string(definitions.size()) + "\n\n";
    for (std::size_t k = 0; k < definitions.size(); ++k) {
        const Definition& d = definitions[k];
        text += "tile " + std::to_string(k) + " fixture\npos:" + std::to_string(d.column) + " " +
                std::to_string(d.row) + "\nnum: " + std::to_string(d.delays.size()) +
                "\ndurations: " + Joined(d.delays) + "\nframes:      " + Joined(d.frames) +
                "\nids:" + Joined(d.frames) + "\n\n";
    }
    text += "placements: " + std::to_string(placements.size()) + "\n";
    for (const Placed& p : placements)
        text += "(" + p.column + "," + p.row + "," + p.bankColumn + "," + p.bankRow + ")\n";
    return text;
}

// A chunk as the game's levels have them: 32 x 32 cells, every one placed,
// and 16 definitions (bank cells (k, 0) and (k, 1) alternating), every
// fourth animated through itself and the three before it.
inline std::string SyntheticChunk() {
    std::vector<Definition> definitions;
    for (int k = 0; k < 16; ++k) {
        Definition d{k, k % 2, {"0"}, {k}};
        if (k % 4 == 3) d = {k, k % 2, {"0.25", "0.25", "0.5", "1"}, {k - 3, k - 2, k - 1, k}};
        definitions.push_back(d);
    }
    std::vector<Placed> placed;
    for (int column = 0; column < 32; ++column) {
        for (int row = 0; row < 32; ++row) {
            const int k = (column * 7 + row * 3) % 16;
            placed.push_back({std::to_string(column), std::to_string(row), std::to_string(k), std::to_string(k % 2)});
        }
    }
    return RenderingText(definitions, placed);
}

}  // namespace tmtext
