#include "Engine_BoundingVolume.h"

#include <cstdlib>

namespace Engine {

namespace {

const uint32_t kCubeIndices[36] = {0, 1, 5, 0, 5, 4, 3, 2, 1, 3, 1, 0, 3, 6, 2, 3, 7, 6,
                                   5, 6, 4, 4, 6, 7, 0, 7, 3, 0, 4, 7, 2, 6, 1, 6, 5, 1};

// 0 to 1 (glibc's RAND_MAX is 2^31 - 1).
float RandomUnit() { return static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX); }

}  // namespace

Math::Frustum BoundingVolume::MakeBox(float minX, float maxX, float minY, float maxY, float minZ, float maxZ) {
    // The box around its two extreme corners, laid out by the box merge.
    Math::Frustum extremes;
    extremes.corners[0].Set(maxX, maxY, maxZ);
    for (int i = 1; i < 8; ++i) extremes.corners[i].Set(minX, minY, minZ);
    Math::Frustum box;
    return Math::Frustum::MergePair(box, extremes, extremes, 0.0f);
}

Math::Frustum BoundingVolume::MoveCorners(const Math::Frustum& box, const Math::Matrix4x4& matrix) {
    Math::Frustum out = box;
    Math::Matrix4x4::TransformPoints(out.corners, matrix, box.corners, 8);
    return out;
}

BoundingVolume::BoundingVolume() {
    const float r = RandomUnit();
    const float g = RandomUnit();
    const float b = RandomUnit();
    BuildDebugMesh(Renderer::Color(r, g, b, 0.5f));
}

BoundingVolume::BoundingVolume(const BoundingVolume& other)
    : worldBox_(other.GetWorldBox()),
      localBox_(other.localBox_),
      debugMesh_(other.debugMesh_ ? other.debugMesh_->Clone() : nullptr) {}

BoundingVolume& BoundingVolume::operator=(const BoundingVolume& other) {
    if (this == &other) return *this;
    ReplaceWorldBox(other.GetWorldBox());
    localBox_ = other.localBox_;
    debugMesh_ = other.debugMesh_ ? other.debugMesh_->Clone() : nullptr;
    return *this;
}

void BoundingVolume::BuildDebugMesh(const Renderer::Color& color) {
    Core::Ref<Mesh> mesh(new (CORE_HERE) Mesh());
    mesh->AddSubMesh(SubMesh(0, 35, -1, true));
    for (int i = 0; i < 8; ++i) {
        mesh->AddPosition(Math::Vector3D(0.0f, 0.0f, 0.0f));
        mesh->AddColor(color);
    }
    for (uint32_t index : kCubeIndices) mesh->AddIndex(index);
    debugMesh_ = mesh;
    // Only the local box's corners change; the world box becomes the local box.
    const Math::Frustum cube = MakeBox(-5.0f, 5.0f, -5.0f, 5.0f, -5.0f, 5.0f);
    for (int i = 0; i < 8; ++i) localBox_.corners[i] = cube.corners[i];
    ReplaceWorldBox(localBox_);
}

void BoundingVolume::SetBox(const Math::Frustum& box) {
    localBox_ = box;
    ReplaceWorldBox(box);
    RefreshDebugMesh();
}

void BoundingVolume::Transform(const Math::Matrix4x4& matrix) { Transform(matrix, 0); }

void BoundingVolume::Transform(const Math::Matrix4x4& matrix, uint64_t stamp) {
    if (stamp != 0 && stamp == transformStamp_) return;
    Math::Matrix4x4::TransformPoints(worldBox_.corners, matrix, localBox_.corners, 8);
    merged_ = false;
    transformStamp_ = stamp;
}

void BoundingVolume::Merge(const Math::Frustum& other) { MergeCorners(other.corners); }

// MergePair's steps on the two sets of corners, without its copies through
// the scratch list; the planes wait until the box is read.
void BoundingVolume::MergeCorners(const Math::Vector3D* corners) {
    Math::Lanes low = Math::PointLanes(worldBox_.corners[0]);
    Math::Lanes high = low;
    // Corners a merge laid out take every axis's two values from corners 0
    // and 6; going on through the others changes nothing (nor for a NaN or
    // two zeros of opposite sign).
    if (merged_)
        Math::Frustum::Extend(low, high, &worldBox_.corners[6], 1);
    else
        Math::Frustum::Extend(low, high, worldBox_.corners, 8);
    Math::Frustum::Extend(low, high, corners, 8);
    Math::Vector3D lowPoint, highPoint;
    worldBox_.SetAxisAlignedCorners(Math::StorePoint(lowPoint, low), Math::StorePoint(highPoint, high), 0.0f);
    owedLow_ = worldBox_.corners[6];
    owedHigh_ = worldBox_.corners[0];
    planesOwed_ = true;
    merged_ = true;
    transformStamp_ = 0;
}

void BoundingVolume::ReplaceWorldBox(const Math::Frustum& box) {
    worldBox_ = box;
    planesOwed_ = false;
    merged_ = false;
    transformStamp_ = 0;
}

void BoundingVolume::BuildOwedPlanes() const {
    planesOwed_ = false;
    // Growing by 0 again leaves the merged corners as they are.
    Math::Frustum merged;
    merged.SetAxisAlignedCorners(owedLow_, owedHigh_, 0.0f);
    merged.SetFacePlanes();
    for (int i = 0; i < 6; ++i) worldBox_.planes[i] = merged.planes[i];
}

void BoundingVolume::RefreshDebugMesh() {
    if (!debugMesh_ || debugMesh_->GetPositionCount() < 8) return;
    for (int i = 0; i < 8; ++i) debugMesh_->SetPosition(i, worldBox_.corners[i]);
}

}  // namespace Engine
