// resgen: writes the game's Resources tree from the tables in a data folder.
//
//   resgen [--labels] DATA_FOLDER LEVELS_FOLDER FONT_FILE RESOURCES_FOLDER
//   resgen --contact-sheet DATA_FOLDER FONT_FILE RESOURCES_FOLDER OUT_PNG
//
// --labels writes each sprite frame's animation name and number over it.
// --contact-sheet writes nothing into the tree: it draws every sprite sheet
// of a generated tree on one picture, OUT_PNG.
// LEVELS_FOLDER holds the game's level tables and floor plans (game/levels).
// FONT_FILE is DejaVu Sans (Debian's fonts-dejavu-core). The output depends
// only on the inputs: no clock, no locale, fixed seeds and stream serials, so
// two runs write the same bytes. One progress line per kind of file.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include "Resgen_Generators.h"
#include "Resgen_Output.h"
#include "Resgen_Text.h"

namespace {

int ContactSheet(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: resgen --contact-sheet DATA_FOLDER FONT_FILE RESOURCES_FOLDER OUT_PNG\n");
        return 2;
    }
    try {
        const Resgen::FontFace face(argv[3]);
        Resgen::WriteContactSheet(argv[2], argv[4], face, argv[5]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resgen: %s\n", e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "--contact-sheet") == 0) return ContactSheet(argc, argv);
    const bool labels = argc > 1 && std::strcmp(argv[1], "--labels") == 0;
    if (labels) --argc, ++argv;
    if (argc != 5) {
        std::fprintf(stderr, "usage: resgen [--labels] DATA_FOLDER LEVELS_FOLDER FONT_FILE RESOURCES_FOLDER\n");
        return 2;
    }
    try {
        const Resgen::FontFace face(argv[3]);
        const Resgen::Inputs inputs{argv[1], argv[2], &face, labels};
        Resgen::Output output(argv[4]);
        struct Kind {
            const char* name;
            int (*generate)(const Resgen::Inputs&, Resgen::Output&);
        };
        const Kind kinds[] = {
            {"sprite sheets", Resgen::GenerateSprites},
            {"tile maps", Resgen::GenerateTileMaps},
            {"layer collisions", Resgen::GenerateLayers},
            {"fonts", Resgen::GenerateFonts},
            {"GUI assets", Resgen::GenerateGui},
            {"sound effects", Resgen::GenerateEffects},
            {"music", Resgen::GenerateMusic},
        };
        using Clock = std::chrono::steady_clock;
        const Clock::time_point start = Clock::now();
        for (const Kind& kind : kinds) {
            const Clock::time_point begun = Clock::now();
            const int files = kind.generate(inputs, output);
            const double seconds = std::chrono::duration<double>(Clock::now() - begun).count();
            std::printf("resgen: %-16s %4d files  %6.2f s\n", kind.name, files, seconds);
            std::fflush(stdout);
        }
        output.Finish();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        std::printf("resgen: %d files in %s, %.2f s\n", output.FilesWritten(), argv[4], seconds);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "resgen: %s\n", e.what());
        return 1;
    }
    return 0;
}
