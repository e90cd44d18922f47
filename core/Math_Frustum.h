#pragma once
// A closed box given by its centre, eight corners and six outward face
// planes (the bounding volume of nodes, meshes and sprites), and the merge
// of boxes into one bounding box.
#include "Core_Memory.h"
#include "Math_Lanes.h"
#include "Math_Plane.h"
#include "Math_Vector3D.h"

namespace Math {

class Frustum;
using FrustumList = Core::Vector<Frustum*>;

class Frustum {
public:
    // Corner order, with + and - the larger and smaller coordinate:
    // 0 (+x+y+z) 1 (-x+y+z) 2 (-x+y-z) 3 (+x+y-z)
    // 4 (+x-y+z) 5 (-x-y+z) 6 (-x-y-z) 7 (+x-y-z).
    // Plane order: +y, -y, +z, -z, +x, -x.
    Vector3D center;
    Vector3D corners[8];
    Plane planes[6];

    Frustum() = default;

    // out = the bounding box of every corner of every record in list, grown
    // by margin (negative counts as 0) on each side; the centre is that of
    // the box before the margin. An empty list gives an all-zero box.
    static Frustum& MergeList(Frustum& out, const FrustumList& list, float margin);
    // MergeList of first and second, through the process-wide scratch list.
    static Frustum& MergePair(Frustum& out, const Frustum& first, const Frustum& second, float margin);

    // The merge's rule for one point, per axis: a value above high replaces
    // it, else a value below low replaces low (a NaN changes neither).
    static void Extend(Vector3D& low, Vector3D& high, const Vector3D* points, int count) {
        Lanes lo = PointLanes(low), hi = PointLanes(high);
        Extend(lo, hi, points, count);
        StorePoint(low, lo);
        StorePoint(high, hi);
    }
    // The same with the three axes side by side in lanes.
    static void Extend(Lanes& low, Lanes& high, const Vector3D* points, int count) {
        for (int i = 0; i < count; ++i) {
            const Lanes p = PointLanes(points[i]);
            const LaneMasks above = high < p;
            const LaneMasks below = (p < low) & ~above;
            high = above ? p : high;
            low = below ? p : low;
        }
    }
    // Centre := the middle of [low, high]; corners := that box grown by
    // margin (not negative) on each side, in corner order. Planes untouched.
    void SetAxisAlignedCorners(const Vector3D& low, const Vector3D& high, float margin);
    // The six face planes from the corners, each through a corner of its
    // face with the cross product of two face edges as its outward normal.
    void SetFacePlanes();
};

// The process-wide scratch list of two records used by MergePair. Created at
// program start, freed at exit; freeing twice does nothing.
void CreateFrustumScratch();
void FreeFrustumScratch();
// The scratch list, null outside the two calls above.
FrustumList* GetFrustumScratch();

}  // namespace Math
