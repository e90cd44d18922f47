#pragma once
// The CPU half of the OpenGL renderer's merged batches: batch items turned
// into one clip-space triangle list, each vertex the float the driver's own
// fixed-function transform would have computed for it (see
// Internal_OGLRendererBatch.cpp for the arithmetic it repeats).
#include <cstdint>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "Math_Matrix4x4.h"
#include "Renderer_IRenderer.h"

namespace Renderer {

class BatchBuilder {
public:
    // Clip-space position, texture coordinate of unit 0, colour. Left
    // uninitialised when the list grows: Append writes every field.
    struct Vertex {
        Vertex() {}
        float position[4];
        float texCoord[2];
        float color[4];
    };

    BatchBuilder();

    // Starts an empty list seen through the view and projection matrices.
    void Begin(const Math::Matrix4x4& view, const Math::Matrix4x4& projection);
    // Appends the item's triangles. False, with nothing appended, when the
    // driver could get another float for one of its vertices than this
    // builder (the item must then be drawn on its own), when the texture
    // matrix changes q, or when the item has no texture coordinates.
    bool Append(const BatchItem& item);
    const std::vector<Vertex>& GetVertices() const { return vertices_; }
    // The triangles: three indices into GetVertices each, in drawing order.
    // Elements of one item whose source vertices hold the same bytes share
    // an index.
    const std::vector<uint32_t>& GetIndices() const { return indices_; }
    // True when every vertex has the same colour (then the current colour
    // can carry it instead of an array).
    bool HasOneColor() const { return oneColor_; }
    // The largest texel step of the list's triangles on a viewport of
    // viewportWidth x viewportHeight pixels, for a texture of textureWidth x
    // textureHeight texels: over every triangle, the most texels one pixel's
    // step crosses along s plus the most along t. Infinity when a vertex has
    // w other than 1 (the steps then vary across a triangle). Triangles that
    // cover no area are left out.
    float LargestTexelStep(float viewportWidth, float viewportHeight, float textureWidth, float textureHeight) const;

private:
    // The bytes of a source vertex: position and texture coordinate.
    struct SourceKey {
        float values[5];
        bool operator==(const SourceKey& other) const { return std::memcmp(values, other.values, sizeof values) == 0; }
    };
    struct SourceKeyHash {
        std::size_t operator()(const SourceKey& key) const;
    };
    // Items of fewer elements lay out without the hash map.
    static constexpr int32_t kSmallItemElements = 64;

    // Which source vertices an item's elements name, with sources of equal
    // bytes merged: the same for every item drawn from the same arrays.
    struct Layout {
        bool valid = false;
        // The arrays laid out.
        BatchItem arrays;
        // Source vertex of each output vertex.
        std::vector<uint32_t> sources;
        // Output vertex of each element.
        std::vector<uint32_t> slots;
        // Scratch of LayOut: the sources' bytes (small items), or the slot
        // of each distinct source (larger ones).
        std::vector<SourceKey> keys;
        std::unordered_map<SourceKey, uint32_t, SourceKeyHash> seen;

        bool Fits(const BatchItem& item) const { return valid && arrays.HasArraysOf(item); }
    };

    static SourceKey KeyOf(const BatchItem& item, uint32_t v);
    // Lays out the item's arrays; false when an element names no vertex.
    bool LayOut(const BatchItem& item);

    Math::Matrix4x4 view_;
    Math::Matrix4x4 projection_;
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    bool oneColor_ = true;
    Layout layout_;
};

}  // namespace Renderer
