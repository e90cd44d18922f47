#pragma once
// Whole files: the atomic write that saved games and replay input use (a
// crash or a full disk never leaves a half-written file in place of the
// previous one) and the bounded read of a whole file. The only place of the
// engine with these host calls.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace PAL {

// Writes `size` bytes as the file at `enginePath`: first into the temporary
// file "." + name + ".tmp" of the same folder, then fsync, close, rename
// over the target and fsync of the folder. False on any failure; the
// temporary file is then removed and the previous file is untouched.
bool WriteFileAtomically(const std::string& enginePath, const void* bytes, std::size_t size);

// The time the last WriteFileAtomically of this thread spent in fsync (the
// file's and the folder's), in microseconds: benchmarks report it apart.
double LastAtomicWriteSyncMicroseconds();

// Test seam: once `bytes` bytes of a temporary file are written, the process
// ends at once with exit code kWriteFaultExitCode (a crash in mid-write).
// A negative value turns the fault off.
void SetWriteFaultForTest(int64_t bytes);
constexpr int kWriteFaultExitCode = 86;

// The whole file at `enginePath` into `out`. False (out emptied) for a
// missing file, a folder, a read error or a file larger than `cap` bytes.
bool ReadWholeFile(const std::string& enginePath, std::size_t cap, std::vector<uint8_t>& out);

}  // namespace PAL
