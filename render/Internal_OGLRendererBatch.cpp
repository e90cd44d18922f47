// OpenGL renderer: merged batches. A run of items is drawn with one call: the
// vertices are transformed here to clip space, with the modelview,
// projection and texture matrices set to identity for the call, so that the
// driver passes them through unchanged.
//
// Every pixel must stay what item-by-item drawing gives, so the transform
// repeats the driver's own arithmetic rather than an equivalent one:
// - the driver multiplies projection x (view x world) once per draw, in float,
//   each element summed in order over k (Matrix4x4::Multiply does the same);
// - its fixed-function vertex stage computes each output row j of that
//   matrix applied to (x, y, z, w) as x m0 + y m1, + z m2, + w m3: a multiply,
//   then three multiply-adds that it may or may not fuse (the first may fuse
//   either product). A fused and an unfused step give the same float when
//   the products involved are exact or the sum before it is zero (a zero
//   coefficient makes both so). Rows that need more than that are checked
//   vertex by vertex, and an item that could round differently is drawn on
//   its own.
// The texture matrix is applied the same way to (s, t, 0, 1).
#include "Internal_OGLRendererBatch.h"

#include <GL/gl.h>

#include <cstring>
#include <unordered_map>

#include "Internal_OGLRenderer.h"

namespace Renderer {

namespace {

// A matrix applied to a vertex the way the driver's vertex stage applies it.
// Every vertex given to it has w = 1, so the last step adds a product that
// is exact whether fused or not: only steps 1 and 2 can round apart.
class DriverTransform {
public:
    explicit DriverTransform(const Math::Matrix4x4& matrix) {
        std::memcpy(m_, matrix.m, sizeof m_);
        // Step k of row j can round apart when its coefficient and an earlier
        // one of the row are both non-zero.
        for (int j = 0; j < 4; ++j) {
            bool earlier = m_[j] != 0.0f;
            for (int k = 1; k < 3; ++k) {
                const bool nonZero = m_[4 * k + j] != 0.0f;
                if (nonZero && earlier) checked_ |= Bit(j, k);
                earlier = earlier || nonZero;
            }
        }
    }

    bool IsIdentity() const {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        return std::memcmp(m_, kIdentity, sizeof m_) == 0;
    }

    // Rows 0 .. rows - 1 of the matrix applied to v (v[3] = 1); false when
    // the driver could get another float for one of them.
    bool Apply(const float v[4], float* out, int rows) const {
        if (checked_ == 0) {
            for (int j = 0; j < rows; ++j)
                out[j] = ((v[0] * m_[j] + v[1] * m_[4 + j]) + v[2] * m_[8 + j]) + v[3] * m_[12 + j];
            return true;
        }
        for (int j = 0; j < rows; ++j) {
            float sum = v[0] * m_[j];
            const bool firstExact = IsExact(v[0], m_[j], sum);
            for (int k = 1; k < 4; ++k) {
                const float product = v[k] * m_[4 * k + j];
                if ((checked_ & Bit(j, k)) != 0 && sum != 0.0f) {
                    // The first multiply-add may fuse either of the two
                    // products: both must be exact unless one is zero.
                    const bool exact = IsExact(v[k], m_[4 * k + j], product);
                    if (k == 1 ? product != 0.0f && !(exact && firstExact) : !exact) return false;
                }
                sum = sum + product;
            }
            out[j] = sum;
        }
        return true;
    }

private:
    static uint32_t Bit(int row, int step) { return 1u << (3 * row + step - 1); }
    // A float product holds exactly in a double.
    static bool IsExact(float a, float b, float product) {
        return static_cast<double>(a) * static_cast<double>(b) == static_cast<double>(product);
    }

    float m_[16];
    uint32_t checked_ = 0;
};

// The bytes of a source vertex: position and texture coordinate.
struct SourceKey {
    float values[5];
    bool operator==(const SourceKey& other) const { return std::memcmp(values, other.values, sizeof values) == 0; }
};

struct SourceKeyHash {
    std::size_t operator()(const SourceKey& key) const {
        uint64_t h = 1469598103934665603ull;
        const auto* bytes = reinterpret_cast<const uint8_t*>(key.values);
        for (std::size_t i = 0; i < sizeof key.values; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};

SourceKey KeyOf(const BatchItem& item, uint32_t v) {
    SourceKey key;
    const Math::Vector3D& p = item.positions[v];
    const float* st = item.texCoords + 2 * static_cast<std::size_t>(v);
    key.values[0] = p.x;
    key.values[1] = p.y;
    key.values[2] = p.z;
    key.values[3] = st[0];
    key.values[4] = st[1];
    return key;
}

}  // namespace

BatchBuilder::BatchBuilder() = default;

void BatchBuilder::Begin(const Math::Matrix4x4& view, const Math::Matrix4x4& projection) {
    view_ = view;
    projection_ = projection;
    vertices_.clear();
    indices_.clear();
    oneColor_ = true;
    // Arrays may change between batches.
    layout_.valid = false;
}

bool BatchBuilder::Layout::Fits(const BatchItem& item) const {
    return valid && positions == item.positions && texCoords == item.texCoords && indices == item.indices &&
           vertexCount == item.vertexCount && first == item.first && last == item.last;
}

// Source vertices whose position and texture coordinate hold the same bytes
// give the same output bytes, so they share one output vertex.
bool BatchBuilder::LayOut(const BatchItem& item) {
    Layout& layout = layout_;
    layout.valid = false;
    layout.positions = item.positions;
    layout.texCoords = item.texCoords;
    layout.indices = item.indices;
    layout.vertexCount = item.vertexCount;
    layout.first = item.first;
    layout.last = item.last;
    layout.sources.clear();
    layout.slots.clear();
    std::unordered_map<SourceKey, uint32_t, SourceKeyHash> seen;
    for (int32_t e = item.first; e <= item.last; ++e) {
        const uint32_t v = item.indices ? item.indices[e] : static_cast<uint32_t>(e);
        // A bad index is left to item-by-item drawing.
        if (v >= static_cast<uint32_t>(item.vertexCount)) return false;
        const auto found = seen.emplace(KeyOf(item, v), static_cast<uint32_t>(layout.sources.size()));
        if (found.second) layout.sources.push_back(v);
        layout.slots.push_back(found.first->second);
    }
    layout.valid = true;
    return true;
}

bool BatchBuilder::Append(const BatchItem& item) {
    if (!item.worldMatrix || !item.textureMatrix) return false;
    const Math::Matrix4x4& texture = *item.textureMatrix;
    // A batch sends two texture coordinates: q must stay 1.
    if (texture.m[3] != 0.0f || texture.m[7] != 0.0f || texture.m[11] != 0.0f || texture.m[15] != 1.0f) return false;
    // Item-by-item drawing draws nothing for these.
    if (!item.positions || item.first < 0 || item.last < item.first) return true;
    if (!item.texCoords) return false;
    if (!layout_.Fits(item) && !LayOut(item)) return false;

    Math::Matrix4x4 worldView, clip;
    view_.Multiply(worldView, *item.worldMatrix);
    projection_.Multiply(clip, worldView);
    const DriverTransform position(clip);
    const DriverTransform coordinates(texture);
    const bool identityTexture = coordinates.IsIdentity();

    const std::size_t start = vertices_.size();
    const std::vector<uint32_t>& sources = layout_.sources;
    vertices_.resize(start + sources.size());
    Vertex* out = vertices_.data() + start;
    for (std::size_t s = 0; s < sources.size(); ++s, ++out) {
        const uint32_t v = sources[s];
        const Math::Vector3D& p = item.positions[v];
        const float in[4] = {p.x, p.y, p.z, 1.0f};
        bool exact = position.Apply(in, out->position, 4);
        const float* st = item.texCoords + 2 * static_cast<std::size_t>(v);
        if (identityTexture) {
            out->texCoord[0] = st[0];
            out->texCoord[1] = st[1];
        } else {
            const float tin[4] = {st[0], st[1], 0.0f, 1.0f};
            exact = exact && coordinates.Apply(tin, out->texCoord, 2);
        }
        if (!exact) {
            vertices_.resize(start);
            return false;
        }
        item.color.ToArray(out->color);
    }
    if (oneColor_ && start != 0) {
        const float* c = vertices_[0].color;
        oneColor_ = Color(c[0], c[1], c[2], c[3]) == item.color;
    }
    const uint32_t base = static_cast<uint32_t>(start);
    for (uint32_t slot : layout_.slots) indices_.push_back(base + slot);
    return true;
}

// ---------------------------------------------------------------- renderer

// Lighting, fog and generated texture coordinates read eye-space positions,
// which a batch does not give the driver.
bool OGLRenderer::CanTransformBatches() const {
    if (lighting_->enabled || fog_->enabled) return false;
    for (const auto& unit : textureUnitStates_)
        if (unit->enabled && unit->generateCoordinates) return false;
    return true;
}

void OGLRenderer::DrawBatch(int32_t kind, const BatchItem* items, int32_t count) {
    if (count <= 0) return;
    if (!batching_ || kind != PrimitiveTriangles || !CanTransformBatches()) {
        IRenderer::DrawBatch(kind, items, count);
        return;
    }
    batch_.Begin(view_, projection_);
    for (int32_t i = 0; i < count; ++i) {
        if (batch_.Append(items[i])) {
            lastBatched_ = &items[i];
            continue;
        }
        FlushBatch();
        DrawBatchItem(kind, items[i]);
    }
    FlushBatch();
}

void OGLRenderer::FlushBatch() {
    if (!lastBatched_) return;
    const BatchItem& last = *lastBatched_;
    lastBatched_ = nullptr;

    // The records as item-by-item drawing leaves them.
    world_ = *last.worldMatrix;
    textureMatrices_[0] = *last.textureMatrix;
    color_ = last.color;
    positions_ = nullptr;
    indices_ = nullptr;
    shortIndices_ = false;
    SetNormalArray(nullptr);
    SetSecondaryColorArray(nullptr);
    SelectTextureUnit(0);

    const std::vector<BatchBuilder::Vertex>& vertices = batch_.GetVertices();
    if (!vertices.empty()) {
        static const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(kIdentity);
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(kIdentity);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(kIdentity);

        const GLsizei stride = sizeof(BatchBuilder::Vertex);
        const BatchBuilder::Vertex* first = vertices.data();
        const auto& entry = GetEntryPoints();
        if (multitexture_ && entry.clientActiveTexture) entry.clientActiveTexture(GL_TEXTURE0_ARB);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_TEXTURE_COORD_ARRAY);
        glVertexPointer(4, GL_FLOAT, stride, first->position);
        glTexCoordPointer(2, GL_FLOAT, stride, first->texCoord);
        // One colour goes as the current colour, as item-by-item drawing
        // sends it; the driver fetches less.
        if (batch_.HasOneColor()) {
            glColor4fv(first->color);
        } else {
            glEnableClientState(GL_COLOR_ARRAY);
            glColorPointer(4, GL_FLOAT, stride, first->color);
        }
        const std::vector<uint32_t>& indices = batch_.GetIndices();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
        ++drawCalls_;
        glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        batch_.Begin(view_, projection_);

        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(projection_.m);
        glMatrixMode(GL_TEXTURE);
        glLoadMatrixf(textureMatrices_[0].m);
    }
    // Loads the last world matrix; the colour array leaves the current colour
    // undefined, so it is set again.
    LoadWorldView();
    glColor4f(color_.r, color_.g, color_.b, color_.a);
}

}  // namespace Renderer
