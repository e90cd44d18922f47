#pragma once
// A memory file that records the size of every raw transfer, for tests of
// serialized forms that fix how many bytes each Write and Read moves.
#include <cstddef>
#include <vector>

#include "Core_File.h"

class RecordingFile : public Core::MemoryFile {
public:
    using Core::MemoryFile::MemoryFile;
    std::vector<std::size_t> writes, reads;
    void Write(const void* bytes, std::size_t count) override {
        writes.push_back(count);
        Core::MemoryFile::Write(bytes, count);
    }
    bool Read(void* destination, std::size_t count) override {
        reads.push_back(count);
        return Core::MemoryFile::Read(destination, count);
    }
};
