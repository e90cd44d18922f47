#pragma once
// Engine paths keep backslashes (as stored in resources and saved data); this
// is the one place where they become host paths.
#include <string>

namespace PAL {

// Backslashes become '/'. When the path does not exist as written, each
// component is looked up case-insensitively in its folder; components that
// cannot be matched stay as written (so a file can still be created).
std::string ToHostPath(const std::string& enginePath);

// True when a host path names an existing file or folder.
bool PathExists(const std::string& hostPath);
// True when a host path names an existing regular file (links followed).
bool IsRegularFile(const std::string& hostPath);

}  // namespace PAL
