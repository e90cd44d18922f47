/*
 * Maps engine codes onto OpenGL enums with plain switches. Each function returns a fixed fallback
 * for codes it does not list instead of failing, so even a bad code yields a valid enum.
 */
#include "Renderer_GLTranslate.h"

#include "Renderer_IRenderer.h"

namespace Renderer {

GLenum ToGLCompareFunction(int32_t code) {
    switch (code) {
        case 0: return GL_NEVER;
        case 1: return GL_LESS;
        case 2: return GL_EQUAL;
        case 3: return GL_LEQUAL;
        case 4: return GL_GREATER;
        case 5: return GL_GEQUAL;
        case 6: return GL_NOTEQUAL;
        case 7: return GL_ALWAYS;
        default: return GL_NEVER;
    }
}

GLenum ToGLBlendFactor(int32_t code) {
    switch (code) {
        case 0: return GL_ZERO;
        case 1: return GL_ONE;
        case 2: return GL_SRC_COLOR;
        case 3: return GL_ONE_MINUS_SRC_COLOR;
        case 4: return GL_DST_COLOR;
        case 5: return GL_ONE_MINUS_DST_COLOR;
        case 6: return GL_SRC_ALPHA;
        case 7: return GL_ONE_MINUS_SRC_ALPHA;
        case 8: return GL_DST_ALPHA;
        case 9: return GL_ONE_MINUS_DST_ALPHA;
        case 10: return GL_SRC_ALPHA_SATURATE;
        default: return GL_ZERO;
    }
}

// Code 0 has no case of its own; it reaches GL_KEEP through default, as does every unlisted code.
GLenum ToGLStencilOperation(int32_t code) {
    switch (code) {
        case 1: return GL_ZERO;
        case 2: return GL_REPLACE;
        case 3: return GL_INCR;
        case 4: return GL_DECR;
        case 5: return GL_INVERT;
        default: return GL_KEEP;
    }
}

GLenum ToGLFogMode(int32_t code) {
    switch (code) {
        case 0: return GL_LINEAR;
        case 1: return GL_EXP;
        default: return GL_EXP2;
    }
}

GLenum ToGLFillingMode(int32_t code) {
    switch (code) {
        case 0: return GL_POINT;
        case 1: return GL_LINE;
        default: return GL_FILL;
    }
}

// Only code 1 gives smooth shading; every other value, 0 included, is flat.
GLenum ToGLShadingMode(int32_t code) { return code == 1 ? GL_SMOOTH : GL_FLAT; }

GLenum ToGLCullFace(int32_t code) { return code == 0 ? GL_BACK : GL_FRONT; }

GLenum ToGLTextureEnvironmentMode(int32_t code) {
    switch (code) {
        case 0: return GL_REPLACE;
        case 1: return GL_DECAL;
        case 2: return GL_MODULATE;
        default: return GL_BLEND;
    }
}

GLenum ToGLTextureWrap(int32_t code) {
    switch (code) {
        case 0: return GL_REPEAT;
        case 1: return GL_CLAMP;
        case 2: return GL_CLAMP_TO_EDGE;
        case 3: return GL_CLAMP_TO_BORDER;
        default: return GL_CLAMP;
    }
}

// Only filter 1 magnifies linearly; anything else is nearest.
GLenum ToGLMagnificationFilter(int32_t filter) { return filter == 1 ? GL_LINEAR : GL_NEAREST; }

// The mipmapped flag turns nearest into nearest-mipmap-nearest and linear into
// linear-mipmap-linear. An unknown filter gives plain GL_NEAREST even when mipmapped is true.
GLenum ToGLMinificationFilter(int32_t filter, bool mipmapped) {
    switch (filter) {
        case 0: return mipmapped ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST;
        case 1: return mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR;
        default: return GL_NEAREST;
    }
}

// On false, primitive is left unwritten, so callers must check the result before using it.
bool ToGLPrimitive(int32_t kind, GLenum& primitive) {
    switch (kind) {
        case PrimitivePoints: primitive = GL_POINTS; return true;
        case PrimitiveLines: primitive = GL_LINES; return true;
        case PrimitiveLineStrip: primitive = GL_LINE_STRIP; return true;
        case PrimitiveTriangles: primitive = GL_TRIANGLES; return true;
        case PrimitiveTriangleStrip: primitive = GL_TRIANGLE_STRIP; return true;
        case PrimitiveTriangleFan: primitive = GL_TRIANGLE_FAN; return true;
        default: return false;
    }
}

// Lists use two vertices per line and three per triangle, while strips and fans share vertices.
// For example, a triangle strip of 3 triangles needs 3 + 2 = 5 vertices, and a line strip of 4
// lines needs 4 + 1 = 5.
int32_t VertexCountOf(int32_t kind, int32_t primitives) {
    switch (kind) {
        case PrimitivePoints: return primitives;
        case PrimitiveLines: return 2 * primitives;
        case PrimitiveLineStrip: return primitives + 1;
        case PrimitiveTriangles: return 3 * primitives;
        case PrimitiveTriangleStrip:
        case PrimitiveTriangleFan: return primitives + 2;
        default: return 0;
    }
}

}  // namespace Renderer
