/*
 * Checks CollisionBuffer and the records it holds. The buffer keeps one growing list per collision
 * kind, each with an allocated and a used count. Callers fill the record at the used index through
 * a Current accessor and advance with Next, which grows the list by the growth step once used
 * reaches allocated. DGEO_C and TMAP_C apply the same scheme to their own entry lists. Save writes
 * each kind's counts and only its used records; Load rebuilds from them and fails the file on any
 * count outside its limits. Reset is checked against a walk over every record after random steps
 * of writes.
 */
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "Core_File.h"
#include "SavedBytes.h"

using namespace Collision2D;
using saved_bytes::Bytes;

namespace {

// Runs a save into a memory file and returns the bytes it wrote.
std::vector<uint8_t> Saved(const std::function<void(Core::File&)>& save) {
    Core::MemoryFile file;
    save(file);
    return file.Bytes();
}

// Every field gets a distinct value, so a field saved out of order or dropped changes the bytes
// compared below.
LNS_C SampleContact() {
    LNS_C c;
    c.id = 0x02032540;
    c.contactPosition = {1.5f, -2};
    c.contactOrientation = 30;
    c.penetrationDistance = 0.25f;
    c.ownerUserId = 77;
    for (int i = 0; i < 4; ++i) {
        c.contactPoint[i] = {float(i), float(10 + i)};
        c.normal[i] = {0, float(-i)};
        c.myCircleUserId[i] = 100 + i;
        c.myLineSegmentUserId[i] = 200 + i;
    }
    c.numberOfIntersectedPoints = 3;
    // The largest uint32 is saved as the same 32 bits, which read back as the int32 -1 in the
    // expected bytes.
    c.userId = 4294967295u;
    return c;
}

}  // namespace

TEST(CollisionRecords, ShapeContactSavesItsFieldList) {
    LNS_C c = SampleContact();
    Bytes e;
    // The saved order is id, position, orientation and penetration; then, for each of the four
    // slots, point, normal, circle user id and segment user id; then the point count and userId.
    e.I32(0x02032540).F(1.5f).F(-2).F(30).F(0.25f);
    for (int i = 0; i < 4; ++i) e.F(float(i)).F(float(10 + i)).F(0).F(float(-i)).I32(100 + i).I32(200 + i);
    e.I32(3).I32(-1);
    std::vector<uint8_t> bytes = Saved([&](Core::File& f) { c.Save(f); });
    // The 124 bytes are five 4-byte fields, four slots of 24 bytes each, and two closing ints.
    EXPECT_EQ(bytes.size(), 124u);
    EXPECT_EQ(bytes, e.v);

    Core::MemoryFile file(bytes.data(), bytes.size());
    // A CIR_C loads the bytes an LNS_C saved, so both kinds share this saved form.
    CIR_C back;
    // Set beforehand so the check below shows that Load overwrites it with 0 rather than leaving
    // it.
    back.ownerUserId = 5;
    back.Load(file);
    EXPECT_EQ(file.BytesLeft(), 0u);
    EXPECT_EQ(back.ownerUserId, 0);  // not saved
    EXPECT_EQ(back.userId, 4294967295u);
    EXPECT_EQ(back.myLineSegmentUserId[3], 203);
    EXPECT_EQ(back.contactPoint[2], Math::Vector2D(2, 12));
    EXPECT_EQ(back.numberOfIntersectedPoints, 3);
}

TEST(CollisionRecords, FixedRecordSizes) {
    BRECT_C b;
    b.otherUserId = 9;
    b.id = 9536;
    b.rectangleIntersection = VyxRect(4, 1, 3, 2);
    b.contactPosition = {5, 6};
    b.contactOrientation = 7;
    // The 32 bytes are id, four rectangle floats, position and orientation; otherUserId is not
    // among them.
    std::vector<uint8_t> brect = Saved([&](Core::File& f) { b.Save(f); });
    EXPECT_EQ(brect, Bytes().I32(9536).F(4).F(1).F(3).F(2).F(5).F(6).F(7).v);

    TMAP_DATA_BASE base;
    base.id = 200;
    base.cellX = 1;
    base.cellY = 2;
    base.collisionSide = 3;
    base.hotSpotIndex = 4;
    // The id goes out as a single byte followed by four int32 fields, 17 bytes in all.
    std::vector<uint8_t> baseBytes = Saved([&](Core::File& f) { base.Save(f); });
    EXPECT_EQ(baseBytes, Bytes().U8(200).I32(1).I32(2).I32(3).I32(4).v);

    TMAP_DATA data;
    // Copies only the base part, so the TMAP_DATA bytes begin with the same 17 bytes as above.
    static_cast<TMAP_DATA_BASE&>(data) = base;
    data.position = {1, 2};
    data.normal = {-1, 0};
    data.zAngle = 90;
    std::vector<uint8_t> dataBytes = Saved([&](Core::File& f) { data.Save(f); });
    EXPECT_EQ(dataBytes, Bytes().U8(200).I32(1).I32(2).I32(3).I32(4).F(1).F(2).F(-1).F(0).F(90).v);

    Core::MemoryFile file(dataBytes.data(), dataBytes.size());
    TMAP_DATA back;
    back.Load(file);
    EXPECT_EQ(back.id, 200);
    EXPECT_EQ(back.normal, Math::Vector2D(-1, 0));
    EXPECT_EQ(back.zAngle, 90);
}

TEST(CollisionRecords, DefaultsMarkEmptyUserIds) {
    CIR_C c;
    for (int i = 0; i < 4; ++i) {
        // A fresh contact holds the same marker value in every slot of both id arrays.
        EXPECT_EQ(c.myCircleUserId[i], 192038273);
        EXPECT_EQ(c.myLineSegmentUserId[i], 192038273);
    }
    DGEO_C d;
    // A fresh DGEO_C starts with five entries of each shape, and a fresh TMAP_C starts with twenty
    // entries in each list.
    EXPECT_EQ(d.lineSegments.size(), 5u);
    EXPECT_EQ(d.circles.size(), 5u);
    TMAP_C t;
    EXPECT_EQ(t.newEntries.size(), 20u);
    EXPECT_EQ(t.staticEntries.size(), 20u);
}

TEST(CollisionRecords, DGEOEntriesGrowByDelta) {
    DGEO_C d;
    // Four advances stay within the five entries; the fifth brings the count up to the buffer,
    // which grows it by five.
    for (int i = 0; i < 4; ++i) d.NextLineSegment();
    EXPECT_EQ(d.buffer_LineSegments, 5);
    d.NextLineSegment();
    EXPECT_EQ(d.buffer_LineSegments, 10);
    EXPECT_EQ(d.lineSegments.size(), 10u);
    EXPECT_EQ(d.currentLineSegmentsNumber, 5);
    // The grown list has ten entries, so the entry at the new count, 5, can be written.
    d.CurrentLineSegment().userId = 5;  // index 5 exists
}

TEST(CollisionRecords, TileMapEntriesAppendAndGrow) {
    TMAP_C t;
    TMAP_DATA_BASE e;
    for (int i = 0; i < 25; ++i) {
        e.cellX = i;
        t.AddStaticEntry(e);
    }
    // After growth, staticEntries is at least as long as buffer_StaticIds, so index 24 lies inside
    // it.
    EXPECT_EQ(t.currentStaticIdsNumber, 25u);
    EXPECT_EQ(t.buffer_StaticIds, 30u);
    EXPECT_GE(t.staticEntries.size(), 30u);
    EXPECT_EQ(t.staticEntries[24].cellX, 24);
}

TEST(CollisionBuffer, FreshBufferHoldsDefaultRecords) {
    CollisionBuffer b;
    EXPECT_EQ(b.brectRecords.size(), 5u);
    EXPECT_EQ(b.dgeoRecords.size(), 5u);
    EXPECT_EQ(b.circleRecords.size(), 5u);
    EXPECT_EQ(b.lineSegmentRecords.size(), 5u);
    EXPECT_EQ(b.tileMapRecords.size(), 20u);
    EXPECT_FALSE(b.HasCollisions());
}

TEST(CollisionBuffer, FifthRecordGrowsCapacityFiveToTen) {
    CollisionBuffer b;
    for (int i = 0; i < 6; ++i) {
        b.CurrentBRECT_C().id = 100 + i;
        b.NextBRECT_C();
        // After the fourth advance, used is 4 of 5; the fifth makes used equal to allocated, which
        // grows the list to 10.
        if (i == 3) {
            EXPECT_EQ(b.allocated[CollisionBuffer::kBRECT], 5);
        }
        if (i == 4) {
            EXPECT_EQ(b.allocated[CollisionBuffer::kBRECT], 10);
        }
    }
    EXPECT_EQ(b.brectRecords.size(), 10u);
    EXPECT_EQ(b.GetUsedBRECT_C(), 6);
    EXPECT_EQ(b.brectRecords[5].id, 105);
    EXPECT_TRUE(b.HasCollisions());
}

TEST(CollisionBuffer, ResetMarksUserIdsAndClearsCounts) {
    CollisionBuffer b;
    DGEO_C& d = b.CurrentDGEO_C();
    for (int i = 0; i < 4; ++i) {
        // All four slots of entry 0 are written so that the check after Reset shows which slots it
        // rewrites.
        d.lineSegments[0].myCircleUserId[i] = 1;
        d.lineSegments[0].myLineSegmentUserId[i] = 2;
    }
    d.currentLineSegmentsNumber = 1;
    d.currentCirclesNumber = 2;
    b.NextDGEO_C();
    CIR_C& c = b.CurrentCIR_C();
    for (int i = 0; i < 4; ++i) {
        c.myCircleUserId[i] = 3;
        c.myLineSegmentUserId[i] = 4;
    }
    c.numberOfIntersectedPoints = 2;
    // id is not a marker field, so Reset must leave it as it is.
    c.id = 77;
    b.NextCIR_C();
    b.CurrentTMAP_C().currentNewIdsNumber = 3;
    b.NextTMAP_C();

    b.Reset();
    // Every kind's used count is back at 0.
    for (int k = 0; k < CollisionBuffer::kKindCount; ++k) EXPECT_EQ(b.used[k], 0);
    const LNS_C& l = b.dgeoRecords[0].lineSegments[0];
    EXPECT_EQ(l.myCircleUserId[0], kNoUserId);
    EXPECT_EQ(l.myLineSegmentUserId[0], kNoUserId);
    for (int i = 1; i < 4; ++i) {
        EXPECT_EQ(l.myCircleUserId[i], 1);  // only entry 0 is rewritten here
        EXPECT_EQ(l.myLineSegmentUserId[i], 2);
    }
    EXPECT_EQ(b.dgeoRecords[0].currentLineSegmentsNumber, 0);
    EXPECT_EQ(b.dgeoRecords[0].currentCirclesNumber, 0);
    const CIR_C& r = b.circleRecords[0];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.myCircleUserId[i], kNoUserId);
        EXPECT_EQ(r.myLineSegmentUserId[i], kNoUserId);
    }
    EXPECT_EQ(r.numberOfIntersectedPoints, 0);
    EXPECT_EQ(r.id, 77);  // other fields keep their values
    EXPECT_EQ(b.tileMapRecords[0].currentNewIdsNumber, 0u);
}

namespace {

// Reset as a walk over every record held: the user-id markers of every
// record, every DGEO_C entry within its buffer count and every count.
void ResetEveryRecord(CollisionBuffer& b) {
    // Walks up to buffer_LineSegments rather than the current count, so entries written before a
    // count restart are cleared too.
    for (DGEO_C& d : b.dgeoRecords) {
        for (int32_t i = 0; i < d.buffer_LineSegments; ++i) {
            d.lineSegments[static_cast<std::size_t>(i)].myCircleUserId[0] = kNoUserId;
            d.lineSegments[static_cast<std::size_t>(i)].myLineSegmentUserId[0] = kNoUserId;
        }
        for (int32_t i = 0; i < d.buffer_Circles; ++i) {
            d.circles[static_cast<std::size_t>(i)].myCircleUserId[0] = kNoUserId;
            d.circles[static_cast<std::size_t>(i)].myLineSegmentUserId[0] = kNoUserId;
        }
        d.currentLineSegmentsNumber = 0;
        d.currentCirclesNumber = 0;
    }
    // Clears every record in each list, whether used or not.
    for (CIR_C& c : b.circleRecords) c.ClearContacts();
    for (LNS_C& l : b.lineSegmentRecords) l.ClearContacts();
    for (TMAP_C& t : b.tileMapRecords) {
        t.currentNewIdsNumber = 0;
        t.currentStaticIdsNumber = 0;
    }
    for (int32_t& u : b.used) u = 0;
}

// Compares the point count and both id arrays of two contacts, which are the fields Reset clears.
void ExpectSameMarks(const ShapeContact_C& a, const ShapeContact_C& b) {
    EXPECT_EQ(a.numberOfIntersectedPoints, b.numberOfIntersectedPoints);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.myCircleUserId[i], b.myCircleUserId[i]);
        EXPECT_EQ(a.myLineSegmentUserId[i], b.myLineSegmentUserId[i]);
    }
}

// Only what Reset changes is compared (counts and user-id marks), so other fields may differ
// between the two buffers.
void ExpectSameState(const CollisionBuffer& a, const CollisionBuffer& b) {
    for (int k = 0; k < CollisionBuffer::kKindCount; ++k) EXPECT_EQ(a.used[k], b.used[k]);
    ASSERT_EQ(a.dgeoRecords.size(), b.dgeoRecords.size());
    for (std::size_t r = 0; r < a.dgeoRecords.size(); ++r) {
        const DGEO_C& x = a.dgeoRecords[r];
        const DGEO_C& y = b.dgeoRecords[r];
        EXPECT_EQ(x.currentLineSegmentsNumber, y.currentLineSegmentsNumber);
        EXPECT_EQ(x.currentCirclesNumber, y.currentCirclesNumber);
        ASSERT_EQ(x.lineSegments.size(), y.lineSegments.size());
        ASSERT_EQ(x.circles.size(), y.circles.size());
        for (std::size_t i = 0; i < x.lineSegments.size(); ++i) ExpectSameMarks(x.lineSegments[i], y.lineSegments[i]);
        for (std::size_t i = 0; i < x.circles.size(); ++i) ExpectSameMarks(x.circles[i], y.circles[i]);
    }
    ASSERT_EQ(a.circleRecords.size(), b.circleRecords.size());
    for (std::size_t r = 0; r < a.circleRecords.size(); ++r) ExpectSameMarks(a.circleRecords[r], b.circleRecords[r]);
    ASSERT_EQ(a.lineSegmentRecords.size(), b.lineSegmentRecords.size());
    for (std::size_t r = 0; r < a.lineSegmentRecords.size(); ++r)
        ExpectSameMarks(a.lineSegmentRecords[r], b.lineSegmentRecords[r]);
    ASSERT_EQ(a.tileMapRecords.size(), b.tileMapRecords.size());
    for (std::size_t r = 0; r < a.tileMapRecords.size(); ++r) {
        EXPECT_EQ(a.tileMapRecords[r].currentNewIdsNumber, b.tileMapRecords[r].currentNewIdsNumber);
        EXPECT_EQ(a.tileMapRecords[r].currentStaticIdsNumber, b.tileMapRecords[r].currentStaticIdsNumber);
    }
}

// For example, value 1003 sets circle ids 1003 to 1006, segment ids 1003 down to 1000, and a point
// count of 4, which is 1 + 1003 % 4.
void Mark(ShapeContact_C& c, int32_t value) {
    for (int i = 0; i < 4; ++i) {
        c.myCircleUserId[i] = value + i;
        c.myLineSegmentUserId[i] = value - i;
    }
    c.numberOfIntersectedPoints = 1 + value % 4;
}

// One step of writes as the tests make them: into the record at each used
// count, DGEO_C entries with advances and restarts of both entry counts.
void WriteLikeAStep(CollisionBuffer& b, std::mt19937& random) {
    // Outcomes 5 and 6 both write a DGEO segment, so segments come twice as often as circles.
    std::uniform_int_distribution<int> pick(0, 9);
    for (int op = 0; op < 60; ++op) {
        const int32_t value = 1000 + op;
        switch (pick(random)) {
            case 0:
                b.CurrentBRECT_C().id = value;
                b.NextBRECT_C();
                break;
            case 1:
                Mark(b.CurrentCIR_C(), value);
                // Seven times in ten the record is advanced; otherwise it is written at the used
                // index without being counted, and Reset must still clear it.
                if (pick(random) < 7) b.NextCIR_C();
                break;
            case 2:
                Mark(b.CurrentLNS_C(), value);
                if (pick(random) < 7) b.NextLNS_C();
                break;
            case 3:
                b.CurrentTMAP_C().AddStaticEntry(TMAP_DATA_BASE());
                if (pick(random) < 5) b.NextTMAP_C();
                break;
            case 4: b.CurrentTMAP_C().AddNewEntry(TMAP_DATA()); break;
            case 5:
            case 6:
                Mark(b.CurrentDGEO_C().CurrentLineSegment(), value);
                b.CurrentDGEO_C().NextLineSegment();
                break;
            case 7:
                Mark(b.CurrentDGEO_C().CurrentCircle(), value);
                b.CurrentDGEO_C().NextCircle();
                break;
            case 8:
                // Restarting both counts leaves written entries above them, which only a walk up
                // to the buffer count reaches.
                b.CurrentDGEO_C().currentLineSegmentsNumber = 0;
                b.CurrentDGEO_C().currentCirclesNumber = 0;
                break;
            default:
                // Half the time this advances to the next DGEO_C record.
                if (pick(random) < 5) b.NextDGEO_C();
                break;
        }
    }
}

}  // namespace

// Reset visits only the records a step can have written; over many steps,
// with a save and load between some of them, it leaves every record as a
// walk over all of them would.
TEST(CollisionBuffer, ResetLeavesTheSameStateAsResettingEveryRecord) {
    // A fixed seed makes a failing step repeat on every run.
    std::mt19937 random(7);
    CollisionBuffer b;
    for (int step = 0; step < 200; ++step) {
        WriteLikeAStep(b, random);
        // Steps 3, 20, 37 and every 17th after go through a save and load first, so Reset also
        // runs on a buffer that Load rebuilt.
        if (step % 17 == 3) {
            Core::MemoryFile out;
            b.Save(out);
            Core::MemoryFile in(out.GetData(), out.GetSize());
            b.Load(in);
            ASSERT_FALSE(in.HasFailed());
        }
        // Copied before Reset, so the reference walk starts from the same writes.
        CollisionBuffer expected(b);
        ResetEveryRecord(expected);
        b.Reset();
        ExpectSameState(b, expected);
        // Stops at the first step whose state differs and names that step.
        if (HasFailure()) FAIL() << "after step " << step;
    }
}

TEST(CollisionBuffer, SavedFormOfAFreshBuffer) {
    CollisionBuffer b;
    std::vector<uint8_t> bytes = Saved([&](Core::File& f) { b.Save(f); });
    // Each kind saves allocated then used, with no records since none are used: four kinds at 5
    // and the tile maps at 20. Then come the growth step 5 and a last 20.
    EXPECT_EQ(bytes, Bytes().I32(5).I32(0).I32(5).I32(0).I32(5).I32(0).I32(5).I32(0).I32(20).I32(0).I32(5).I32(20).v);
}

TEST(CollisionBuffer, SavesOnlyUsedRecords) {
    CollisionBuffer b;
    b.NextBRECT_C();
    b.NextBRECT_C();
    Core::MemoryFile file;
    b.Save(file);
    // 48 bytes of counts, as above, plus two BRECT records of 32 bytes each.
    EXPECT_EQ(file.GetSize(), 48u + 2u * 32u);
}

TEST(CollisionBuffer, RoundTripsEveryKind) {
    CollisionBuffer b;
    b.CurrentBRECT_C().id = 1;
    b.CurrentBRECT_C().rectangleIntersection = VyxRect(1, 2, 3, 4);
    b.NextBRECT_C();
    DGEO_C& d = b.CurrentDGEO_C();
    d.id = 2;
    d.CurrentLineSegment() = SampleContact();
    d.NextLineSegment();
    d.CurrentCircle().userId = 8;
    d.NextCircle();
    d.NextCircle();
    b.NextDGEO_C();
    b.CurrentCIR_C().userId = 3;
    b.NextCIR_C();
    b.CurrentLNS_C() = SampleContact();
    b.NextLNS_C();
    TMAP_C& t = b.CurrentTMAP_C();
    TMAP_DATA e;
    e.id = 9;
    e.zAngle = 45;
    t.AddNewEntry(e);
    TMAP_DATA_BASE s;
    s.hotSpotIndex = 2;
    t.AddStaticEntry(s);
    t.AddStaticEntry(s);
    b.NextTMAP_C();
    // There are six circle advances in all, and the fifth grows the list from 5 to 10.
    for (int i = 0; i < 5; ++i) b.NextCIR_C();  // grows the circle list to 10

    Core::MemoryFile file;
    b.Save(file);
    CollisionBuffer back;
    back.Load(file);
    ASSERT_FALSE(file.HasFailed());
    EXPECT_EQ(file.BytesLeft(), 0u);
    for (int k = 0; k < CollisionBuffer::kKindCount; ++k) {
        EXPECT_EQ(back.allocated[k], b.allocated[k]) << k;
        EXPECT_EQ(back.used[k], b.used[k]) << k;
    }
    EXPECT_EQ(back.circleRecords.size(), 10u);
    EXPECT_EQ(back.brectRecords[0].rectangleIntersection, VyxRect(1, 2, 3, 4));
    const DGEO_C& dd = back.dgeoRecords[0];
    EXPECT_EQ(dd.id, 2);
    EXPECT_EQ(dd.currentLineSegmentsNumber, 1);
    EXPECT_EQ(dd.currentCirclesNumber, 2);
    EXPECT_EQ(dd.lineSegments.size(), 10u);  // five defaults plus buffer_LineSegments
    // The whole SampleContact comes back in entry 0, including the all-ones userId.
    EXPECT_EQ(dd.lineSegments[0].userId, 4294967295u);
    EXPECT_EQ(dd.circles[0].userId, 8u);
    EXPECT_EQ(back.lineSegmentRecords[0].myCircleUserId[1], 101);
    const TMAP_C& tt = back.tileMapRecords[0];
    EXPECT_EQ(tt.currentNewIdsNumber, 1u);
    EXPECT_EQ(tt.currentStaticIdsNumber, 2u);
    EXPECT_EQ(tt.newEntries[0].zAngle, 45);
    EXPECT_EQ(tt.staticEntries[1].hotSpotIndex, 2);

    Core::MemoryFile again;
    back.Save(again);
    // Loading and then saving must reproduce the saved bytes exactly.
    EXPECT_EQ(again.Bytes(), file.Bytes());
}

TEST(CollisionBuffer, LoadedTileMapStaticListFitsItsBufferSize) {
    // A record with no static entry in use but room for 40: every later
    // append up to that size must land inside the list.
    TMAP_C t;
    // Twenty-five advances grow the static buffer, and the count is then put back to 0, so the
    // saved record holds a grown buffer with nothing counted.
    for (int i = 0; i < 25; ++i) t.NextStaticEntry();
    t.currentStaticIdsNumber = 0;
    ASSERT_EQ(t.buffer_StaticIds, 30u);
    Core::MemoryFile file;
    t.Save(file);
    TMAP_C back;
    back.Load(file);
    ASSERT_FALSE(file.HasFailed());
    // Load must size the static list to the saved buffer, not to the saved count of 0.
    EXPECT_GE(back.staticEntries.size(), back.buffer_StaticIds);
    TMAP_DATA_BASE e;
    // Twenty-nine appends stay below the buffer of 30, so none of them grows the list; each must
    // land inside what Load allocated.
    for (int i = 0; i < 29; ++i) {
        e.cellX = i;
        back.AddStaticEntry(e);
    }
    EXPECT_EQ(back.staticEntries[28].cellX, 28);
    EXPECT_GE(back.staticEntries.size(), back.buffer_StaticIds);
}

TEST(CollisionBuffer, DamagedCountsFailTheLoad) {
    CollisionBuffer b;
    b.NextBRECT_C();
    Core::MemoryFile good;
    b.Save(good);
    // Offsets: BRECT allocated 0, used 4, record 8..39; DGEO allocated 40,
    // used 44; ... growth step at size - 8.
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
    } cases[] = {
        {"used above allocated", 4, 6},
        {"used equal to allocated", 4, 5},
        {"negative used", 4, -1},
        {"zero allocated", 0, 0},
        {"huge allocated", 40, 0x40000000},
        {"used beyond the bytes", 44, 4},
        {"zero growth step", good.GetSize() - 8, 0},
        {"negative growth step", good.GetSize() - 8, -5},
        // Every later growth would add that many records.
        {"growth step above 32", good.GetSize() - 8, 33},
    };
    // A used count must stay below allocated, because Next grows the list as soon as they meet.
    // allocated must be positive and not huge, and the growth step must lie in 1 to 32. A used
    // count with no records behind it in the bytes also fails.
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good.Bytes();
        saved_bytes::SetInt32(bytes, c.offset, c.value);
        Core::MemoryFile file(bytes.data(), bytes.size());
        CollisionBuffer back;
        back.Load(file);
        EXPECT_TRUE(file.HasFailed()) << c.what;
        EXPECT_FALSE(back.HasCollisions()) << c.what;
        // After a failed load, the BRECT list is back to five records and the growth step to 5, as
        // in a fresh buffer.
        EXPECT_EQ(back.brectRecords.size(), 5u) << c.what;
        EXPECT_EQ(back.growthStep, 5) << c.what;
    }
}

TEST(CollisionBuffer, DamagedInnerCountsFailTheLoad) {
    // DGEO_C: base 20, buffer_LineSegments, current count, records...
    DGEO_C d;
    Core::MemoryFile good;
    d.Save(good);
    // A fresh DGEO_C saves a 20-byte base followed by five int32 counts and sizes, with no entries
    // in use.
    ASSERT_EQ(good.GetSize(), 40u);
    struct Case {
        const char* what;
        std::size_t offset;
        int32_t value;
    } cases[] = {
        {"segment count at its buffer", 24, 5}, {"segment count beyond the bytes", 24, 4},
        {"huge circle buffer", 28, 0x7FFFFFFF}, {"zero delta", 36, 0},
        {"delta above 32", 36, 4096},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = good.Bytes();
        saved_bytes::SetInt32(bytes, c.offset, c.value);
        Core::MemoryFile file(bytes.data(), bytes.size());
        DGEO_C back;
        back.Load(file);
        // As in the buffer, a count may not reach its buffer, a buffer may not be huge, the delta
        // must lie in 1 to 32, and counted entries must be present in the bytes.
        EXPECT_TRUE(file.HasFailed()) << c.what;
    }

    TMAP_C t;
    Core::MemoryFile tgood;
    t.Save(tgood);
    ASSERT_EQ(tgood.GetSize(), 40u);
    // deltaBuffer 20, new count 24, static count 28, new buffer 32, static buffer 36.
    Case tcases[] = {
        {"new count at its buffer", 24, 20},
        {"static count above its buffer", 28, 21},
        {"zero delta", 20, 0},
        {"delta above 32", 20, 33},
        {"huge new buffer", 32, -1},
        {"static entries beyond the bytes", 28, 3},
    };
    for (const Case& c : tcases) {
        std::vector<uint8_t> bytes = tgood.Bytes();
        saved_bytes::SetInt32(bytes, c.offset, c.value);
        Core::MemoryFile file(bytes.data(), bytes.size());
        TMAP_C back;
        back.Load(file);
        EXPECT_TRUE(file.HasFailed()) << c.what;
        // After a failed load, no static entry is counted.
        EXPECT_EQ(back.currentStaticIdsNumber, 0u) << c.what;
    }
}
