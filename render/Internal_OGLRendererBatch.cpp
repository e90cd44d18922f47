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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Core_Hash.h"
#include "Internal_OGLRenderer.h"
#include "Math_Lanes.h"
#include "Renderer_GLTranslate.h"

namespace Renderer {

namespace {

const float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// A matrix applied to a vertex the way the driver's vertex stage applies it.
// Every vertex given to it has w = 1, so the last step adds a product that
// is exact whether fused or not: only steps 1 and 2 can round apart.
class DriverTransform {
public:
    explicit DriverTransform(const Math::Matrix4x4& matrix) {
        for (int k = 0; k < 4; ++k) columns_[k] = Math::LoadLanes(matrix.m + 4 * k);
        // Step k of a row (a lane) can round apart when its coefficient and
        // an earlier one of the row are both non-zero.
        const Math::LaneMasks nonZero0 = columns_[0] != 0.0f;
        const Math::LaneMasks nonZero1 = columns_[1] != 0.0f;
        const Math::LaneMasks nonZero2 = columns_[2] != 0.0f;
        checkStep1_ = nonZero1 & nonZero0;
        checkStep2_ = nonZero2 & (nonZero0 | nonZero1);
        checked_ = Math::AnyLane(checkStep1_ | checkStep2_);
    }

    // To the bit (a -0 would give other floats).
    bool IsIdentity() const { return std::memcmp(columns_, kIdentity, sizeof kIdentity) == 0; }

    // The four rows applied to (x, y, z, 1), into out; false when the driver
    // could get another float for one of the first `rows` of them.
    bool Apply(float x, float y, float z, float* out, int rows) const {
        if (!checked_) {
            const Math::Lanes result = ((columns_[0] * x + columns_[1] * y) + columns_[2] * z) + columns_[3];
            std::memcpy(out, &result, sizeof(float) * static_cast<std::size_t>(rows));
            return true;
        }
        for (int j = 0; j < rows; ++j) {
            const float m0 = columns_[0][j], m1 = columns_[1][j], m2 = columns_[2][j];
            float sum = x * m0;
            const float product1 = y * m1;
            // The first multiply-add may fuse either of the two products:
            // both must be exact unless one is zero.
            if (checkStep1_[j] && sum != 0.0f && product1 != 0.0f && !(IsExact(x, m0, sum) && IsExact(y, m1, product1)))
                return false;
            sum = sum + product1;
            const float product2 = z * m2;
            if (checkStep2_[j] && sum != 0.0f && !IsExact(z, m2, product2)) return false;
            sum = sum + product2;
            out[j] = sum + columns_[3][j];
        }
        return true;
    }

private:
    // A float product holds exactly in a double.
    static bool IsExact(float a, float b, float product) {
        return static_cast<double>(a) * static_cast<double>(b) == static_cast<double>(product);
    }

    Math::Lanes columns_[4];
    Math::LaneMasks checkStep1_;
    Math::LaneMasks checkStep2_;
    bool checked_ = false;
};

}  // namespace

BatchBuilder::BatchBuilder() = default;

std::size_t BatchBuilder::SourceKeyHash::operator()(const SourceKey& key) const {
    return static_cast<std::size_t>(Core::Fnv1a64().Add(key.values, sizeof key.values).value);
}

BatchBuilder::SourceKey BatchBuilder::KeyOf(const BatchItem& item, uint32_t v) {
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

void BatchBuilder::Begin(const Math::Matrix4x4& view, const Math::Matrix4x4& projection) {
    view_ = view;
    projection_ = projection;
    vertices_.clear();
    indices_.clear();
    oneColor_ = true;
    // Arrays may change between batches.
    layout_.valid = false;
}

// Source vertices whose position and texture coordinate hold the same bytes
// give the same output bytes, so they share one output vertex. Small items
// (a quad, a word) find their equals by looking through the few sources so
// far; larger ones through a hash map.
bool BatchBuilder::LayOut(const BatchItem& item) {
    Layout& layout = layout_;
    layout.valid = false;
    layout.arrays.TakeArrays(item);
    layout.sources.clear();
    layout.slots.clear();
    layout.keys.clear();
    const bool small = item.last - item.first < kSmallItemElements;
    std::unordered_map<SourceKey, uint32_t, SourceKeyHash>& seen = layout.seen;
    if (!small) seen.clear();
    for (int32_t e = item.first; e <= item.last; ++e) {
        const uint32_t v = item.VertexOf(e);
        // A bad index is left to item-by-item drawing.
        if (v >= static_cast<uint32_t>(item.vertexCount)) return false;
        const SourceKey key = KeyOf(item, v);
        uint32_t slot = static_cast<uint32_t>(layout.sources.size());
        if (small) {
            const auto found = std::find(layout.keys.begin(), layout.keys.end(), key);
            if (found != layout.keys.end()) {
                slot = static_cast<uint32_t>(found - layout.keys.begin());
            } else {
                layout.keys.push_back(key);
                layout.sources.push_back(v);
            }
        } else {
            const auto found = seen.emplace(key, slot);
            if (found.second) layout.sources.push_back(v);
            slot = found.first->second;
        }
        layout.slots.push_back(slot);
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
        bool exact = position.Apply(p.x, p.y, p.z, out->position, 4);
        const float* st = item.texCoords + 2 * static_cast<std::size_t>(v);
        if (identityTexture) {
            out->texCoord[0] = st[0];
            out->texCoord[1] = st[1];
        } else {
            exact = exact && coordinates.Apply(st[0], st[1], 0.0f, out->texCoord, 2);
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
    const std::size_t firstIndex = indices_.size();
    indices_.resize(firstIndex + layout_.slots.size());
    uint32_t* index = indices_.data() + firstIndex;
    for (uint32_t slot : layout_.slots) *index++ = base + slot;
    return true;
}

float BatchBuilder::LargestTexelStep(float viewportWidth, float viewportHeight, float textureWidth,
                                     float textureHeight) const {
    const float infinity = std::numeric_limits<float>::infinity();
    // Clip space to pixels (with w = 1, x and y are already normalised).
    const float toX = viewportWidth / 2.0f, toY = viewportHeight / 2.0f;
    float largest = 0.0f;
    for (std::size_t i = 0; i + 2 < indices_.size(); i += 3) {
        const Vertex* v[3] = {&vertices_[indices_[i]], &vertices_[indices_[i + 1]], &vertices_[indices_[i + 2]]};
        for (const Vertex* vertex : v)
            if (vertex->position[3] != 1.0f) return infinity;
        const float x1 = (v[1]->position[0] - v[0]->position[0]) * toX;
        const float y1 = (v[1]->position[1] - v[0]->position[1]) * toY;
        const float x2 = (v[2]->position[0] - v[0]->position[0]) * toX;
        const float y2 = (v[2]->position[1] - v[0]->position[1]) * toY;
        const float area = x1 * y2 - y1 * x2;
        if (area == 0.0f) continue;
        if (!std::isfinite(area)) return infinity;
        // The plane of each coordinate over the triangle: its steps along x
        // and y, in texels per pixel.
        float most[2];
        const float size[2] = {textureWidth, textureHeight};
        for (int c = 0; c < 2; ++c) {
            const float d1 = (v[1]->texCoord[c] - v[0]->texCoord[c]) * size[c];
            const float d2 = (v[2]->texCoord[c] - v[0]->texCoord[c]) * size[c];
            const float alongX = (d1 * y2 - d2 * y1) / area;
            const float alongY = (d2 * x1 - d1 * x2) / area;
            most[c] = std::max(std::fabs(alongX), std::fabs(alongY));
        }
        const float step = most[0] + most[1];
        if (!(step <= largest)) largest = step;  // NaN included
    }
    return largest;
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

// Where the level of detail is at most 0, GL samples with the magnification
// filter; a conforming driver's level of detail is at most log2 of the texel
// step (the most texels one pixel's step crosses along s plus along t). So a
// batch whose every triangle steps under one texel per pixel never reads
// past the first mipmap level, and the minification filter may take the
// magnification filter's value for it: the same texels with the same
// weights, while the driver no longer selects a level for every pixel. The
// bound is kept below one (log2 0.75 is about -0.4) for drivers whose
// logarithm is approximate.
int32_t OGLRenderer::MagnifyOnly() {
    constexpr float kLargestStep = 0.75f;
    const TexturingState& unit = *textureUnitStates_[0];
    const ITexture* texture = textures_[0].Get();
    if (!texture || !texture->IsMipmapped() || !unit.enabled || unit.oneDimensional || unit.generateCoordinates)
        return 0;
    const GLint minification = static_cast<GLint>(ToGLMinificationFilter(unit.filter, true));
    const GLint magnification = static_cast<GLint>(ToGLMagnificationFilter(unit.filter));
    if (minification == magnification) return 0;
    GLint width = 0, height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
    if (width <= 0 || height <= 0) return 0;
    const float step =
        batch_.LargestTexelStep(static_cast<float>(viewport_.width), static_cast<float>(viewport_.height),
                                static_cast<float>(width), static_cast<float>(height));
    if (!(step < kLargestStep)) return 0;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, magnification);
    return minification;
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
        const int32_t minification = MagnifyOnly();
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices.size()), GL_UNSIGNED_INT, indices.data());
        if (minification != 0) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minification);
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
