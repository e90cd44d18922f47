// Whole files: the atomic write replaces a file only when the new one is
// complete and leaves no temporary file behind on failure; the whole read
// refuses what is missing, not a file, or over its cap; every reader of
// outside files refuses anything but a regular file, and at once.
#include "PAL_File.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Core_File.h"
#include "Core_FixedText.h"
#include "FifoInPlace.h"
#include "HangBound.h"
#include "PAL_Image.h"
#include "RunCommand.h"

namespace {

class FileTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/amble-file-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir_)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string dir_;
};

}  // namespace

TEST_F(FileTest, AnAtomicWriteReplacesTheFileWhole) {
    const std::vector<uint8_t> first(1000, 1), second(10, 2);
    // Engine paths: the backslash becomes the host's separator.
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "\\slot", first.data(), first.size()));
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "\\slot", second.data(), second.size()));
    std::vector<uint8_t> read;
    ASSERT_TRUE(PAL::ReadWholeFile(dir_ + "\\slot", 1 << 20, read));
    EXPECT_EQ(read, second) << "a shorter file is not the old one's head";
    EXPECT_EQ(Entries(), (std::vector<std::string>{"slot"})) << "no temporary file stays";
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "/empty", nullptr, 0));
    EXPECT_TRUE(PAL::ReadWholeFile(dir_ + "/empty", 0, read));
    EXPECT_TRUE(read.empty());
}

TEST_F(FileTest, AFailedWriteLeavesThePreviousStateAndNoTemporaryFile) {
    const std::vector<uint8_t> bytes(100, 7);
    struct Row {
        std::string path;
        const char* reason;
    };
    std::filesystem::create_directories(dir_ + "/folder");
    const Row rows[] = {
        {dir_ + "/missing/slot", "the folder does not exist: the temporary file cannot be made"},
        {dir_ + "/folder", "the target is a folder: the rename fails"},
        {dir_ + "/", "no file name"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        EXPECT_FALSE(PAL::WriteFileAtomically(row.path, bytes.data(), bytes.size()));
        EXPECT_EQ(Entries(), (std::vector<std::string>{"folder"}));
        EXPECT_TRUE(std::filesystem::is_empty(dir_ + "/folder"));
    }

    // A disk that fills in mid-write (the file size limit stands in for
    // it: a write past it fails with EFBIG) keeps the save there was.
    const std::vector<uint8_t> saved(1000, 5), larger(64 * 1024, 6);
    ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "/slot", saved.data(), saved.size()));
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    rlimit small = before;
    small.rlim_cur = 4096;
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = PAL::WriteFileAtomically(dir_ + "/slot", larger.data(), larger.size());
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(written);
    std::vector<uint8_t> read;
    EXPECT_TRUE(PAL::ReadWholeFile(dir_ + "/slot", 1 << 20, read));
    EXPECT_EQ(read, saved);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"folder", "slot"})) << "no temporary file stays";
}

// Whatever stands at a temporary's name when a save begins (left there by
// a write cut short, or put there by anyone, at the old fixed name or at
// one of the names a write picks), the save takes none of it for its own:
// it is written whole in the file's place, at once, and every other file
// keeps its bytes. What dead writes of the save's name left is gone after
// it; a folder stays, and blocks no save. Temporary files of other names
// (another save's, another program's) stay until a write of their name.
TEST_F(FileTest, AnAtomicWriteTakesNothingAtTheTemporarysNameForItsOwn) {
    const std::string slot = dir_ + "/slot";
    const std::string temporary = dir_ + "/.slot.tmp";
    const std::string picked = dir_ + "/.slot.0123456789abcdef.tmp";
    const std::vector<uint8_t> before(1000, 1), other(500, 3);
    // More than a pipe holds: into a FIFO, even the writes would wait.
    std::vector<uint8_t> save(256 * 1024);
    for (std::size_t i = 0; i < save.size(); ++i) save[i] = static_cast<uint8_t>(i * 7 + 1);
    const auto cutShort = [](const std::string& path) {
        std::ofstream(path, std::ios::binary) << std::string(300 * 1024, 'x');
        return std::filesystem::file_size(path) == 300 * 1024;
    };
    struct Row {
        const char* what;
        std::function<bool()> plant;           // null: the FIFO stays
        bool folderStays = false;              // ".slot.tmp" is a folder, left as it is
        std::vector<std::string> others = {};  // other names' files, which stay
    };
    const std::string otherDead = ".other.fedcba9876543210.tmp";
    const std::string notes = ".notes.txt.0123456789abcdef.tmp";
    const Row rows[] = {
        {"a FIFO: an open to write it waits for a reader, for good when none comes", nullptr},
        {"a symlink to another save: a write through it overwrites that save, and the rename puts the link "
         "in the slot's place",
         [&] { return ::symlink("other", temporary.c_str()) == 0; }},
        {"a symlink to nothing: a write through it makes a file elsewhere",
         [&] { return ::symlink("elsewhere", temporary.c_str()) == 0; }},
        {"the temporary file of a write cut short, longer than the new one", [&] { return cutShort(temporary); }},
        {"an empty folder: it cannot be removed as a file is", [&] { return ::mkdir(temporary.c_str(), 0755) == 0; },
         true},
        {"a folder holding a file",
         [&] { return ::mkdir(temporary.c_str(), 0755) == 0 && cutShort(temporary + "/inside"); }, true},
        {"temporary files of writes cut short at picked names, one a symlink to another save, beside a dead "
         "write of another save",
         [&] {
             return cutShort(picked) && cutShort(dir_ + "/" + otherDead) &&
                    ::symlink("other", (dir_ + "/.slot.00000000000000ff.tmp").c_str()) == 0;
         },
         false,
         {otherDead}},
        {"another program's temporary file beside the save, named as a write's are, and names that are near "
         "the slot's but not its temporaries",
         [&] {
             return cutShort(temporary) && cutShort(dir_ + "/" + notes) &&
                    cutShort(dir_ + "/.slot.0123456789ABCDEF.tmp") && cutShort(dir_ + "/.slot.0123456789abcde.tmp") &&
                    cutShort(dir_ + "/.slotx.0123456789abcdef.tmp") && cutShort(dir_ + "/.slot.0123456789abcdef.tmpx");
         },
         false,
         {notes, ".slot.0123456789ABCDEF.tmp", ".slot.0123456789abcde.tmp", ".slot.0123456789abcdef.tmpx",
          ".slotx.0123456789abcdef.tmp"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        for (const auto& e : std::filesystem::directory_iterator(dir_)) std::filesystem::remove_all(e.path());
        ASSERT_TRUE(PAL::WriteFileAtomically(slot, before.data(), before.size()));
        ASSERT_TRUE(PAL::WriteFileAtomically(dir_ + "/other", other.data(), other.size()));
        // Bounds the write whatever stands there, and releases it should it
        // wait on a FIFO.
        TestSupport::FifoInPlace fifo(temporary);
        ASSERT_TRUE(fifo.Made());
        if (row.plant) {
            ::unlink(temporary.c_str());
            ASSERT_TRUE(row.plant());
        }
        bool written = false;
        EXPECT_TRUE(fifo.ReturnsByItself([&] { written = PAL::WriteFileAtomically(slot, save.data(), save.size()); }))
            << "the write waited";
        EXPECT_TRUE(written);
        struct stat st;
        ASSERT_EQ(::lstat(slot.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode)) << "the slot is a file of its own";
        std::vector<uint8_t> read;
        EXPECT_TRUE(PAL::ReadWholeFile(slot, 1 << 20, read));
        EXPECT_TRUE(read == save) << read.size() << " bytes";
        EXPECT_TRUE(PAL::ReadWholeFile(dir_ + "/other", 1 << 20, read));
        EXPECT_EQ(read, other);
        std::vector<std::string> expected = row.others;
        expected.insert(expected.end(), {"other", "slot"});
        if (row.folderStays) expected.push_back(".slot.tmp");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Entries(), expected) << "no temporary of the slot's, nothing elsewhere, the others' kept";
        for (const std::string& kept : row.others) {
            std::error_code missing;
            EXPECT_EQ(std::filesystem::file_size(dir_ + "/" + kept, missing), 300u * 1024) << kept << " is whole";
        }
        if (std::find(row.others.begin(), row.others.end(), otherDead) != row.others.end()) {
            EXPECT_TRUE(PAL::WriteFileAtomically(dir_ + "/other", other.data(), other.size()));
            EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + otherDead)) << "a write of its own name removes it";
        }
        if (row.folderStays) {
            // And the next save too.
            EXPECT_TRUE(PAL::WriteFileAtomically(slot, before.data(), before.size()));
            EXPECT_TRUE(PAL::ReadWholeFile(slot, 1 << 20, read));
            EXPECT_EQ(read, before);
        }
    }
}

// Writers of one file at once, threads of a process or processes, each
// write it whole: every write succeeds, a reader meanwhile finds one
// writer's bytes whole at every read, the last rename stands, and no
// temporary file stays.
TEST_F(FileTest, WritersOfOneFileAtOnceEachWriteItWhole) {
    const std::string slot = dir_ + "/slot";
    constexpr int kWriters = 4, kWrites = 40;
    // Each writer's bytes differ from every other's in size and in every byte.
    std::vector<std::vector<uint8_t>> versions;
    for (int i = 0; i < kWriters; ++i) versions.emplace_back(48 * 1024 + 1000 * i, static_cast<uint8_t>(i + 1));
    const auto writeAll = [&](int writer) {
        int failed = 0;
        for (int n = 0; n < kWrites; ++n) {
            const std::vector<uint8_t>& bytes = versions[static_cast<std::size_t>(writer)];
            if (!PAL::WriteFileAtomically(slot, bytes.data(), bytes.size())) ++failed;
        }
        return failed;
    };
    struct Row {
        const char* what;
        // Starts the reader (by calling `startReader`) and every writer at
        // once; the number of writes that failed.
        std::function<int(const std::function<void()>& startReader)> run;
    };
    const Row rows[] = {
        {"threads",
         [&](const std::function<void()>& startReader) {
             startReader();
             std::atomic<int> failed{0};
             std::vector<std::thread> threads;
             for (int i = 0; i < kWriters; ++i) threads.emplace_back([&, i] { failed += writeAll(i); });
             for (std::thread& t : threads) t.join();
             return failed.load();
         }},
        {"processes",
         [&](const std::function<void()>& startReader) {
             // The children are made while this process has one thread: a
             // child forked while another thread held a lock (the
             // allocator's, taken by the reader's reads) would wait on it for
             // ever. Each waits at the gate until the reader runs; the gate's
             // write end, closed, lets them all go at once.
             int gate[2];
             if (::pipe(gate) != 0) {
                 startReader();
                 return kWriters * kWrites;
             }
             std::vector<pid_t> children;
             for (int i = 0; i < kWriters; ++i) {
                 const pid_t child = ::fork();
                 if (child == 0) {
                     ::close(gate[1]);
                     char byte;
                     while (::read(gate[0], &byte, 1) < 0 && errno == EINTR) {
                     }
                     std::_Exit(std::min(writeAll(i), 100));
                 }
                 if (child > 0) children.push_back(child);
             }
             ::close(gate[0]);
             startReader();
             ::close(gate[1]);
             int failed = kWriters - static_cast<int>(children.size());
             const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(TestSupport::kHangSeconds);
             for (const pid_t child : children) {
                 int status = 0;
                 const pid_t ended = TestSupport::WaitForChild(child, deadline, status);
                 if (ended == 0) {
                     ADD_FAILURE() << "a writer process hung";
                     failed += kWrites;
                 } else if (ended != child || !WIFEXITED(status)) {
                     ++failed;
                 } else {
                     failed += WEXITSTATUS(status);
                 }
             }
             return failed;
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(PAL::WriteFileAtomically(slot, versions[0].data(), versions[0].size()));
        std::atomic<bool> writing{true};
        int reads = 0, torn = 0;
        std::thread reader;
        const int failed = row.run([&] {
            reader = std::thread([&] {
                std::vector<uint8_t> read;
                while (writing) {
                    ++reads;
                    if (!PAL::ReadWholeFile(slot, 1 << 20, read) ||
                        std::find(versions.begin(), versions.end(), read) == versions.end())
                        ++torn;
                }
            });
        });
        writing = false;
        reader.join();
        EXPECT_EQ(failed, 0) << "writes failed";
        EXPECT_EQ(torn, 0) << "of " << reads << " reads";
        std::vector<uint8_t> read;
        ASSERT_TRUE(PAL::ReadWholeFile(slot, 1 << 20, read));
        EXPECT_NE(std::find(versions.begin(), versions.end(), read), versions.end()) << read.size() << " bytes";
        EXPECT_EQ(Entries(), (std::vector<std::string>{"slot"})) << "no temporary file stays";
    }
}

TEST_F(FileTest, AWholeReadRefusesWhatItCannotTakeWhole) {
    std::ofstream(dir_ + "/ten", std::ios::binary) << "0123456789";
    std::filesystem::create_directories(dir_ + "/folder");
    using PAL::ReadRefusal;
    struct Row {
        std::string path;
        std::size_t cap;
        ReadRefusal why;
        const char* reason;
    };
    const Row rows[] = {
        {dir_ + "/ten", 10, ReadRefusal::kNone, "exactly the cap"},
        {dir_ + "/ten", 9, ReadRefusal::kTooLarge, "one byte over the cap"},
        {dir_ + "/none", 100, ReadRefusal::kNotOpened, "missing"},
        {dir_ + "/folder", 100, ReadRefusal::kNotOpened, "a folder"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        const bool read = row.why == ReadRefusal::kNone;
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_EQ(PAL::ReadWholeFile(row.path, row.cap, out), read);
        EXPECT_EQ(out.size(), read ? 10u : 0u);
        ReadRefusal why = ReadRefusal::kNotRead;
        out = {1, 2, 3};
        EXPECT_EQ(PAL::ReadWholeFile(row.path, row.cap, out, &why), read);
        EXPECT_EQ(why, row.why);
    }
}

// The open every reader goes through takes regular files only, and returns
// at once whatever the path names.
TEST_F(FileTest, OnlyARegularFileIsOpenedToRead) {
    std::ofstream(dir_ + "/ten", std::ios::binary) << "0123456789";
    std::filesystem::create_directories(dir_ + "/folder");
    TestSupport::FifoInPlace fifo(dir_ + "/fifo");
    ASSERT_TRUE(fifo.Made());
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = dir_ + "/socket";
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    struct Row {
        std::string path;
        bool opened;
        const char* reason;
    };
    const Row rows[] = {
        {dir_ + "/ten", true, "a regular file"}, {dir_ + "/none", false, "missing"},
        {dir_ + "/folder", false, "a folder"},   {fifo.Path(), false, "a FIFO: its open would wait for a writer"},
        {"/dev/null", false, "a device"},        {socketPath, false, "a socket"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reason);
        int fd = -1;
        EXPECT_TRUE(fifo.ReturnsByItself([&] { fd = PAL::OpenRegularFile(row.path); }));
        EXPECT_EQ(fd >= 0, row.opened);
        if (fd < 0) continue;
        char bytes[16];
        EXPECT_EQ(::read(fd, bytes, sizeof bytes), 10) << "the file reads as usual";
        ::close(fd);
    }
    ::close(listener);
}

// A FIFO in a file's place (an image, a save, a font, a tile map) fails its
// load at once in every reader of outside files, the preload of a level's
// pictures among them: none waits for a writer that never comes.
TEST_F(FileTest, AFifoInAFilesPlaceFailsEveryLoadAtOnce) {
    TestSupport::FifoInPlace fifo(dir_ + "/stand-in.png");
    ASSERT_TRUE(fifo.Made());
    const std::string path = fifo.Path();
    struct Row {
        const char* reader;
        std::function<bool()> load;  // true when it took the FIFO as a file
    };
    const Row rows[] = {
        {"PAL::ReadWholeFile (saved games, replays)",
         [&] {
             std::vector<uint8_t> bytes;
             return PAL::ReadWholeFile(path, 1 << 20, bytes);
         }},
        {"PAL::LoadSharedImageFile (sprite sheets, tile banks, skins)",
         [&] { return PAL::LoadSharedImageFile(path) != nullptr; }},
        {"PAL::IsImageKept", [&] { return PAL::IsImageKept(path); }},
        {"PAL::ImagePreload (a level's pictures, on a thread)",
         [&] {
             PAL::ImagePreload preload;
             if (!preload.Start({path})) {
                 ADD_FAILURE() << "the preload did not start";
                 return false;
             }
             preload.Wait();
             return PAL::IsImageKept(path);
         }},
        {"PAL::LoadIconFile (the window's icon)",
         [&] {
             PAL::Image icon;
             return PAL::LoadIconFile(path, icon);
         }},
        {"Core::DiskFile (fonts, raw surfaces, GUI images)",
         [&] { return !Core::DiskFile(path, Core::DiskFile::ReadMode).Failed(); }},
        {"Core::ReadTextFile (tile maps, layer collisions)",
         [&] {
             std::string text;
             return Core::ReadTextFile(path, text);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.reader);
        bool loaded = true;
        EXPECT_TRUE(fifo.ReturnsByItself([&] { loaded = row.load(); })) << "the load waited for a writer";
        EXPECT_FALSE(loaded);
    }
}
