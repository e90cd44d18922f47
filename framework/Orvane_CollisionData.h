#pragma once
// Orvane::CollisionData: the questions game code and scripts ask about one
// game object's collision results of the last collision step, answered
// from its dynamic object's buffer. A value that holds the buffer (null
// when the object has none: every query then answers 0, false, null or an
// empty list). Only records below each list's used count are results.
//
// Other objects are found through the user ids the step copied into the
// records (their handles), so a result never names an object that is gone
// or an object that took a freed slot since.
//
// Index arguments outside a list give null, false or an empty list. Point
// counts read from records are taken as 0 to 4.
#include <cstdint>
#include <string>
#include <vector>

namespace Collision2D {
class BRECT_C;
class CIR_C;
class CollisionBuffer;
class DGEO_C;
class LNS_C;
class ShapeContact_C;
class TMAP_C;
}  // namespace Collision2D

namespace Orvane {

class GameObject;

class CollisionData {
public:
    // Tile-map criteria that match anything.
    static constexpr uint8_t kAnyTile = 255;

    explicit CollisionData(Collision2D::CollisionBuffer* buffer = nullptr) : buffer_(buffer) {}

    Collision2D::CollisionBuffer* GetBuffer() const { return buffer_; }

    // Used counts: geometry (true) or rectangle (false) results; static
    // circles, static segments, tile maps.
    int32_t GetCount(bool geometry) const;
    int32_t GetCircleCount() const;
    int32_t GetLineSegmentCount() const;
    int32_t GetTileMapCount() const;

    // Record i of a list.
    const Collision2D::DGEO_C* GetGeometryEntry(int32_t i) const;
    const Collision2D::BRECT_C* GetRectangleEntry(int32_t i) const;
    const Collision2D::CIR_C* GetCircleEntry(int32_t i) const;
    const Collision2D::LNS_C* GetLineSegmentEntry(int32_t i) const;
    const Collision2D::TMAP_C* GetTileMapEntry(int32_t i) const;

    // The game object that owns the other party of geometry (rectangle)
    // result i, or of tile-map result i.
    GameObject* GetCollidedObject(int32_t i, bool geometry) const;
    GameObject* GetCollidedTileMapObject(int32_t i) const;
    // An owner of a geometry (rectangle) result has this name.
    bool GetCollidedSpriteByName(const std::string& name, bool geometry) const;
    // An owner of a tile-map result has this name.
    bool IsCollidedWithTileMap(const std::string& name) const;

    // The other object's segment (circle) with this user id took part in a
    // geometry result.
    bool HasLineSegment(uint32_t userId) const;
    bool HasCircle(uint32_t userId) const;
    // A static segment (circle) with this user id was hit.
    bool IsCollidedWithLineSegment(uint32_t userId) const;
    bool IsCollidedWithCircle(uint32_t userId) const;
    // This object's own segment (circle) `myId` took part in a result: among
    // the first point-count own ids of a static result, or as the first own
    // id of a geometry sub-result. The second form also wants the record's
    // user id to be `userId`.
    bool IsMyLineSegmentCollided(int32_t myId) const;
    bool IsMyLineSegmentCollided(int32_t myId, uint32_t userId) const;
    // The second form, leaving out the geometry results whose other object
    // `leaveOut` takes.
    bool IsMyLineSegmentCollided(int32_t myId, uint32_t userId, bool (*leaveOut)(const GameObject&)) const;
    bool IsMyCircleCollided(int32_t myId) const;
    bool IsMyCircleCollided(int32_t myId, uint32_t userId) const;

    // Tile entries of tile-map result `tileMapIndex`, from entry `start` on,
    // that match every criterion set: tile id unless kAnyTile, hot spot,
    // cellX and cellY when 0 or more, side when not 0. The list is emptied,
    // then holds the matching indices; true when it is not empty.
    bool GetTileMapNewEntries(uint8_t id, int32_t cellX, int32_t cellY, int32_t side, int32_t tileMapIndex,
                              std::vector<int32_t>& list, int32_t start) const;
    bool GetTileMapStaticEntries(uint8_t id, int32_t cellX, int32_t cellY, int32_t side, int32_t tileMapIndex,
                                 std::vector<int32_t>& list, int32_t start) const;
    bool GetTileMapNewEntriesUsingHotSpot(uint8_t id, int32_t hotSpot, int32_t cellX, int32_t cellY, int32_t side,
                                          int32_t tileMapIndex, std::vector<int32_t>& list, int32_t start) const;
    // Static entries have no side.
    bool GetTileMapStaticEntriesUsingHotSpot(uint8_t id, int32_t hotSpot, int32_t cellX, int32_t cellY,
                                             int32_t tileMapIndex, std::vector<int32_t>& list, int32_t start) const;

    // How much of a record counts (the contact callback reads records the
    // same way): the points a shape contact claims, taken as 0 to 4, and the
    // used segment (circle) sub-results of a geometry result, within those
    // it holds.
    static int32_t PointCount(const Collision2D::ShapeContact_C& record);
    static int32_t UsedLineSegments(const Collision2D::DGEO_C& record);
    static int32_t UsedCircles(const Collision2D::DGEO_C& record);

private:
    bool IsMyShapeCollided(bool segments, int32_t myId, const uint32_t* userId,
                           bool (*leaveOut)(const GameObject&) = nullptr) const;

    Collision2D::CollisionBuffer* buffer_;
};

}  // namespace Orvane
