// The colour of one pixel of an X drawable (a window, or the screen's root),
// for the tests that look at what the game shows under X.
#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace gt {

// A colour of 8-bit channels; -1 in each when nothing could be read.
struct Rgb {
    int r = -1, g = -1, b = -1;
};

inline Rgb ReadXPixel(Display* display, Drawable drawable, int x, int y) {
    XImage* image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
    if (!image) return {};
    const unsigned long pixel = XGetPixel(image, 0, 0);
    Rgb rgb{static_cast<int>((pixel & image->red_mask) >> 16), static_cast<int>((pixel & image->green_mask) >> 8),
            static_cast<int>(pixel & image->blue_mask)};
    XDestroyImage(image);
    return rgb;
}

}  // namespace gt
