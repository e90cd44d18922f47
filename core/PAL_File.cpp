// The open of a file to read, the atomic whole-file write and the bounded
// whole-file read.
#include "PAL_File.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "PAL_Path.h"

namespace PAL {

namespace {

int64_t g_writeFault = -1;
thread_local double t_lastSyncMicroseconds = 0.0;

// Writes every byte, over EINTR and short writes; the fault seam cuts the
// process at its byte.
bool WriteAll(int fd, const uint8_t* bytes, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        std::size_t chunk = size - done;
        if (g_writeFault >= 0) {
            const auto fault = static_cast<std::size_t>(g_writeFault);
            if (done >= fault) ::_exit(kWriteFaultExitCode);
            if (chunk > fault - done) chunk = fault - done;
        }
        const ssize_t n = ::write(fd, bytes + done, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
        if (g_writeFault >= 0 && done >= static_cast<std::size_t>(g_writeFault)) ::_exit(kWriteFaultExitCode);
    }
    return true;
}

bool TimedSync(int fd) {
    const auto start = std::chrono::steady_clock::now();
    int rc;
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    t_lastSyncMicroseconds +=
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
    return rc == 0;
}

// A folder cannot always be synced (some file systems refuse); the rename
// stands all the same, so only the attempt is made.
void SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    TimedSync(fd);
    ::close(fd);
}

}  // namespace

int OpenRegularFile(const std::string& hostPath, struct stat* status) {
    // O_NONBLOCK lets the open of a FIFO return at once, to be refused
    // below; O_NOCTTY keeps a terminal from becoming the process's own.
    const int fd = ::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    // F_SETFL 0 clears O_NONBLOCK again: reads of the file wait as usual.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || ::fcntl(fd, F_SETFL, 0) != 0) {
        ::close(fd);
        return -1;
    }
    if (status) *status = st;
    return fd;
}

std::FILE* OpenRegularFileStream(const std::string& hostPath) {
    const int fd = OpenRegularFile(hostPath);
    if (fd < 0) return nullptr;
    std::FILE* stream = ::fdopen(fd, "rb");
    if (!stream) ::close(fd);
    return stream;
}

bool WriteFileAtomically(const std::string& enginePath, const void* bytes, std::size_t size) {
    t_lastSyncMicroseconds = 0.0;
    const std::string target = ToHostPath(enginePath);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;
    const std::string temporary = (folder.empty() ? std::string() : folder + "/") + "." + name + ".tmp";

    // Whatever a crashed write or anyone else left at the temporary's name
    // goes first (a symlink is removed, not what it points to). O_EXCL then
    // makes a new regular file or fails: the open never follows a symlink
    // nor opens a FIFO, whose open would wait for a reader.
    ::unlink(temporary.c_str());
    const int fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), size) && TimedSync(fd);
    ok = (::close(fd) == 0) && ok;
    if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary.c_str());
        return false;
    }
    SyncFolder(folder);
    return true;
}

double LastAtomicWriteSyncMicroseconds() { return t_lastSyncMicroseconds; }

void SetWriteFaultForTest(int64_t bytes) { g_writeFault = bytes; }

bool ReadWholeFile(const std::string& enginePath, std::size_t cap, std::vector<uint8_t>& out, ReadRefusal* why) {
    return ReadWholeHostFile(ToHostPath(enginePath), cap, out, why);
}

bool ReadWholeHostFile(const std::string& hostPath, std::size_t cap, std::vector<uint8_t>& out, ReadRefusal* why) {
    out.clear();
    ReadRefusal ignored;
    ReadRefusal& refusal = why ? *why : ignored;
    refusal = ReadRefusal::kNotOpened;
    struct stat st;
    const int fd = OpenRegularFile(hostPath, &st);
    if (fd < 0) return false;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > cap) {
        ::close(fd);
        refusal = ReadRefusal::kTooLarge;
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    bool ok = true;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = false;  // an error, or the file shrank under us
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    if (!ok) out.clear();
    refusal = ok ? ReadRefusal::kNone : ReadRefusal::kNotRead;
    return ok;
}

}  // namespace PAL
