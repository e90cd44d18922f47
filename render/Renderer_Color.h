#pragma once
// RGBA colour of four floats, as the renderer and its states carry it.

namespace Renderer {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    Color() = default;
    Color(float red, float green, float blue, float alpha) : r(red), g(green), b(blue), a(alpha) {}

    void ToArray(float out[4]) const {
        out[0] = r;
        out[1] = g;
        out[2] = b;
        out[3] = a;
    }
    bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    bool operator!=(const Color& o) const { return !(*this == o); }
};

}  // namespace Renderer
