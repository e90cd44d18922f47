/*
 * Checks the display-mode table's best-match search and its sorted queries, the splitting of
 * extension strings, and the adapter object that AdapterHandle values share and count. The table
 * tests need no window. The adapter tests use the running X display. The last test opens a
 * renderer so that the adapter can describe the pixel format of the context it makes current.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>

#include "Internal_OGLRenderer.h"
#include "PAL_Window.h"
#include "RenderTestSupport.h"
#include "Renderer_AdapterInformation.h"

using namespace Renderer;

namespace {

// 32-bit modes 640 x 480, 800 x 600 and 1024 x 768, 800 x 600 at 60 and 75 Hz;
// and 16-bit 640 x 480.
DisplayModes SampleModes() {
    // Added out of sorted order: GetAll keeps this order, with 1024 x 768 first, while the depth,
    // resolution and rate queries return sorted lists.
    DisplayModes modes;
    modes.Add({1024, 768, 32, 60});
    modes.Add({800, 600, 32, 75});
    modes.Add({640, 480, 32, 60});
    modes.Add({800, 600, 32, 60});
    modes.Add({640, 480, 16, 60});
    return modes;
}

}  // namespace

TEST(DisplayModesTable, FindBestMode) {
    const DisplayModes modes = SampleModes();
    // Each row traces one fallback. At 800 x 600, 70 Hz has no exact match, so the next rate up,
    // 75, is chosen; 85 Hz has none higher, so the largest, 75, is chosen. A size with no match
    // goes to the first wider mode at that depth (810 x 600 gives 1024 x 768), or to the largest
    // if none is wider. 16-bit requests stay among the 16-bit modes.
    const struct {
        const char* what;
        DisplayMode requested, expected;
    } rows[] = {
        {"exact", {800, 600, 32, 60}, {800, 600, 32, 60}},
        {"rate too high: the largest", {800, 600, 32, 85}, {800, 600, 32, 75}},
        {"rate between", {800, 600, 32, 70}, {800, 600, 32, 75}},
        {"24 bits: the next depth up", {640, 480, 24, 60}, {640, 480, 32, 60}},
        {"64 bits: the largest depth", {640, 480, 64, 60}, {640, 480, 32, 60}},
        {"16 bits", {640, 480, 16, 60}, {640, 480, 16, 60}},
        {"810 wide: the first wider", {810, 600, 32, 60}, {1024, 768, 32, 60}},
        {"800 x 700: the first wider", {800, 700, 32, 60}, {1024, 768, 32, 60}},
        {"too large: the largest", {2000, 2000, 32, 60}, {1024, 768, 32, 60}},
        {"smaller than all", {320, 200, 32, 60}, {640, 480, 32, 60}},
        {"16 bits too large", {800, 600, 16, 60}, {640, 480, 16, 60}},
    };
    for (const auto& r : rows) EXPECT_EQ(modes.FindBestMode(r.requested), r.expected) << r.what;

    // Queries give distinct values in ascending order: 800 x 600 is listed twice at 32 bits but
    // appears once in the resolutions, and a depth with no modes gives an empty rate list.
    EXPECT_EQ(modes.GetColorDepths(), (std::vector<int32_t>{16, 32}));
    EXPECT_EQ(modes.GetResolutions(32), (std::vector<DisplayModes::Resolution>{{640, 480}, {800, 600}, {1024, 768}}));
    EXPECT_EQ(modes.GetRefreshRates(32, {800, 600}), (std::vector<int32_t>{60, 75}));
    EXPECT_TRUE(modes.GetRefreshRates(24, {800, 600}).empty());
    EXPECT_EQ(modes.GetAll().size(), 5u);
    EXPECT_EQ(modes.GetAll()[0], (DisplayMode{1024, 768, 32, 60})) << "in the order listed";
    EXPECT_TRUE(modes.Contains({800, 600, 32, 75}));
    EXPECT_FALSE(modes.Contains({800, 600, 32, 85}));

    DisplayModes empty;
    // With no modes to choose from, the request comes back unchanged.
    EXPECT_EQ(empty.FindBestMode({1, 2, 3, 4}), (DisplayMode{1, 2, 3, 4}));
}

TEST(DisplayModesTable, ExtensionStringsSplitAtEachSpace) {
    std::vector<std::string> names;
    // The string is split at every single space, so the double space gives an empty name between
    // GL_B and GL_C.
    SplitExtensionString("GL_A GL_B  GL_C", names);
    EXPECT_EQ(names, (std::vector<std::string>{"GL_A", "GL_B", "", "GL_C"}));
    names.clear();
    // Each name is cut to 255 characters, so the 300-character string gives one name of 255.
    SplitExtensionString(std::string(300, 'x').c_str(), names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].size(), 255u);
    names.clear();
    // A null string and an empty string both add no names.
    SplitExtensionString(nullptr, names);
    SplitExtensionString("", names);
    EXPECT_TRUE(names.empty());
}

TEST(AdapterTest, HandlesShareOneAdapterThatDescribesTheSystem) {
    // The adapter is made by the first handle and released with the last, so the count must be
    // zero before the test begins.
    ASSERT_EQ(AdapterHandle::GetCount(), 0);
    {
        AdapterHandle first;
        AdapterHandle second;
        EXPECT_EQ(AdapterHandle::GetCount(), 2);
        // Both handles dereference to one object, which GetInstance also returns while they live.
        EXPECT_EQ(&*first, &*second);
        EXPECT_EQ(Adapter::GetInstance().Get(), &*first);
        // Xvfb lists one mode, its screen.
        ASSERT_FALSE(first->GetDisplayModes().GetAll().empty());
        const DisplayMode desktop = first->GetDesktopMode();
        EXPECT_GT(desktop.width, 100);
        // Whatever mode the search picks for the desktop size must be one the table lists.
        EXPECT_TRUE(first->GetDisplayModes().Contains(first->GetDisplayModes().FindBestMode(desktop)));
        // No context is current yet, so the format list is empty, though ChoosePixelFormat still
        // answers 1 for a default description.
        EXPECT_TRUE(first->GetPixelFormats().empty()) << "described once a context is current";
        EXPECT_EQ(first->ChoosePixelFormat(PixelFormatDescription()), 1);

        first->SetRequestedMode(desktop);
        EXPECT_TRUE(first->TestRequestedMode());
        // Without a window there is nothing to switch.
        first->SetFullScreen(true);
        EXPECT_FALSE(first->IsFullScreenActive());
        first->SetFullScreen(false);
        EXPECT_FALSE(first->IsFullScreenActive());
    }
    // Once both handles leave scope, the count is back to zero and GetInstance gives an empty
    // reference.
    EXPECT_EQ(AdapterHandle::GetCount(), 0);
    EXPECT_FALSE(Adapter::GetInstance());
}

TEST(AdapterTest, TheRenderersContextDescribesThePixelFormat) {
    std::unique_ptr<PAL::Window> window;
    // Making the renderer puts its context current, which fills the adapter's list with the single
    // chosen format, index 1; the window reports the same index.
    auto renderer = rt::OpenRenderer(window, 32, 32);
    ASSERT_TRUE(renderer);
    Core::Ref<Adapter> adapter = Adapter::GetInstance();
    ASSERT_TRUE(adapter);
    ASSERT_EQ(adapter->GetPixelFormats().size(), 1u);
    const PixelFormatDescription& format = adapter->GetPixelFormats()[0];
    EXPECT_EQ(format.index, 1);
    EXPECT_GE(format.depthBits, 24);
    EXPECT_GE(format.stencilBits, 8);
    EXPECT_EQ(window->GetPixelFormat(), 1);
    EXPECT_EQ(adapter->IsSwapControlAvailable(),
              static_cast<const OGLRenderer*>(renderer.Get())->IsSwapControlAvailable());
    // Both references are released explicitly, the adapter first, before the window declared above
    // them is destroyed.
    adapter.Reset();
    renderer.Reset();
}
