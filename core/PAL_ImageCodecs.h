#pragma once
// The declarations of the image codecs PAL_Image.cpp decodes and resamples
// with (stb_image: PNG, BMP and JPG from memory; stb_image_resize), with the
// settings their one implementation, PAL_ImageCodecs.cpp, is built with.
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 65536
#include <stb_image.h>
#include <stb_image_resize.h>
