/*
 * Implements mesh copying, clearing and two drawing paths. Client-array drawing is BindArrays,
 * then DrawSubMesh for each sub-mesh, then UnbindArrays. Buffered drawing is BindBuffers,
 * DrawSubMeshBuffered, then UnbindBuffers. GetBatchItem offers a sub-mesh to batch drawing only
 * when the client-array path would bind nothing but positions, texture coordinates and indices.
 */
#include "Engine_Mesh.h"

#include <algorithm>

#include "Renderer_IRenderer.h"

namespace Engine {

Mesh::Mesh(const Mesh& other)
    : Core::Object(other),
      bounds_(other.bounds_),
      vector_(other.vector_),
      subMeshes_(other.subMeshes_),
      positions_(other.positions_),
      alternatePositions_(other.alternatePositions_),
      normals_(other.normals_),
      alternateNormals_(other.alternateNormals_),
      colors_(other.colors_),
      secondaryColors_(other.secondaryColors_),
      texCoords_(other.texCoords_),
      indices_(other.indices_),
      strings_(other.strings_),
      float4First_(other.float4First_),
      float4Second_(other.float4Second_),
      floatPairs_(other.floatPairs_),
      vertexBuffer_(other.vertexBuffer_),
      indexBuffer_(other.indexBuffer_),
      primitiveType_(other.primitiveType_) {
    effects_.reserve(other.effects_.size());
    // Effects are cloned, not shared as the buffers are. A null entry stays null, so effect
    // indices match the source's.
    for (const auto& effect : other.effects_) effects_.emplace_back(effect ? effect->Clone() : nullptr);
}

Mesh::~Mesh() {
    vertexBuffer_.Reset();
    indexBuffer_.Reset();
    effects_.clear();
}

Mesh* Mesh::Clone() const { return new (CORE_HERE) Mesh(*this); }

void Mesh::Clear() {
    subMeshes_.clear();
    positions_.clear();
    alternatePositions_.clear();
    normals_.clear();
    alternateNormals_.clear();
    colors_.clear();
    secondaryColors_.clear();
    texCoords_.clear();
    indices_.clear();
    effects_.clear();
    strings_.clear();
    float4First_.clear();
    float4Second_.clear();
}

void Mesh::BindArrays(Renderer::IRenderer& renderer) const {
    // Alternate positions, when present, take the place of the positions. With neither, no vertex
    // array is set here.
    if (!alternatePositions_.empty())
        renderer.SetVertexArray(alternatePositions_.data());
    else if (!positions_.empty())
        renderer.SetVertexArray(positions_.data());
    // Without indices no index array is set here; UnbindArrays is what nulls it between meshes.
    if (!indices_.empty()) renderer.SetIndexArray32(indices_.data());
    // Normals, colours, secondary colours and texture coordinates are always set, to null when
    // empty, so none of them keeps another mesh's array.
    if (!alternateNormals_.empty())
        renderer.SetNormalArray(alternateNormals_.data());
    else
        renderer.SetNormalArray(normals_.empty() ? nullptr : normals_.data());
    renderer.SetColorArray(colors_.empty() ? nullptr : colors_.data());
    renderer.SetSecondaryColorArray(secondaryColors_.empty() ? nullptr : secondaryColors_.data());
    renderer.SetTexCoordArray(0, texCoords_.empty() ? nullptr : texCoords_.data());
    renderer.SetPrimitiveType(primitiveType_);
}

void Mesh::UnbindArrays(Renderer::IRenderer& renderer) const {
    renderer.SetVertexArray(nullptr);
    renderer.SetIndexArray32(nullptr);
    renderer.SetNormalArray(nullptr);
    renderer.SetColorArray(nullptr);
    renderer.SetSecondaryColorArray(nullptr);
    renderer.SetTexCoordArray(0, nullptr);
}

void Mesh::DrawSubMesh(Renderer::IRenderer& renderer, int32_t index, int32_t first, int32_t last) const {
    const SubMesh& range = GetSubMesh(index);
    // The request is clipped to the sub-mesh. For a sub-mesh 10..40 the defaults give 10..40, and
    // a request of 0..25 gives 10..25. A request wholly outside the sub-mesh gives a first greater
    // than last.
    renderer.DrawIndexedRange(std::max(range.first, first), std::min(range.last, last));
}

// The index argument is unused; both buffers are bound whole.
void Mesh::BindBuffers(Renderer::IRenderer& renderer, int32_t) const {
    renderer.SetVertexBuffer(0, vertexBuffer_);
    renderer.SetIndexBuffer(indexBuffer_);
}

void Mesh::DrawSubMeshBuffered(Renderer::IRenderer& renderer, int32_t index, int32_t first, int32_t last) const {
    const SubMesh& range = GetSubMesh(index);
    // Unlike DrawSubMesh, this always draws triangles, whatever primitiveType_ holds.
    renderer.DrawElements(Renderer::PrimitiveTriangles, std::max(range.first, first), std::min(range.last, last));
}

void Mesh::UnbindBuffers(Renderer::IRenderer& renderer, int32_t) const {
    // Empty references detach both buffers.
    renderer.SetVertexBuffer(0, Core::Ref<Renderer::BufferObject>());
    renderer.SetIndexBuffer(Core::Ref<Renderer::BufferObject>());
}

static_assert(sizeof(TexCoord) == 2 * sizeof(float), "texture coordinates are sent as float pairs");

bool Mesh::GetBatchItem(int32_t index, Renderer::BatchItem& out) const {
    // Any array or buffer a batch item cannot carry rules the mesh out. Texture coordinates must
    // cover every position.
    if (vertexBuffer_ || primitiveType_ != Renderer::PrimitiveTriangles || positions_.empty() ||
        texCoords_.size() < positions_.size() || !normals_.empty() || !alternatePositions_.empty() ||
        !alternateNormals_.empty() || !colors_.empty() || !secondaryColors_.empty())
        return false;
    if (index < 0 || index >= GetSubMeshCount()) return false;
    const SubMesh& range = GetSubMesh(index);
    // The range counts indices when there are any, else vertices. For example, 6 positions and no
    // indices allow last up to 5, since last is inclusive.
    const std::size_t elements = indices_.empty() ? positions_.size() : indices_.size();
    if (range.first < 0 || range.last < range.first || static_cast<std::size_t>(range.last) >= elements) return false;
    out.positions = positions_.data();
    // The static_assert above lets the texture coordinates pass as a flat float array starting at
    // the first u.
    out.texCoords = &texCoords_.data()->u;
    out.indices = indices_.empty() ? nullptr : indices_.data();
    out.vertexCount = static_cast<int32_t>(positions_.size());
    out.first = range.first;
    out.last = range.last;
    return true;
}

}  // namespace Engine
