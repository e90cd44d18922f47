// The one installed GameServices, the plain-name rule of resource files and
// the path and file of a script of the game.
#include "Orvane_GameServices.h"

#include "PAL_Path.h"

namespace Orvane {

namespace {
// Set by SetServices and read by every accessor below; it stays null until a game or test installs
// services.
GameServices* g_services = nullptr;
}

bool IsPlainFileName(const std::string& name, std::size_t maxBytes) {
    if (name.empty() || name.size() > maxBytes || name[0] == '.') return false;
    if (name.find("..") != std::string::npos) return false;
    for (const char c : name) {
        // The cast to unsigned char keeps bytes from 0x80 up, as in UTF-8 names, out of the
        // control-byte test; as plain char they could compare negative and fall below 0x20.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || c == '\\' || c == '/' || c == ':') return false;
    }
    return true;
}

bool GetScriptPath(const std::string& name, std::string& path) {
    if (!g_services || !IsPlainFileName(name)) return false;
    path = g_services->GetDirectory() + "\\Resources\\Scripts\\" + name;
    return true;
}

bool IsScriptFile(const std::string& path) { return PAL::IsRegularFile(PAL::ToHostPath(path)); }

GameServices* GetServices() { return g_services; }

void SetServices(GameServices* services) { g_services = services; }

// Null without services, so callers need no check of their own first.
Collision2D::CollisionEngine* GetCollisionEngine() { return g_services ? g_services->GetCollisionEngine() : nullptr; }

Physics2D::PhysicsEngine* GetPhysicsEngine() { return g_services ? g_services->GetPhysicsEngine() : nullptr; }

}  // namespace Orvane
