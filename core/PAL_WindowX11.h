#pragma once
// X11 specifics of the platform window (no-ops under other SDL drivers).
// Another client may destroy our X window (a window manager, xdotool
// windowclose). The window then reports a close request, and the X errors
// that later requests on the dead window cause (BadWindow, BadDrawable, or
// any error on one of our windows) are ignored instead of ending the process.
// A lost connection to the X server ends the process at once.
#include <SDL.h>

namespace PAL {
namespace X11 {

// The exit code of a process whose X server went away.
constexpr int kLostDisplayExitCode = 1;
// Under the x11 driver, from now on: when the connection to the X server
// breaks (the server ended, the session closed), the process says so on
// stderr and ends with kLostDisplayExitCode without running its exit
// handlers. Xlib's own handler calls exit, and SDL's shutdown among the exit
// handlers then waits for ever on the dead connection, spinning a core.
// Saved games lose nothing: each is written aside and renamed into place.
void EndProcessOnLostDisplay();

// Starts watching a new window (enables the system events it needs). The
// first window of a display also starts a watch on the display's connection:
// once the server hangs up, the process ends as above at once, also while
// the main thread makes no X call (a level load); closing the display ends
// the watch.
void Watch(SDL_Window* window);
// Destroys the window (under any driver). Errors that requests on an X window
// destroyed by another client cause are absorbed until the server has
// answered every request made for it.
void DestroyWindow(SDL_Window* window);
// The watched window that this event reports destroyed by another client, or null.
SDL_Window* DestroyedWindow(const SDL_Event& event);
// Names the window's X11 class (WM_CLASS: instance and class name), which
// SDL otherwise takes from the executable's name. Call before it is shown.
void SetClassName(SDL_Window* window, const char* name);
// The window's area as the X server has it now: its top-left corner in
// screen pixels and its size. Without a window manager a full-screen switch
// leaves the X window as it was, while SDL reports the mode's size. False
// (values untouched) when the window is not a live X11 window.
bool GetScreenArea(SDL_Window* window, int& left, int& top, int& width, int& height);
// Moves and sizes the window to the screen area given (its top-left corner
// and size), raised above its siblings, when the X server has it elsewhere;
// true when it did. A full-screen request is answered by the window manager
// alone: where none runs, the window would keep its old place and size.
bool CoverArea(SDL_Window* window, int left, int top, int width, int height);
// The pointer's place on the screen of the window, as the X server has it
// now (a round trip). False (values untouched) when the window is not a live
// X11 window or the pointer is on another screen.
bool PointerOnScreen(SDL_Window* window, int& x, int& y);
// Removes the icon property of a live window (the caller checks that another
// client has not destroyed it).
void ClearIcon(SDL_Window* window);

}  // namespace X11
}  // namespace PAL
