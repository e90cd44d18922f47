#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Math_Vector2D.h"
#include "Scratch.h"

namespace {

// A serialisable node: an int and a reference to another node.
class TestNode : public Core::Object {
public:
    int32_t value = 0;
    TestNode* other = nullptr;

    const char* GetClassName() const override { return "TestNode"; }
    void Save(Core::File& f) override {
        f.WriteInt32(value);
        f.WriteObject(other);
    }
    void Load(Core::File& f) override {
        value = f.ReadInt32();
        other = static_cast<TestNode*>(f.ReadObject());
    }
};
CORE_REGISTER_CLASS("TestNode", []() { return new TestNode(); })

std::vector<uint8_t> Bytes(std::initializer_list<int> list) {
    std::vector<uint8_t> v;
    for (int b : list) v.push_back(static_cast<uint8_t>(b));
    return v;
}

void Append(std::vector<uint8_t>& v, const std::vector<uint8_t>& more) { v.insert(v.end(), more.begin(), more.end()); }

// Object reference header: present, name "TestNode", id.
std::vector<uint8_t> Header(int id) {
    std::vector<uint8_t> v = Bytes({1, 8, 0, 0, 0});
    for (char c : std::string("TestNode")) v.push_back(static_cast<uint8_t>(c));
    Append(v, Bytes({id, 0, 0, 0}));
    return v;
}

}  // namespace

TEST(ObjectStream, GoldenBytesForNullSharedAndNestedObjects) {
    Core::Ref<TestNode> a = new TestNode();
    Core::Ref<TestNode> b = new TestNode();
    a->value = 7;
    b->value = -1;
    b->other = a.Get();

    Core::MemoryFile f;
    f.WriteObject(nullptr);
    f.WriteObject(a.Get());
    f.WriteObject(a.Get());
    f.WriteObject(b.Get());

    std::vector<uint8_t> expected = Bytes({0});
    Append(expected, Header(1));
    Append(expected, Bytes({7, 0, 0, 0, 0}));  // a.value, a.other = null
    Append(expected, Header(1));
    Append(expected, Header(2));
    Append(expected, Bytes({0xff, 0xff, 0xff, 0xff}));
    Append(expected, Header(1));  // b.other = a, by reference
    EXPECT_EQ(f.Bytes(), expected);

    Core::MemoryFile in(f.GetData(), f.GetSize());
    EXPECT_EQ(in.ReadObject(), nullptr);
    Core::Ref<TestNode> ra = static_cast<TestNode*>(in.ReadObject());
    Core::Object* again = in.ReadObject();
    Core::Ref<TestNode> rb = static_cast<TestNode*>(in.ReadObject());
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(again, ra.Get());
    EXPECT_EQ(ra->value, 7);
    EXPECT_EQ(rb->value, -1);
    EXPECT_EQ(rb->other, ra.Get());
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_FALSE(in.HasFailed());
}

TEST(ObjectStream, CyclesReadBackAsCycles) {
    Core::Ref<TestNode> a = new TestNode();
    Core::Ref<TestNode> b = new TestNode();
    a->other = b.Get();
    b->other = a.Get();
    Core::MemoryFile f;
    f.WriteObject(a.Get());
    EXPECT_EQ(f.ObjectCount(), 2u);

    Core::MemoryFile in(f.GetData(), f.GetSize());
    Core::Ref<TestNode> ra = static_cast<TestNode*>(in.ReadObject());
    ASSERT_TRUE(ra && ra->other);
    Core::Ref<TestNode> rb = ra->other;
    EXPECT_NE(ra.Get(), rb.Get());
    EXPECT_EQ(rb->other, ra.Get());
    EXPECT_EQ(in.ObjectCount(), 2u);
}

TEST(ObjectStream, UnknownClassAndMismatchedIdGiveNull) {
    Core::MemoryFile f;
    f.WriteUInt8(1);
    Core::WriteString(f, "NoSuchClass");
    f.WriteInt32(1);
    EXPECT_FALSE(Core::ClassRegistry::IsRegistered("NoSuchClass"));

    Core::MemoryFile in(f.GetData(), f.GetSize());
    EXPECT_EQ(in.ReadObject(), nullptr);
    EXPECT_FALSE(Core::ClassRegistry::IsRegistered("NoSuchClass"));  // lookups never insert

    // id 1 first as TestNode, then again under another class name
    Core::MemoryFile g;
    g.WriteUInt8(1);
    Core::WriteString(g, "TestNode");
    g.WriteInt32(1);
    g.WriteInt32(3);
    g.WriteUInt8(0);
    g.WriteUInt8(1);
    Core::WriteString(g, "Object");
    g.WriteInt32(1);
    Core::MemoryFile gin(g.GetData(), g.GetSize());
    Core::Ref<TestNode> first = static_cast<TestNode*>(gin.ReadObject());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->value, 3);
    EXPECT_FALSE(gin.HasFailed());
    EXPECT_EQ(gin.ReadObject(), nullptr);
    EXPECT_TRUE(gin.HasFailed());
}

namespace {
// A registered class that counts its live objects.
class LiveNode : public Core::Object {
public:
    static int live;
    LiveNode() { ++live; }
    ~LiveNode() override { --live; }
    const char* GetClassName() const override { return "LiveNode"; }
};
int LiveNode::live = 0;
CORE_REGISTER_CLASS("LiveNode", []() { return new LiveNode(); })
}  // namespace

// What a stream creates lives while the stream or a reader's Ref holds it:
// nothing leaks when a reader drops an object or refuses its type.
TEST(ObjectStream, TheStreamOwnsWhatItCreatesUntilItIsDestroyed) {
    std::vector<uint8_t> bytes;
    {
        Core::MemoryFile f;
        for (int i = 0; i < 3; ++i) {
            Core::Ref<LiveNode> node = new LiveNode();
            f.WriteObject(node.Get());
        }
        bytes = f.Bytes();
    }
    ASSERT_EQ(LiveNode::live, 0);

    Core::Ref<LiveNode> kept;
    {
        Core::MemoryFile in(bytes.data(), bytes.size());
        Core::ReadCountedReference(in, kept);  // taken by the reader
        ASSERT_TRUE(kept);
        EXPECT_NE(in.ReadObject(), nullptr);  // dropped by the reader
        EXPECT_FALSE(in.HasFailed());
        Core::Ref<TestNode> wrong;
        Core::ReadCountedReference(in, wrong);  // a LiveNode where a TestNode belongs
        EXPECT_FALSE(wrong);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_EQ(LiveNode::live, 3);
    }
    EXPECT_EQ(LiveNode::live, 1);
    EXPECT_EQ(kept->GetRefCount(), 1);
    kept.Reset();
    EXPECT_EQ(LiveNode::live, 0);
}

// A writer knows objects by address: one that let a written object go could
// meet a new object at the same address (the pool hands freed blocks out
// again) and write it as a back reference. So it holds every counted object
// it wrote until it is destroyed, and takes no object at count 0 over.
TEST(ObjectStream, AWriterHoldsWhatItWroteUntilItIsDestroyed) {
    LiveNode member;  // count 0: its maker's, never the stream's
    {
        Core::MemoryFile f;
        for (int i = 0; i < 3; ++i) {
            Core::Ref<LiveNode> node = new LiveNode();
            f.WriteObject(node.Get());
            EXPECT_EQ(node->GetRefCount(), 2);
        }
        f.WriteObject(&member);
        EXPECT_EQ(LiveNode::live, 4) << "the three written and dropped live on in the stream";
        EXPECT_EQ(member.GetRefCount(), 0);
        EXPECT_EQ(f.ObjectCount(), 4u);

        Core::MemoryFile in(f.GetData(), f.GetSize());
        std::set<Core::Object*> read;
        for (int i = 0; i < 4; ++i) read.insert(in.ReadObject());
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(read.size(), 4u) << "four objects, no back reference";
    }
    EXPECT_EQ(LiveNode::live, 1) << "the member alone";
}

TEST(ObjectStream, DeepNestingFailsInsteadOfExhaustingTheStack) {
    // A chain of new TestNodes, each holding the next: far deeper than any
    // real object graph.
    Core::MemoryFile f;
    const int depth = Core::File::kMaxObjectDepth + 10;
    for (int i = 1; i <= depth; ++i) {
        f.WriteUInt8(1);
        Core::WriteString(f, "TestNode");
        f.WriteInt32(i);  // id
        f.WriteInt32(i);  // value
    }
    f.WriteUInt8(0);
    Core::MemoryFile in(f.GetData(), f.GetSize());
    std::vector<Core::Ref<Core::Object>> keep;  // nodes hold raw links: own them here
    Core::Ref<TestNode> root = static_cast<TestNode*>(in.ReadObject());
    EXPECT_TRUE(in.HasFailed());
    int chain = 0;
    for (TestNode* n = root.Get(); n; n = n->other) {
        ++chain;
        if (n != root.Get()) keep.emplace_back(n);
    }
    EXPECT_EQ(chain, Core::File::kMaxObjectDepth);
}

TEST(ObjectStream, StringForms) {
    struct Case {
        std::vector<uint8_t> bytes;
        std::string before;
        std::string after;
        bool failed;
    };
    const Case cases[] = {
        {Bytes({0, 0, 0, 0}), "keep", "keep", false},                  // empty leaves target
        {Bytes({3, 0, 0, 0, 'a', 'b', 'c'}), "", "abc", false},        //
        {Bytes({3, 0, 0, 0, 'a', 0, 'c'}), "", "a", false},            // cut at zero byte
        {Bytes({0xff, 0xff, 0xff, 0xff, 'a'}), "keep", "keep", true},  // negative length
        {Bytes({9, 0, 0, 0, 'a', 'b'}), "keep", "keep", true},         // longer than the data
        {Bytes({0x00, 0x00, 0x00, 0x7f}), "keep", "keep", true},       // absurd length
    };
    for (const Case& c : cases) {
        Core::MemoryFile in(c.bytes.data(), c.bytes.size());
        std::string s = c.before;
        Core::ReadString(in, s);
        EXPECT_EQ(s, c.after);
        EXPECT_EQ(in.HasFailed(), c.failed);
    }
    Core::MemoryFile out;
    Core::WriteString(out, "");
    Core::WriteString(out, std::string("a\0b", 3));
    EXPECT_EQ(out.Bytes(), Bytes({0, 0, 0, 0, 3, 0, 0, 0, 'a', 0, 'b'}));
}

TEST(ObjectStream, ReadCountIsBoundedByBytesLeft) {
    Core::MemoryFile f;
    f.WriteInt32(3);
    f.WriteInt32(1);
    f.WriteInt32(2);
    Core::MemoryFile in(f.GetData(), f.GetSize());
    int32_t n = -5;
    EXPECT_FALSE(in.ReadCount(n, 4));  // 3 ints announced, 2 present
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(in.HasFailed());
}

TEST(MemoryFile, ReadPastEndZeroFillsAndFails) {
    Core::MemoryFile f;
    f.WriteUInt16(0xBEEF);
    uint8_t out[4] = {9, 9, 9, 9};
    Core::MemoryFile in(f.GetData(), f.GetSize());
    EXPECT_FALSE(in.Read(out, 4));
    EXPECT_EQ(out[0], 0xEF);
    EXPECT_EQ(out[1], 0xBE);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[3], 0);
    EXPECT_EQ(in.GetSize(), 2u);
}

// Skip passes over bytes as a read would, in memory and on disk (by a seek):
// up to the end exactly, and a count past it fails the file.
TEST(DiskFile, SkipPassesOverBytesAndFailsPastTheEnd) {
    const std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const std::string path = TestSupport::Scratch("skip_test.bin");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    const struct {
        std::size_t first, second;  // two skips, a byte read after each
        bool ok;                    // both skips pass
        const char* why;
    } rows[] = {
        {0, 0, true, "nothing"},          {3, 2, true, "bytes 4 and 7 read after them"},
        {8, 0, true, "to the last byte"}, {9, 1, false, "the second skip one byte past the end"},
        {11, 0, false, "past the end"},   {static_cast<std::size_t>(-1), 0, false, "the largest count"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        Core::MemoryFile memory(bytes.data(), bytes.size());
        Core::DiskFile disk(path, Core::DiskFile::ReadMode);
        for (Core::File* file : {static_cast<Core::File*>(&memory), static_cast<Core::File*>(&disk)}) {
            bool ok = file->Skip(row.first);
            const uint8_t afterFirst = file->ReadUInt8();
            ok = file->Skip(row.second) && ok;
            const uint8_t afterSecond = file->ReadUInt8();
            EXPECT_EQ(ok && !file->HasFailed(), row.ok);
            if (!row.ok) continue;
            EXPECT_EQ(afterFirst, bytes[row.first]);
            EXPECT_EQ(afterSecond, bytes[row.first + 1 + row.second]);
            EXPECT_EQ(file->BytesLeft(), bytes.size() - row.first - row.second - 2);
        }
    }
    std::remove(path.c_str());
}

TEST(DiskFile, WritesAndReadsBackThroughEnginePath) {
    const std::string dir = TestSupport::ScratchFolder();
    std::string path = dir + "\\disk_file_test.bin";
    {
        Core::DiskFile out(path, Core::DiskFile::WriteMode);
        ASSERT_FALSE(out.Failed());
        Math::Vector2D(1.0f, -2.0f).Write(out);
        out.WriteDouble(0.25);
    }
    Core::DiskFile in(path, Core::DiskFile::ReadMode);
    ASSERT_FALSE(in.Failed());
    EXPECT_EQ(in.BytesLeft(), 16u);
    uint8_t raw[8];
    in.Read(raw, 8);
    const uint8_t golden[8] = {0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0};
    EXPECT_TRUE(std::equal(raw, raw + 8, golden));
    EXPECT_EQ(in.ReadDouble(), 0.25);
    EXPECT_FALSE(in.Failed());
    in.ReadUInt8();
    EXPECT_TRUE(in.Failed());

    Core::DiskFile missing(dir + "\\no_such_file.bin", Core::DiskFile::ReadMode);
    EXPECT_TRUE(missing.Failed());
    Core::DiskFile badMode(path, 7);
    EXPECT_TRUE(badMode.Failed());
    std::remove((dir + "/disk_file_test.bin").c_str());
}
