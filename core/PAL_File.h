#pragma once
// Whole files: the atomic write that saved games and replay input use (a
// crash or a full disk never leaves a half-written file in place of the
// previous one), the bounded read of a whole file, and the one open of a
// file to read that every reader of outside files goes through. The only
// place of the engine with these host calls.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct stat;

namespace PAL {

// Opens the file at `hostPath` (a host path) to read, only when it is a
// regular file: -1 for a missing file, a folder, a FIFO, a device or a
// socket. The open never waits: a FIFO's would wait for a writer, for good
// when none comes. `status`, when given, receives the open file's status.
int OpenRegularFile(const std::string& hostPath, struct stat* status = nullptr);
// The same as a stream to read bytes ("rb"); null when refused.
std::FILE* OpenRegularFileStream(const std::string& hostPath);

// Writes `size` bytes as the file at `enginePath`: first into a temporary
// file of the same folder under a name of its own, "." + name + "." + 16
// random hexadecimal digits + ".tmp" (the name cut to fit 255 bytes), made
// new by the open, which never follows a symlink nor opens a FIFO and
// passes over a name anything has taken; then fsync, close, rename over the
// target and fsync of the folder. Writers of one file at once (threads or
// processes) each write it whole, the last rename winning. A write that
// finds no other write of the folder under way removes the temporary files
// of dead writes of its own name, and what stands at the old fixed name
// "." + name + ".tmp" but a folder; other names' temporary files stay.
// False on any failure; the temporary file is then removed and the
// previous file is untouched.
bool WriteFileAtomically(const std::string& enginePath, const void* bytes, std::size_t size);

// The time the last WriteFileAtomically of this thread spent in fsync (the
// file's and the folder's), in microseconds: benchmarks report it apart.
double LastAtomicWriteSyncMicroseconds();

// Test seam: once `bytes` bytes of a temporary file are written, the process
// ends at once with exit code kWriteFaultExitCode (a crash in mid-write).
// A negative value turns the fault off.
void SetWriteFaultForTest(int64_t bytes);
constexpr int kWriteFaultExitCode = 86;

// Why ReadWholeFile gave false, for readers that say so.
enum class ReadRefusal {
    kNone,
    kNotOpened,  // missing, or not a regular file
    kTooLarge,   // larger than the cap: refused before any byte is read
    kNotRead,    // a read error, or the file shrank while read
};

// The whole file at `enginePath` into `out`. False (out emptied) for a
// missing file, anything but a regular file (OpenRegularFile), a read error
// or a file larger than `cap` bytes; `why`, when given, receives which.
bool ReadWholeFile(const std::string& enginePath, std::size_t cap, std::vector<uint8_t>& out,
                   ReadRefusal* why = nullptr);
// The same for a host path.
bool ReadWholeHostFile(const std::string& hostPath, std::size_t cap, std::vector<uint8_t>& out,
                       ReadRefusal* why = nullptr);

}  // namespace PAL
