#pragma once
// The GUI's rectangles, in screen pixels with the origin at the window's
// lower-left corner and y growing upward: the right edge is x + width, the
// top edge y + height. NRectangle is the plain rectangle (client areas, hit
// tests, clipping); TRectangle also carries the texture coordinates of its
// four corners, bottom-left, bottom-right, top-right, top-left (one quad of a
// skin image).
#include "Core_Object.h"
#include "Math_Vector2D.h"

namespace Core {
class File;
}

namespace GUI {

class NRectangle : public Core::Base {
public:
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    NRectangle() = default;
    NRectangle(float left, float bottom, float w, float h) : x(left), y(bottom), width(w), height(h) {}

    // A userdata owning a copy, with the metatable "NRectangle".
    void PushToScript(lua_State* state) override;

    void SetPosition(const Math::Vector2D& p) {
        x = p.x;
        y = p.y;
    }
    Math::Vector2D GetPosition() const { return {x, y}; }
    float GetRight() const { return x + width; }
    float GetTop() const { return y + height; }
    // Edges included.
    bool IsInside(float px, float py) const { return x <= px && px <= x + width && y <= py && py <= y + height; }
    // At least one pixel in each direction.
    bool IsValid() const { return width >= 1.0f && height >= 1.0f; }

    // out := the overlap of a and b, whose size may come out zero or
    // negative; returns out.IsValid().
    static bool Intersect(NRectangle& out, const NRectangle& a, const NRectangle& b);
    // Any of the four fields differs.
    static bool NotEqual(const NRectangle& a, const NRectangle& b);

    // Stream form: x, y, width, height.
    void Write(Core::File& file) const;
    void Read(Core::File& file);
};

class TRectangle : public NRectangle {
public:
    // (u, v) of the corners 0..3.
    Math::Vector2D texCoords[4] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}};

    TRectangle() = default;
    TRectangle(float left, float bottom, float w, float h) : NRectangle(left, bottom, w, h) {}
    explicit TRectangle(const NRectangle& r) : NRectangle(r.x, r.y, r.width, r.height) {}

    // Corners outside 0..3 are ignored (Get gives (0, 0)).
    void SetTexCoord(int index, const Math::Vector2D& uv);
    Math::Vector2D GetTexCoord(int index) const;

    // out := source cut to clip, its texture coordinates cut in proportion;
    // false (out unchanged) when no valid rectangle remains.
    static bool Clip(TRectangle& out, const TRectangle& source, const NRectangle& clip);

    // Stream form: the four fields, then u0, v0 .. u3, v3.
    void Write(Core::File& file) const;
    void Read(Core::File& file);
};

}  // namespace GUI
