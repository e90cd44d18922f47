/*
 * Turns names stored in saved nodes into resource paths. Each function picks a folder name and a
 * relative path and passes both to Renderer::RebuildResourcePath, which fills out. Only the
 * animation lookup reads the base path the application publishes through SetBasePathSource.
 */
#include "Engine_LoadPaths.h"

#include "Renderer_ResourcePath.h"

namespace Engine {

std::string FileNameOf(const std::string& path) {
    // Either separator counts, so "a/b\c.png" gives "c.png"; a path with neither comes back whole.
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

namespace {
const std::string* g_basePath = nullptr;
}  // namespace

void SetBasePathSource(const std::string* basePath) { g_basePath = basePath; }

const std::string* GetBasePathSource() { return g_basePath; }

bool AnimationImagePath(const std::string& storedName, std::string& out) {
    const std::string name = FileNameOf(storedName);
    // A path ending in a separator has no name, and nothing is rebuilt.
    if (name.empty()) {
        out.clear();
        return false;
    }
    if (g_basePath && !g_basePath->empty())
        return Renderer::RebuildResourcePath(*g_basePath + "\\" + name, "Resources", out);
    return Renderer::RebuildResourcePath("Animations\\" + name, "Animations", out);
}

bool TileBankImagePath(const std::string& storedPath, std::string& out) {
    return Renderer::RebuildResourcePath(storedPath, "TileMaps", out);
}

bool FontPath(const std::string& storedName, std::string& out) {
    return Renderer::RebuildResourcePath(storedName, "Fonts", out);
}

}  // namespace Engine
