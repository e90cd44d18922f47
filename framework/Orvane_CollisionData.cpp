// Queries over one object's collision results.
#include "Orvane_CollisionData.h"

#include <algorithm>

#include "Collision_CollisionBuffer.h"
#include "Orvane_GameObject.h"
#include "Orvane_ObjectHandle.h"

using namespace Collision2D;

namespace Orvane {

namespace {

// Used entries of a sub-list: its count, bounded by the entries held.
template <class T>
int32_t Used(const Core::Vector<T>& entries, int64_t count) {
    // Bounds a record's own count to what the vector holds. For example, a count of 7 over 5
    // entries gives 5, and a count of -2 gives 0.
    return static_cast<int32_t>(std::clamp<int64_t>(count, 0, static_cast<int64_t>(entries.size())));
}

// Calls f(record) for records 0 to used-1 of a list until f returns true.
template <class F>
bool AnyOf(CollisionBuffer* buffer, CollisionBuffer::Kind kind, F f) {
    if (!buffer) return false;
    // used[kind] is the buffer's count of results for that list, so f only sees valid records.
    for (int32_t i = 0; i < buffer->used[kind]; ++i) {
        if (f(i)) return true;
    }
    return false;
}

// The lookup goes by handle, so an object that is gone, or whose slot was reused, gives null
// rather than a wrong object.
GameObject* OwnerOf(int32_t userId) { return ObjectHandles::Lookup<GameObject>(userId); }

// The entries of a tile-map record from `start` on that match (see the header).
template <class Entry, class Match>
bool FilterTileEntries(const TMAP_C* record, Core::Vector<Entry> TMAP_C::*entries, uint32_t TMAP_C::*count,
                       int32_t start, std::vector<int32_t>& list, Match match) {
    // The list is cleared first, so a false return always leaves it empty, including when the
    // record is null or start is negative.
    list.clear();
    if (!record || start < 0) return false;
    const Core::Vector<Entry>& held = record->*entries;
    // Entries past the record's used count are not results and are never tested.
    const int32_t used = Used(held, record->*count);
    for (int32_t i = start; i < used; ++i) {
        if (match(held[static_cast<std::size_t>(i)])) list.push_back(i);
    }
    return !list.empty();
}

// The criteria every form shares.
bool MatchesCell(const TMAP_DATA_BASE& entry, uint8_t id, int32_t cellX, int32_t cellY) {
    // Each criterion can be switched off. For example, id kAnyTile, cellX -1 and cellY 4 match
    // every entry in row 4 whatever its tile or column.
    return (id == CollisionData::kAnyTile || entry.id == id) && (cellX < 0 || entry.cellX == cellX) &&
           (cellY < 0 || entry.cellY == cellY);
}
// A side of 0 matches every side.
bool MatchesSide(const TMAP_DATA_BASE& entry, int32_t side) { return side == 0 || entry.collisionSide == side; }
bool MatchesHotSpot(const TMAP_DATA_BASE& entry, int32_t hotSpot) {
    // A negative hot spot matches every hot spot index.
    return hotSpot < 0 || entry.hotSpotIndex == hotSpot;
}

}  // namespace

int32_t CollisionData::PointCount(const ShapeContact_C& record) {
    // The count a record claims is taken as 0 to 4, matching the contactPoint and normal slots
    // read per point. For example, 6 gives 4 and -1 gives 0.
    return std::clamp(record.numberOfIntersectedPoints, 0, 4);
}
int32_t CollisionData::UsedLineSegments(const DGEO_C& record) {
    return Used(record.lineSegments, record.currentLineSegmentsNumber);
}
int32_t CollisionData::UsedCircles(const DGEO_C& record) { return Used(record.circles, record.currentCirclesNumber); }

int32_t CollisionData::GetCount(bool geometry) const {
    // true selects the geometry (DGEO) list and false the rectangle (BRECT) list.
    return buffer_ ? buffer_->used[geometry ? CollisionBuffer::kDGEO : CollisionBuffer::kBRECT] : 0;
}
int32_t CollisionData::GetCircleCount() const { return buffer_ ? buffer_->GetUsedCIR_C() : 0; }
int32_t CollisionData::GetLineSegmentCount() const { return buffer_ ? buffer_->GetUsedLNS_C() : 0; }
int32_t CollisionData::GetTileMapCount() const { return buffer_ ? buffer_->GetUsedTMAP_C() : 0; }

const DGEO_C* CollisionData::GetGeometryEntry(int32_t i) const {
    // Each entry getter checks the index against the list's used count. For example, with 3 used
    // records, i = 3 or i = -1 gives null.
    return buffer_ && i >= 0 && i < buffer_->GetUsedDGEO_C() ? buffer_->GetDGEO_C(i) : nullptr;
}
const BRECT_C* CollisionData::GetRectangleEntry(int32_t i) const {
    return buffer_ && i >= 0 && i < buffer_->GetUsedBRECT_C() ? buffer_->GetBRECT_C(i) : nullptr;
}
const CIR_C* CollisionData::GetCircleEntry(int32_t i) const {
    return buffer_ && i >= 0 && i < buffer_->GetUsedCIR_C() ? buffer_->GetCIR_C(i) : nullptr;
}
const LNS_C* CollisionData::GetLineSegmentEntry(int32_t i) const {
    return buffer_ && i >= 0 && i < buffer_->GetUsedLNS_C() ? buffer_->GetLNS_C(i) : nullptr;
}
const TMAP_C* CollisionData::GetTileMapEntry(int32_t i) const {
    return buffer_ && i >= 0 && i < buffer_->GetUsedTMAP_C() ? buffer_->GetTMAP_C(i) : nullptr;
}

// Either way, the other party is found through the user id copied into the record, so a removed
// object gives null.
GameObject* CollisionData::GetCollidedObject(int32_t i, bool geometry) const {
    if (geometry) {
        const DGEO_C* record = GetGeometryEntry(i);
        return record ? OwnerOf(record->otherUserId) : nullptr;
    }
    const BRECT_C* record = GetRectangleEntry(i);
    return record ? OwnerOf(record->otherUserId) : nullptr;
}

GameObject* CollisionData::GetCollidedTileMapObject(int32_t i) const {
    const TMAP_C* record = GetTileMapEntry(i);
    return record ? OwnerOf(record->ownerUserId) : nullptr;
}

// This is a linear scan over the chosen list. Owners that are gone are skipped, and the first
// owner with a matching name answers true.
bool CollisionData::GetCollidedSpriteByName(const std::string& name, bool geometry) const {
    for (int32_t i = 0; i < GetCount(geometry); ++i) {
        const GameObject* owner = GetCollidedObject(i, geometry);
        if (owner && owner->GetName() == name) return true;
    }
    return false;
}

bool CollisionData::IsCollidedWithTileMap(const std::string& name) const {
    for (int32_t i = 0; i < GetTileMapCount(); ++i) {
        const GameObject* owner = GetCollidedTileMapObject(i);
        if (owner && owner->GetName() == name) return true;
    }
    return false;
}

bool CollisionData::HasLineSegment(uint32_t userId) const {
    return AnyOf(buffer_, CollisionBuffer::kDGEO, [&](int32_t i) {
        // AnyOf passes only indices below the used count, so the record exists. The search covers
        // only the record's used segment sub-results.
        const DGEO_C& record = *buffer_->GetDGEO_C(i);
        return std::any_of(record.lineSegments.begin(), record.lineSegments.begin() + UsedLineSegments(record),
                           [&](const LNS_C& entry) { return entry.userId == userId; });
    });
}

bool CollisionData::HasCircle(uint32_t userId) const {
    return AnyOf(buffer_, CollisionBuffer::kDGEO, [&](int32_t i) {
        const DGEO_C& record = *buffer_->GetDGEO_C(i);
        // The same search as HasLineSegment, over the used circle sub-results.
        return std::any_of(record.circles.begin(), record.circles.begin() + UsedCircles(record),
                           [&](const CIR_C& entry) { return entry.userId == userId; });
    });
}

bool CollisionData::IsCollidedWithLineSegment(uint32_t userId) const {
    // These are static results, so this searches the static segment list itself, not geometry
    // sub-results.
    return AnyOf(buffer_, CollisionBuffer::kLNS, [&](int32_t i) { return buffer_->GetLNS_C(i)->userId == userId; });
}

bool CollisionData::IsCollidedWithCircle(uint32_t userId) const {
    return AnyOf(buffer_, CollisionBuffer::kCIR, [&](int32_t i) { return buffer_->GetCIR_C(i)->userId == userId; });
}

// Both static lists (circles, then segments) are searched whatever shape is asked for. segments
// only chooses which own-id array is read from each record.
bool CollisionData::IsMyShapeCollided(bool segments, int32_t myId, const uint32_t* userId,
                                      bool (*leaveOut)(const GameObject&)) const {
    auto ownIds = [segments](const ShapeContact_C& record) {
        return segments ? record.myLineSegmentUserId : record.myCircleUserId;
    };
    // A null userId accepts every record, while a given one must equal the record's userId.
    auto wanted = [userId](const ShapeContact_C& record) { return !userId || record.userId == *userId; };
    // Static results: the first point-count own ids.
    auto inStatic = [&](const ShapeContact_C& record) {
        const int32_t* ids = ownIds(record);
        // Only the first PointCount ids count. For example, with a count of 2 and own ids {3, 7,
        // 9, …}, myId 9 is not found.
        return wanted(record) && std::find(ids, ids + PointCount(record), myId) != ids + PointCount(record);
    };
    // Geometry sub-results: the first own id.
    auto inGeometry = [&](const ShapeContact_C& record) { return wanted(record) && ownIds(record)[0] == myId; };

    // Static results are checked before geometry ones, and leaveOut never applies to them.
    if (AnyOf(buffer_, CollisionBuffer::kCIR, [&](int32_t i) { return inStatic(*buffer_->GetCIR_C(i)); }) ||
        AnyOf(buffer_, CollisionBuffer::kLNS, [&](int32_t i) { return inStatic(*buffer_->GetLNS_C(i)); })) {
        return true;
    }
    return AnyOf(buffer_, CollisionBuffer::kDGEO, [&](int32_t i) {
        const DGEO_C& record = *buffer_->GetDGEO_C(i);
        if (leaveOut) {
            // An other object that is gone cannot be tested by leaveOut, so its record is still
            // searched.
            const GameObject* other = OwnerOf(record.otherUserId);
            if (other && leaveOut(*other)) return false;
        }
        // Within a geometry result, segment sub-results are searched first, then circle
        // sub-results, and only the first own id of each is compared.
        return std::any_of(record.lineSegments.begin(), record.lineSegments.begin() + UsedLineSegments(record),
                           inGeometry) ||
               std::any_of(record.circles.begin(), record.circles.begin() + UsedCircles(record), inGeometry);
    });
}

bool CollisionData::IsMyLineSegmentCollided(int32_t myId) const { return IsMyShapeCollided(true, myId, nullptr); }
// The address of the by-value userId is valid only for this call, which is all IsMyShapeCollided
// needs.
bool CollisionData::IsMyLineSegmentCollided(int32_t myId, uint32_t userId) const {
    return IsMyShapeCollided(true, myId, &userId);
}
bool CollisionData::IsMyLineSegmentCollided(int32_t myId, uint32_t userId, bool (*leaveOut)(const GameObject&)) const {
    return IsMyShapeCollided(true, myId, &userId, leaveOut);
}
bool CollisionData::IsMyCircleCollided(int32_t myId) const { return IsMyShapeCollided(false, myId, nullptr); }
bool CollisionData::IsMyCircleCollided(int32_t myId, uint32_t userId) const {
    return IsMyShapeCollided(false, myId, &userId);
}

bool CollisionData::GetTileMapNewEntries(uint8_t id, int32_t cellX, int32_t cellY, int32_t side, int32_t tileMapIndex,
                                         std::vector<int32_t>& list, int32_t start) const {
    // New entries carry a side and are filtered by tile id, cell and side. An out-of-range
    // tileMapIndex gives a null record and an empty list.
    return FilterTileEntries(
        GetTileMapEntry(tileMapIndex), &TMAP_C::newEntries, &TMAP_C::currentNewIdsNumber, start, list,
        [&](const TMAP_DATA& entry) { return MatchesCell(entry, id, cellX, cellY) && MatchesSide(entry, side); });
}

bool CollisionData::GetTileMapStaticEntries(uint8_t id, int32_t cellX, int32_t cellY, int32_t side,
                                            int32_t tileMapIndex, std::vector<int32_t>& list, int32_t start) const {
    // Static entries are read as the base type TMAP_DATA_BASE, but are still matched on side here.
    return FilterTileEntries(
        GetTileMapEntry(tileMapIndex), &TMAP_C::staticEntries, &TMAP_C::currentStaticIdsNumber, start, list,
        [&](const TMAP_DATA_BASE& entry) { return MatchesCell(entry, id, cellX, cellY) && MatchesSide(entry, side); });
}

bool CollisionData::GetTileMapNewEntriesUsingHotSpot(uint8_t id, int32_t hotSpot, int32_t cellX, int32_t cellY,
                                                     int32_t side, int32_t tileMapIndex, std::vector<int32_t>& list,
                                                     int32_t start) const {
    // The same as GetTileMapNewEntries, plus the hot spot index, where a negative hot spot matches
    // any.
    return FilterTileEntries(GetTileMapEntry(tileMapIndex), &TMAP_C::newEntries, &TMAP_C::currentNewIdsNumber, start,
                             list, [&](const TMAP_DATA& entry) {
                                 return MatchesCell(entry, id, cellX, cellY) && MatchesHotSpot(entry, hotSpot) &&
                                        MatchesSide(entry, side);
                             });
}

bool CollisionData::GetTileMapStaticEntriesUsingHotSpot(uint8_t id, int32_t hotSpot, int32_t cellX, int32_t cellY,
                                                        int32_t tileMapIndex, std::vector<int32_t>& list,
                                                        int32_t start) const {
    // This form takes no side argument, so static entries are matched only on tile id, cell and
    // hot spot.
    return FilterTileEntries(GetTileMapEntry(tileMapIndex), &TMAP_C::staticEntries, &TMAP_C::currentStaticIdsNumber,
                             start, list, [&](const TMAP_DATA_BASE& entry) {
                                 return MatchesCell(entry, id, cellX, cellY) && MatchesHotSpot(entry, hotSpot);
                             });
}

}  // namespace Orvane
