/*
 * Turns engine paths into host paths and tests paths with stat. ToHostPath converts separators
 * and, only when the result does not exist, rebuilds it one component at a time. Each missing
 * component is replaced by a case-insensitive match that MatchEntry finds in its folder.
 */
#include "PAL_Path.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <vector>

namespace PAL {

bool PathExists(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0;
}

bool IsRegularFile(const std::string& hostPath) {
    struct stat st;
    return ::stat(hostPath.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

namespace {

// The entry of `folder` whose name equals `name` ignoring case, or `name`.
std::string MatchEntry(const std::string& folder, const std::string& name) {
    // An empty folder is the current directory. When several names differ only in case, the first
    // in readdir order wins.
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return name;
    std::string found = name;
    while (dirent* e = ::readdir(dir)) {
        if (::strcasecmp(e->d_name, name.c_str()) == 0) {
            found = e->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

}  // namespace

std::string ToHostPath(const std::string& enginePath) {
    std::string path;
    path.reserve(enginePath.size());
    for (char c : enginePath) {
        char h = c == '\\' ? '/' : c;
        // Runs of separators collapse to one, so "a\\\\b" becomes "a/b".
        if (h == '/' && !path.empty() && path.back() == '/') continue;  // "dir\\\file"
        path.push_back(h);
    }
    // An empty or existing path is returned without scanning any folder.
    if (path.empty() || PathExists(path)) return path;

    // Case-insensitive fallback, one component at a time.
    std::vector<std::string> parts;
    std::size_t start = 0;
    bool absolute = path[0] == '/';
    // The "<=" bound lets the last component be split off; empty pieces are dropped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        if (end > start) parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    std::string current = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string candidate = current + part;
        // "." and ".." stay as written. After a component fails to match, folders below it cannot
        // be opened, so the later components stay as written too.
        if (part != "." && part != ".." && !PathExists(candidate)) candidate = current + MatchEntry(current, part);
        current = candidate;
        if (i + 1 < parts.size()) current += '/';
    }
    // A trailing separator is restored.
    if (!path.empty() && path.back() == '/') current += '/';
    return current;
}

}  // namespace PAL
