#pragma once
// The moving collision body of one game object: its pose now and at the end
// of the previous step, the shapes of its sprite's current frame (taken from
// a collision actor) at both poses, the settings that decide what it is
// tested against, and the buffer that receives its results of the step.
//
// A collision layer owns its dynamic objects and steps them in this order:
// Prepare, AddCandidate, the pair tests, the tests against static shapes and
// tile maps, PostStep.
#include <cstdint>

#include "Collision_CollisionActor.h"
#include "Collision_CollisionBuffer.h"
#include "Collision_GeometricCollision.h"
#include "Collision_MainCollisionObject.h"
#include "Collision_Utilities.h"
#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Circle2D.h"
#include "Math_LineSegment2D.h"
#include "Math_Matrix3x3.h"
#include "Math_Vector2D.h"

namespace Collision2D {

// Entries of the can-collide mask: z levels 0 to 254. The level 255 is not
// a z level; the mask treats it as 254, as SetZCollision does.
constexpr int kCanCollideEntries = 255;

class DynamicObject : public MainCollisionObject, public Core::Base {
public:
    struct ForLoadTag {};
    static constexpr ForLoadTag ForLoad{};

    // ---- Fields, in the order of the saved record where they are saved.
    int32_t slot = 0;                   // slot in the layer, written by the layer
    uint8_t z = 0;                      // 0 to 254
    Math::Vector2D oldPosition;         // position at the end of the previous step
    Math::Vector2D position;            // the owner's world point minus the center
    Math::Vector2D subStepEndPosition;  // written by the pair tests
    Math::Vector2D center;              // object point that sits at the owner's world point
    float oldOrientation = 0.0f;        // degrees
    float orientation = 0.0f;
    Math::Vector2D sparePosition;  // kept, copied and saved only
    float spareAngle = 0.0f;
    Math::Vector2D positionDelta;  // position - old position of the step
    float orientationDelta = 0.0f;
    Math::Vector2D stepPositionDelta;  // per sub-step
    float stepOrientationDelta = 0.0f;
    uint8_t updateOnIdle = 0;

    CollisionActor* actor = nullptr;         // not owned
    CollisionFrame* currentFrame = nullptr;  // null: takes no part in the step
    // The current frame's shapes in the current flip variant, object
    // coordinates; not owned. Entries beyond the frame's count keep what an
    // earlier frame put there; entries may be null (after a load).
    Core::Vector<const Math::LineSegment2D*> sourceLineSegments;
    Core::Vector<const Math::Circle2D*> sourceCircles;
    Core::Vector<const Math::Vector2D*> sourceHotSpots;
    VyxRect frameBoundingRectangle;  // current frame and flip, object coordinates
    int32_t animationIndex = 0;      // the frame to use at the next preparation
    int32_t frameIndex = 0;
    uint8_t horizontalFlip = 0;
    uint8_t verticalFlip = 0;

    // World rectangles of the step.
    VyxRect oldBounds{0, 0, 1, 1};
    VyxRect currentBounds{0, 0, 1, 1};
    VyxRect sweptBounds{0, 0, 1, 1};
    VyxRect testRectangle{0, 0, 1, 1};

    // Work lists of owned world shapes, each as long as the actor's richest
    // frame needs. Prepare writes the old-pose and current-pose lists; the
    // swept tests write the sub-step lists. Entries may be null after
    // ReleaseShapes.
    Core::Vector<Math::LineSegment2D*> oldLineSegments;
    Core::Vector<Math::LineSegment2D*> currentLineSegments;
    Core::Vector<Math::LineSegment2D*> subStepLineSegments;
    Core::Vector<Math::Circle2D*> oldCircles;
    Core::Vector<Math::Circle2D*> currentCircles;
    Core::Vector<Math::Circle2D*> subStepCircles;
    Core::Vector<Math::Vector2D*> oldHotSpots;
    Core::Vector<Math::Vector2D*> currentHotSpots;
    Core::Vector<Math::Vector2D*> subStepHotSpots;

    uint8_t moving = 0;
    int32_t subStepCount = 10;
    uint8_t canCollide[kCanCollideEntries] = {};
    // Grid cells under the swept bounds (written by the layer).
    int32_t firstColumn = 0;
    int32_t lastColumn = 0;
    int32_t firstRow = 0;
    int32_t lastRow = 0;
    // Layer slots this object is tested against in the current step.
    int32_t* candidates = nullptr;  // owned
    int32_t candidateCapacity = 5;
    int32_t candidateCount = 0;
    uint8_t collisionType = 0;  // 0 bounding rectangle, 1 geometry
    float collisionThickness = 0.0f;
    CollisionBuffer collisionBuffer;
    uint8_t boundingRectangleCheckingTileMap = 1;

    // ---- Lifetime
    DynamicObject();
    // Members only (no candidate array, no actor), for Load to fill.
    explicit DynamicObject(ForLoadTag);
    // Header user id, settings and pose copied; a fresh buffer; bound to the
    // source's actor with work lists for that actor; kind 0 and slot 0.
    DynamicObject(const DynamicObject& source);
    DynamicObject& operator=(const DynamicObject&) = delete;
    ~DynamicObject() override;

    DynamicObject* Clone() const;
    // By handle: a script value of a freed object is a script error.
    void PushToScript(lua_State* state) override;  // "DynamicObject"

    // Frees the candidate array, destroys the work shapes (entries become
    // null), nulls the source entries and unbinds the actor.
    void ReleaseShapes();

    // ---- Shape binding
    // Empties the work lists, binds the actor, selects frame f of animation a
    // (no frame when the indices name none) and sizes the work lists for the
    // actor's richest frames.
    void SetCollisionActor(CollisionActor* collisionActor, int32_t animation, int32_t frame);
    void ResetCollisionActor(CollisionActor* collisionActor, int32_t animation, int32_t frame);
    // Takes effect at the next preparation.
    void SetCurrentCollisionFrame(int32_t animation, int32_t frame, uint8_t hFlip, uint8_t vFlip);
    CollisionFrame* GetCurrentCollisionFrame() const { return currentFrame; }
    CollisionActor* GetCollisionActor() const { return actor; }
    // The current frame's own shape lists; null without a current frame.
    const Core::Vector<DynamicCollisionLineSegment*>* GetLineSegmentsList() const;
    const Core::Vector<DynamicCollisionCircle*>* GetCirclesList() const;
    const Core::Vector<DynamicCollisionHotSpot*>* GetHotSpotsList() const;
    // The current-pose work lists.
    const Core::Vector<Math::LineSegment2D*>& GetCurrentLineSegmentsList() const { return currentLineSegments; }
    const Core::Vector<Math::Circle2D*>& GetCurrentCirclesList() const { return currentCircles; }
    const Core::Vector<Math::Vector2D*>& GetCurrentHotSpotsList() const { return currentHotSpots; }
    const Core::Vector<Math::Vector2D*>& GetOldHotSpotsList() const { return oldHotSpots; }
    // Entry index of the current-pose hot spots; (0, 0) when there is none.
    Math::Vector2D GetCurrentHotSpot(uint8_t index) const;

    // ---- Pose
    void SetPosition(const Math::Vector2D& point) { position = point - center; }
    void SetOldPosition(const Math::Vector2D& point) { oldPosition = point - center; }
    // Moves the center and keeps the world point (position + center).
    void SetCenter(const Math::Vector2D& point);
    void SetOrientation(float degrees) { orientation = degrees; }
    void SetOldOrientation(float degrees) { oldOrientation = degrees; }
    // Old pose := current pose, current bounds recomputed, deltas 0.
    void ResetMotion();
    // Old pose := current pose (end of the step).
    void PostStep();
    // The transform of the pose at the fraction t of the step:
    // translation(old position + t x position delta) x rotation(old
    // orientation + t x orientation delta); the center is not applied.
    Math::Matrix3x3 PoseAt(float t) const;
    // translation(s x position delta) x rotation(s x orientation delta).
    Math::Matrix3x3 MotionBy(float s) const;
    // p in object coordinates to world coordinates at the fraction t of the
    // step (PoseAt(t) applied).
    Math::Vector2D TransformAt(const Math::Vector2D& p, float t) const;
    // The record's contact position and orientation := the pose at the
    // fraction t of the step.
    void WritePoseAt(COLLISION_C& record, float t) const;
    // v turned by s x orientation delta, then moved by s x position delta.
    Math::Vector2D ApplyMotion(const Math::Vector2D& v, float s) const;
    // v turned by -s x orientation delta, then moved by -s x position delta.
    Math::Vector2D ApplyReverseMotion(const Math::Vector2D& v, float s) const;

    // ---- Settings
    // -1 (255) is stored as 254.
    void SetZCollision(int8_t value);
    void SetZLevel(uint8_t value) { z = value == 255 ? 254 : value; }
    uint8_t GetZCollision() const { return z; }
    // mask[z] := flag; returns the entry written.
    int32_t SetCanCollid(uint32_t zLevel, uint8_t flag);
    uint8_t GetCanCollid(uint32_t zLevel) const { return canCollide[MaskIndex(zLevel)]; }
    static int MaskIndex(uint32_t zLevel) {
        uint32_t i = zLevel & 0xFF;
        return static_cast<int>(i >= kCanCollideEntries ? kCanCollideEntries - 1 : i);
    }
    void SetUpdateOnIdle(uint8_t value) { updateOnIdle = value; }
    uint8_t GetUpdateOnIdle() const { return updateOnIdle; }
    void SetCollisionType(uint8_t value) { collisionType = value; }
    uint8_t GetCollisionType() const { return collisionType; }
    void SetCollisionThickness(float value) { collisionThickness = value; }
    float GetCollisionThickness() const { return collisionThickness; }
    void SetBoundingRectangleCheckingTileMap(uint8_t value) { boundingRectangleCheckingTileMap = value; }
    uint8_t GetBoundingRectangleCheckingTileMap() const { return boundingRectangleCheckingTileMap; }
    VyxRect GetCurrentBoundingRectangle() const { return currentBounds; }
    CollisionBuffer* GetCollisionBuffer() { return &collisionBuffer; }
    bool IsMoving() const { return moving != 0; }

    // The process-wide upper bound of the sub-step count (20 at start).
    // Values above kMaxInterpolationValue are lowered to it, so that neither
    // a script nor a damaged saved record can make one move cost millions of
    // sub-steps.
    static constexpr int32_t kMaxInterpolationValue = 1000;
    static int32_t GetMaximumInterpolationValue();
    static void SetMaximumInterpolationValue(int32_t value);

    // ---- Collision step
    // Selects the frame, resets the buffer, computes the motion, the
    // sub-step count, the bounds and the shapes at both poses. An object
    // without a frame at its indices is left unchanged.
    void Prepare();
    // Appends the slot unless it is listed; the capacity grows by 5 as soon
    // as the count reaches it.
    void AddCandidate(int32_t candidateSlot);
    // The collision id of this object as the pair tests write it: slot +
    // the dynamic base, the given layer and the current z level.
    uint32_t ResultId(uint8_t layerIndex) const;

    // Overlap tests of objects that do not move (old-pose shapes). The pair
    // tests write entries into the current DGEO_C of both objects and return
    // true when they found a point; the static tests write one entry into
    // this object's buffer.
    bool TestIdleSegmentsSegments(DynamicObject* other, uint8_t layerIndex);
    bool TestIdleSegmentsCircles(DynamicObject* other, uint8_t layerIndex);
    bool TestIdleCirclesSegments(DynamicObject* other, uint8_t layerIndex);
    bool TestIdleCirclesCircles(DynamicObject* other, uint8_t layerIndex);
    void TestIdleStaticSegment(StaticCollisionLineSegment* shape, uint8_t layerIndex);
    void TestIdleStaticCircle(StaticCollisionCircle* shape, uint8_t layerIndex);

    // Pair dispatch and swept tests (defined with the swept tests).
    void TestGeometryPair(DynamicObject* other, uint8_t layerIndex);
    void TestBoundingRectanglePair(DynamicObject* other, uint8_t layerIndex);
    void TestStaticLineSegment(StaticCollisionLineSegment* shape, uint8_t layerIndex);
    void TestStaticCircle(StaticCollisionCircle* shape, uint8_t layerIndex);

    // Swept tests of one sub-step (i of n, step = 1 / n) between two moving
    // objects. Each fraction is 2.0 before the first test of a sub-step and
    // is lowered to the earliest contact of its object in [0, 1]; a hit flag
    // is set when its object has a contact. Entries go into the current
    // DGEO_C of both objects.
    void TestLineSegmentsMoving(DynamicObject* other, uint8_t layerIndex, float step, float i, float* fractionThis,
                                float* fractionOther, int32_t* n, uint8_t* hitThis, uint8_t* hitOther);
    void TestLineSegmentsCirclesMoving(DynamicObject* other, uint8_t layerIndex, float step, float i,
                                       float* fractionThis, float* fractionOther, int32_t* n, uint8_t* hitThis,
                                       uint8_t* hitOther);
    void TestCirclesMoving(DynamicObject* other, uint8_t layerIndex, float step, float i, float* fractionThis,
                           float* fractionOther, uint8_t* hitThis, uint8_t* hitOther);
    // Swept tests of this moving object against an idle one held at its old
    // pose, for sub-step i of this object's own count; true when this object
    // was hit in the call.
    bool TestLineSegmentsOneMoving(DynamicObject* idle, uint8_t layerIndex, float step, float i, float* fraction);
    bool TestLineSegmentsCirclesOneMoving(DynamicObject* idle, uint8_t layerIndex, float step, float i,
                                          float* fraction);
    bool TestCirclesLineSegmentsOneMoving(DynamicObject* idle, uint8_t layerIndex, float step, float i,
                                          float* fraction);
    bool TestCirclesOneMoving(DynamicObject* idle, uint8_t layerIndex, float step, float i, float* fraction);

    // ---- Saved record
    void Save(Core::File& file) const;
    // Reads the record into an object made with ForLoad. The shared maximum
    // interpolation value becomes the loaded one (capped); the user id
    // becomes 0. The source list lengths and the candidate capacity keep at
    // most kMaxLoadedSpare spare entries. Damaged counts fail the file and
    // stop the read.
    void Load(Core::File& file);

    // ---- Script methods ("DynamicObject" table); arguments from stack
    // position 1, result counts returned.
    int Script_SetZCollision(lua_State* L);
    int Script_SetPosition(lua_State* L);
    int Script_SetOldPosition(lua_State* L);
    int Script_SetOrientation(lua_State* L);
    int Script_SetOldOrientation(lua_State* L);
    int Script_SetUpdateOnIdle(lua_State* L);
    int Script_AddCollisionData(lua_State* L);
    int Script_SetBoundingRectangle(lua_State* L);
    int Script_SetCollisionType(lua_State* L);
    int Script_SetCanCollid(lua_State* L);
    int Script_SetCollisionActor(lua_State* L);
    int Script_SetCurrentCollisionFrame(lua_State* L);
    int Script_SetCollisionThickness(lua_State* L);
    int Script_SetBoundingRectangleCheckingTileMap(lua_State* L);
    int Script_GetCurrentHotSpot(lua_State* L);
    int Script_GetBoundingRectangle(lua_State* L);
    int Script_GetBoundingRectangleCheckingTileMap(lua_State* L);
    int Script_GetCanCollid(lua_State* L);
    int Script_GetCircles(lua_State* L);
    int Script_GetCurrentBoundingRectangle(lua_State* L);
    int Script_GetCurrentCircles(lua_State* L);
    int Script_GetCurrentHotSpots(lua_State* L);
    int Script_GetCurrentLineSegments(lua_State* L);
    int Script_GetHotSpots(lua_State* L);
    int Script_GetLineSegments(lua_State* L);

private:
    Core::LazyHandle handle_;  // last: freed before the other members go

    // Destroys the work shapes; the entries become null.
    void DestroyWorkShapes();
    // Destroys the work shapes and empties the nine lists.
    void EmptyWorkLists();
    void PlaceShapes();
};

}  // namespace Collision2D
