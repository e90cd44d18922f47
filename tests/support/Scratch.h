#pragma once
// The folder of a test process's own files. CTest runs test cases as
// processes side by side from one working folder (tests/bin), and
// scripts/run-busy runs whole sessions side by side there: a file a test
// writes goes in scratch/<pid>/ under the working folder, so no two
// processes write the same path. The folder is made on first use (what a
// dead process of the same pid left there is removed first) and removed at
// the process's exit when every test passed (TestMain.cpp); a failed run
// leaves it to look at.
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

namespace TestSupport {

namespace detail {
inline std::string& ScratchName() {
    static std::string name;
    return name;
}
}  // namespace detail

// The folder (relative to the working folder), made on first use.
inline const std::string& ScratchFolder() {
    std::string& name = detail::ScratchName();
    if (name.empty()) {
        const std::string folder = "scratch/" + std::to_string(::getpid());
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
        std::filesystem::create_directories(folder, ignored);
        name = folder;
    }
    return name;
}

// `name` in this process's folder.
inline std::string Scratch(const std::string& name) { return ScratchFolder() + "/" + name; }

// Removes this process's folder, when it made one.
inline void RemoveScratchFolder() {
    std::string& name = detail::ScratchName();
    if (name.empty()) return;
    std::error_code ignored;
    std::filesystem::remove_all(name, ignored);
    name.clear();
}

}  // namespace TestSupport
