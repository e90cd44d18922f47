// A key tap through XTEST, for the tests that drive a program with real X
// keys: the press and the release go to the X server in one write, so the
// server takes both before any client reads the press, and the key is never
// held, however long the machine holds the test off. A program that latches
// a press which went up before its next input update takes the tap as one
// press. (xdotool sends a press and a release apart: the key stays down for
// as long as xdotool is held off between the two.)
//
// libXtst is opened at run time: it comes with xdotool, which these tests
// need anyway, and its headers are not a build dependency.
#pragma once

#include <X11/Xlib.h>
#include <dlfcn.h>

namespace gt {

// Presses and releases the key named `keysym` ("Return", "Down", "space")
// on the focused window; false when the key or XTEST is missing.
inline bool TapKey(Display* display, const char* keysym) {
    using FakeKeyEvent = int (*)(Display*, unsigned int keycode, Bool press, unsigned long delay);
    static void* const library = ::dlopen("libXtst.so.6", RTLD_NOW | RTLD_LOCAL);
    static const auto fake = library ? reinterpret_cast<FakeKeyEvent>(::dlsym(library, "XTestFakeKeyEvent")) : nullptr;
    const KeySym symbol = XStringToKeysym(keysym);
    const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display, symbol);
    if (!fake || code == 0) return false;
    XFlush(display);  // the requests before, so that the two leave together
    const bool sent = fake(display, code, True, 0) && fake(display, code, False, 0);
    XSync(display, False);  // both requests leave in one write
    return sent;
}

}  // namespace gt
