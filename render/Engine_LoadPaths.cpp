#include "Engine_LoadPaths.h"

#include "Renderer_ResourcePath.h"

namespace Engine {

std::string FileNameOf(const std::string& path) {
    const std::size_t at = path.find_last_of("\\/");
    return at == std::string::npos ? path : path.substr(at + 1);
}

bool AnimationImagePath(const std::string& storedName, std::string& out) {
    const std::string name = FileNameOf(storedName);
    if (name.empty()) {
        out.clear();
        return false;
    }
    return Renderer::RebuildResourcePath("Animations\\" + name, "Animations", out);
}

bool TileBankImagePath(const std::string& storedPath, std::string& out) {
    return Renderer::RebuildResourcePath(storedPath, "TileMaps", out);
}

bool FontPath(const std::string& storedName, std::string& out) {
    return Renderer::RebuildResourcePath(storedName, "Fonts", out);
}

}  // namespace Engine
