#pragma once
// Collision result records and the per-object collision buffer.
//
// Every list is filled in advance with default records. A test writes its
// result into the record at the list's used count, then calls the matching
// Next operation, which advances the count and grows the list by its growth
// step when the count reaches the number of records held. So the record at
// index "used" always exists.
#include <cstdint>

#include "Collision_Utilities.h"
#include "Core_Memory.h"
#include "Core_ObjectHandle.h"
#include "Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

// Marks a user-id entry that holds no user id; user ids are object
// handles, and no handle takes this value.
constexpr int32_t kNoUserId = 192038273;
static_assert(kNoUserId == Core::ObjectHandles::kNeverHandedOut, "a handle would read as no user id");

// Largest number of records a list may claim when it is loaded; larger
// values are refused as damaged data.
constexpr int32_t kMaxLoadedRecords = 4096;

// Base of the records with virtual operations.
class COLLISION_C {
public:
    int32_t id = 0;                   // collision id of what was met
    Math::Vector2D contactPosition;   // the object's position at contact
    float contactOrientation = 0.0f;  // degrees
    float penetrationDistance = 0.0f;

    COLLISION_C() = default;
    COLLISION_C(const COLLISION_C&) = default;
    COLLISION_C& operator=(const COLLISION_C&) = default;
    virtual ~COLLISION_C() = default;

    virtual void Save(Core::File& file) const;  // 20 bytes
    virtual void Load(Core::File& file);
};

// A contact with a circle (CIR_C) or a line segment (LNS_C): up to four
// contact points with their normals and the user ids of the own shapes.
class ShapeContact_C : public COLLISION_C {
public:
    int32_t ownerUserId = 0;  // header user id of a static shape hit; not saved
    Math::Vector2D contactPoint[4];
    Math::Vector2D normal[4];
    int32_t numberOfIntersectedPoints = 0;
    uint32_t userId = 0;  // user id of the shape that was hit
    int32_t myCircleUserId[4] = {kNoUserId, kNoUserId, kNoUserId, kNoUserId};
    int32_t myLineSegmentUserId[4] = {kNoUserId, kNoUserId, kNoUserId, kNoUserId};

    // 124 bytes: the base; per i: contactPoint[i], normal[i],
    // myCircleUserId[i], myLineSegmentUserId[i]; then the point count and
    // userId. Load sets ownerUserId to 0.
    void Save(Core::File& file) const override;
    void Load(Core::File& file) override;

    // All eight own-shape ids := kNoUserId, no contact points.
    void ClearContacts();
};

class CIR_C : public ShapeContact_C {};
class LNS_C : public ShapeContact_C {};

constexpr std::size_t kShapeContactSavedSize = 124;

// A bounding-rectangle contact (no virtual operations).
class BRECT_C {
public:
    int32_t otherUserId = 0;  // not saved
    int32_t id = 0;
    VyxRect rectangleIntersection;
    Math::Vector2D contactPosition;
    float contactOrientation = 0.0f;

    // 32 bytes: id, the rectangle, contactPosition, contactOrientation.
    void Save(Core::File& file) const;
    void Load(Core::File& file);
};

constexpr std::size_t kBRECTSavedSize = 32;

// A contact with another dynamic object's geometry.
class DGEO_C : public COLLISION_C {
public:
    int32_t otherUserId = 0;  // not saved
    Core::Vector<LNS_C> lineSegments;
    Core::Vector<CIR_C> circles;
    int32_t currentLineSegmentsNumber = 0;
    int32_t currentCirclesNumber = 0;
    int32_t deltaBuffer = 5;
    int32_t buffer_LineSegments = 5;
    int32_t buffer_Circles = 5;
    // Entries that may hold writes since the last reset: the highest count
    // each list reached, plus one. Not saved.
    int32_t lineSegmentsReached = 0;
    int32_t circlesReached = 0;

    DGEO_C();

    // The entries being written.
    LNS_C& CurrentLineSegment() { return lineSegments[static_cast<std::size_t>(currentLineSegmentsNumber)]; }
    CIR_C& CurrentCircle() { return circles[static_cast<std::size_t>(currentCirclesNumber)]; }
    void NextLineSegment();
    void NextCircle();

    void Save(Core::File& file) const override;
    // Appends buffer_LineSegments (buffer_Circles) default entries before the
    // saved ones are read into the first entries; each saved buffer size is
    // lowered to its count + kMaxLoadedSpare (LoadedCapacity), and a delta
    // outside 1 .. kMaxLoadedSpare fails the file.
    void Load(Core::File& file) override;
};

constexpr std::size_t kDGEOMinSavedSize = 40;

// The side of a tile-map contact, y up: the object's side that crossed or
// lies along the cell (right, left, top, bottom), or none for a hot spot
// inside the cell. A hot spot that enters a cell exactly through a corner
// has the sum of its two sides: 4 up-right, 5 up-left, 7 down-right, 8
// down-left.
enum TileMapSide : int32_t { kSideNone = 0, kSideRight = 1, kSideLeft = 2, kSideTop = 3, kSideBottom = 6 };

// One cell of a tile map in contact.
class TMAP_DATA_BASE {
public:
    uint8_t id = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t collisionSide = kSideNone;  // a TileMapSide
    int32_t hotSpotIndex = 0;

    void Save(Core::File& file) const;  // 17 bytes
    void Load(Core::File& file);
};

class TMAP_DATA : public TMAP_DATA_BASE {
public:
    Math::Vector2D position;
    Math::Vector2D normal;
    float zAngle = 0.0f;

    void Save(Core::File& file) const;  // 37 bytes
    void Load(Core::File& file);
};

constexpr std::size_t kTMAPDataBaseSavedSize = 17;
constexpr std::size_t kTMAPDataSavedSize = 37;

// A contact with a collision tile map.
class TMAP_C : public COLLISION_C {
public:
    int32_t ownerUserId = 0;  // the tile map's user id; not saved
    uint32_t deltaBuffer = 5;
    uint32_t currentNewIdsNumber = 0;
    uint32_t currentStaticIdsNumber = 0;
    uint32_t buffer_NewIds = 20;
    uint32_t buffer_StaticIds = 20;
    Core::Vector<TMAP_DATA> newEntries;
    Core::Vector<TMAP_DATA_BASE> staticEntries;

    TMAP_C();

    void NextNewEntry();
    void NextStaticEntry();
    // Copies the entry into the next place of its list and advances.
    void AddNewEntry(const TMAP_DATA& entry);
    void AddStaticEntry(const TMAP_DATA_BASE& entry);

    void Save(Core::File& file) const override;
    // Appends buffer_NewIds and buffer_StaticIds default entries before the
    // saved ones are read into the first entries; buffer sizes and delta as
    // in DGEO_C::Load.
    void Load(Core::File& file) override;
};

constexpr std::size_t kTMAPMinSavedSize = 40;

// One dynamic object's results of the current step.
class CollisionBuffer {
public:
    enum Kind { kBRECT = 0, kDGEO = 1, kCIR = 2, kLNS = 3, kTMAP = 4, kKindCount = 5 };

    Core::Vector<BRECT_C> brectRecords;
    Core::Vector<DGEO_C> dgeoRecords;
    Core::Vector<CIR_C> circleRecords;       // contacts with static circles
    Core::Vector<LNS_C> lineSegmentRecords;  // contacts with static segments
    Core::Vector<TMAP_C> tileMapRecords;
    int32_t allocated[kKindCount] = {5, 5, 5, 5, 20};
    int32_t used[kKindCount] = {0, 0, 0, 0, 0};
    int32_t growthStep = 5;
    int32_t secondGrowth = 20;  // kept, copied and saved only

    CollisionBuffer();
    CollisionBuffer(const CollisionBuffer& other) { Assign(other); }
    CollisionBuffer& operator=(const CollisionBuffer& other) {
        if (this != &other) Assign(other);
        return *this;
    }
    ~CollisionBuffer();

    void Assign(const CollisionBuffer& source);

    // Start of a step: used counts 0 and the user-id markers of the records
    // rewritten; other fields keep their values. Only records a step can
    // have written (those up to each used count, and in a DGEO_C the entries
    // up to the highest count its lists reached) are visited: the others
    // still hold what the last reset left.
    void Reset();

    // The records being written (index = used count).
    BRECT_C& CurrentBRECT_C() { return brectRecords[static_cast<std::size_t>(used[kBRECT])]; }
    DGEO_C& CurrentDGEO_C() { return dgeoRecords[static_cast<std::size_t>(used[kDGEO])]; }
    CIR_C& CurrentCIR_C() { return circleRecords[static_cast<std::size_t>(used[kCIR])]; }
    LNS_C& CurrentLNS_C() { return lineSegmentRecords[static_cast<std::size_t>(used[kLNS])]; }
    TMAP_C& CurrentTMAP_C() { return tileMapRecords[static_cast<std::size_t>(used[kTMAP])]; }

    void NextBRECT_C();
    void NextDGEO_C();
    void NextCIR_C();
    void NextLNS_C();
    void NextTMAP_C();

    int32_t GetUsedBRECT_C() const { return used[kBRECT]; }
    int32_t GetUsedDGEO_C() const { return used[kDGEO]; }
    int32_t GetUsedCIR_C() const { return used[kCIR]; }
    int32_t GetUsedLNS_C() const { return used[kLNS]; }
    int32_t GetUsedTMAP_C() const { return used[kTMAP]; }
    // True when any used count is above 0.
    bool HasCollisions() const;

    // Record by index among those held; null when the index is outside.
    BRECT_C* GetBRECT_C(int32_t index);
    DGEO_C* GetDGEO_C(int32_t index);
    CIR_C* GetCIR_C(int32_t index);
    LNS_C* GetLNS_C(int32_t index);
    TMAP_C* GetTMAP_C(int32_t index);

    // Per kind in list order: int32 allocated, int32 used, the used records;
    // then int32 growth step, int32 second growth value.
    void Save(Core::File& file) const;
    // Empties each list, fills it with its allocated count of default records
    // (lowered to its used count + kMaxLoadedSpare) and reads the saved ones
    // into the first records. Damaged counts, and a growth step outside
    // 1 .. kMaxLoadedSpare, fail the file and leave the buffer empty (as
    // constructed).
    void Load(Core::File& file);
};

}  // namespace Collision2D
