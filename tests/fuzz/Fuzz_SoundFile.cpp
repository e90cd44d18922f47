// Fuzz target of the sound-file reader: the input is written as a file with
// the extension FUZZ_EXTENSION (".wav" or ".ogg") and read the way the
// engine reads sounds: opened and streamed in small chunks with a rewind,
// then loaded whole.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "Sound_File.h"

namespace {

const std::string& InputPath() {
    static const std::string path = [] {
        char pattern[] = "/tmp/amble-fuzz-XXXXXX";
        const char* folder = ::mkdtemp(pattern);
        return std::string(folder ? folder : "/tmp") + "/input" + FUZZ_EXTENSION;
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Sound::SoundFile::AcquireOggSupport();  // as a live sound engine does
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& path = InputPath();
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    if (size) std::fwrite(data, 1, size, f);
    std::fclose(f);

    Sound::SoundFile file;
    if (file.Open(path) == Sound::kOk) {
        file.SetChunkSize(4096 - 4096 % file.GetFormat().blockAlignment);
        int32_t bytes = 0;
        for (int pass = 0; pass < 2; ++pass) {
            for (int chunk = 0; chunk < 64; ++chunk) {
                if (file.ReadChunk(bytes) != Sound::kOk || bytes == 0) break;
                if (static_cast<uint32_t>(bytes) > file.GetChunkSize() || bytes % file.GetFormat().blockAlignment != 0)
                    __builtin_trap();
            }
            file.Rewind();
        }
    }
    Sound::SoundFile whole;
    if (whole.LoadAll(path) == Sound::kOk) {
        const uint16_t frame = whole.GetFormat().blockAlignment;
        if (frame == 0 || whole.GetDataSize() % frame != 0 || whole.GetDataSize() > Sound::SoundFile::kMaxLoadBytes)
            __builtin_trap();
    }
    return 0;
}
