// Layer collision files: the text format read field by field, what a
// damaged file leaves, and the shapes a layer gets in its collision layer.
#include "Orvane_LayerCollisionFile.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Collision_Engine.h"
#include "FrameworkTestSupport.h"
#include "Lua_Arguments.h"
#include "MiniLevel.h"
#include "Orvane_Layer.h"

using namespace Orvane;

namespace {

// Writes every shape as text: "s x1 y1 x2 y2 z id" or "c x y r z id".
class Recorder : public LayerCollisionSink {
public:
    // Each call appends one line and then says whether the sink still takes shapes. With limit 1,
    // the first shape makes the size 1, and 1 < 1 is false: that is the refusal the reader must
    // obey.
    bool AddSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId) override {
        std::ostringstream out;
        // z goes through int() because a uint8_t streamed as is would print as a character, not as
        // a number.
        out << "s " << a.x << " " << a.y << " " << b.x << " " << b.y << " " << int(z) << " " << userId;
        shapes.push_back(out.str());
        return shapes.size() < limit;
    }
    bool AddCircle(const Math::Vector2D& c, float radius, uint8_t z, uint32_t userId) override {
        std::ostringstream out;
        out << "c " << c.x << " " << c.y << " " << radius << " " << int(z) << " " << userId;
        shapes.push_back(out.str());
        return shapes.size() < limit;
    }
    // Segments and circles go into one list in the order the reader delivered them, so the order
    // between the two kinds is checked too.
    std::vector<std::string> shapes;
    // The limit is high enough that no case in the field table is refused; only the refusal test
    // lowers it.
    std::size_t limit = 1000000;
};

// Each read uses a fresh Recorder with its default limit, so a comparison sees every shape
// delivered before the reader stopped. Any return value of ReadLayerCollisionText is ignored.
std::vector<std::string> Read(const std::string& text) {
    Recorder recorder;
    ReadLayerCollisionText(text, recorder);
    return recorder.shapes;
}

using Shapes = std::vector<std::string>;

// Each part has a label and a count, then comma-separated records: six fields for a segment (x1,
// y1, x2, y2, z, id) and five for a circle (x, y, r, z, id). The second segment's z of 1.9 arrives
// as 1 in kExampleShapes.
const char kExample[] = "segs 2\n0,0,100,0,0,7\n100,0,100,100,1.9,8\ncircles 1\n50,50,10,0,9\n";
const Shapes kExampleShapes = {"s 0 0 100 0 0 7", "s 100 0 100 100 1 8", "c 50 50 10 0 9"};

}  // namespace

// Each case pairs a text with the exact shapes expected. A case that stops early lists only the
// shapes read before the field that stopped it.
TEST(LayerCollisionText, ReadsFieldByField) {
    struct Case {
        const char* why;
        std::string text;
        Shapes shapes;
    };
    const Case cases[] = {
        {"the example", kExample, kExampleShapes},
        {"both counts 0", "a 0\nb 0\n", {}},
        {"negative counts mean none", "a -3\nb -1\n", {}},
        {"labels of any text",
         "Segments:%% 1\n1,2,3,4,5,6\n{circles} 1\n7,8,9,10,11\n",
         {"s 1 2 3 4 5 6", "c 7 8 9 10 11"}},
        {"records split over lines and blanks before separators",
         "segs 1\n1\n,\t2 ;\n3\r\n:4,5\n,6 circles 1 7 ,8 ,9 ,10 ,11",
         {"s 1 2 3 4 5 6", "c 7 8 9 10 11"}},
        {"several records on one line", "s 2 1,1,2,2,0,1 3,3,4,4,0,2 c 0", {"s 1 1 2 2 0 1", "s 3 3 4 4 0 2"}},
        {"CRLF reads the same", "segs 2\r\n0,0,100,0,0,7\r\n100,0,100,100,1.9,8\r\ncircles 1\r\n50,50,10,0,9\r\n",
         kExampleShapes},
        {"any separator character; signs and exponents",
         "s 1\n-1.5e1|+2.5e-1#.5x1.e2@0$4294967295\nc 0",
         {"s -15 0.25 0.5 100 0 4294967295"}},
        {"z: 255 stays, 256 wraps to 0, -1 is 255, -1.9 truncates to -1",
         "s 4\n0,0,1,1,255,1\n0,0,1,1,256,2\n0,0,1,1,-1,3\n0,0,1,1,-1.9,4\nc 0",
         {"s 0 0 1 1 255 1", "s 0 0 1 1 0 2", "s 0 0 1 1 255 3", "s 0 0 1 1 255 4"}},
        {"a z past int32 wraps modulo 2^32 instead of converting undefined",
         "s 1\n0,0,1,1,1e20,1\nc 0",
         {"s 0 0 1 1 " + std::to_string(Script::TruncateToInt32(1e20f) & 0xFF) + " 1"}},
        {"a negative radius skips its record only", "s 0\nc 2\n1,1,-1,0,1\n2,2,3,0,2\n", {"c 2 2 3 0 2"}},
        {"truncated mid-record: the earlier shapes stay",
         "segs 3\n0,0,100,0,0,7\n100,0,100,100,1.9,8\n5,5,",
         {"s 0 0 100 0 0 7", "s 100 0 100 100 1 8"}},
        {"truncated before a separator", "segs 1\n0,0,100,0,0", {}},
        {"a count larger than the records", "segs 2147483647\n0,0,1,1,0,1\n", {"s 0 0 1 1 0 1"}},
        {"a missing circle part after whole segments", "segs 1\n0,0,1,1,0,1\n", {"s 0 0 1 1 0 1"}},
        {"not a number stops", "segs 2\n0,0,1,1,0,1\nx,0,1,1,0,2\ncircles 1\n1,1,1,0,3", {"s 0 0 1 1 0 1"}},
        {"infinite and NaN values stop", "segs 2\n0,0,1,1,0,1\n0,0,inf,1,0,2\n", {"s 0 0 1 1 0 1"}},
        {"NaN stops", "s 0\nc 1\nnan,0,1,0,1\n", {}},
        {"a float beyond float range stops", "s 1\n1e39,0,1,1,0,1\n", {}},
        {"a negative user id stops", "s 2\n0,0,1,1,0,1\n0,0,1,1,0,-2\n", {"s 0 0 1 1 0 1"}},
        {"a user id past 32 bits stops", "s 1\n0,0,1,1,0,4294967296\n", {}},
        {"a count that is not a number stops", "segs many\n0,0,1,1,0,1\n", {}},
        {"an empty file", "", {}},
    };
    // All cases share one EXPECT line, so the case's why is printed with a failed comparison to
    // tell them apart.
    for (const Case& c : cases) {
        EXPECT_EQ(Read(c.text), c.shapes) << c.why;
    }
}

// Two segments and a circle are on offer, but the limit of 1 refuses the very first shape. The
// reader must then not call the sink again.
TEST(LayerCollisionText, ASinkThatRefusesStopsTheReading) {
    Recorder recorder;
    recorder.limit = 1;
    ReadLayerCollisionText(kExample, recorder);
    EXPECT_EQ(recorder.shapes, Shapes{"s 0 0 100 0 0 7"}) << "neither the second segment nor the circle";
}

using LayerCollisionFileTest = ft::FrameworkTest;

TEST_F(LayerCollisionFileTest, ShapesEnterTheLayersCollisionLayerInFileOrder) {
    Core::Ref<Layer> layer = new Layer(0.0f);
    // A layer made with a z order has its own collision layer in the engine, reached by the index
    // it reports. Shapes read from a file are checked there, not on the layer.
    Collision2D::CollisionLayer* shapes = Collision().GetLayer(layer->GetCollisionLayerIndex());
    ASSERT_NE(shapes, nullptr);
    const std::string path = services_->directory + "\\example.txt";
    // The file is written through a forward slash and read through a backslash; the counts below
    // expect both spellings to reach the same file.
    std::ofstream(services_->directory + "/example.txt", std::ios::binary) << kExample;

    layer->ReadInformation_StaticCollision(services_->directory + "\\missing.txt");
    EXPECT_EQ(shapes->GetLineSegmentsNumber(), 1) << "a missing file adds nothing (counts are one past the last slot)";

    layer->ReadInformation_StaticCollision(path);
    // The empty table's count of 1 plus the example's two segments makes 3, and 1 plus its one
    // circle makes 2.
    ASSERT_EQ(shapes->GetLineSegmentsNumber(), 3);
    ASSERT_EQ(shapes->GetCirclesNumber(), 2);
    // Slot 1 holds the file's first segment, so slot 2 is the second one: (100,0) to (100,100), z
    // 1.9, id 8.
    const Collision2D::StaticCollisionLineSegment* second = shapes->GetStaticLineSegment(2);
    EXPECT_EQ(second->geometry->pointB, Math::Vector2D(100, 100));
    // The z of 1.9 is truncated to 1, as in the text reader's cases.
    EXPECT_EQ(second->GetZ(), 1);
    EXPECT_EQ(second->GetShapeUserId(), 8);
    EXPECT_EQ(shapes->GetStaticCircle(1)->GetShapeUserId(), 9);
    EXPECT_EQ(shapes->GetStaticCircle(1)->geometry->radius, 10.0f);

    layer->ReadInformation_StaticCollision(path);
    EXPECT_EQ(shapes->GetLineSegmentsNumber(), 5) << "reading twice adds every shape twice";
    EXPECT_EQ(shapes->GetCirclesNumber(), 3);

    layer->ReleaseAll();
    EXPECT_EQ(shapes->GetLineSegmentsNumber(), 1) << "released, the layer clears its static shapes";

    Core::Ref<Layer> registryMade = new Layer();
    // A Layer made without arguments reports no collision layer, and AddStaticCircle answers 0 for
    // the shape it could not add.
    EXPECT_EQ(registryMade->AddStaticCircle({0, 0}, 1, 0, 1), 0u) << "a layer without a collision layer has none";
}

TEST_F(LayerCollisionFileTest, ShapesBeyondTheLayersTablesAreNotLeakedAndStopTheReading) {
    // 3,100 segments, then a circle: a collision layer holds 2,999 segments.
    std::ostringstream text;
    // The count announces all 3,100 records and all of them follow, so any stop comes from the
    // refusal and not from the text.
    text << "segs 3100\n";
    // Record i runs from (i,0) to (i,10) at z 0 with user id i, so slot k of the table holds id k
    // - 1.
    for (int i = 0; i < 3100; ++i) text << i << ",0," << i << ",10,0," << i << "\n";
    text << "circles 1\n0,0,5,0,1\n";
    std::ofstream(services_->directory + "/many.txt", std::ios::binary) << text.str();

    Core::Ref<Layer> layer = new Layer(0.0f);
    layer->ReadInformation_StaticCollision(services_->directory + "\\many.txt");
    const Collision2D::CollisionLayer* shapes = Collision().GetLayer(layer->GetCollisionLayerIndex());
    // Subtracting 1 turns the slot count into the number of shapes: 2,999 segments filled every
    // slot.
    EXPECT_EQ(shapes->GetLineSegmentsNumber() - 1, 2999);
    // The last slot, 2999, holds the segment written with i = 2998.
    EXPECT_EQ(shapes->GetStaticLineSegment(2999)->GetShapeUserId(), 2998);
    EXPECT_EQ(shapes->GetCirclesNumber() - 1, 0) << "the refused segment stopped the reading";
    // The refused segment was deleted: LeakSanitizer checks at exit.
}

TEST_F(LayerCollisionFileTest, TheRoomOfTheMiniLevel) {
    Core::Ref<Layer> layer = new Layer(0.0f);
    // WriteRoomFile returns the path of the room file it writes into the test directory, and the
    // layer reads it like any other collision file.
    layer->ReadInformation_StaticCollision(ml::WriteRoomFile(services_->directory, 3, 4, 2));
    const Collision2D::CollisionLayer* shapes = Collision().GetLayer(layer->GetCollisionLayerIndex());
    // Six segments and two circles, each count reduced by the empty table's value of 1.
    EXPECT_EQ(shapes->GetLineSegmentsNumber() - 1, 6);
    EXPECT_EQ(shapes->GetCirclesNumber() - 1, 2);
    // Slot 2 holds the room's second segment, whose user id the mini level calls kRightWall.
    EXPECT_EQ(shapes->GetStaticLineSegment(2)->GetShapeUserId(), int32_t(ml::kRightWall));
    EXPECT_EQ(shapes->GetStaticLineSegment(5)->GetZ(), 1) << "extra segments stand at z 1.5";
}
