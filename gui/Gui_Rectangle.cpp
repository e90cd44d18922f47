/*
 * Implements the rectangle arithmetic, comparison and stream form declared in the header.
 * TRectangle reuses NRectangle::Intersect to clip a textured quad, then moves each corner's
 * texture coordinates inward by the fraction of width or height cut from that side. Write and Read
 * use the same field order, so a rectangle written by one reads back with the other.
 */
#include "Gui_Rectangle.h"

#include <algorithm>

#include "Core_File.h"
#include "Lua_MethodTable.h"

namespace GUI {

void NRectangle::PushToScript(lua_State* state) { Script::PushCopy(state, *this, "NRectangle"); }

// The overlap's lower-left corner is the larger of the two lower-left corners, and its far edges
// are the smaller of the far edges. For example, a = (0,0,10,10) and b = (5,5,10,10) give
// (5,5,5,5). Disjoint a = (0,0,2,2) and b = (5,0,2,2) give width 2 - 5 = -3; that is still written
// into out and reported as invalid.
bool NRectangle::Intersect(NRectangle& out, const NRectangle& a, const NRectangle& b) {
    const float left = std::max(a.x, b.x);
    const float bottom = std::max(a.y, b.y);
    out.width = std::min(a.x + a.width, b.x + b.width) - left;
    out.height = std::min(a.y + a.height, b.y + b.height) - bottom;
    out.x = left;
    out.y = bottom;
    return out.IsValid();
}

// Exact float comparison with no tolerance, so a NaN in any field makes the result true.
bool NRectangle::NotEqual(const NRectangle& a, const NRectangle& b) {
    return a.x != b.x || a.y != b.y || a.width != b.width || a.height != b.height;
}

void NRectangle::Write(Core::File& file) const {
    file.WriteFloat(x);
    file.WriteFloat(y);
    file.WriteFloat(width);
    file.WriteFloat(height);
}

void NRectangle::Read(Core::File& file) {
    x = file.ReadFloat();
    y = file.ReadFloat();
    width = file.ReadFloat();
    height = file.ReadFloat();
}

void TRectangle::SetTexCoord(int index, const Math::Vector2D& uv) {
    if (index >= 0 && index < 4) texCoords[index] = uv;
}

Math::Vector2D TRectangle::GetTexCoord(int index) const {
    return index >= 0 && index < 4 ? texCoords[index] : Math::Vector2D();
}

bool TRectangle::Clip(TRectangle& out, const TRectangle& source, const NRectangle& clip) {
    NRectangle r;
    if (!Intersect(r, source, clip)) return false;
    // A valid overlap implies a source of at least one pixel each way.
    const Math::Vector2D* t = source.texCoords;
    // Only corners 0, 1 and 3 set the spans: du comes from the bottom edge and dv from the left
    // edge, and both spans are applied to all four corners.
    const float du = t[1].x - t[0].x;
    const float dv = t[3].y - t[0].y;
    // These are the fractions of the source cut away at each side. Source (0,0,100,50) clipped by
    // (20,0,100,100) gives r = (20,0,80,50), with left 0.2 and right, bottom and top 0. With the
    // default coordinates, the u of corners 0 and 3 becomes 0.2.
    const float left = (r.x - source.x) / source.width;
    const float bottom = (r.y - source.y) / source.height;
    const float right = (source.GetRight() - r.GetRight()) / source.width;
    const float top = (source.GetTop() - r.GetTop()) / source.height;
    out.x = r.x;
    out.y = r.y;
    out.width = r.width;
    out.height = r.height;
    out.texCoords[0] = {t[0].x + left * du, t[0].y + bottom * dv};
    out.texCoords[1] = {t[1].x - right * du, t[1].y + bottom * dv};
    out.texCoords[2] = {t[2].x - right * du, t[2].y - top * dv};
    out.texCoords[3] = {t[3].x + left * du, t[3].y - top * dv};
    return true;
}

void TRectangle::Write(Core::File& file) const {
    NRectangle::Write(file);
    for (const Math::Vector2D& uv : texCoords) uv.Write(file);
}

void TRectangle::Read(Core::File& file) {
    NRectangle::Read(file);
    for (Math::Vector2D& uv : texCoords) uv.Read(file);
}

}  // namespace GUI
