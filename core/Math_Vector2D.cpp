/*
 * Stream form of Vector2D, x then y through the file's float write and read, with stream-returning
 * wrappers for chaining, plus Normalized.
 */
#include "Math_Vector2D.h"

#include "Core_File.h"

namespace Math {

void Vector2D::Write(Core::File& file) const {
    file.WriteFloat(x);
    file.WriteFloat(y);
}

void Vector2D::Read(Core::File& file) {
    x = file.ReadFloat();
    y = file.ReadFloat();
}

Vector2D Normalized(const Vector2D& v) {
    Vector2D r;
    float length = std::sqrt(v.x * v.x + v.y * v.y);
    // Only an exactly zero length is skipped, leaving (0, 0); unlike Normalize, no tolerance
    // applies.
    if (length != 0.0f) r = Vector2D(v.x / length, v.y / length);
    return r;
}

Core::File& WriteVector2D(Core::File& file, const Vector2D& v) {
    v.Write(file);
    return file;
}

Core::File& ReadVector2D(Core::File& file, Vector2D& v) {
    v.Read(file);
    return file;
}

}  // namespace Math
