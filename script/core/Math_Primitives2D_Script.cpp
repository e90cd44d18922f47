// Script tables of the 2D primitives: "LineSegment2D", "Circle2D", "Ray2D"
// and "Line2D". Classify methods return the code, then every output (points
// as "CreatePoint" tables, overlaps as copies the script owns), written or
// not: an output the test did not write arrives as zero. Scripts hold every
// primitive as a copy of their own.
#include <cmath>

#include "Lua_Arguments.h"
#include "Lua_MethodTable.h"
#include "Lua_Script.h"
#include "Math_Primitives2D.h"

namespace {

using Math::Circle2D;
using Math::Line2D;
using Math::LineSegment2D;
using Math::Ray2D;
using Math::Vector2D;

// Each name both registers its table and is the type that CheckObject and ToObject test arguments
// against, so the two uses must stay the same string.
constexpr const char* kSegment = "LineSegment2D";
constexpr const char* kCircle = "Circle2D";
constexpr const char* kRay = "Ray2D";
constexpr const char* kLine = "Line2D";

// Methods that need argument 1 return no results, instead of raising an error, when it is missing.
bool HasArgument(lua_State* state) { return lua_gettop(state) >= 1; }

// Both push helpers return 1 so that getters can return them directly as their result count.
int PushPoint(lua_State* state, const Vector2D& p) {
    LuaScript::PushPoint2D(state, p.x, p.y);
    return 1;
}

int PushVector(lua_State* state, const Vector2D& v) {
    LuaScript::PushVector2D(state, v.x, v.y);
    return 1;
}

// These dereference what CheckObject returns without a null test, so they rely on it not returning
// for an argument of another type.
LineSegment2D& SegmentArgument(lua_State* state, int index) {
    return *Script::CheckObject<LineSegment2D>(state, index, kSegment);
}
Circle2D& CircleArgument(lua_State* state, int index) { return *Script::CheckObject<Circle2D>(state, index, kCircle); }
Ray2D& RayArgument(lua_State* state, int index) { return *Script::CheckObject<Ray2D>(state, index, kRay); }
Line2D& LineArgument(lua_State* state, int index) { return *Script::CheckObject<Line2D>(state, index, kLine); }

// The direction of a ray or a line argument.
Vector2D DirectionArgument(lua_State* state, int index) {
    // A Ray2D is tried before a Line2D, and anything else goes to TypeError; the default vector is
    // returned only if TypeError returns.
    if (Ray2D* ray = Script::ToObject<Ray2D>(state, index, kRay)) return ray->direction;
    if (Line2D* line = Script::ToObject<Line2D>(state, index, kLine)) return line->direction;
    Script::TypeError(state, index, "Ray2D or Line2D");
    return Vector2D();
}

// Both points are pushed whatever the code, so a script always gets three results.
int PushCodeAndPoints(lua_State* state, int code, const Vector2D points[2]) {
    lua_pushinteger(state, code);
    PushPoint(state, points[0]);
    PushPoint(state, points[1]);
    return 3;
}

int PushCodeAndPoint(lua_State* state, int code, const Vector2D& point) {
    lua_pushinteger(state, code);
    PushPoint(state, point);
    return 2;
}

int PushFlagAndPoint(lua_State* state, bool flag, const Vector2D& point) {
    lua_pushboolean(state, flag ? 1 : 0);
    PushPoint(state, point);
    return 2;
}

// Methods that rays and lines share: tests of their direction against the
// direction of a ray or line argument.
template <class T>
int DirectionPerpendicular(T& self, lua_State* state) {
    if (!HasArgument(state)) return 0;
    // Only the direction of argument 1 is used, so a ray and a line with the same direction
    // compare the same here.
    Vector2D other = DirectionArgument(state, 1);
    // Perpendicular when the dot product is within kTolerance: (1,0) and (0,2) give 0. The
    // directions are not normalised, so the tolerance applies to the raw product and longer
    // vectors make the test stricter.
    lua_pushboolean(state, std::fabs(self.direction.x * other.x + self.direction.y * other.y) <= Math::kTolerance);
    return 1;
}

template <class T>
int DirectionParallel(T& self, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D other = DirectionArgument(state, 1);
    // Parallel when the cross product is within kTolerance, which includes opposite directions:
    // (1,0) and (-3,0) give 1*0 - 0*(-3) = 0.
    lua_pushboolean(state, std::fabs(self.direction.x * other.y - self.direction.y * other.x) <= Math::kTolerance);
    return 1;
}

template <class T>
int DirectionAngleBetween(T& self, lua_State* state) {
    if (!HasArgument(state)) return 0;
    // A ray argument takes the Ray2D overload of self's AngleBetween. Anything else must pass
    // LineArgument's Line2D check.
    if (Ray2D* ray = Script::ToObject<Ray2D>(state, 1, kRay)) {
        lua_pushnumber(state, self.AngleBetween(*ray));
    } else {
        lua_pushnumber(state, self.AngleBetween(LineArgument(state, 1)));
    }
    return 1;
}

// ---------------------------------------------------------------- LineSegment2D

int SegmentGetPointA(LineSegment2D& s, lua_State* state) { return PushPoint(state, s.pointA); }
int SegmentGetPointB(LineSegment2D& s, lua_State* state) { return PushPoint(state, s.pointB); }

int SegmentSetPointA(LineSegment2D& s, lua_State* state) {
    // Points are read by ReadVector2D. Without an argument the point is left as it was.
    if (HasArgument(state)) s.pointA = LuaScript::ReadVector2D(state, 1);
    return 0;
}
int SegmentSetPointB(LineSegment2D& s, lua_State* state) {
    if (HasArgument(state)) s.pointB = LuaScript::ReadVector2D(state, 1);
    return 0;
}

// (segment) or (pointA, pointB) -> code, point, overlap segment.
int SegmentClassifyToLineSegment(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    LineSegment2D other;
    // A segment userdata is used as it is. Any other first argument is read as two points, at
    // arguments 1 and 2.
    if (lua_type(state, 1) == LUA_TUSERDATA) {
        other = SegmentArgument(state, 1);
    } else {
        other = LineSegment2D(LuaScript::ReadVector2D(state, 1), LuaScript::ReadVector2D(state, 2));
    }
    Vector2D point;
    LineSegment2D overlap;
    // point and overlap stay default-constructed wherever the test writes nothing, and are pushed
    // anyway.
    int code = s.ClassifyToLineSegment(other, point, overlap);
    PushCodeAndPoint(state, code, point);
    // The count PushCopyToScript returns is added to the code and point, so the overlap is the
    // third result.
    return 2 + LineSegment2D::PushCopyToScript(state, overlap);
}

int SegmentPerpendicular(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    lua_pushboolean(state, s.IsPerpendicular(SegmentArgument(state, 1)));
    return 1;
}

int SegmentParallel(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    // Parallel, Alligned and AngleBetween accept only a segment argument, not a ray or a line.
    lua_pushboolean(state, s.IsParallel(SegmentArgument(state, 1)));
    return 1;
}

int SegmentAligned(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    lua_pushboolean(state, s.IsAligned(SegmentArgument(state, 1)));
    return 1;
}

int SegmentAngleBetween(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    lua_pushnumber(state, s.AngleBetween(SegmentArgument(state, 1)));
    return 1;
}

int SegmentClassifyToCircle(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D points[2];
    // Only a Circle2D argument is accepted. Both entries of points are pushed even where the test
    // writes none.
    int code = s.ClassifyToCircle(CircleArgument(state, 1), points);
    return PushCodeAndPoints(state, code, points);
}

int SegmentTangent(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    // Returns the tangent flag and the touching point; the point is pushed even when the flag is
    // false.
    bool tangent = s.IsTangent(CircleArgument(state, 1), point);
    return PushFlagAndPoint(state, tangent, point);
}

int SegmentClassifyToRay(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    LineSegment2D overlap;
    // Gives the same three results as the segment-against-segment test, with the ray as the other
    // shape.
    int code = s.ClassifyToRay(RayArgument(state, 1), point, overlap);
    PushCodeAndPoint(state, code, point);
    return 2 + LineSegment2D::PushCopyToScript(state, overlap);
}

int SegmentClassifyToLine(LineSegment2D& s, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    // A line argument yields one point and no overlap.
    int code = s.ClassifyToLine(LineArgument(state, 1), point);
    return PushCodeAndPoint(state, code, point);
}

// These are the names scripts call. "Alligned" is the name in use, so changing its spelling
// changes the script interface.
const Script::Method kSegmentMethods[] = {
    {"GetPointA", Script::Call<&SegmentGetPointA>},
    {"SetPointA", Script::Call<&SegmentSetPointA>},
    {"GetPointB", Script::Call<&SegmentGetPointB>},
    {"SetPointB", Script::Call<&SegmentSetPointB>},
    {"ClassifyToLineSegment", Script::Call<&SegmentClassifyToLineSegment>},
    {"Perpendicular", Script::Call<&SegmentPerpendicular>},
    {"Parallel", Script::Call<&SegmentParallel>},
    {"Alligned", Script::Call<&SegmentAligned>},
    {"AngleBetween", Script::Call<&SegmentAngleBetween>},
    {"ClassifyToCircle", Script::Call<&SegmentClassifyToCircle>},
    {"Tangent", Script::Call<&SegmentTangent>},
    {"ClassifyToRay", Script::Call<&SegmentClassifyToRay>},
    {"ClassifyToLine", Script::Call<&SegmentClassifyToLine>},
};
// Setters reached through this table change only the script's own copy.
const Script::MethodTable<LineSegment2D> kSegmentTable(kSegment, kSegmentMethods, Script::kByCopy);

// ---------------------------------------------------------------- Circle2D

int CircleGetCenter(Circle2D& c, lua_State* state) { return PushPoint(state, c.center); }

int CircleSetCenter(Circle2D& c, lua_State* state) {
    if (HasArgument(state)) c.center = LuaScript::ReadVector2D(state, 1);
    return 0;
}

int CircleGetRadius(Circle2D& c, lua_State* state) {
    lua_pushnumber(state, c.radius);
    return 1;
}

int CircleSetRadius(Circle2D& c, lua_State* state) {
    // The radius is read with CheckNumber, narrowed to float and stored as given.
    if (HasArgument(state)) c.radius = static_cast<float>(Script::CheckNumber(state, 1));
    return 0;
}

// (circle) or (centre, radius) -> code, first point, second point.
int CircleClassifyToCircle(Circle2D& c, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Circle2D other;
    // A circle userdata is used as it is. Otherwise a centre is read at argument 1 and a radius at
    // argument 2.
    if (lua_type(state, 1) == LUA_TUSERDATA) {
        other = CircleArgument(state, 1);
    } else {
        other = Circle2D(LuaScript::ReadVector2D(state, 1), static_cast<float>(Script::CheckNumber(state, 2)));
    }
    Vector2D points[2];
    int code = c.ClassifyToCircle(other, points);
    // Both point slots are pushed, so the script always gets three results.
    return PushCodeAndPoints(state, code, points);
}

int CircleClassifyToLineSegment(Circle2D& c, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D points[2];
    // Points are pushed in the order the circle's test writes them.
    int code = c.ClassifyToLineSegment(SegmentArgument(state, 1), points);
    return PushCodeAndPoints(state, code, points);
}

const Script::Method kCircleMethods[] = {
    {"GetCenter", Script::Call<&CircleGetCenter>},
    {"SetCenter", Script::Call<&CircleSetCenter>},
    {"GetRadius", Script::Call<&CircleGetRadius>},
    {"SetRadius", Script::Call<&CircleSetRadius>},
    {"ClassifyToCircle", Script::Call<&CircleClassifyToCircle>},
    {"ClassifyToLineSegment", Script::Call<&CircleClassifyToLineSegment>},
};
const Script::MethodTable<Circle2D> kCircleTable(kCircle, kCircleMethods, Script::kByCopy);

// ---------------------------------------------------------------- Ray2D

int RayGetOrigin(Ray2D& r, lua_State* state) { return PushPoint(state, r.origin); }

int RaySetOrigin(Ray2D& r, lua_State* state) {
    if (HasArgument(state)) r.origin = LuaScript::ReadVector2D(state, 1);
    return 0;
}

// Directions are pushed with PushVector2D, not as points.
int RayGetDirection(Ray2D& r, lua_State* state) { return PushVector(state, r.direction); }

// Without an argument the direction becomes (0, 0).
int RaySetDirection(Ray2D& r, lua_State* state) {
    r.direction = LuaScript::ReadVector2D(state, 1);
    return 0;
}

// (ray) -> code, point, overlap segment, overlap ray.
int RayClassifyToRay(Ray2D& r, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    LineSegment2D overlapSegment;
    Ray2D overlapRay;
    // Both overlaps come back from one call, one as a segment and one as a ray.
    int code = r.ClassifyToRay(RayArgument(state, 1), point, overlapSegment, overlapRay);
    PushCodeAndPoint(state, code, point);
    LineSegment2D::PushCopyToScript(state, overlapSegment);
    Ray2D::PushCopyToScript(state, overlapRay);
    // The count is fixed at four: code, point, overlap segment and overlap ray.
    return 4;
}

int RayClassifyToCircle(Ray2D& r, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D points[2];
    int code = r.ClassifyToCircle(CircleArgument(state, 1), points);
    return PushCodeAndPoints(state, code, points);
}

int RayTangent(Ray2D& r, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    bool tangent = r.IsTangent(CircleArgument(state, 1), point);
    return PushFlagAndPoint(state, tangent, point);
}

// The segment's test against this ray -> code, point, overlap segment.
int RayClassifyToLineSegment(Ray2D& r, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    LineSegment2D overlap;
    // The roles are swapped: the segment argument is tested against this ray, so the code is the
    // segment's ClassifyToRay code.
    int code = SegmentArgument(state, 1).ClassifyToRay(r, point, overlap);
    PushCodeAndPoint(state, code, point);
    return 2 + LineSegment2D::PushCopyToScript(state, overlap);
}

// The line's test against this ray -> code, point.
int RayClassifyToLine(Ray2D& r, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    // Line2D::ClassifyToRay writes only a point, with no overlap.
    int code = LineArgument(state, 1).ClassifyToRay(r, point);
    return PushCodeAndPoint(state, code, point);
}

const Script::Method kRayMethods[] = {
    {"GetOrigin", Script::Call<&RayGetOrigin>},
    {"SetOrigin", Script::Call<&RaySetOrigin>},
    {"GetDirection", Script::Call<&RayGetDirection>},
    {"SetDirection", Script::Call<&RaySetDirection>},
    {"ClassifyToRay", Script::Call<&RayClassifyToRay>},
    {"Perpendicular", Script::Call<&DirectionPerpendicular<Ray2D>>},
    {"Parallel", Script::Call<&DirectionParallel<Ray2D>>},
    {"AngleBetween", Script::Call<&DirectionAngleBetween<Ray2D>>},
    {"ClassifyToCircle", Script::Call<&RayClassifyToCircle>},
    {"Tangent", Script::Call<&RayTangent>},
    {"ClassifyToLineSegment", Script::Call<&RayClassifyToLineSegment>},
    {"ClassifyToLine", Script::Call<&RayClassifyToLine>},
};
const Script::MethodTable<Ray2D> kRayTable(kRay, kRayMethods, Script::kByCopy);

// ---------------------------------------------------------------- Line2D

int LineGetPoint(Line2D& l, lua_State* state) { return PushPoint(state, l.point); }

int LineSetPoint(Line2D& l, lua_State* state) {
    if (HasArgument(state)) l.point = LuaScript::ReadVector2D(state, 1);
    return 0;
}

int LineGetDirection(Line2D& l, lua_State* state) { return PushVector(state, l.direction); }

int LineSetDirection(Line2D& l, lua_State* state) {
    // Unlike Ray2D's SetDirection, a call without an argument leaves the direction unchanged.
    if (HasArgument(state)) l.direction = LuaScript::ReadVector2D(state, 1);
    return 0;
}

int LineClassifyToLine(Line2D& l, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    // Line against line gives a code and one point, with no overlap output.
    int code = l.ClassifyToLine(LineArgument(state, 1), point);
    return PushCodeAndPoint(state, code, point);
}

int LineClassifyToCircle(Line2D& l, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D points[2];
    int code = l.ClassifyToCircle(CircleArgument(state, 1), points);
    return PushCodeAndPoints(state, code, points);
}

int LineTangent(Line2D& l, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    bool tangent = l.IsTangent(CircleArgument(state, 1), point);
    return PushFlagAndPoint(state, tangent, point);
}

int LineClassifyToRay(Line2D& l, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    // RayClassifyToLine calls this same Line2D::ClassifyToRay with the roles as here, so both
    // methods give the same results for the same pair.
    int code = l.ClassifyToRay(RayArgument(state, 1), point);
    return PushCodeAndPoint(state, code, point);
}

// The segment's test against this line -> code, point.
int LineClassifyToLineSegment(Line2D& l, lua_State* state) {
    if (!HasArgument(state)) return 0;
    Vector2D point;
    // Runs the segment's ClassifyToLine with this line, the same test SegmentClassifyToLine runs.
    int code = SegmentArgument(state, 1).ClassifyToLine(l, point);
    return PushCodeAndPoint(state, code, point);
}

// Perpendicular, Parallel and AngleBetween use the templates shared with rays, so a Line2D accepts
// either a ray or a line for them.
const Script::Method kLineMethods[] = {
    {"GetPoint", Script::Call<&LineGetPoint>},
    {"SetPoint", Script::Call<&LineSetPoint>},
    {"GetDirection", Script::Call<&LineGetDirection>},
    {"SetDirection", Script::Call<&LineSetDirection>},
    {"ClassifyToLine", Script::Call<&LineClassifyToLine>},
    {"Perpendicular", Script::Call<&DirectionPerpendicular<Line2D>>},
    {"Parallel", Script::Call<&DirectionParallel<Line2D>>},
    {"AngleBetween", Script::Call<&DirectionAngleBetween<Line2D>>},
    {"ClassifyToCircle", Script::Call<&LineClassifyToCircle>},
    {"Tangent", Script::Call<&LineTangent>},
    {"ClassifyToRay", Script::Call<&LineClassifyToRay>},
    {"ClassifyToLineSegment", Script::Call<&LineClassifyToLineSegment>},
};
const Script::MethodTable<Line2D> kLineTable(kLine, kLineMethods, Script::kByCopy);

}  // namespace
