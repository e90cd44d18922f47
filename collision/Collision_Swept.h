#pragma once
// Shared machinery of the swept collision tests (internal to the collision
// library): the poses of one sub-step, the rules that turn a contact at a
// fraction of the sub-step into result entries, and the kernels that sweep
// one shape against another.
//
// Terms, for sub-step i of n (step = 1 / n):
//   t0 = (i - 1) step, t1 = i step; origin0 / origin1 = the object's origin
//   at t0 / t1 (origin1 is stored as the object's sub-step end position);
//   carry(q, s)  = a world point on the object at t0 carried with its motion
//                  for the fraction s;
//   apparent(q)  = the displacement, seen in the object's pose at t0, of a
//                  world point that stays still while the object moves from
//                  t0 to t1;
//   end(p)       = an object point's world position at the end of the frame;
//   forward(q)   = a world point on the object at t1 carried to the end of
//                  the frame.
#include <algorithm>
#include <cstdint>
#include <optional>

#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "Math_Circle2D.h"
#include "Math_LineSegment2D.h"
#include "Math_Matrix3x3.h"
#include "Math_Vector2D.h"

namespace Collision2D {
namespace Swept {

// Fraction value meaning "no contact in this sub-step yet".
constexpr float kNoContact = 2.0f;
// Distance of an endpoint that never met the circle.
constexpr float kFarAway = 2000000.0f;

// ---------------------------------------------------------------- Geometry

// Unit direction of a segment (a vector shorter than the tolerance stays as
// it is) and its left normal (-d.y, d.x).
Math::Vector2D Direction(const Math::LineSegment2D& segment);
Math::Vector2D LeftNormal(const Math::LineSegment2D& segment);
// Normalises v as Vector2D::Normalize does and returns its length, taken
// once for both.
inline float NormalizeAndMeasure(Math::Vector2D& v) {
    const float length = v.Length();
    if (length <= -Math::kTolerance || length >= Math::kTolerance) {
        v.x /= length;
        v.y /= length;
    }
    return length;
}
// a / b for a distance a travelled along a motion of length b (a <= b).
// A motion of length 0 gives 0: the contact is there at the start.
float Ratio(float distance, float length);

// ------------------------------------------------------------------ Motion

// The pose terms of one object for one sub-step. Each transform (the
// object's PoseAt or MotionBy) is built once per sub-step, on first use.
class Motion {
public:
    // Computes t0, t1 and both origins and stores origin1 as the object's
    // sub-step end position.
    Motion(DynamicObject& object, float step, float i, int32_t n);

    const DynamicObject& object;
    float step;
    float i;
    int32_t n;
    float t0;
    float t1;
    Math::Vector2D origin0;
    Math::Vector2D origin1;

    // Object point p in world coordinates at t0, at t1 and at the end of the
    // frame (TransformAt at t0, t1 and 1).
    Math::Vector2D AtStart(const Math::Vector2D& p) const { return Apply(kAtStart, p); }
    Math::Vector2D AtEnd(const Math::Vector2D& p) const { return Apply(kAtEnd, p); }
    Math::Vector2D End(const Math::Vector2D& p) const { return Apply(kAtFrameEnd, p); }
    // carry(q, step) and carry(q, Rest()).
    Math::Vector2D CarryStep(const Math::Vector2D& q) const;
    Math::Vector2D CarryRest(const Math::Vector2D& q) const;
    Math::Vector2D Apparent(const Math::Vector2D& q) const;
    Math::Vector2D Forward(const Math::Vector2D& q) const;
    // (n - i + 1) x step: the rest of the frame from t0.
    float Rest() const;

private:
    enum Transform { kAtStart, kAtEnd, kAtFrameEnd, kBack, kStepOn, kRestOn, kForward, kTransformCount };
    Math::Vector2D Apply(Transform which, const Math::Vector2D& p) const;

    mutable Math::Matrix3x3 transforms[kTransformCount];
    mutable bool built[kTransformCount] = {};
};

// ------------------------------------------------------------ Shape access

// The shapes a test walks: the current frame's own list, each entry with
// its source shape (object coordinates, current flip), its old-pose world
// shape and its sub-step work shape. Entries missing any of them (after a
// load or a release) are skipped.
inline int SegmentCount(const DynamicObject& object) {
    if (!object.currentFrame) return 0;
    std::size_t count = object.currentFrame->lineSegments.size();
    count = std::min(count, object.sourceLineSegments.size());
    count = std::min(count, object.oldLineSegments.size());
    count = std::min(count, object.subStepLineSegments.size());
    return static_cast<int>(count);
}

inline bool HasSegment(const DynamicObject& object, int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    return object.currentFrame->lineSegments[i] && object.sourceLineSegments[i] && object.oldLineSegments[i] &&
           object.subStepLineSegments[i];
}

inline int CircleCount(const DynamicObject& object) {
    if (!object.currentFrame) return 0;
    std::size_t count = object.currentFrame->circles.size();
    count = std::min(count, object.sourceCircles.size());
    count = std::min(count, object.oldCircles.size());
    count = std::min(count, object.subStepCircles.size());
    return static_cast<int>(count);
}

inline bool HasCircle(const DynamicObject& object, int index) {
    const std::size_t i = static_cast<std::size_t>(index);
    return object.currentFrame->circles[i] && object.sourceCircles[i] && object.oldCircles[i] &&
           object.subStepCircles[i];
}

inline int32_t SegmentUserId(const DynamicObject& object, int index) {
    return object.currentFrame->lineSegments[static_cast<std::size_t>(index)]->userId;
}

inline int32_t CircleUserId(const DynamicObject& object, int index) {
    return object.currentFrame->circles[static_cast<std::size_t>(index)]->userId;
}

// A segment at t0: the old-pose shape in sub-step 1, else transformed.
Math::LineSegment2D SegmentAtStart(const DynamicObject& object, int index, const Motion& motion);
// A segment at t1, also written into the object's sub-step list.
Math::LineSegment2D SegmentAtEnd(DynamicObject& object, int index, const Motion& motion);
// A circle centre at t0 (old-pose list in sub-step 1, else transformed).
Math::Vector2D CentreAtStart(const DynamicObject& object, int index, const Motion& motion);
// A circle centre at t1, also written into the object's sub-step list (the
// radius entry is left as it is).
Math::Vector2D CentreAtEnd(DynamicObject& object, int index, const Motion& motion);

// ------------------------------------------------------- Contacts and rules

// How a contact at a fraction f competes with the fraction found so far.
enum class Rule {
    kEarliest,      // f < fraction: restart with it; f = fraction: add it; else drop
    kAtStart,       // the same with f = 0 (contact present at the start)
    kEndOfSubStep,  // no better time: restart at 1 when nothing was found, else add
};

enum class Action { kNone, kRestart, kAdd };

// The action a rule takes for fraction f against the current fraction, and
// the fraction to keep on a restart.
Action Decide(Rule rule, float f, float fraction, float& restartFraction);

struct Contact {
    Rule rule = Rule::kEarliest;
    float fraction = 0.0f;
    int count = 1;  // points, 1 or 2
    Math::Vector2D points[2];
    Math::Vector2D normals[2];
    float penetration = 0.0f;  // stored as max(0, penetration)
};

// A contact of one point with its normal.
Contact OnePoint(Rule rule, float fraction, const Math::Vector2D& point, const Math::Vector2D& normal,
                 float penetration);

enum class OwnShape { kLineSegment, kCircle };

// Sets the own-shape user id of point `index` for the shape kind and marks
// the other kind's entry as holding none.
void SetOwnUserId(ShapeContact_C& entry, int index, OwnShape kind, int32_t userId);

// Receives the contacts of one object. The kernels set tested and hit and
// lower theta (the running thickness) as they go.
class ContactSink {
public:
    explicit ContactSink(uint8_t* hitFlag, float thickness) : hit(hitFlag), theta(thickness) {}
    virtual ~ContactSink() = default;
    ContactSink(const ContactSink&) = delete;
    ContactSink& operator=(const ContactSink&) = delete;

    void SetHit() { *hit = 1; }
    bool IsHit() const { return *hit != 0; }
    virtual void Record(const Contact& contact) = 0;
    // The running-thickness rule of a contact present at the start of the
    // sub-step: it counts when its depth is at most theta; theta then
    // becomes that depth (a later one of the same call must be at least as
    // close) and the hit flag is set. False when it does not count.
    bool TakeWithinThickness(float depth) {
        if (!(depth <= theta)) return false;
        theta = depth;
        SetHit();
        return true;
    }

    uint8_t* hit;
    float theta;
    bool tested = false;
    // Set by the loops before each pair of shapes.
    uint32_t targetUserId = 0;
    int32_t ownUserId = 0;
    OwnShape ownShape = OwnShape::kLineSegment;
};

// Entries of one object's current DGEO_C, one list (line segments or
// circles) per call, for the tests between two dynamic objects. Entries
// stay contiguous: the first entry a call writes goes to the list's count,
// later ones of the same fraction after it.
class EntrySink final : public ContactSink {
public:
    enum class List { kLineSegments, kCircles };

    EntrySink(DynamicObject& owner, List entryList, OwnShape own, float* fractionOfOwner, uint8_t* hitFlag);

    ShapeContact_C& Current();
    // Advances the list past the entry written in this call.
    void Advance();
    void Record(const Contact& contact) override;

    DGEO_C* record;
    List list;
    float* fraction;
    // The entry at the list's count was written in this call.
    bool pending = false;
};

// Copies the current entry of `from` into the current entry of `to`: points
// and penetration as they are, normals negated, user ids exchanged into the
// slots of each side's own shape kind.
void Mirror(EntrySink& from, EntrySink& to);
// The end of a two-object call: the one-sided hit is mirrored to the object
// that was not tested, and both lists are advanced past their entries.
void Commit(EntrySink& self, EntrySink& other);
// The end of a one-moving call: the mover's entry is mirrored into the idle
// object and both lists advance (idle first).
void CommitOneMoving(EntrySink& mover, DynamicObject& idle, EntrySink::List idleList, OwnShape idleOwn);

// One entry against a static shape, up to four points of the earliest
// fraction, for the tests against static segments and circles.
class StaticEntrySink final : public ContactSink {
public:
    StaticEntrySink(ShapeContact_C& target, float thickness);
    void Record(const Contact& contact) override;

    ShapeContact_C& entry;
    float fraction = kNoContact;
    uint8_t hitFlag = 0;
};

// ----------------------------------------------------------------- Kernels

// A segment of the moving object: at t0 (M0), at t1 (M1), the left normal
// at t0, and its end points in object coordinates.
struct MovingSegment {
    Math::LineSegment2D m0;
    Math::LineSegment2D m1;
    Math::Vector2D normal;
    Math::Vector2D a;
    Math::Vector2D b;
};

// Segment `index` of the object as a mover of sub-step `motion` (its end at
// t1 is also written into the object's sub-step list).
MovingSegment SegmentMoving(DynamicObject& object, int index, const Motion& motion);

// The target segment T of the half-test with what the test needs of it
// beside its ends: its left normal and the apparent motion of each end
// against the mover's motion. All of it is the same for every segment of
// the mover in one sub-step, so callers make it once.
struct HalfTestTarget {
    const Math::LineSegment2D* segment = nullptr;  // not owned, outlives the tests
    Math::Vector2D normal;
    Math::Vector2D apparentA;  // motion.Apparent(pointA)
    Math::Vector2D apparentB;
};
HalfTestTarget MakeHalfTestTarget(const Math::LineSegment2D& segment, const Math::Vector2D& normal,
                                  const Motion& motion);

// The segment against segment half-test: the mover sweeps from M0 to M1
// against the target segment T held still; `motion` is the mover object's
// (the one the target was made with).
void SegmentHalfTest(const MovingSegment& mover, const HalfTestTarget& target, const Motion& motion, ContactSink& sink);

// A segment (at t1, of the object of `motion`) against a circle held at t0.
void SegmentAgainstCircle(const Math::LineSegment2D& segment, const Motion& motion, const Math::Vector2D& centre,
                          float radius, ContactSink& sink);

// A circle of the object of `motion` moving from c0 to c1 (endC: its centre
// at the end of the frame) against a segment held still, with the
// segment's unit direction and left normal.
void CircleAgainstSegment(const Math::Vector2D& c0, const Math::Vector2D& c1, float radius, const Math::Vector2D& endC,
                          const Motion& motion, const Math::LineSegment2D& segment, const Math::Vector2D& direction,
                          const Math::Vector2D& normal, ContactSink& sink);

// A circle centre moving from p0 by m against a circle centre q held still.
// Penetration is measured from `motionCentre` for a contact within the
// motion and from `startCentre` for a contact present at the start.
struct CircleSweepInput {
    Math::Vector2D p0;
    Math::Vector2D motion;
    float movingRadius = 0.0f;
    Math::Vector2D q;
    float heldRadius = 0.0f;
    Math::Vector2D motionCentre;
    Math::Vector2D startCentre;
};
void CircleAgainstCircle(const CircleSweepInput& input, ContactSink& sink);

// ----------------------------------------- Tests between moving objects

// What a test makes of the other object's shape `index` (its place in the
// sub-step, its apparent motion) is the same for every shape of this
// object: each is made on first use and kept for the call (the first
// kKept; later ones are made again each time). `make` fills the kept
// entry in place, so the entry may point into itself.
template <class T, int kKept = 8>
class MadeOnce {
public:
    template <class Make>
    const T& Get(int index, Make make) {
        if (index < 0 || index >= kKept) {
            make(spare_);
            return spare_;
        }
        if (!made_[index]) {
            make(items_[index]);
            made_[index] = true;
        }
        return items_[index];
    }

private:
    T items_[kKept];
    bool made_[kKept] = {};
    T spare_;
};

// The sub-step tests of DynamicObject::TestLineSegmentsMoving,
// TestLineSegmentsCirclesMoving and TestCirclesMoving with both objects'
// motions of the sub-step given, so that the pair test builds them once per
// sub-step for all four.
void LineSegmentsMoving(DynamicObject& self, DynamicObject& other, const Motion& motionThis, const Motion& motionOther,
                        float* fractionThis, float* fractionOther, uint8_t* hitThis, uint8_t* hitOther);
void LineSegmentsCirclesMoving(DynamicObject& self, DynamicObject& other, const Motion& motionThis,
                               const Motion& motionOther, float* fractionThis, float* fractionOther, uint8_t* hitThis,
                               uint8_t* hitOther);
void CirclesMoving(DynamicObject& self, DynamicObject& other, const Motion& motionThis, const Motion& motionOther,
                   float* fractionThis, float* fractionOther, uint8_t* hitThis, uint8_t* hitOther);

// ------------------------------------------------- Tests against statics

// The moving object's shapes at each sub-step of its step, built on first
// use and shared by its tests against every static shape of the step (they
// are the same for each shape). Bind it again whenever the object's pose,
// frame or shapes change.
class StaticSweep {
public:
    struct Segment {
        bool present = false;  // false: the entry is skipped
        MovingSegment mover;
        int32_t userId = 0;
    };
    struct Circle {
        bool present = false;
        Math::Vector2D c0;           // centre at t0
        Math::Vector2D c1;           // centre at t1
        Math::Vector2D end;          // centre at the end of the frame
        Math::Vector2D startCentre;  // centre in the old-pose list
        float radius = 0.0f;
        int32_t userId = 0;
    };
    // The lists keep their entries from pass to pass (only the first
    // segmentCount and circleCount belong to the pass), so that building a
    // pass for one object after another makes no entries.
    struct Pass {
        std::optional<Motion> motion;
        Core::Vector<Segment> segments;
        Core::Vector<Circle> circles;
        std::size_t segmentCount = 0;
        std::size_t circleCount = 0;
    };

    void Bind(DynamicObject& object);
    DynamicObject& Object() const { return *object_; }
    int32_t Count() const { return n_; }
    float Step() const { return step_; }
    // Sub-step i, 1 to Count().
    const Pass& At(int32_t i);
    // Leaves the object's sub-step end position and sub-step shapes as a
    // test that ended with sub-step i leaves them (nothing to do when they
    // hold that already).
    void Leave(int32_t i);
    // True when no contact with a shape inside `bounds` is possible: the
    // object does not turn in this step and the bounds lie farther from
    // everything its shapes sweep than its thickness, one sub-step's move
    // and a rounding margin. With a segment, the segment itself is tried
    // too (a long slanted segment has large bounds but may pass far away).
    // Always false while useReach is off.
    bool OutOfReach(const VyxRect& bounds, const Math::LineSegment2D* segment = nullptr);
    bool useReach = true;

private:
    // Sub-steps kept; later ones (a huge cap on the sub-step count) are
    // built again on every use.
    static constexpr int32_t kKeptPasses = 64;
    void Build(Pass& pass, int32_t i);

    DynamicObject* object_ = nullptr;
    int32_t n_ = 0;
    float step_ = 0.0f;
    Core::Vector<Pass> passes_;
    Core::Vector<uint8_t> built_;
    Pass spare_;
    // The sub-step whose end the object's sub-step state holds since the
    // last Bind (written by Build and Leave); 0 when unknown.
    int32_t leftAt_ = 0;
    // What the shapes sweep over the step, grown by the margin; valid when
    // reachKnown_ and usable when reachUsable_.
    VyxRect reach_;
    bool reachKnown_ = false;
    bool reachUsable_ = false;
    void FindReach();
};

// One moving object against one static segment or circle: its own sub-step
// loop, one entry in the object's buffer with up to four points of the
// earliest contact, completed and counted on a hit.
void SweepAgainstStaticLineSegment(StaticSweep& sweep, const StaticCollisionLineSegment& shape, uint8_t layerIndex);
void SweepAgainstStaticCircle(StaticSweep& sweep, const StaticCollisionCircle& shape, uint8_t layerIndex);

}  // namespace Swept
}  // namespace Collision2D
