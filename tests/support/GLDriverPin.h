#pragma once
// Keeps the OpenGL driver modules loaded until the process ends. The window
// system unloads the driver when its last window closes, before the leak
// checker runs; leaks inside a module that is gone cannot be attributed to it,
// so the driver's suppressions would not apply. Every test that makes an
// OpenGL window or context calls this once the driver is loaded (after the
// window or the renderer exists).
#include <dlfcn.h>
#include <link.h>

#include <string>

namespace TestSupport {

// Pins every loaded driver module; returns how many it found.
inline int PinGLDriver() {
    int pinned = 0;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* count) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            if (name.find("_dri.so") != std::string::npos || name.find("libgallium") != std::string::npos ||
                name.find("libGLX_mesa") != std::string::npos) {
                if (dlopen(name.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) ++*static_cast<int*>(count);
            }
            return 0;
        },
        &pinned);
    return pinned;
}

}  // namespace TestSupport
