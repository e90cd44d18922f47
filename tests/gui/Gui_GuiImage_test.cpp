// Skin images (nine-slices of ".gui" records) and cursors.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Core_File.h"
#include "GuiTest.h"
#include "Gui_Control.h"
#include "Gui_Cursor.h"
#include "Gui_Folders.h"
#include "Gui_GuiImage.h"
#include "PAL_System.h"
#include "Scratch.h"
#include "SparseFile.h"

using GUI::GuiImage;
using GUI::NRectangle;
using TestSupport::GuiSkinRecord;

namespace {

// A 64 x 32 skin: record 0 at (8, 4), 24 x 20, columns at 6 and 18, rows at
// 5 and 15; record 1 at (40, 0), 16 x 16 with 4-pixel borders.
const std::vector<GuiSkinRecord> kTwoRecords = {{8, 4, 24, 20, 6, 18, 5, 15}, {40, 0, 16, 16, 4, 12, 4, 12}};

std::string WriteSkin(const std::string& name, const std::vector<GuiSkinRecord>& records) {
    EXPECT_TRUE(
        TestSupport::WriteGuiSkin(name, records, 64, 32, TestSupport::SolidImage(64, 32, {255, 255, 255, 255})));
    return GUI::GetSkinPath(name);
}

std::string SkinFileOf(const std::string& name) {
    return TestSupport::GuiResourcesFolder() + "/Skins/" + name + "/" + name + ".gui";
}

// A skin of this process's own in the game's Skins folder, where the GUI
// finds skins, for a test that writes the skin's file anew: the name ends
// with the process id, and the skin's folder goes with the test.
struct OwnSkin {
    const std::string name;
    explicit OwnSkin(const std::string& stem) : name(stem + "-" + std::to_string(::getpid())) {}
    ~OwnSkin() {
        std::error_code ignored;
        std::filesystem::remove_all(TestSupport::GuiResourcesFolder() + "/Skins/" + name, ignored);
    }
    OwnSkin(const OwnSkin&) = delete;
    OwnSkin& operator=(const OwnSkin&) = delete;
};

int QueuedParts(const GuiImage& image, const Core::Vector<Core::Ref<Engine::ScreenObject>>& queued) {
    int count = 0;
    for (int p = 0; p < GuiImage::kPartCount; ++p)
        for (const auto& object : queued)
            if (object.Get() == image.GetRenderContext(p).Get()) ++count;
    return count;
}

}  // namespace

TEST_F(GuiTest, NineSlicePartsTakeTheRecordsColumnsRowsAndTextureCoordinates) {
    Core::Ref<GuiImage> image(new GuiImage(WriteSkin("GuiTestNineSlice", kTwoRecords), Math::Vector2D(100, 50)));
    image->SetPosition(Math::Vector2D(10, 20));
    ASSERT_EQ(image->GetRecordCount(), 2);

    // Columns 6 | 100 - 12 | 6 wide and rows 5 | 50 - 10 | 5 high; the right
    // column starts at x + W - 6, the top row at y + H - 5.
    const float columnX[3] = {10, 16, 104}, columnW[3] = {6, 88, 6};
    const float rowY[3] = {65, 25, 20}, rowH[3] = {5, 40, 5};
    // u and v of the column and row edges: (8 + {0, 6, 18, 24}) / 64 and
    // (4 + {0, 5, 15, 20}) / 32; the top row is the highest v range.
    const float u[4] = {8 / 64.f, 14 / 64.f, 26 / 64.f, 32 / 64.f};
    const float v[4] = {4 / 32.f, 9 / 32.f, 19 / 32.f, 24 / 32.f};
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const GUI::TRectangle& part = image->GetPart(row * 3 + column);
            SCOPED_TRACE("part " + std::to_string(row * 3 + column));
            EXPECT_FLOAT_EQ(part.x, columnX[column]);
            EXPECT_FLOAT_EQ(part.y, rowY[row]);
            EXPECT_FLOAT_EQ(part.width, columnW[column]);
            EXPECT_FLOAT_EQ(part.height, rowH[row]);
            EXPECT_FLOAT_EQ(part.texCoords[0].x, u[column]);
            EXPECT_FLOAT_EQ(part.texCoords[2].x, u[column + 1]);
            EXPECT_FLOAT_EQ(part.texCoords[0].y, v[2 - row]);
            EXPECT_FLOAT_EQ(part.texCoords[2].y, v[3 - row]);
        }
    }
    // Record 1 moves every coordinate to its own corner of the image.
    image->SelectRecord(1);
    EXPECT_FLOAT_EQ(image->GetPart(GuiImage::BottomLeft).texCoords[0].x, 40 / 64.f);
    EXPECT_FLOAT_EQ(image->GetPart(GuiImage::BottomLeft).texCoords[0].y, 0.0f);
    EXPECT_FLOAT_EQ(image->GetPart(GuiImage::TopRight).texCoords[2].x, 56 / 64.f);
    EXPECT_FLOAT_EQ(image->GetPart(GuiImage::Centre).width, 92.0f);
}

TEST_F(GuiTest, ASmallerImageThanItsBordersOverlapsAndSkipsEmptyParts) {
    // Columns and rows of 8 on a 10 x 10 image: the centre is 0 wide, the
    // right column starts at x + 2 and the top row at y + 2.
    const std::string path = WriteSkin("GuiTestTight", {{0, 0, 16, 16, 8, 8, 8, 8}});
    Core::Ref<GuiImage> image(new GuiImage(path, Math::Vector2D(10, 10)));
    image->SetPosition(Math::Vector2D(100, 200));
    EXPECT_EQ(image->GetPart(GuiImage::Centre).width, 0.0f);
    EXPECT_EQ(image->GetPart(GuiImage::Left).width, 8.0f);
    EXPECT_EQ(image->GetPart(GuiImage::Right).x, 102.0f);
    EXPECT_EQ(image->GetPart(GuiImage::Right).width, 8.0f);
    EXPECT_EQ(image->GetPart(GuiImage::Top).y, 202.0f);
    image->Draw(NRectangle(0, 0, 800, 600));
    EXPECT_EQ(QueuedParts(*image, Queued()), 4) << "only the four corners are at least 1 x 1";
    EXPECT_EQ(Queued().size(), 4u);
}

TEST_F(GuiTest, SkinImagesRefreshOnlyWhenSomethingChanged) {
    Core::Ref<GuiImage> image(new GuiImage(WriteSkin("GuiTestDirty", kTwoRecords), Math::Vector2D(40, 30)));
    const NRectangle screen(0, 0, 800, 600);
    image->Draw(screen);
    EXPECT_EQ(image->GetRefreshCount(), 1);
    const struct {
        const char* name;
        std::function<void(GuiImage&)> change;
        int refreshes;  // after the change and one Draw
    } rows[] = {
        {"nothing", [](GuiImage&) {}, 1},
        {"same width", [](GuiImage& i) { i.SetWidth(40); }, 1},
        {"same position", [](GuiImage& i) { i.SetPosition(Math::Vector2D(0, 0)); }, 1},
        {"same depth, opacity, colour",
         [](GuiImage& i) {
             i.SetDepth(0);
             i.SetOpacity(1);
             i.SetColor(Renderer::Color(1, 1, 1, 1));
         },
         1},
        {"selected record again", [](GuiImage& i) { i.SelectRecord(0); }, 1},
        {"record out of range", [](GuiImage& i) { i.SelectRecord(2); }, 1},
        {"other record", [](GuiImage& i) { i.SelectRecord(1); }, 2},
        {"other depth", [](GuiImage& i) { i.SetDepth(5); }, 3},
        {"other colour", [](GuiImage& i) { i.SetColor(Renderer::Color(1, 0, 0, 1)); }, 4},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        row.change(*image);
        image->Draw(screen);
        EXPECT_EQ(image->GetRefreshCount(), row.refreshes);
    }
    image->Draw(NRectangle(0, 0, 400, 600));
    EXPECT_EQ(image->GetRefreshCount(), 5) << "a new clip rectangle refreshes";
    image->Draw(NRectangle(0, 0, 400, 600));
    EXPECT_EQ(image->GetRefreshCount(), 5);
    EXPECT_EQ(image->GetRenderContext(GuiImage::Centre)->GetColor(), Renderer::Color(1, 0, 0, 1));
    EXPECT_EQ(image->GetRenderContext(GuiImage::Centre)->GetDepth(), 5.0f);
}

TEST_F(GuiTest, DamagedSkinFilesGiveEmptyImages) {
    const OwnSkin damaged("GuiTestDamaged");
    const std::string good = WriteSkin(damaged.name, kTwoRecords);
    auto recordBytes = [](int count, int recordsPresent) {
        std::vector<uint8_t> bytes;
        TestSupport::PutInt32(bytes, count);
        for (int i = 0; i < recordsPresent * 8; ++i) TestSupport::PutUInt32(bytes, 0x41000000);  // 8.0f
        return bytes;
    };
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool missing;
    } rows[] = {
        {"missing file", {}, true},
        {"count 0", recordBytes(0, 0), false},
        {"count -1", recordBytes(-1, 1), false},
        {"count 2^31 - 1", recordBytes(INT32_MAX, 1), false},
        {"count beyond the data", recordBytes(5, 1), false},
        {"no count", {1, 2}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.missing)
            std::remove(SkinFileOf(damaged.name).c_str());
        else
            ASSERT_TRUE(TestSupport::WriteFileAtomically(SkinFileOf(damaged.name), row.bytes));
        Core::Ref<GuiImage> image(new GuiImage(good, Math::Vector2D(50, 50)));
        EXPECT_EQ(image->GetRecordCount(), 0);
        EXPECT_FALSE(image->IsDrawable());
        image->SelectRecord(0);
        image->Draw(NRectangle(0, 0, 800, 600));
        EXPECT_EQ(image->GetSelectedRecord(), 0);
        for (int p = 0; p < GuiImage::kPartCount; ++p) EXPECT_EQ(image->GetPart(p).width, 0.0f);
    }
    EXPECT_TRUE(Queued().empty());

    // A record with a field that is not finite reads as zeros.
    std::vector<uint8_t> nan = recordBytes(1, 1);
    TestSupport::PutUInt32(nan, 0);
    for (int i = 0; i < 4; ++i) nan[4 + i] = i == 3 ? 0x7F : (i == 2 ? 0xC0 : 0);  // x = NaN
    ASSERT_TRUE(TestSupport::WriteFileAtomically(SkinFileOf(damaged.name), nan));
    std::vector<GUI::SkinRecord> records;
    ASSERT_TRUE(GUI::ReadSkinFile(good + ".gui", records));
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].x, 0.0f);
    EXPECT_EQ(records[0].width, 0.0f);
}

// A ".gui" file larger than kMaxSkinFileBytes is refused before any byte
// is read, with a line in the log; one of exactly that size is read whole.
// Each file's count claims as many records as its bytes hold, and the
// records past the count are a hole of zeros. The smaller files come first:
// should a reader take every record again, the row just past the cap fails
// after a megabyte, before the 2 GiB file.
TEST(SkinFile, AFileLargerThanTheCapIsRefusedUnread) {
    const struct {
        uint64_t size;
        bool read;
        const char* why;
    } rows[] = {
        {GUI::kMaxSkinFileBytes, true, "exactly the cap: every record read"},
        {GUI::kMaxSkinFileBytes + 1, false, "one byte over"},
        {uint64_t{2} << 30, false, "2 GiB, 67 million records claimed"},
    };
    std::vector<std::string> log;
    PAL::SetLogHandler([&log](const std::string& line) { log.push_back(line); });
    const std::string path = TestSupport::Scratch("gui-sparse-skin.gui");
    for (const auto& row : rows) {
        SCOPED_TRACE(row.why);
        const auto count =
            static_cast<int32_t>(std::min<uint64_t>((row.size - 4) / GUI::SkinRecord::kBytes, INT32_MAX));
        std::vector<uint8_t> head;
        TestSupport::PutInt32(head, count);
        ASSERT_TRUE(TestSupport::PlantSparseFile(path, row.size, head));
        log.clear();
        std::vector<GUI::SkinRecord> records;
        const int64_t before = TestSupport::BytesReadByProcess();
        EXPECT_EQ(GUI::ReadSkinFile(path, records), row.read);
        const int64_t read = TestSupport::BytesReadByProcess() - before;
        EXPECT_EQ(records.size(), row.read ? static_cast<std::size_t>(count) : 0u);
        if (row.read) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_LT(read, TestSupport::kFewBytes) << "the file was read";
        ASSERT_EQ(log.size(), 1u);
        EXPECT_NE(log[0].find(path), std::string::npos) << log[0];
        EXPECT_NE(log[0].find("larger than 1 MiB"), std::string::npos) << log[0];
    }
    PAL::SetLogHandler(nullptr);
    std::remove(path.c_str());
}

TEST_F(GuiTest, CloneWithSkinKeepsTheLookAndARecordTheNewSkinHas) {
    Core::Ref<GuiImage> image(new GuiImage(WriteSkin("GuiTestCloneFrom", kTwoRecords), Math::Vector2D(70, 30)));
    image->SelectRecord(1);
    image->SetDepth(4);
    image->SetOpacity(0.5f);
    image->SetColor(Renderer::Color(0, 1, 0, 1));
    image->SetPosition(Math::Vector2D(33, 44));
    image->SetVisible(false);

    Core::Ref<GuiImage> five = image->CloneWithSkin(GUI::GetSkinPath("DefaultButtonSkin"));
    EXPECT_EQ(five->GetSelectedRecord(), 1);
    EXPECT_EQ(five->GetWidth(), 70.0f);
    EXPECT_EQ(five->GetHeight(), 30.0f);
    EXPECT_EQ(five->GetDepth(), 4.0f);
    EXPECT_EQ(five->GetOpacity(), 0.5f);
    EXPECT_EQ(five->GetColor(), Renderer::Color(0, 1, 0, 1));
    EXPECT_FALSE(five->GetVisible());
    EXPECT_TRUE(five->GetPosition().IsEqual(Math::Vector2D(0, 0)));

    Core::Ref<GuiImage> one = image->CloneWithSkin(WriteSkin("GuiTestCloneTo", {kTwoRecords[0]}));
    EXPECT_EQ(one->GetSelectedRecord(), 0) << "the new skin has no record 1";
}

TEST_F(GuiTest, SavedImagesKeepTheirRecordsWhateverTheFileHoldsLater) {
    const OwnSkin saved("GuiTestSaved");
    Core::Ref<GuiImage> image(new GuiImage(WriteSkin(saved.name, kTwoRecords), Math::Vector2D(40, 40)));
    image->SelectRecord(1);
    Core::MemoryFile out;
    out.WriteObject(image.Get());
    // The file now holds one record only; the saved image keeps both.
    WriteSkin(saved.name, {{0, 0, 4, 4, 1, 3, 1, 3}});

    Core::MemoryFile in(out.GetData(), out.GetSize());
    Core::Ref<GuiImage> loaded;
    Core::ReadCountedReference(in, loaded);
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(loaded->GetRecordCount(), 2);
    EXPECT_EQ(loaded->GetSelectedRecord(), 1);
    EXPECT_EQ(loaded->GetSkinPath(), image->GetSkinPath());
    for (int p = 0; p < GuiImage::kPartCount; ++p)
        EXPECT_FALSE(GUI::NRectangle::NotEqual(loaded->GetPart(p), image->GetPart(p))) << p;
    loaded->Draw(NRectangle(0, 0, 800, 600));
    EXPECT_GT(Queued().size(), 0u);

    // A saved selection beyond the saved records gives an empty image.
    std::vector<uint8_t> bytes = out.Bytes();
    // The selected record is the int32 before the record count (8 bytes of
    // the two records' count and data from the end, then the clip rectangle).
    const std::size_t selectedAt = bytes.size() - 16 - 2 * 32 - 4 - 4;
    bytes[selectedAt] = 2;
    Core::MemoryFile damaged(bytes.data(), bytes.size());
    Core::Ref<GuiImage> empty;
    Core::ReadCountedReference(damaged, empty);
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->GetRecordCount(), 0);
    EXPECT_FALSE(empty->IsDrawable());
}

// ---------------------------------------------------------------- cursors

TEST_F(GuiTest, TheCursorsTopLeftCornerSitsOnTheMouseAboveEverything) {
    gui_.MoveMouse(100, 200);
    gui_.Frame();  // no control hovered: the default cursor becomes current
    gui_.Frame();  // ... and is drawn
    Core::Ref<GUI::Cursor> cursor = gui_.Hud().GetDefaultCursor();
    ASSERT_TRUE(IsQueued(cursor->GetRenderContext().Get()));
    const Engine::ScreenObject& quad = *cursor->GetRenderContext();
    EXPECT_EQ(quad.GetVertices()[0].x, 100.0f);
    EXPECT_EQ(quad.GetVertices()[0].y, 168.0f);
    EXPECT_EQ(quad.GetVertices()[2].x, 132.0f);
    EXPECT_EQ(quad.GetVertices()[2].y, 200.0f);
    EXPECT_EQ(quad.GetDepth(), FLT_MAX);

    // Hidden: no current cursor, nothing queued.
    gui_.Hud().ShowCursor(false);
    gui_.Frame();
    gui_.Frame();
    EXPECT_FALSE(gui_.Hud().GetCursorManager().GetCursor());
    EXPECT_TRUE(Queued().empty());
}

TEST_F(GuiTest, ACursorSharedByAControlAndTheManagerIsSavedOnce) {
    Core::Ref<GUI::Control> control(GUI::CreateControl());
    Core::Ref<GUI::CursorManager> manager(new GUI::CursorManager());
    manager->SetCursor(control->GetCursor());
    Core::MemoryFile out;
    out.WriteObject(control.Get());
    const std::size_t objects = out.ObjectCount();
    manager->Save(out);
    EXPECT_EQ(out.ObjectCount(), objects) << "the cursor is written once";

    Core::MemoryFile in(out.GetData(), out.GetSize());
    Core::Ref<GUI::Control> loaded;
    Core::ReadCountedReference(in, loaded);
    Core::Ref<GUI::CursorManager> loadedManager(new GUI::CursorManager());
    loadedManager->Load(in);
    ASSERT_TRUE(loaded && loadedManager->GetCursor());
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(loadedManager->GetCursor().Get(), loaded->GetCursor().Get());
    EXPECT_EQ(loaded->GetCursor()->GetImageFile(), control->GetCursor()->GetImageFile());
    EXPECT_TRUE(loaded->GetCursor()->GetHotSpot().IsEqual(Math::Vector2D(0, 32)));
}
