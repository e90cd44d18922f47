// The game's collision actors: every actor's saved form against golden
// counts and digests, literal values of chosen frames in every flip variant,
// properties of all frames, and the builder's clean-up when it fails.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Ambleroot_CollisionActors.h"
#include "CollisionActorList.h"
#include "CollisionScene.h"
#include "Core_File.h"
#include "GenTable.h"

using namespace Collision2D;
using Ambleroot::CollisionActorTable;
using Ambleroot::kCollisionActorCount;
using Math::Vector2D;

namespace {

// All 116 actors, built once per test into a list that owns them.
struct BuiltActors {
    // Zero-initialised, so any entry the builder never reaches stays null.
    CollisionActorTable table{};
    TestSupport::CollisionActorList list;
    // The builder passes each actor it makes to Adopt with the list as context; the list owns the
    // actors, and the table keeps pointers to the same objects.
    BuiltActors() { Ambleroot::BuildCollisionActors(table, &TestSupport::CollisionActorList::Adopt, &list); }
};

// The saved form of one actor, as bytes from an in-memory file; the golden test counts these bytes
// and digests them.
std::vector<uint8_t> SavedBytes(const CollisionActor& actor) {
    Core::MemoryFile file;
    actor.Save(file);
    return file.Bytes();
}

// ---------------------------------------------------------------- golden

// One line of collision_actors_golden.tsv: counts, then the saved form's
// size and FNV-1a 64 digest.
struct Golden {
    std::string name;  // actor index or "all"
    // The seven values in kGoldenFields order, the digest last, as read by ReadGolden.
    std::vector<uint64_t> counts;
};

// The columns after "index", the digest last (in hexadecimal).
const char* const kGoldenFields[] = {"animations", "frames",      "segments", "circles",
                                     "hot_spots",  "saved_bytes", "fnv1a64"};
// Seven columns; the last index, 6, is the hexadecimal digest.
constexpr std::size_t kGoldenFieldCount = std::size(kGoldenFields);

std::vector<Golden> ReadGolden() {
    // The header is passed in full, and each cell is looked up by its column name.
    const gen::Table table(AMBLE_COLLISION_GOLDEN,
                           "index\tanimations\tframes\tsegments\tcircles\thot_spots\tsaved_bytes\tfnv1a64");
    std::vector<Golden> rows;
    for (const gen::Row& cells : table.Rows()) {
        Golden row{std::string(table.Cell(cells, "index")), {}};
        for (std::size_t i = 0; i < kGoldenFieldCount; ++i) {
            // Only the last column, fnv1a64, is read in base 16; every count is decimal. A cell
            // that is not a number makes stoull throw, which fails the test.
            const int base = i + 1 == kGoldenFieldCount ? 16 : 10;
            row.counts.push_back(std::stoull(std::string(table.Cell(cells, kGoldenFields[i])), nullptr, base));
        }
        rows.push_back(row);
    }
    return rows;
}

// Sums the shape counts of one or more actors and appends their saved forms end to end. The "all"
// row's digest is therefore the digest of every actor's saved bytes concatenated in table order,
// not a combination of the per-actor digests.
struct Measured {
    uint64_t animations = 0, frames = 0, segments = 0, circles = 0, hotSpots = 0;
    std::vector<uint8_t> bytes;

    void Add(const CollisionActor& actor) {
        animations += actor.animations.size();
        for (const CollisionAnimation* a : actor.animations) {
            frames += a->frames.size();
            for (const CollisionFrame* f : a->frames) {
                segments += f->lineSegments.size();
                circles += f->circles.size();
                hotSpots += f->hotSpots.size();
            }
        }
        std::vector<uint8_t> saved = SavedBytes(actor);
        bytes.insert(bytes.end(), saved.begin(), saved.end());
    }
    // Same order as kGoldenFields. saved_bytes is the length of the concatenation, and the digest
    // runs over those bytes alone.
    std::vector<uint64_t> Counts() const {
        collision_scene::ResultHash digest;
        digest.Add(bytes.data(), bytes.size());
        return {animations, frames, segments, circles, hotSpots, bytes.size(), digest.value};
    }
};

// Reports only the first field that differs and then returns, so each actor adds at most one
// failure. Counts print in decimal; the digest prints as 16 zero-padded hex digits on both sides.
void ExpectGolden(const Golden& golden, const Measured& measured) {
    std::vector<uint64_t> counts = measured.Counts();
    for (std::size_t i = 0; i < kGoldenFieldCount; ++i) {
        if (counts[i] == golden.counts[i]) continue;
        std::ostringstream values;
        // setw affects only the next value written, so it is set again before the golden value;
        // hex and the fill character stay in effect.
        if (i + 1 == kGoldenFieldCount) values << std::hex << std::setfill('0') << std::setw(16);
        values << counts[i] << ", golden ";
        if (i + 1 == kGoldenFieldCount) values << std::setw(16);
        values << golden.counts[i];
        ADD_FAILURE() << "actor " << golden.name << ": " << kGoldenFields[i] << " " << values.str();
        return;
    }
}

// The golden lines were derived from the tables by a separate parser, with
// the saved form written independently. The digests pin every value, order,
// code and flip variant bit for bit: the engine mirrors by negation, so a
// mirrored 0 is saved as -0.0, and mirroring by subtraction from 0 would
// change the digests without changing any value.
TEST(CollisionActors, EverySavedActorMatchesItsGoldenCountsAndDigest) {
    std::vector<Golden> golden = ReadGolden();
    // One golden row per actor plus the closing "all" row; asserting the size first keeps
    // golden[i] and golden.back() in range below.
    ASSERT_EQ(golden.size(), kCollisionActorCount + 1u) << "golden file " << AMBLE_COLLISION_GOLDEN;
    BuiltActors built;
    ASSERT_EQ(built.list.actors.size(), std::size_t(kCollisionActorCount));

    Measured all;
    for (int i = 0; i < kCollisionActorCount; ++i) {
        // Golden rows must come in actor order, numbered from 0.
        ASSERT_EQ(golden[i].name, std::to_string(i));
        // Checks that the sink got the actors in the same order as the table, which the failure
        // test below relies on when it counts adopted actors.
        EXPECT_EQ(built.list.actors[i], built.table[i]) << "the sink receives actor " << i << " as its " << i << "th";
        Measured one;
        one.Add(*built.table[i]);
        ExpectGolden(golden[i], one);
        // Accumulated in table order so it matches the concatenation behind the "all" row.
        all.Add(*built.table[i]);
    }
    ASSERT_EQ(golden.back().name, "all");
    ExpectGolden(golden.back(), all);
}

// ---------------------------------------------------------------- literal examples

std::string Number(float v) {
    // %g gives up to six significant digits, so 1524 prints as "1524" and 0.5 as "0.5".
    char text[32];
    std::snprintf(text, sizeof text, "%g", v + 0.0f);  // + 0: a mirrored 0 (-0.0) reads as 0
    return text;
}

std::string Point(const Vector2D& p) { return "(" + Number(p.x) + " " + Number(p.y) + ")"; }

// A frame in one flip variant: its rectangle, then its segments, circles and
// hot spots, one per line, in the order they were added.
std::string Describe(const CollisionFrame& frame, int variant) {
    // The rectangle of the requested flip variant, printed top, left, right, bottom; "rect 16 -16
    // 16 -16" is a 32 by 32 square centred on the origin, since y grows upward.
    const VyxRect& r = frame.BoundingRectangle(variant);
    std::string text = "rect " + Number(r.top) + " " + Number(r.left) + " " + Number(r.right) + " " + Number(r.bottom);
    for (const DynamicCollisionLineSegment* s : frame.lineSegments)
        text += "\nseg " + Point(s->Variant(variant)->pointA) + ">" + Point(s->Variant(variant)->pointB) + " code " +
                std::to_string(s->userId);
    for (const DynamicCollisionCircle* c : frame.circles)
        text += "\ncircle " + Point(c->Variant(variant)->center) + " r" + Number(c->Variant(variant)->radius) +
                " code " + std::to_string(c->userId);
    // Hot spots have no code, so only their point is printed.
    for (const DynamicCollisionHotSpot* h : frame.hotSpots) text += "\nhot " + Point(*h->Variant(variant));
    return text;
}

// An actor's animations: the sprite animation each serves and its frame count.
std::string DescribeAnimations(int index, const CollisionActor& actor) {
    const Ambleroot::CollisionActorData& data = Ambleroot::GetCollisionActorData(index);
    std::string text;
    // Compared before indexing so that a count mismatch gives a readable failure and never reads
    // past actor.animations.
    if (static_cast<std::size_t>(data.animationCount) != actor.animations.size()) return "animation counts differ";
    for (int a = 0; a < data.animationCount; ++a)
        text += (a ? "\n" : "") + std::string(data.animations[a].name) + " " +
                std::to_string(actor.animations[a]->frames.size());
    return text;
}

// Negative so these markers cannot be taken for a real animation or frame index.
constexpr int kEvery = -1;       // every animation, or every frame of the animation
constexpr int kAnimations = -2;  // the row describes the actor's animations

struct Example {
    int actor, animation, frame, variant;
    const char* expected;
    const char* why;
};

// Each row gives actor, animation, frame, variant, the expected text and a reason shown on
// failure. With kAnimations only the animation list is compared, and frame and variant are unused.
// With kEvery the expected text must hold for every animation or frame in range: the row {83,
// kEvery, kEvery} requires all twelve frames of the shooter to read the same.
const Example kExamples[] = {
    {66, kAnimations, 0, kNoFlip, "gob_idle_down 4\ngob_idle_alone 1\ngob_idle_right 4\ngob_idle_left 4\ngob_idle_up 4",
     "a character: four directional animations around its single-frame one"},
    {66, 1, 0, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r16 code 50", "the only shape of a character"},
    {66, 0, kEvery, kNoFlip, "rect 16 -16 16 -16", "directional frames: rectangles only"},
    {66, 2, kEvery, kNoFlip, "rect 16 -16 16 -16", ""},
    {66, 3, kEvery, kNoFlip, "rect 16 -16 16 -16", ""},
    {66, 4, kEvery, kHVFlip, "rect 16 -16 16 -16", "empty frames still carry the flipped rectangles"},
    {47, kAnimations, 0, kNoFlip, "env_checkpoint_inactive 1\nenv_checkpoint_active 6", ""},
    {47, 0, 0, kNoFlip, "rect 48 -16 16 -48\ncircle (0 0) r12 code 51", "an inactive checkpoint reports 51"},
    {47, 1, kEvery, kNoFlip, "rect 48 -16 16 -48", "an active one no longer does"},
    {51, kAnimations, 0, kNoFlip, "env_trap_active 1\nenv_trap_rustling 2\nenv_trap_open 2", ""},
    {51, 0, 0, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r7 code 7", "\"animation 0\" of a trap"},
    {51, 1, kEvery, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r7 code 7", "\"animation 1 (all frames)\""},
    {51, 2, 0, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r7 code 105", "an opening trap is a hole"},
    {51, 2, 1, kNoFlip, "rect 16 -16 16 -16", "an open trap has no shape"},
    {102, 0, 0, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r7 code 7", "the inner trap, as 51"},
    {102, 1, kEvery, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r7 code 7", ""},
    {102, 2, 0, kNoFlip, "rect 16 -16 16 -16\ncircle (0 0) r7 code 105", ""},
    {102, 2, 1, kNoFlip, "rect 16 -16 16 -16", ""},
    {83, kAnimations, 0, kNoFlip, "spr_shooter_down 3\nspr_shooter_up 3\nspr_shooter_left 3\nspr_shooter_right 3", ""},
    {83, kEvery, kEvery, kNoFlip,
     "rect 16 -16 16 -16\n"
     "seg (14 -14)>(-14 -14) code 101\n"
     "seg (-14 14)>(14 14) code 102\n"
     "seg (-14 -14)>(-14 14) code 103\n"
     "seg (14 14)>(14 -14) code 104",
     "\"all frames\" of four animations; edges in the order bottom, top, left, right"},
    {103, 0, 0, kNoFlip, "rect 13 0 64 -3\nseg (64 -3)>(0 -3) code 101\nseg (0 13)>(64 13) code 102",
     "an asymmetric rectangle"},
    {103, 0, 0, kHFlip, "rect 13 -64 0 -3\nseg (0 -3)>(-64 -3) code 101\nseg (-64 13)>(0 13) code 102",
     "x: left and right exchange and negate; segments run from the image of their second point"},
    {103, 0, 0, kVFlip, "rect 3 0 64 -13\nseg (0 3)>(64 3) code 101\nseg (64 -13)>(0 -13) code 102",
     "y: top and bottom exchange and negate"},
    {103, 0, 0, kHVFlip, "rect 3 -64 0 -13\nseg (0 3)>(-64 3) code 101\nseg (-64 -13)>(0 -13) code 102", "both"},
    {100, 0, 0, kNoFlip,
     "rect 88 -96 96 -88\n"
     "seg (-88 80)>(88 80) code 105\n"
     "seg (-88 -80)>(-88 80) code 105\n"
     "seg (88 80)>(88 -80) code 105\n"
     "seg (88 -80)>(-88 -80) code 105",
     "a box: top, left, right, bottom, clockwise"},
    {100, 0, 0, kHVFlip,
     "rect 88 -96 96 -88\n"
     "seg (-88 -80)>(88 -80) code 105\n"
     "seg (88 -80)>(88 80) code 105\n"
     "seg (-88 80)>(-88 -80) code 105\n"
     "seg (88 80)>(-88 80) code 105",
     "mirrored in both axes: the right edge (88 80)>(88 -80) becomes (-88 80)>(-88 -80)"},
    {100, 0, 0, kHFlip,
     "rect 88 -96 96 -88\n"
     "seg (-88 80)>(88 80) code 105\n"
     "seg (88 80)>(88 -80) code 105\n"
     "seg (-88 -80)>(-88 80) code 105\n"
     "seg (88 -80)>(-88 -80) code 105",
     "mirrored in x: the right edge becomes (-88 -80)>(-88 80)"},
    {100, 0, 0, kVFlip,
     "rect 88 -96 96 -88\n"
     "seg (88 -80)>(-88 -80) code 105\n"
     "seg (-88 -80)>(-88 80) code 105\n"
     "seg (88 80)>(88 -80) code 105\n"
     "seg (-88 80)>(88 80) code 105",
     "mirrored in y: the right edge stays (88 80)>(88 -80)"},
    {62, 0, 0, kNoFlip, "rect 8 -16 16 -8\ncircle (-8 0) r7 code 6", "the coin, centred left of its position"},
    {62, 0, 0, kHFlip, "rect 8 -16 16 -8\ncircle (8 0) r7 code 6", "mirrored in x"},
    {109, 0, 0, kNoFlip,
     "rect 32 -32 32 -32\n"
     "seg (-32 32)>(32 32) code 2\n"
     "seg (-32 -32)>(-32 32) code 2\n"
     "seg (32 32)>(32 -32) code 2\n"
     "seg (32 -32)>(-30 -32) code 2",
     "the button's bottom edge stops two units short of its corner"},
    {0, 0, 0, kNoFlip, "rect 222 -762 762 -222", "the widest rectangle, 1524 by 444"},
    {53, 0, 0, kNoFlip,
     "rect 24 -24 24 -24\n"
     "seg (-16 16)>(16 16) code 91\n"
     "seg (-16 -16)>(-16 16) code 94\n"
     "seg (16 16)>(16 -16) code 93\n"
     "seg (16 -16)>(-16 -16) code 92\n"
     "hot (-8 8)\nhot (8 8)\nhot (-8 -8)\nhot (8 -8)\nhot (0 0)",
     "col_lone: box codes t/l/r/b and hot spots in the order the game reads them"},
    {91, 0, 0, kNoFlip, "rect 7 -32 32 -1\nseg (-32 7)>(32 7) code 102\nseg (32 -1)>(-32 -1) code 101",
     "rectangles by frame: \"frame 0\""},
    {95, 0, 0, kNoFlip, "rect 22 -67 67 -22", "\"frame 0\" of a message"},
    {95, 0, 3, kNoFlip, "rect 22 -67 67 -23", "the end of \"frames 1-3\""},
    {105, kAnimations, 0, kNoFlip, "spr_doubleDoor_Hor_big 3", ""},
    {105, 0, 2, kNoFlip,
     "rect 64 -64 64 -64\n"
     "seg (-64 63)>(-48 63) code 102\n"
     "seg (-64 -3)>(-64 63) code 103\n"
     "seg (-48 63)>(-48 -3) code 104\n"
     "seg (-48 -3)>(-64 -3) code 101\n"
     "seg (48 63)>(64 63) code 102\n"
     "seg (48 -3)>(48 63) code 103\n"
     "seg (64 63)>(64 -3) code 104\n"
     "seg (64 -3)>(48 -3) code 101",
     "the open big door: the first leaf's left edge runs up, facing outward like every left edge"},
};

TEST(CollisionActors, ChosenFramesHoldTheirLiteralValues) {
    BuiltActors built;
    for (const Example& e : kExamples) {
        // Every failure inside this iteration carries the actor and the row's reason.
        SCOPED_TRACE("actor " + std::to_string(e.actor) + ": " + e.why);
        const CollisionActor& actor = *built.table[e.actor];
        if (e.animation == kAnimations) {
            EXPECT_EQ(DescribeAnimations(e.actor, actor), e.expected);
            continue;
        }
        // kEvery expands to the full range, and any other value checks that one index. An
        // animation with no frames gives lastFrame -1, so its loop runs zero times.
        int firstAnimation = e.animation == kEvery ? 0 : e.animation;
        int lastAnimation = e.animation == kEvery ? static_cast<int>(actor.animations.size()) - 1 : e.animation;
        for (int a = firstAnimation; a <= lastAnimation; ++a) {
            const CollisionAnimation* animation = actor.GetAnimation(a);
            // ASSERT ends the whole test here, because the frames loop below dereferences the
            // animation.
            ASSERT_NE(animation, nullptr) << "animation " << a;
            int firstFrame = e.frame == kEvery ? 0 : e.frame;
            int lastFrame = e.frame == kEvery ? static_cast<int>(animation->frames.size()) - 1 : e.frame;
            for (int f = firstFrame; f <= lastFrame; ++f) {
                const CollisionFrame* frame = animation->GetFrame(f);
                ASSERT_NE(frame, nullptr) << "animation " << a << " frame " << f;
                // The whole text is compared at once, so the order of shapes matters as well as
                // their values; a mirrored -0.0 still prints as 0.
                EXPECT_EQ(Describe(*frame, e.variant), e.expected)
                    << "animation " << a << " frame " << f << " variant " << e.variant;
            }
        }
    }
}

// ---------------------------------------------------------------- properties

// The flipped variants of a point, by the engine's mirror rule.
Vector2D Flip(const Vector2D& p, int variant) {
    // The engine mirrors by negation, so a 0 coordinate becomes -0.0. EXPECT_EQ treats -0.0 and 0
    // as equal, so only the golden digests tell the two apart.
    switch (variant) {
        case kHVFlip: return {-p.x, -p.y};
        case kHFlip: return {-p.x, p.y};
        case kVFlip: return {p.x, -p.y};
        default: return p;
    }
}

bool Finite(const Vector2D& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// True when the point lies at least margin inside every edge; with a circle's radius as margin the
// whole circle must fit. The coin {62}: centre (-8 0), r7, rect left -16: -8 - 7 = -15 >= -16
// holds. Touching an edge passes.
bool Inside(const VyxRect& r, const Vector2D& p, float margin = 0.0f) {
    return p.x - margin >= r.left && p.x + margin <= r.right && p.y - margin >= r.bottom && p.y + margin <= r.top;
}

// The direction each wall code runs in the unflipped frame, so that its left
// normal faces out of the wall: the engine's segment tests are one-sided.
bool RunsOutwardFacing(int32_t code, const Vector2D& a, const Vector2D& b) {
    // Example from actor 83: seg (14 -14)>(-14 -14) code 101 gives dy 0 and dx -28, a bottom edge
    // running right to left, as required.
    float dx = b.x - a.x, dy = b.y - a.y;
    switch (code) {
        case 102:
        case 91: return dy == 0 && dx > 0;  // top edges
        case 101:
        case 92: return dy == 0 && dx < 0;  // bottom edges
        case 103:
        case 94: return dx == 0 && dy > 0;  // left edges
        case 104:
        case 93: return dx == 0 && dy < 0;  // right edges
        // Any other code passes without a direction check.
        default: return true;
    }
}

// 105 is in both sets: the box walls of actor 100 and the opening trap's circle both use it.
const std::set<int32_t> kSegmentCodes = {0, 2, 4, 91, 92, 93, 94, 101, 102, 103, 104, 105};
const std::set<int32_t> kCircleCodes = {3, 6, 7, 50, 51, 75, 105};

void CheckFrame(const CollisionFrame& frame) {
    // Only the unflipped rectangle is checked for size; the three flipped ones must follow from it
    // exactly.
    const VyxRect& r = frame.boundingRectangleNoFlip;
    EXPECT_TRUE(std::isfinite(r.top) && std::isfinite(r.left) && std::isfinite(r.right) && std::isfinite(r.bottom));
    // Top above bottom and left before right, so no rectangle is empty or inverted.
    EXPECT_GT(r.top, r.bottom);
    EXPECT_LT(r.left, r.right);
    // VyxRect takes top, left, right, bottom. For actor 103, unflipped 13 0 64 -3 gives H flip 13
    // -64 0 -3: top and bottom stay, while left and right exchange and negate.
    EXPECT_EQ(frame.boundingRectangleHVFlip, VyxRect(-r.bottom, -r.right, -r.left, -r.top));
    EXPECT_EQ(frame.boundingRectangleHFlip, VyxRect(r.top, -r.right, -r.left, r.bottom));
    EXPECT_EQ(frame.boundingRectangleVFlip, VyxRect(-r.bottom, r.left, r.right, -r.top));

    for (const DynamicCollisionLineSegment* s : frame.lineSegments) {
        const Vector2D a = s->lineSegmentNoFlip->pointA, b = s->lineSegmentNoFlip->pointB;
        SCOPED_TRACE("segment (" + Number(a.x) + " " + Number(a.y) + ")>(" + Number(b.x) + " " + Number(b.y) +
                     ") code " + std::to_string(s->userId));
        EXPECT_TRUE(Finite(a) && Finite(b));
        // A zero-length segment would have no direction for RunsOutwardFacing.
        EXPECT_FALSE(a == b) << "zero length";
        EXPECT_TRUE(Inside(r, a) && Inside(r, b)) << "outside the frame";
        EXPECT_TRUE(kSegmentCodes.count(s->userId)) << "unknown code";
        EXPECT_TRUE(RunsOutwardFacing(s->userId, a, b)) << "runs against its wall's direction";
        // Each variant from kHVFlip up to kFlipVariantCount is compared with the point rule of
        // Flip.
        for (int v = kHVFlip; v < kFlipVariantCount; ++v) {
            // A mirrored segment runs from the image of its second point.
            EXPECT_EQ(s->Variant(v)->pointA, Flip(b, v)) << "variant " << v;
            EXPECT_EQ(s->Variant(v)->pointB, Flip(a, v)) << "variant " << v;
        }
    }
    for (const DynamicCollisionCircle* c : frame.circles) {
        const Math::Circle2D& circle = *c->circleNoFlip;
        SCOPED_TRACE("circle " + Point(circle.center) + " code " + std::to_string(c->userId));
        EXPECT_TRUE(Finite(circle.center) && std::isfinite(circle.radius));
        // A radius of zero or less fails, along with a non-finite one above.
        EXPECT_GT(circle.radius, 0.0f);
        EXPECT_TRUE(Inside(r, circle.center, circle.radius)) << "outside the frame";
        EXPECT_TRUE(kCircleCodes.count(c->userId)) << "unknown code";
        for (int v = kHVFlip; v < kFlipVariantCount; ++v) {
            EXPECT_EQ(c->Variant(v)->center, Flip(circle.center, v)) << "variant " << v;
            // Mirroring moves only the centre; the radius is the same in every variant.
            EXPECT_EQ(c->Variant(v)->radius, circle.radius) << "variant " << v;
        }
    }
    for (const DynamicCollisionHotSpot* h : frame.hotSpots) {
        const Vector2D p = *h->hotSpotNoFlip;
        SCOPED_TRACE("hot spot " + Point(p));
        EXPECT_TRUE(Finite(p));
        EXPECT_TRUE(Inside(r, p)) << "outside the frame";
        for (int v = kHVFlip; v < kFlipVariantCount; ++v) EXPECT_EQ(*h->Variant(v), Flip(p, v)) << "variant " << v;
    }
}

// Every frame of every actor: mirrored variants everywhere (each rectangle
// and shape was added with the mirror flag), finite values, nothing
// zero-sized, every shape inside its frame, known codes, and wall edges
// running so that their left normals face outward.
TEST(CollisionActors, EveryFrameIsMirroredBoundedAndFacesOutward) {
    BuiltActors built;
    int frames = 0;
    for (int i = 0; i < kCollisionActorCount; ++i) {
        const Ambleroot::CollisionActorData& data = Ambleroot::GetCollisionActorData(i);
        const CollisionActor& actor = *built.table[i];
        // ASSERT because the loops below index the built actor with the data table's counts.
        ASSERT_EQ(actor.animations.size(), static_cast<std::size_t>(data.animationCount)) << "actor " << i;
        for (int a = 0; a < data.animationCount; ++a) {
            ASSERT_EQ(actor.animations[a]->frames.size(), static_cast<std::size_t>(data.animations[a].frameCount));
            for (std::size_t f = 0; f < actor.animations[a]->frames.size(); ++f, ++frames) {
                SCOPED_TRACE("actor " + std::to_string(i) + " animation " + std::to_string(a) + " frame " +
                             std::to_string(f));
                CheckFrame(*actor.animations[a]->frames[f]);
            }
        }
    }
    // The total number of frames across all actors, tallied by the loop's second increment.
    EXPECT_EQ(frames, 317);
}

// ---------------------------------------------------------------- failure

// A sink that refuses one actor, as when the game's asset list cannot grow.
struct RefusingSink {
    // Both the index of the actor to refuse and the number of actors accepted before it.
    int refuse;
    TestSupport::CollisionActorList list;
    static void Adopt(CollisionActor* actor, void* context) {
        auto* sink = static_cast<RefusingSink*>(context);
        // Throws once the list already holds refuse actors, so actor number refuse is the one
        // refused, given the in-order delivery the golden test checks. The refused actor is not
        // adopted, and the list never owns it.
        if (static_cast<int>(sink->list.actors.size()) == sink->refuse) throw Core::BadAllocation();
        TestSupport::CollisionActorList::Adopt(actor, &sink->list);
    }
};

// A failed build frees what it made of the failing actor (LeakSanitizer
// reports anything left) and clears its table entry; the actors before it
// stay with the sink, and the ones after it are not built.
TEST(CollisionActors, AFailedBuildFreesTheActorInFlightAndClearsItsEntry) {
    const struct {
        int refuse;
        const char* why;
    } cases[] = {
        {0, "the first actor"},
        {53, "an actor with segments and hot spots"},
        {66, "an actor of five animations"},
        {kCollisionActorCount - 1, "the last actor"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        // A fresh sink and table per case, so actors adopted in one case do not carry over to the
        // next.
        RefusingSink sink{c.refuse, {}};
        CollisionActorTable table{};
        // The allocation failure must reach the caller; EXPECT keeps the checks below running if
        // it does not.
        EXPECT_THROW(Ambleroot::BuildCollisionActors(table, &RefusingSink::Adopt, &sink), Core::BadAllocation);
        // Exactly the actors before the refused one were adopted; refusing actor 0 leaves the list
        // empty.
        ASSERT_EQ(sink.list.actors.size(), static_cast<std::size_t>(c.refuse));
        for (int i = 0; i < c.refuse; ++i) EXPECT_EQ(table[i], sink.list.actors[i]) << i;
        // From the refused actor on, every entry is null: the failing actor's entry was cleared
        // and later ones were never built.
        for (int i = c.refuse; i < kCollisionActorCount; ++i) EXPECT_EQ(table[i], nullptr) << i;
    }
}

}  // namespace
