// The far end of the killed-writer test: writes the bytes of a source file
// over a target through the atomic write, again and again, until it is
// killed. Usage: save_writer TARGET SOURCE (host paths).
#include <cstdio>
#include <vector>

#include "PAL_File.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: save_writer TARGET SOURCE\n");
        return 2;
    }
    std::vector<uint8_t> bytes;
    if (!PAL::ReadWholeFile(argv[2], 64u << 20, bytes)) return 1;
    for (;;) {
        if (!PAL::WriteFileAtomically(argv[1], bytes.data(), bytes.size())) return 1;
    }
}
