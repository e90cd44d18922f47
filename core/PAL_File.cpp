// The open of a file to read, the atomic whole-file write and the bounded
// whole-file read.
#include "PAL_File.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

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
void SyncFolder(int folderFd) {
    if (folderFd >= 0) TimedSync(folderFd);
}

// A temporary file is "." + name + "." + kUniqueDigits hexadecimal digits +
// ".tmp" in the target's folder, the name cut short to keep within a file
// name's 255 bytes.
constexpr std::size_t kUniqueDigits = 16;
constexpr std::size_t kMostNameBytes = 255;
const char kTemporaryEnd[] = ".tmp";
constexpr std::size_t kTemporaryEndBytes = sizeof kTemporaryEnd - 1;

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// What every temporary file of a write of `name` starts with: "." + name
// (cut short) + ".". Names of over 234 bytes that share their first 234
// share it too.
std::string TemporaryPrefix(const std::string& name) {
    const std::size_t nameBytes = std::min(name.size(), kMostNameBytes - (2 + kUniqueDigits + kTemporaryEndBytes));
    return "." + name.substr(0, nameBytes) + ".";
}

// Whether a folder entry is a temporary file of a write of the name whose
// prefix is given: the prefix, kUniqueDigits hexadecimal digits, ".tmp".
bool IsTemporaryOf(const char* entry, const std::string& prefix) {
    const std::size_t length = std::strlen(entry);
    if (length != prefix.size() + kUniqueDigits + kTemporaryEndBytes ||
        prefix.compare(0, prefix.size(), entry, prefix.size()) != 0)
        return false;
    const char* digits = entry + prefix.size();
    for (std::size_t i = 0; i < kUniqueDigits; ++i)
        if (!IsHexDigit(digits[i])) return false;
    return std::strcmp(digits + kUniqueDigits, kTemporaryEnd) == 0;
}

// A name no other write picks: 64 random bits, or (without a random source)
// the process, a count and the clock.
std::string UniqueDigits() {
    static std::atomic<uint64_t> count{0};
    uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        const auto now = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        bits = (static_cast<uint64_t>(::getpid()) << 40) ^ (count.fetch_add(1) << 20) ^ now;
    }
    char digits[kUniqueDigits + 1];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(bits));
    return digits;
}

bool Lock(int fd, int operation) {
    int rc;
    do {
        rc = ::flock(fd, operation);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

// Every write holds a shared lock on its folder from before its temporary
// file is made until it is renamed; a process that ends drops its locks.
// So whoever holds the folder's lock alone knows that every temporary file
// of its name there was left by a write that died (a crash, a kill), and
// removes them, and the temporary file of the old fixed name "." + name +
// ".tmp". Temporary files of other names, this program's or anyone's, are
// left alone: a write of such a name removes its own. Removal never follows
// nor opens what it removes; a folder at such a name stays.
void LockFolderRemovingDeadTemporaries(int folderFd, const std::string& name) {
    if (folderFd < 0) return;
    if (!Lock(folderFd, LOCK_EX | LOCK_NB)) {
        Lock(folderFd, LOCK_SH);
        return;
    }
    const int listFd = ::openat(folderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* folder = listFd >= 0 ? ::fdopendir(listFd) : nullptr;
    if (folder) {
        const std::string prefix = TemporaryPrefix(name);
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(folder))
            if (IsTemporaryOf(entry->d_name, prefix)) stale.emplace_back(entry->d_name);
        ::closedir(folder);
        stale.push_back("." + name + kTemporaryEnd);
        for (const std::string& entry : stale) ::unlinkat(folderFd, entry.c_str(), 0);
    } else if (listFd >= 0) {
        ::close(listFd);
    }
    Lock(folderFd, LOCK_SH);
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
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    if (name.empty()) return false;

    // The folder's descriptor holds its lock until the rename is done, then
    // syncs it. Without one (a folder that cannot be read) the write goes
    // on unlocked and nothing is cleaned up.
    const int folderFd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    LockFolderRemovingDeadTemporaries(folderFd, name);

    // A new name each try, made by the open itself: O_EXCL makes a new
    // regular file or fails, never follows a symlink nor opens a FIFO, so
    // whatever stands at a taken name (anyone's file, a folder, a write's
    // temporary) only costs a try.
    const std::string prefix = folder + TemporaryPrefix(name);
    std::string temporary;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 16; ++tries) {
        temporary = prefix + UniqueDigits() + kTemporaryEnd;
        fd = ::open(temporary.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) break;
    }
    bool ok = fd >= 0;
    if (ok) {
        ok = WriteAll(fd, static_cast<const uint8_t*>(bytes), size) && TimedSync(fd);
        ok = (::close(fd) == 0) && ok;
        if (ok) ok = ::rename(temporary.c_str(), target.c_str()) == 0;
        if (!ok) ::unlink(temporary.c_str());
    }
    if (ok) SyncFolder(folderFd);
    if (folderFd >= 0) ::close(folderFd);
    return ok;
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
