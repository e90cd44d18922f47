// ambleroot_menus: the game program with the menu content of levels 0-3
// from the test fixtures (installed before main runs), for the smoke test
// of the executable under real X until the game's own content of those
// levels exists. A test target only.
#include "MenuContent.h"

namespace {
const bool g_menuContent = (mc::InstallMenuContent(), true);
}  // namespace
