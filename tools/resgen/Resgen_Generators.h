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
    const FontFace* face;  // DejaVu Sans
};

int GenerateSprites(const Inputs& in, Output& out);     // Animations
int GenerateTileMaps(const Inputs& in, Output& out);    // TileMaps
int GenerateLayers(const Inputs& in, Output& out);      // Layers Collisions
int GenerateFonts(const Inputs& in, Output& out);       // Fonts
int GenerateGui(const Inputs& in, Output& out);         // Skins, Cursors, Forms, GameIcon
int GenerateEffects(const Inputs& in, Output& out);     // Sounds: effects
int GenerateMusic(const Inputs& in, Output& out);       // Sounds: music loops

}  // namespace Resgen
