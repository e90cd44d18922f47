/*
 * Splits a saved path on either separator, dropping empty components, and finds the last component
 * equal to the anchor, ignoring case. The components after it are rebuilt under the executable's
 * Resources folder, joined with backslashes.
 */
#include "Renderer_ResourcePath.h"

#include <strings.h>

#include <vector>

#include "PAL_System.h"

namespace Renderer {

bool RebuildResourcePath(const std::string& stored, const std::string& anchor, std::string& out) {
    out.clear();
    std::vector<std::string> parts;
    std::string part;
    for (char c : stored) {
        if (c == '\\' || c == '/') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(c);
        }
    }
    if (!part.empty()) parts.push_back(part);

    std::size_t anchorAt = parts.size();
    // Searching from the end takes the last match, so for "Fonts\X\Fonts\a" only "a" is kept.
    for (std::size_t i = parts.size(); i-- > 0;) {
        if (::strcasecmp(parts[i].c_str(), anchor.c_str()) == 0) {
            anchorAt = i;
            break;
        }
    }
    if (anchorAt == parts.size() || anchorAt + 1 == parts.size()) return false;
    for (std::size_t i = anchorAt + 1; i < parts.size(); ++i)
        if (parts[i] == "." || parts[i] == ".." || parts[i].find('\0') != std::string::npos) return false;

    // A Resources anchor is not added twice; any other anchor becomes its own folder under
    // Resources.
    std::string result = std::string(PAL::GetExecutableDirectory()) + "\\Resources";
    if (::strcasecmp(anchor.c_str(), "Resources") != 0) result += "\\" + anchor;
    for (std::size_t i = anchorAt + 1; i < parts.size(); ++i) result += "\\" + parts[i];
    out = result;
    return true;
}

}  // namespace Renderer
