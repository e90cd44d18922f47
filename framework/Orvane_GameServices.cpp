// The one installed GameServices, the plain-name rule of resource files and
// the path and file of a script of the game.
#include "Orvane_GameServices.h"

#include "PAL_Path.h"

namespace Orvane {

namespace {
GameServices* g_services = nullptr;
}

bool IsPlainFileName(const std::string& name) {
    return !name.empty() && name.size() <= 255 && name.find_first_of(std::string("\\/:\0", 4)) == std::string::npos &&
           name.find("..") == std::string::npos && name != ".";
}

bool GetScriptPath(const std::string& name, std::string& path) {
    if (!g_services || !IsPlainFileName(name)) return false;
    path = g_services->GetDirectory() + "\\Resources\\Scripts\\" + name;
    return true;
}

bool IsScriptFile(const std::string& path) { return PAL::IsRegularFile(PAL::ToHostPath(path)); }

GameServices* GetServices() { return g_services; }

void SetServices(GameServices* services) { g_services = services; }

Collision2D::CollisionEngine* GetCollisionEngine() { return g_services ? g_services->GetCollisionEngine() : nullptr; }

Physics2D::PhysicsEngine* GetPhysicsEngine() { return g_services ? g_services->GetPhysicsEngine() : nullptr; }

}  // namespace Orvane
