// The implementations of the image codecs (stb_image, stb_image_resize),
// alone in this file so that the build can compile this library code apart
// from the engine's: optimised, and in sanitizer builds without
// instrumentation (core/CMakeLists.txt). The engine's side of every call,
// its buffers included, stays instrumented.
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_RESIZE_IMPLEMENTATION
#include "PAL_ImageCodecs.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
