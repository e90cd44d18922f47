#pragma once
// Keeps the OpenGL driver modules loaded until the process ends. The window
// system unloads the driver when its last window closes, before the leak
// checker runs; leaks inside a module that is gone cannot be attributed to it,
// so the driver's suppressions would not apply. Every test that makes an
// OpenGL window or context calls this once the driver is loaded (after the
// window or the renderer exists).
#include "PAL_Window.h"

namespace TestSupport {

// Pins every loaded driver module; returns how many it found.
inline int PinGLDriver() { return PAL::PinGLDriverModules(); }

}  // namespace TestSupport
