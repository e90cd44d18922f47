/*
 * Keeps the collision records found in a step, five kinds in five growable lists, and saves and
 * restores them. Each list pairs its vector with an allocated count and a used count. The Next
 * methods advance used and grow the vector by the growth step once used reaches allocated, so used
 * stays below allocated. Reset clears only the records a step can have written, then zeroes the
 * used counts. Load checks each capacity against kMaxLoadedRecords, and each used count against
 * its capacity and the bytes left, before it allocates. On any failure it marks the file failed
 * and returns the buffer to its freshly built state.
 */
#include "Collision_CollisionBuffer.h"

#include "Core_File.h"

namespace Collision2D {

namespace {

// Reads a list capacity: 1 .. kMaxLoadedRecords.
bool ReadCapacity(Core::File& file, int32_t& capacity) {
    // A record size of zero skips the bytes-left check: a capacity is only an allocation, so the
    // limit alone bounds it. Zero is refused because a used count must stay below its capacity.
    if (!file.ReadCount(capacity, 0, kMaxLoadedRecords)) return false;
    if (capacity < 1) {
        file.SetFailed();
        capacity = 0;
        return false;
    }
    return true;
}

// Reads a used count: below its capacity, and no more records than the
// bytes left can hold.
bool ReadUsed(Core::File& file, int32_t& used, int32_t capacity, std::size_t recordSize) {
    // The upper bound capacity - 1 keeps the same rule the Next methods keep: with capacity 5,
    // used may be 0 to 4.
    return file.ReadCount(used, recordSize, capacity - 1);
}

// A growth step read back: 1 .. kMaxLoadedSpare. A list grows by its step
// whenever it fills, so a larger one would let a damaged record make every
// later step allocate as much as a huge capacity.
bool GrowthIsValid(int64_t step) { return step >= 1 && step <= kMaxLoadedSpare; }

// Appends `step` default records (at least one) and counts them.
template <class T, class Count>
void Grow(Core::Vector<T>& records, Count& capacity, Count step) {
    // A step below one is raised to one, so a list that has filled always gains room. Example: 5
    // records, capacity 5 and step 3 give 8 records and capacity 8.
    if (step < 1) step = 1;
    records.resize(records.size() + static_cast<std::size_t>(step));
    // The capacity is tracked apart from the vector's size and moves by the same amount here.
    capacity += step;
}

}  // namespace

// ---------------------------------------------------------------- COLLISION_C

void COLLISION_C::Save(Core::File& file) const {
    // Fields go in the order Load reads them, and both derived classes write these first.
    file.WriteInt32(id);
    file.WriteFloat(contactPosition.x);
    file.WriteFloat(contactPosition.y);
    file.WriteFloat(contactOrientation);
    file.WriteFloat(penetrationDistance);
}

void COLLISION_C::Load(Core::File& file) {
    id = file.ReadInt32();
    contactPosition.x = file.ReadFloat();
    contactPosition.y = file.ReadFloat();
    contactOrientation = file.ReadFloat();
    penetrationDistance = file.ReadFloat();
}

// ------------------------------------------------------------- ShapeContact_C

void ShapeContact_C::Save(Core::File& file) const {
    COLLISION_C::Save(file);
    for (int i = 0; i < 4; ++i) {
        file.WriteFloat(contactPoint[i].x);
        file.WriteFloat(contactPoint[i].y);
        file.WriteFloat(normal[i].x);
        file.WriteFloat(normal[i].y);
        file.WriteInt32(myCircleUserId[i]);
        file.WriteInt32(myLineSegmentUserId[i]);
    }
    file.WriteInt32(numberOfIntersectedPoints);
    file.WriteUInt32(userId);
}

void ShapeContact_C::Load(Core::File& file) {
    COLLISION_C::Load(file);
    // ownerUserId is not saved and comes back as zero.
    ownerUserId = 0;
    for (int i = 0; i < 4; ++i) {
        contactPoint[i].x = file.ReadFloat();
        contactPoint[i].y = file.ReadFloat();
        normal[i].x = file.ReadFloat();
        normal[i].y = file.ReadFloat();
        myCircleUserId[i] = file.ReadInt32();
        myLineSegmentUserId[i] = file.ReadInt32();
    }
    numberOfIntersectedPoints = file.ReadInt32();
    userId = file.ReadUInt32();
}

// Points and normals stay as they are; only the ids and the count are reset.
void ShapeContact_C::ClearContacts() {
    for (int i = 0; i < 4; ++i) {
        myCircleUserId[i] = kNoUserId;
        myLineSegmentUserId[i] = kNoUserId;
    }
    numberOfIntersectedPoints = 0;
}

// -------------------------------------------------------------------- BRECT_C

void BRECT_C::Save(Core::File& file) const {
    file.WriteInt32(id);
    rectangleIntersection.Write(file);
    file.WriteFloat(contactPosition.x);
    file.WriteFloat(contactPosition.y);
    file.WriteFloat(contactOrientation);
}

void BRECT_C::Load(Core::File& file) {
    // otherUserId is not saved and loads as zero.
    otherUserId = 0;
    id = file.ReadInt32();
    rectangleIntersection.Read(file);
    contactPosition.x = file.ReadFloat();
    contactPosition.y = file.ReadFloat();
    contactOrientation = file.ReadFloat();
}

// --------------------------------------------------------------------- DGEO_C

DGEO_C::DGEO_C() : lineSegments(5), circles(5) {}

// lineSegmentsReached holds one past the highest index reached since the last reset, so Reset can
// clear every entry touched. Example: the count going from 1 to 2 sets reached to 3.
void DGEO_C::NextLineSegment() {
    ++currentLineSegmentsNumber;
    if (currentLineSegmentsNumber >= lineSegmentsReached) lineSegmentsReached = currentLineSegmentsNumber + 1;
    // Growing when the count reaches capacity keeps the count below the list's capacity.
    if (currentLineSegmentsNumber >= buffer_LineSegments) Grow(lineSegments, buffer_LineSegments, deltaBuffer);
}

void DGEO_C::NextCircle() {
    ++currentCirclesNumber;
    if (currentCirclesNumber >= circlesReached) circlesReached = currentCirclesNumber + 1;
    if (currentCirclesNumber >= buffer_Circles) Grow(circles, buffer_Circles, deltaBuffer);
}

// Each list is written as capacity, used count, then the used entries; the growth step comes last.
void DGEO_C::Save(Core::File& file) const {
    COLLISION_C::Save(file);
    file.WriteInt32(buffer_LineSegments);
    file.WriteInt32(currentLineSegmentsNumber);
    for (int32_t i = 0; i < currentLineSegmentsNumber; ++i) lineSegments[static_cast<std::size_t>(i)].Save(file);
    file.WriteInt32(buffer_Circles);
    file.WriteInt32(currentCirclesNumber);
    for (int32_t i = 0; i < currentCirclesNumber; ++i) circles[static_cast<std::size_t>(i)].Save(file);
    file.WriteInt32(deltaBuffer);
}

void DGEO_C::Load(Core::File& file) {
    COLLISION_C::Load(file);
    otherUserId = 0;
    int32_t capacity, count;
    // A failure here returns before any list or count of this record changes.
    if (!ReadCapacity(file, capacity) || !ReadUsed(file, count, capacity, kShapeContactSavedSize)) return;
    capacity = LoadedCapacity(capacity, count);
    std::size_t first = lineSegments.size();
    lineSegments.resize(first + static_cast<std::size_t>(capacity));
    // Entries are read from the start of the list, while the resize above adds capacity entries
    // after those already present.
    for (int32_t i = 0; i < count; ++i) lineSegments[static_cast<std::size_t>(i)].Load(file);
    buffer_LineSegments = capacity;
    currentLineSegmentsNumber = count;
    // Raising reached to count + 1 lets Reset clear the loaded entries.
    if (count >= lineSegmentsReached) lineSegmentsReached = count + 1;

    // If the circle list fails, the segment count goes back to zero so the record claims no
    // segments.
    if (!ReadCapacity(file, capacity) || !ReadUsed(file, count, capacity, kShapeContactSavedSize)) {
        currentLineSegmentsNumber = 0;
        return;
    }
    capacity = LoadedCapacity(capacity, count);
    first = circles.size();
    circles.resize(first + static_cast<std::size_t>(capacity));
    for (int32_t i = 0; i < count; ++i) circles[static_cast<std::size_t>(i)].Load(file);
    buffer_Circles = capacity;
    currentCirclesNumber = count;
    if (count >= circlesReached) circlesReached = count + 1;

    int32_t delta = file.ReadInt32();
    // A failed read or an out-of-range step fails the file and zeroes both counts. The capacities
    // and loaded entries stay.
    if (file.HasFailed() || !GrowthIsValid(delta)) {
        file.SetFailed();
        currentLineSegmentsNumber = 0;
        currentCirclesNumber = 0;
        return;
    }
    deltaBuffer = delta;
}

// ------------------------------------------------------ TMAP_DATA_BASE / DATA

void TMAP_DATA_BASE::Save(Core::File& file) const {
    // id is written as one byte, the other fields as 32-bit values.
    file.WriteUInt8(id);
    file.WriteInt32(cellX);
    file.WriteInt32(cellY);
    file.WriteInt32(collisionSide);
    file.WriteInt32(hotSpotIndex);
}

void TMAP_DATA_BASE::Load(Core::File& file) {
    id = file.ReadUInt8();
    cellX = file.ReadInt32();
    cellY = file.ReadInt32();
    collisionSide = file.ReadInt32();
    hotSpotIndex = file.ReadInt32();
}

void TMAP_DATA::Save(Core::File& file) const {
    TMAP_DATA_BASE::Save(file);
    file.WriteFloat(position.x);
    file.WriteFloat(position.y);
    file.WriteFloat(normal.x);
    file.WriteFloat(normal.y);
    file.WriteFloat(zAngle);
}

void TMAP_DATA::Load(Core::File& file) {
    TMAP_DATA_BASE::Load(file);
    position.x = file.ReadFloat();
    position.y = file.ReadFloat();
    normal.x = file.ReadFloat();
    normal.y = file.ReadFloat();
    zAngle = file.ReadFloat();
}

// --------------------------------------------------------------------- TMAP_C

TMAP_C::TMAP_C() : newEntries(20), staticEntries(20) {}

void TMAP_C::NextNewEntry() {
    // The count rises first and the list grows as soon as the count reaches capacity, so index
    // count - 1 always lies inside the list.
    if (++currentNewIdsNumber >= buffer_NewIds) Grow(newEntries, buffer_NewIds, deltaBuffer);
}

void TMAP_C::NextStaticEntry() {
    if (++currentStaticIdsNumber >= buffer_StaticIds) Grow(staticEntries, buffer_StaticIds, deltaBuffer);
}

void TMAP_C::AddNewEntry(const TMAP_DATA& entry) {
    NextNewEntry();
    // Example: with count 0, the entry goes to index 0 and the count becomes 1.
    newEntries[currentNewIdsNumber - 1] = entry;
}

void TMAP_C::AddStaticEntry(const TMAP_DATA_BASE& entry) {
    NextStaticEntry();
    staticEntries[currentStaticIdsNumber - 1] = entry;
}

void TMAP_C::Save(Core::File& file) const {
    COLLISION_C::Save(file);
    file.WriteUInt32(deltaBuffer);
    file.WriteUInt32(currentNewIdsNumber);
    file.WriteUInt32(currentStaticIdsNumber);
    file.WriteUInt32(buffer_NewIds);
    file.WriteUInt32(buffer_StaticIds);
    for (uint32_t i = 0; i < currentNewIdsNumber; ++i) newEntries[i].Save(file);
    for (uint32_t i = 0; i < currentStaticIdsNumber; ++i) staticEntries[i].Save(file);
}

void TMAP_C::Load(Core::File& file) {
    COLLISION_C::Load(file);
    ownerUserId = 0;
    // All five values are read before any check, so nothing is assigned unless the whole set is
    // valid.
    uint32_t delta = file.ReadUInt32();
    uint32_t newCount = file.ReadUInt32();
    uint32_t staticCount = file.ReadUInt32();
    uint32_t newCapacity = file.ReadUInt32();
    uint32_t staticCapacity = file.ReadUInt32();
    const uint32_t limit = static_cast<uint32_t>(kMaxLoadedRecords);
    // Each count stays below its list's capacity, the capacities and the
    // growth step stay within the load limit, and the entries must fit in
    // the bytes left.
    bool ok = !file.HasFailed() && GrowthIsValid(delta) && newCapacity >= 1 && newCapacity <= limit &&
              staticCapacity >= 1 && staticCapacity <= limit && newCount < newCapacity &&
              staticCount < staticCapacity &&
              static_cast<std::size_t>(newCount) * kTMAPDataSavedSize +
                      static_cast<std::size_t>(staticCount) * kTMAPDataBaseSavedSize <=
                  file.BytesLeft();
    // A rejected set leaves the counts, capacities and lists as they were.
    if (!ok) {
        file.SetFailed();
        return;
    }
    // Within the limit, every value here fits an int32.
    auto trim = [](uint32_t capacity, uint32_t count) {
        return static_cast<uint32_t>(LoadedCapacity(static_cast<int32_t>(capacity), static_cast<int32_t>(count)));
    };
    newCapacity = trim(newCapacity, newCount);
    staticCapacity = trim(staticCapacity, staticCount);
    newEntries.resize(newEntries.size() + newCapacity);
    staticEntries.resize(staticEntries.size() + staticCapacity);
    // Entries are read into the start of each list.
    for (uint32_t i = 0; i < newCount; ++i) newEntries[i].Load(file);
    for (uint32_t i = 0; i < staticCount; ++i) staticEntries[i].Load(file);
    deltaBuffer = delta;
    currentNewIdsNumber = newCount;
    currentStaticIdsNumber = staticCount;
    buffer_NewIds = newCapacity;
    buffer_StaticIds = staticCapacity;
}

// ------------------------------------------------------------ CollisionBuffer

CollisionBuffer::CollisionBuffer()
    : brectRecords(5), dgeoRecords(5), circleRecords(5), lineSegmentRecords(5), tileMapRecords(20) {}

CollisionBuffer::~CollisionBuffer() = default;

// Copies every count and list, so assigning a default-built buffer restores the constructor's
// state.
void CollisionBuffer::Assign(const CollisionBuffer& source) {
    growthStep = source.growthStep;
    secondGrowth = source.secondGrowth;
    for (int k = 0; k < kKindCount; ++k) {
        allocated[k] = source.allocated[k];
        used[k] = source.used[k];
    }
    brectRecords = source.brectRecords;
    dgeoRecords = source.dgeoRecords;
    circleRecords = source.circleRecords;
    lineSegmentRecords = source.lineSegmentRecords;
    tileMapRecords = source.tileMapRecords;
}

namespace {
// Records [0, used] of a list: the ones a step can have written. Records
// beyond them are untouched since the last reset.
template <class T>
std::size_t WrittenRecords(const Core::Vector<T>& records, int32_t used) {
    // A negative used count still covers record 0, and the result never exceeds the vector's size.
    // Example: used 3 with 5 records gives 4.
    const std::size_t n = used < 0 ? 1 : static_cast<std::size_t>(used) + 1;
    return n < records.size() ? n : records.size();
}

// The first entries of a DGEO_C list that a step can have written: up to the
// highest count reached (or the current one), within the held entries.
std::size_t WrittenEntries(int32_t reached, int32_t current, int32_t held, std::size_t size) {
    // Example: reached 2, current 4, held 5, size 5. Current 4 raises n to 5, which fits both held
    // and size, so 5 entries are cleared.
    int64_t n = reached;
    if (current >= n) n = static_cast<int64_t>(current) + 1;
    if (held < n) n = held;
    if (n < 0) n = 0;
    return static_cast<std::size_t>(n) < size ? static_cast<std::size_t>(n) : size;
}
}  // namespace

// For DGEO entries only slot 0 of each id pair is cleared, while CIR and LNS records clear all
// four slots. The DGEO counts and reached marks then drop to zero.
void CollisionBuffer::Reset() {
    used[kBRECT] = 0;
    for (std::size_t r = 0, last = WrittenRecords(dgeoRecords, used[kDGEO]); r < last; ++r) {
        DGEO_C& d = dgeoRecords[r];
        std::size_t n = WrittenEntries(d.lineSegmentsReached, d.currentLineSegmentsNumber, d.buffer_LineSegments,
                                       d.lineSegments.size());
        for (std::size_t i = 0; i < n; ++i) {
            d.lineSegments[i].myCircleUserId[0] = kNoUserId;
            d.lineSegments[i].myLineSegmentUserId[0] = kNoUserId;
        }
        n = WrittenEntries(d.circlesReached, d.currentCirclesNumber, d.buffer_Circles, d.circles.size());
        for (std::size_t i = 0; i < n; ++i) {
            d.circles[i].myCircleUserId[0] = kNoUserId;
            d.circles[i].myLineSegmentUserId[0] = kNoUserId;
        }
        d.currentLineSegmentsNumber = 0;
        d.currentCirclesNumber = 0;
        d.lineSegmentsReached = 0;
        d.circlesReached = 0;
    }
    used[kDGEO] = 0;
    for (std::size_t r = 0, last = WrittenRecords(circleRecords, used[kCIR]); r < last; ++r)
        circleRecords[r].ClearContacts();
    used[kCIR] = 0;
    for (std::size_t r = 0, last = WrittenRecords(lineSegmentRecords, used[kLNS]); r < last; ++r)
        lineSegmentRecords[r].ClearContacts();
    used[kLNS] = 0;
    // Tile-map records keep their entries and only their counts drop to zero, so later adds write
    // over them.
    for (std::size_t r = 0, last = WrittenRecords(tileMapRecords, used[kTMAP]); r < last; ++r) {
        tileMapRecords[r].currentNewIdsNumber = 0;
        tileMapRecords[r].currentStaticIdsNumber = 0;
    }
    used[kTMAP] = 0;
}

void CollisionBuffer::NextBRECT_C() {
    // Each Next method advances its kind's used count and grows that list once used reaches
    // allocated.
    if (++used[kBRECT] >= allocated[kBRECT]) Grow(brectRecords, allocated[kBRECT], growthStep);
}
void CollisionBuffer::NextDGEO_C() {
    if (++used[kDGEO] >= allocated[kDGEO]) Grow(dgeoRecords, allocated[kDGEO], growthStep);
}
void CollisionBuffer::NextCIR_C() {
    if (++used[kCIR] >= allocated[kCIR]) Grow(circleRecords, allocated[kCIR], growthStep);
}
void CollisionBuffer::NextLNS_C() {
    if (++used[kLNS] >= allocated[kLNS]) Grow(lineSegmentRecords, allocated[kLNS], growthStep);
}
void CollisionBuffer::NextTMAP_C() {
    if (++used[kTMAP] >= allocated[kTMAP]) Grow(tileMapRecords, allocated[kTMAP], growthStep);
}

// True when any kind has at least one used record.
bool CollisionBuffer::HasCollisions() const {
    for (int k = 0; k < kKindCount; ++k)
        if (used[k] > 0) return true;
    return false;
}

namespace {
template <class T>
T* At(Core::Vector<T>& records, int32_t index) {
    // The bound is the vector's size, not the used count, so an index past used but inside the
    // vector returns a record that was not written this step.
    if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return nullptr;
    return &records[static_cast<std::size_t>(index)];
}
}  // namespace

BRECT_C* CollisionBuffer::GetBRECT_C(int32_t index) { return At(brectRecords, index); }
DGEO_C* CollisionBuffer::GetDGEO_C(int32_t index) { return At(dgeoRecords, index); }
CIR_C* CollisionBuffer::GetCIR_C(int32_t index) { return At(circleRecords, index); }
LNS_C* CollisionBuffer::GetLNS_C(int32_t index) { return At(lineSegmentRecords, index); }
TMAP_C* CollisionBuffer::GetTMAP_C(int32_t index) { return At(tileMapRecords, index); }

namespace {

template <class T>
void SaveList(Core::File& file, const Core::Vector<T>& records, int32_t allocated, int32_t used) {
    file.WriteInt32(allocated);
    file.WriteInt32(used);
    // Only the used records are written; Load rebuilds the rest as default records.
    for (int32_t i = 0; i < used; ++i) records[static_cast<std::size_t>(i)].Save(file);
}

template <class T>
bool LoadList(Core::File& file, Core::Vector<T>& records, int32_t& allocated, int32_t& used, std::size_t minSize) {
    int32_t capacity, count;
    if (!ReadCapacity(file, capacity) || !ReadUsed(file, count, capacity, minSize)) return false;
    capacity = LoadedCapacity(capacity, count);
    // Clearing before the resize drops all old records, so the list holds exactly the loaded
    // capacity.
    records.clear();
    records.resize(static_cast<std::size_t>(capacity));
    for (int32_t i = 0; i < count; ++i) {
        records[static_cast<std::size_t>(i)].Load(file);
        // Stops at the first failed record. allocated and used keep their old values unless the
        // whole list loads.
        if (file.HasFailed()) return false;
    }
    allocated = capacity;
    used = count;
    return true;
}

}  // namespace

void CollisionBuffer::Save(Core::File& file) const {
    SaveList(file, brectRecords, allocated[kBRECT], used[kBRECT]);
    SaveList(file, dgeoRecords, allocated[kDGEO], used[kDGEO]);
    SaveList(file, circleRecords, allocated[kCIR], used[kCIR]);
    SaveList(file, lineSegmentRecords, allocated[kLNS], used[kLNS]);
    SaveList(file, tileMapRecords, allocated[kTMAP], used[kTMAP]);
    file.WriteInt32(growthStep);
    file.WriteInt32(secondGrowth);
}

void CollisionBuffer::Load(Core::File& file) {
    // The && chain stops at the first failed list, so the lists after it are not read.
    bool ok = LoadList(file, brectRecords, allocated[kBRECT], used[kBRECT], kBRECTSavedSize) &&
              LoadList(file, dgeoRecords, allocated[kDGEO], used[kDGEO], kDGEOMinSavedSize) &&
              LoadList(file, circleRecords, allocated[kCIR], used[kCIR], kShapeContactSavedSize) &&
              LoadList(file, lineSegmentRecords, allocated[kLNS], used[kLNS], kShapeContactSavedSize) &&
              LoadList(file, tileMapRecords, allocated[kTMAP], used[kTMAP], kTMAPMinSavedSize);
    int32_t step = 0, second = 0;
    if (ok) {
        step = file.ReadInt32();
        second = file.ReadInt32();
        ok = !file.HasFailed() && GrowthIsValid(step);
    }
    if (!ok) {
        file.SetFailed();
        // A failure anywhere replaces the whole buffer with a default one, so no half-loaded list
        // survives.
        Assign(CollisionBuffer());
        return;
    }
    growthStep = step;
    secondGrowth = second;
}

}  // namespace Collision2D
