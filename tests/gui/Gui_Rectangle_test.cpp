// Resource folders, rectangles, clipping, the image effect and the script
// table "NRectangle".
#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "Gui_Folders.h"
#include "Gui_ImageEffect.h"
#include "Gui_Rectangle.h"
#include "Lua_MethodTable.h"
#include "Lua_ScriptEngine.h"
#include "PAL_System.h"
#include "Renderer_States.h"

using GUI::NRectangle;
using GUI::TRectangle;

// Each row pairs a helper's result with the path expected under the executable's folder; the
// separator is always a backslash, whatever the platform.
TEST(GuiFolders, PathsHangOffTheExecutableFolderWithBackslashes) {
    const std::string exe = PAL::GetExecutableDirectory();
    const struct {
        std::string actual, expected;
    } rows[] = {
        {GUI::GetResourcesFolderName(), "Resources"},
        {GUI::GetSkinsFolder(), exe + "\\Resources\\Skins"},
        {GUI::GetOverlaysFolder(), exe + "\\Resources\\Skins\\Overlays"},
        {GUI::GetFontsFolder(), exe + "\\Resources\\Fonts"},
        {GUI::GetFormsFolder(), exe + "\\Resources\\Forms"},
        {GUI::GetCursorsFolder(), exe + "\\Resources\\Cursors"},
        {GUI::GetSkinPath("DefaultButtonSkin"), exe + "\\Resources\\Skins\\DefaultButtonSkin\\DefaultButtonSkin"},
        {GUI::GetSkinFilePath("White.png"), exe + "\\Resources\\Skins\\White.png"},
        {GUI::GetOverlayPath("Up.png"), exe + "\\Resources\\Skins\\Overlays\\Up.png"},
        {GUI::GetFontPath("DefaultFont"), exe + "\\Resources\\Fonts\\DefaultFont\\DefaultFont"},
        {GUI::GetCursorPath("Arrow.png"), exe + "\\Resources\\Cursors\\Arrow.png"},
        // An empty name leaves one separator (files) or two (folder and name).
        {GUI::GetSkinFilePath(""), exe + "\\Resources\\Skins\\"},
        {GUI::GetOverlayPath(""), exe + "\\Resources\\Skins\\Overlays\\"},
        {GUI::GetCursorPath(""), exe + "\\Resources\\Cursors\\"},
        {GUI::GetSkinPath(""), exe + "\\Resources\\Skins\\\\"},
        {GUI::GetFontPath(""), exe + "\\Resources\\Fonts\\\\"},
        // Stored paths are rebuilt under this installation; climbing out is refused.
        {GUI::RebuildStoredPath("C:\\Game\\Resources\\Skins\\A\\A", "Skins"), exe + "\\Resources\\Skins\\A\\A"},
        {GUI::RebuildStoredPath("C:\\Game\\Resources\\Skins\\..\\..\\x", "Skins"), ""},
        {GUI::RebuildStoredPath("D:\\elsewhere\\x.png", "Cursors"), ""},
    };
    // EXPECT_EQ rather than ASSERT_EQ, so one wrong path does not hide failures in the later rows.
    for (const auto& row : rows) EXPECT_EQ(row.actual, row.expected);
}

// Rectangles are x, y, width, height. The intersection takes the larger origin and the smaller far
// edge: for {0,0,10,10} and {20,20,5,5} the origin is 20 and the width is 10 - 20 = -10.
TEST(GuiRectangles, IntersectAndInsideIncludeEdgesAndValidityNeedsAPixel) {
    const struct {
        NRectangle a, b;
        NRectangle out;
        bool valid;
    } intersections[] = {
        {{0, 0, 10, 10}, {5, 5, 10, 10}, {5, 5, 5, 5}, true},
        {{0, 0, 10, 10}, {10, 0, 5, 5}, {10, 0, 0, 5}, false},        // touching: zero width
        {{0, 0, 10, 10}, {20, 20, 5, 5}, {20, 20, -10, -10}, false},  // apart: negative sizes
        {{0, 0, 10, 10}, {2, 3, 4, 5}, {2, 3, 4, 5}, true},           // inside
        {{0, 0, 10, 10}, {9.5f, 0, 5, 10}, {9.5f, 0, 0.5f, 10}, false},
    };
    for (const auto& row : intersections) {
        NRectangle out;
        // Intersect writes its output even when it returns false, so the rows for touching and
        // separate rectangles also pin the zero or negative sizes.
        EXPECT_EQ(NRectangle::Intersect(out, row.a, row.b), row.valid);
        // NotEqual returning false means equal. The fields are printed only on failure.
        EXPECT_FALSE(NRectangle::NotEqual(out, row.out))
            << out.x << " " << out.y << " " << out.width << " " << out.height;
    }

    // r covers x 1..11 and y 2..22, and both edges count as inside. So (11, 22) is inside, while
    // 11.01 or 1.99 just past an edge is not.
    const NRectangle r(1, 2, 10, 20);
    const struct {
        float x, y;
        bool inside;
    } points[] = {{1, 2, true}, {11, 22, true}, {11.01f, 10, false}, {5, 1.99f, false}, {6, 12, true}};
    for (const auto& p : points) EXPECT_EQ(r.IsInside(p.x, p.y), p.inside) << p.x << "," << p.y;
    // A width of 0.5 is not valid but 1 x 1 is, so validity needs at least one full unit in each
    // direction. A NaN width is never valid either.
    EXPECT_FALSE(NRectangle(0, 0, 0.5f, 10).IsValid());
    EXPECT_TRUE(NRectangle(0, 0, 1, 1).IsValid());
    EXPECT_FALSE(NRectangle(0, 0, NAN, 5).IsValid());
}

TEST(GuiRectangles, ClipCutsTheTextureCoordinatesInProportion) {
    // The default quad cut to its right half: u from 0.5 to 1, v unchanged.
    TRectangle out;
    // The right half of the quad lies outside the clip rectangle's left edge at 50. Cutting 50 of
    // 100 from the left moves u of the left corners from 0 to 0.5.
    ASSERT_TRUE(TRectangle::Clip(out, TRectangle(0, 0, 100, 100), NRectangle(50, 0, 100, 100)));
    EXPECT_FALSE(NRectangle::NotEqual(out, NRectangle(50, 0, 50, 100)));
    const float expected[4][2] = {{0.5f, 0}, {1, 0}, {1, 1}, {0.5f, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(out.texCoords[i].x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(out.texCoords[i].y, expected[i][1]) << i;
    }

    // A sub-image (u 0.2..0.6, v 0.1..0.9) losing a quarter at the top and
    // a tenth at the left: cuts of 0.25 * 0.8 in v and 0.1 * 0.4 in u.
    TRectangle part(0, 0, 40, 80);
    part.texCoords[0] = {0.2f, 0.1f};
    part.texCoords[1] = {0.6f, 0.1f};
    part.texCoords[2] = {0.6f, 0.9f};
    part.texCoords[3] = {0.2f, 0.9f};
    // The part spans x 0..40 and y 0..80, and the clip spans x 4..104 and y -10..60. The left cut
    // 4/40 = 0.1 moves u by 0.1 * 0.4 = 0.04, giving 0.2 + 0.04 = 0.24. The cut of 20/80 = 0.25
    // past y 60 moves v of corners 2 and 3 by 0.25 * 0.8, giving 0.9 - 0.2 = 0.7.
    ASSERT_TRUE(TRectangle::Clip(out, part, NRectangle(4, -10, 100, 70)));
    EXPECT_FALSE(NRectangle::NotEqual(out, NRectangle(4, 0, 36, 60)));
    EXPECT_FLOAT_EQ(out.texCoords[0].x, 0.24f);
    EXPECT_FLOAT_EQ(out.texCoords[0].y, 0.1f);
    EXPECT_FLOAT_EQ(out.texCoords[2].x, 0.6f);
    EXPECT_FLOAT_EQ(out.texCoords[2].y, 0.7f);
    EXPECT_FLOAT_EQ(out.texCoords[3].y, 0.7f);

    // Nothing left: false and the output untouched.
    TRectangle untouched(7, 7, 7, 7);
    // A clip rectangle that starts at x 40 only touches the part's right edge. That gives zero
    // width, so Clip fails as Intersect does and leaves the output as it was.
    EXPECT_FALSE(TRectangle::Clip(untouched, part, NRectangle(40, 0, 10, 10)));
    EXPECT_FALSE(NRectangle::NotEqual(untouched, NRectangle(7, 7, 7, 7)));
}

TEST(GuiImageEffect, OnePassOfTheGuiStatesAndTheFilterComesFromTheEffect) {
    Core::Ref<GUI::ImageEffect> effect(new GUI::ImageEffect());
    // The effect has exactly one technique, and its first pass holds the states checked below.
    ASSERT_EQ(effect->GetTechniqueCount(), 1u);
    Core::Ref<Renderer::Pass> pass = effect->GetTechnique(0)->GetPass(0);
    ASSERT_TRUE(pass);
    const Renderer::TextureUnit0State* texture = nullptr;
    const Renderer::DepthBufferState* depth = nullptr;
    const Renderer::AlphaBlendingState* blending = nullptr;
    const Renderer::AlphaTestingState* alphaTest = nullptr;
    const Renderer::LightingState* lighting = nullptr;
    // Each state is classified by its dynamic type. If a type appears more than once, the last
    // match wins.
    for (uint32_t i = 0; i < pass->GetStateCount(); ++i) {
        Renderer::State* s = pass->GetState(i).Get();
        // Every state in the pass is checked, so a culling state anywhere fails the test.
        EXPECT_EQ(dynamic_cast<Renderer::CullingState*>(s), nullptr) << "no culling state";
        if (auto* t = dynamic_cast<Renderer::TextureUnit0State*>(s)) texture = t;
        if (auto* d = dynamic_cast<Renderer::DepthBufferState*>(s)) depth = d;
        if (auto* b = dynamic_cast<Renderer::AlphaBlendingState*>(s)) blending = b;
        if (auto* a = dynamic_cast<Renderer::AlphaTestingState*>(s)) alphaTest = a;
        if (auto* l = dynamic_cast<Renderer::LightingState*>(s)) lighting = l;
    }
    ASSERT_TRUE(texture && depth && blending && alphaTest && lighting);
    EXPECT_TRUE(texture->enabled);
    EXPECT_EQ(texture->environmentMode, Renderer::EnvModulate);
    EXPECT_EQ(texture->wrapS, Renderer::WrapClampToEdge);
    EXPECT_EQ(texture->wrapT, Renderer::WrapClampToEdge);
    EXPECT_EQ(depth->function, Renderer::CompareLess);
    EXPECT_TRUE(depth->testEnabled);
    EXPECT_FALSE(depth->writeEnabled);
    EXPECT_TRUE(blending->enabled);
    EXPECT_EQ(blending->sourceFactor, Renderer::BlendSrcAlpha);
    EXPECT_EQ(blending->destinationFactor, Renderer::BlendOneMinusSrcAlpha);
    EXPECT_TRUE(alphaTest->enabled);
    EXPECT_EQ(alphaTest->function, Renderer::CompareNotEqual);
    EXPECT_EQ(alphaTest->reference, 0.0f);
    EXPECT_EQ(lighting->ambient, Renderer::Color(0.2f, 0.2f, 0.2f, 1.0f));

    // filterMode is only copied into the texture state by ApplyParameters. Setting the field alone
    // leaves the pass drawing with the old filter.
    EXPECT_EQ(texture->filter, Renderer::FilterNearest);
    effect->filterMode = Renderer::FilterLinear;
    EXPECT_EQ(texture->filter, Renderer::FilterNearest) << "written only when the parameters are applied";
    effect->ApplyParameters();
    EXPECT_EQ(texture->filter, Renderer::FilterLinear);

    // A clone writes its own pass.
    Core::Ref<GUI::ImageEffect> clone(effect->Clone());
    clone->filterMode = Renderer::FilterNearest;
    clone->ApplyParameters();
    EXPECT_EQ(texture->filter, Renderer::FilterLinear);
    EXPECT_EQ(clone->GetTextureState()->filter, Renderer::FilterNearest);
}

namespace {

// The engine is shut down before and after each test, so each test gets a fresh Lua state with no
// globals left from another test.
class RectangleScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaScriptEngine::Shutdown();
        L = LuaScriptEngine::GetState();
        ASSERT_NE(L, nullptr);
    }
    void TearDown() override { LuaScriptEngine::Shutdown(); }

    // PushToScript leaves the rectangle on the stack, and lua_setfield pops it into the named
    // global.
    void Set(const char* name, NRectangle r) {
        r.PushToScript(L);
        lua_setfield(L, LUA_GLOBALSINDEX, name);
    }
    // If the global is missing or is not an NRectangle, the result is (-1, -1, -1, -1), which the
    // tests' comparisons reject. The pop keeps the stack balanced.
    NRectangle Get(const char* name) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        auto* r = Script::ToObject<NRectangle>(L, -1, "NRectangle");
        NRectangle copy = r ? *r : NRectangle(-1, -1, -1, -1);
        lua_pop(L, 1);
        return copy;
    }
    // Runs the chunk; returns its first result as text, or the error.
    std::string Run(const std::string& text) {
        // The saved top lets both the error path and the success path restore the stack exactly.
        const int top = lua_gettop(L);
        if (luaL_loadstring(L, text.c_str()) != 0 || lua_pcall(L, 0, 1, 0) != 0) {
            std::string error = lua_tostring(L, -1);
            lua_settop(L, top);
            return "error: " + error;
        }
        // Booleans and nil are spelled out because lua_tostring gives null for them. Numbers
        // convert to text, and any other value becomes "?".
        std::string value = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false")
                            : lua_isnil(L, -1)   ? "nil"
                                                 : (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
        lua_settop(L, top);
        return value;
    }

    // Taken from the engine in SetUp and valid only until the next Shutdown.
    lua_State* L = nullptr;
};

}  // namespace

TEST_F(RectangleScriptTest, MethodsActOnTheScriptsOwnCopy) {
    // The NRectangle method table must list 19 entries.
    ASSERT_EQ(Script::MethodTableBase::Find("NRectangle")->GetMethodCount(), 19u);
    NRectangle original(1, 1, 5, 5);
    Set("r", original);
    // Translate returns nothing, so Run reports "nil". The global r is moved from (1, 1) to (4,
    // -1).
    EXPECT_EQ(Run("r:Translate(3, -2)"), "nil");
    EXPECT_FALSE(NRectangle::NotEqual(Get("r"), NRectangle(4, -1, 5, 5)));
    // The pushed value is the script's own copy, so changes made through r never reach original.
    EXPECT_FALSE(NRectangle::NotEqual(original, NRectangle(1, 1, 5, 5))) << "the script changed its copy";

    // Missing or wrong arguments change nothing.
    EXPECT_EQ(Run("r:Translate(1) r:SetLeft() r:SetWidth('x') r:IsInside(1)"), "nil");
    EXPECT_FALSE(NRectangle::NotEqual(Get("r"), NRectangle(4, -1, 5, 5)));

    // With r at (4, -1) and size 5, GetRight gives 4 + 5 = 9 and GetTop gives -1 + 5 = 4.
    EXPECT_EQ(Run("return r:GetRight() .. ',' .. r:GetTop()"), "9,4");
    // As in C++, the far corner (9, 4) is inside, and 9.5 is outside.
    EXPECT_EQ(Run("return tostring(r:IsInside(9, 4)) .. tostring(r:IsInside(9.5, 4))"), "truefalse");
    EXPECT_EQ(Run("local s = r:GetSize() return s.Width .. 'x' .. s.Height"), "5x5");
    EXPECT_EQ(Run("local p = r:GetPosition() return p.X .. ',' .. p.Y"), "4,-1");
    // A plain number instead of a size table sets both width and height to 0.
    EXPECT_EQ(Run("r:SetSize(7) return r:GetWidth() .. 'x' .. r:GetHeight()"), "0x0");
    EXPECT_EQ(Run("r:SetSize({Width = 2, Height = 3}) r:SetPosition({X = 1, Y = 1}) return tostring(r:IsValid())"),
              "true");
    // LuaZeroize clears every field, so the rectangle is no longer valid and its left is 0.
    EXPECT_EQ(Run("r:LuaZeroize() return tostring(r:IsValid()) .. r:GetLeft()"), "false0");
}

TEST_F(RectangleScriptTest, IntersectMakesANewRectangleValidOrNot) {
    Set("a", NRectangle(0, 0, 10, 10));
    Set("b", NRectangle(5, 5, 10, 10));
    Set("c", NRectangle(10, 0, 5, 5));
    // As a method with two arguments, and as a table function on a.
    EXPECT_EQ(Run("x = a:Intersect(a, b) return x:GetLeft() .. ',' .. x:GetBottom() .. ',' .. x:GetWidth()"), "5,5,5");
    EXPECT_EQ(Run("y = a.Intersect(a, b) return y:GetHeight()"), "5");
    // a and c only touch at x 10, so the new rectangle has width 0 and is not valid.
    EXPECT_EQ(Run("z = a:Intersect(a, c) return tostring(z:IsValid()) .. z:GetWidth()"), "false0");
    EXPECT_FALSE(NRectangle::NotEqual(Get("a"), NRectangle(0, 0, 10, 10)));
    // rfind with position 0 checks that the result starts with "error:". A number argument makes
    // the call raise a script error instead of being ignored.
    EXPECT_EQ(Run("return a:Intersect(a, 5)").rfind("error:", 0), 0u) << "a number is not a rectangle";
}
