#pragma once
// A node's box, kept in its own space (local box) and in world space (world
// box), with a small half-transparent cube mesh that draws the world box.
// A group's world box takes every child's in each update: those merges keep
// the corners and the centre current and build the face planes (which only
// readers of the whole box see) when the box is next read.
#include "Core_Object.h"
#include "Engine_Mesh.h"
#include "Math_Frustum.h"
#include "Math_Matrix4x4.h"
#include "Renderer_Color.h"

namespace Core {
class File;
}

namespace Engine {

class BoundingVolume {
public:
    // Both boxes the cube from -5 to 5 on every axis; a debug cube of a random
    // colour with alpha 0.5.
    BoundingVolume();
    // Boxes copied; the debug mesh cloned.
    BoundingVolume(const BoundingVolume& other);
    BoundingVolume& operator=(const BoundingVolume& other);
    ~BoundingVolume() = default;

    // A new debug cube of one colour; resets both boxes to the cube of
    // half-size 5.
    void BuildDebugMesh(const Renderer::Color& color);
    // Local and world box := box; the debug cube follows.
    void SetBox(const Math::Frustum& box);
    // World corners := local corners moved by matrix (centre and planes kept).
    void Transform(const Math::Matrix4x4& matrix);
    // The same for a matrix with a stamp (Node::GetWorldStamp): nothing to
    // do when the world corners are still those of the last Transform with
    // that stamp.
    void Transform(const Math::Matrix4x4& matrix, uint64_t stamp);
    // The stamp of the matrix that moved the world corners to where they
    // are, 0 when none did or they changed since.
    uint64_t GetTransformStamp() const { return transformStamp_; }
    // World box := the axis-aligned box around both (the result of
    // Math::Frustum::MergePair with margin 0).
    void Merge(const Math::Frustum& other);
    // The same with another volume's world box.
    void Merge(const BoundingVolume& other) { MergeCorners(other.worldBox_.corners); }
    // Moves the debug cube's vertices to the world corners.
    void RefreshDebugMesh();

    Core::Ref<Mesh> GetDebugMesh() const { return debugMesh_; }
    // The caller may change the box through the reference.
    Math::Frustum& GetWorldBox() {
        SettlePlanes();
        merged_ = false;
        transformStamp_ = 0;
        return worldBox_;
    }
    const Math::Frustum& GetWorldBox() const {
        SettlePlanes();
        return worldBox_;
    }
    const Math::Frustum& GetLocalBox() const { return localBox_; }

    // Bounding volumes are not part of saved data.
    void Save(Core::File&) {}
    void Load(Core::File&) {}

    // The axis-aligned box of those extents: corners in their order, centre
    // and face planes.
    static Math::Frustum MakeBox(float minX, float maxX, float minY, float maxY, float minZ, float maxZ);
    // A copy of the box with its corners moved by the matrix (centre and
    // planes kept).
    static Math::Frustum MoveCorners(const Math::Frustum& box, const Math::Matrix4x4& matrix);

private:
    void MergeCorners(const Math::Vector3D* corners);
    // World box := box, whole (planes included): nothing owed, not merged,
    // moved by no stamped matrix.
    void ReplaceWorldBox(const Math::Frustum& box);
    // Builds the face planes the last merge owes the world box.
    void SettlePlanes() const {
        if (planesOwed_) BuildOwedPlanes();
    }
    void BuildOwedPlanes() const;

    // What the per-frame walks read comes first: the flags, then the world
    // box's corners.
    uint64_t transformStamp_ = 0;
    mutable bool planesOwed_ = false;
    // The corners are those the last merge laid out.
    bool merged_ = false;
    mutable Math::Frustum worldBox_;
    Math::Frustum localBox_;
    // The box of the last merge (corners 6 and 0) while its planes are owed;
    // a later Transform moves the corners but keeps those planes.
    Math::Vector3D owedLow_;
    Math::Vector3D owedHigh_;
    Core::Ref<Mesh> debugMesh_;
};

}  // namespace Engine
