#pragma once
// Translation of the engine's codes (compare functions, blend factors, stencil
// operations, texture modes, filters and wraps, fog, cull, shading, filling,
// primitive kinds) into OpenGL constants. Codes outside a table take the
// table's fallback entry.
#include <GL/gl.h>

#include <cstdint>

namespace Renderer {

GLenum ToGLCompareFunction(int32_t code);         // any other: GL_NEVER
GLenum ToGLBlendFactor(int32_t code);             // any other: GL_ZERO
GLenum ToGLStencilOperation(int32_t code);        // 0 and any other: GL_KEEP
GLenum ToGLFogMode(int32_t code);                 // any other: GL_EXP2
GLenum ToGLFillingMode(int32_t code);             // any other: GL_FILL
GLenum ToGLShadingMode(int32_t code);             // any other: GL_FLAT
GLenum ToGLCullFace(int32_t code);                // any other: GL_FRONT
GLenum ToGLTextureEnvironmentMode(int32_t code);  // any other: GL_BLEND
GLenum ToGLTextureWrap(int32_t code);             // any other: GL_CLAMP
GLenum ToGLMagnificationFilter(int32_t filter);
GLenum ToGLMinificationFilter(int32_t filter, bool mipmapped);

// Primitive kinds (Renderer::PrimitiveKind). False for any other kind (3
// included).
bool ToGLPrimitive(int32_t kind, GLenum& primitive);
// Vertices drawn for `primitives` primitives of a kind (0 for an unknown kind).
int32_t VertexCountOf(int32_t kind, int32_t primitives);

}  // namespace Renderer
