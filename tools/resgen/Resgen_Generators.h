#pragma once
// The generator's kinds of output, each read from its tables in the data
// folder (and the level folder) and written through one Output. Every function returns the number
// of files it wrote and throws Error on bad input.
#include <string>

namespace Resgen {

class FontFace;
class Output;

struct Inputs {
    std::string dataFolder;
    std::string levelsFolder;  // the game's level tables and floor plans
    const FontFace* face;      // DejaVu Sans
    // Each sprite frame labelled with its animation's name and its number
    // (for debugging: a screenshot then tells which frame is on screen).
    bool labels = false;
};

int GenerateSprites(const Inputs& in, Output& out);   // Animations
int GenerateTileMaps(const Inputs& in, Output& out);  // TileMaps
int GenerateLayers(const Inputs& in, Output& out);    // Layers Collisions
int GenerateFonts(const Inputs& in, Output& out);     // Fonts
int GenerateGui(const Inputs& in, Output& out);       // Skins, Cursors, Forms, GameIcon
int GenerateEffects(const Inputs& in, Output& out);   // Sounds: effects
int GenerateMusic(const Inputs& in, Output& out);     // Sounds: music loops

// Not part of the tree: every sprite sheet of the tree in `resourcesFolder`
// (as animations.tsv in `dataFolder` lists them) on one PNG at `outPath`.
void WriteContactSheet(const std::string& dataFolder, const std::string& resourcesFolder, const FontFace& face,
                       const std::string& outPath);

}  // namespace Resgen
