#pragma once
// The engine's vertex container: parallel arrays of positions, texture
// coordinates, colours and indices, sub-mesh ranges drawn one call each, and
// a primitive type. Drawing binds the arrays to the renderer's client arrays.
#include <cstdint>
#include <limits>
#include <string>

#include "Core_Object.h"
#include "Math_Frustum.h"
#include "Math_Vector3D.h"
#include "Math_Vector4D.h"
#include "Renderer_BufferObject.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"
#include "Renderer_IRenderer.h"

namespace Engine {

// One range of a mesh drawn with one call; last is inclusive.
struct SubMesh {
    int32_t first = 0;
    int32_t last = 0;
    int32_t reserved = -1;
    bool transparent = false;

    SubMesh() = default;
    SubMesh(int32_t firstElement, int32_t lastElement, int32_t value, bool isTransparent)
        : first(firstElement), last(lastElement), reserved(value), transparent(isTransparent) {}
};

struct TexCoord {
    float u = 0.0f;
    float v = 0.0f;

    TexCoord() = default;
    TexCoord(float tu, float tv) : u(tu), v(tv) {}
};

struct FloatPair {
    float first = 0.0f;
    float second = 0.0f;
};

struct Float4 {
    float values[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

class Mesh : public Core::Object {
public:
    Mesh() = default;
    // Arrays copied; every listed effect cloned; buffer objects shared.
    Mesh(const Mesh& other);
    ~Mesh() override;

    Mesh* Clone() const override;

    void AddSubMesh(const SubMesh& range) { subMeshes_.push_back(range); }
    const SubMesh& GetSubMesh(int32_t index) const { return subMeshes_[static_cast<std::size_t>(index)]; }
    int32_t GetSubMeshCount() const { return static_cast<int32_t>(subMeshes_.size()); }

    void AddPosition(const Math::Vector3D& p) { positions_.push_back(p); }
    void SetPosition(int32_t index, const Math::Vector3D& p) { positions_[static_cast<std::size_t>(index)] = p; }
    void ReservePositions(uint32_t n) { positions_.reserve(n); }
    const Math::Vector3D& GetPosition(int32_t index) const { return positions_[static_cast<std::size_t>(index)]; }
    int32_t GetPositionCount() const { return static_cast<int32_t>(positions_.size()); }

    void AddTexCoord(const TexCoord& t) { texCoords_.push_back(t); }
    void SetTexCoord(int32_t index, const TexCoord& t) { texCoords_[static_cast<std::size_t>(index)] = t; }
    void ReserveTexCoords(uint32_t n) { texCoords_.reserve(n); }
    const TexCoord& GetTexCoord(int32_t index) const { return texCoords_[static_cast<std::size_t>(index)]; }
    int32_t GetTexCoordCount() const { return static_cast<int32_t>(texCoords_.size()); }

    void AddColor(const Renderer::Color& c) { colors_.push_back(c); }
    void SetColor(int32_t index, const Renderer::Color& c) { colors_[static_cast<std::size_t>(index)] = c; }
    const Renderer::Color& GetColor(int32_t index) const { return colors_[static_cast<std::size_t>(index)]; }
    int32_t GetColorCount() const { return static_cast<int32_t>(colors_.size()); }

    void AddIndex(uint32_t i) { indices_.push_back(i); }
    uint32_t GetIndex(int32_t index) const { return indices_[static_cast<std::size_t>(index)]; }
    int32_t GetIndexCount() const { return static_cast<int32_t>(indices_.size()); }

    void AddEffect(Core::Ref<Renderer::Effect> effect) { effects_.push_back(effect); }
    int32_t GetEffectCount() const { return static_cast<int32_t>(effects_.size()); }
    Core::Ref<Renderer::Effect> GetEffect(int32_t index) const { return effects_[static_cast<std::size_t>(index)]; }

    // Empties every array but the (float, float) pairs; buffers, primitive
    // type and the bounds record stay.
    void Clear();

    Core::Ref<Renderer::BufferObject> GetVertexBuffer() const { return vertexBuffer_; }
    Core::Ref<Renderer::BufferObject> GetIndexBuffer() const { return indexBuffer_; }

    int32_t GetPrimitiveType() const { return primitiveType_; }
    void SetPrimitiveType(int32_t kind) { primitiveType_ = kind; }

    // Client-array drawing: bind, draw one sub-mesh (inclusive range), unbind.
    void BindArrays(Renderer::IRenderer& renderer) const;
    void UnbindArrays(Renderer::IRenderer& renderer) const;
    // Draws elements first .. last of the sub-mesh, clipped to it (by default
    // the whole sub-mesh).
    void DrawSubMesh(Renderer::IRenderer& renderer, int32_t index, int32_t first = std::numeric_limits<int32_t>::min(),
                     int32_t last = std::numeric_limits<int32_t>::max()) const;
    // Buffered drawing through the vertex and index buffer objects.
    void BindBuffers(Renderer::IRenderer& renderer, int32_t index) const;
    void DrawSubMeshBuffered(Renderer::IRenderer& renderer, int32_t index,
                             int32_t first = std::numeric_limits<int32_t>::min(),
                             int32_t last = std::numeric_limits<int32_t>::max()) const;
    void UnbindBuffers(Renderer::IRenderer& renderer, int32_t index) const;
    // Sub-mesh `index` as an item of IRenderer::DrawBatch (arrays and range;
    // the caller adds matrices and colour) when drawing it from client arrays
    // binds nothing a batch does not carry: triangles from positions with a
    // texture coordinate each, no normals, colours or alternate arrays, no
    // buffers, a range inside the arrays. False otherwise.
    bool GetBatchItem(int32_t index, Renderer::BatchItem& out) const;

    // The arrays that nothing in the engine fills (kept for copies and Clear).
    Core::Vector<std::string>& GetStrings() { return strings_; }
    Core::Vector<FloatPair>& GetFloatPairs() { return floatPairs_; }

private:
    Math::Frustum bounds_;
    Math::Vector4D vector_;
    Core::Vector<SubMesh> subMeshes_;
    Core::Vector<Math::Vector3D> positions_;
    Core::Vector<Math::Vector3D> alternatePositions_;
    Core::Vector<Math::Vector3D> normals_;
    Core::Vector<Math::Vector3D> alternateNormals_;
    Core::Vector<Renderer::Color> colors_;
    Core::Vector<Renderer::Color> secondaryColors_;
    Core::Vector<TexCoord> texCoords_;
    Core::Vector<uint32_t> indices_;
    Core::Vector<Core::Ref<Renderer::Effect>> effects_;
    Core::Vector<std::string> strings_;
    Core::Vector<Float4> float4First_;
    Core::Vector<Float4> float4Second_;
    Core::Vector<FloatPair> floatPairs_;
    Core::Ref<Renderer::BufferObject> vertexBuffer_;
    Core::Ref<Renderer::BufferObject> indexBuffer_;
    int32_t primitiveType_ = Renderer::PrimitiveTriangles;
};

}  // namespace Engine
