#pragma once
// Huge files that cost nothing to make (a few bytes written, the rest a hole
// that reads as zeros), and the bytes this process has read, to show that a
// reader refused such a file, or passed over its hole, without reading it.
//
//   ASSERT_TRUE(TestSupport::PlantSparseFile(path, uint64_t{2} << 30, head));
//   const int64_t before = TestSupport::BytesReadByProcess();
//   ... the load ...
//   EXPECT_LT(TestSupport::BytesReadByProcess() - before, TestSupport::kFewBytes);
#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

// Far below any of the huge files, far above what a refusal or a header
// costs (the C library reads a few KiB at a time).
constexpr int64_t kFewBytes = int64_t{1} << 20;

// A file of `size` bytes holding `head` at its start and `tail` at its end;
// the bytes between are a hole. False when it cannot be made.
inline bool PlantSparseFile(const std::string& path, uint64_t size, const std::vector<uint8_t>& head,
                            const std::vector<uint8_t>& tail = {}) {
    if (head.size() + tail.size() > size) return false;
    const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const auto writeAt = [fd](const std::vector<uint8_t>& bytes, uint64_t offset) {
        return bytes.empty() || ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(offset)) ==
                                    static_cast<ssize_t>(bytes.size());
    };
    const bool ok = ::ftruncate(fd, static_cast<off_t>(size)) == 0 && writeAt(head, 0) &&
                    writeAt(tail, size - tail.size());
    return ::close(fd) == 0 && ok;
}

// Bytes the process has read by read calls so far ("rchar" of
// /proc/self/io), or -1 when the system does not say.
inline int64_t BytesReadByProcess() {
    std::ifstream io("/proc/self/io");
    std::string key;
    int64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace TestSupport
