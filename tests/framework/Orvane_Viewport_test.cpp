// Viewports and cameras on the test services: the rectangle and the
// "Viewport" table, the saved form with its background rebuilt under this
// installation, rendering through the camera, the active listener, the
// camera's saved form and free flight, and the sprite's viewport test.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core_File.h"
#include "Engine_SceneGraph.h"
#include "FakeInput.h"
#include "FrameworkTestSupport.h"
#include "Internal_Keyboard.h"
#include "Lua_MethodTable.h"
#include "MiniLevel.h"
#include "Orvane_Camera.h"
#include "Orvane_Layer.h"
#include "Orvane_Level.h"
#include "Orvane_Sprite.h"
#include "Orvane_Viewport.h"
#include "RecordingRenderer.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

using ViewportTest = ft::SceneTest;

}  // namespace

TEST_F(ViewportTest, TheViewportTable) {
    // The scripts' "Viewport" table holds 20 methods, with GetWidth first and GetBackground last.
    const Script::MethodTableBase* table = Script::MethodTableBase::Find("Viewport");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->GetMethodCount(), 20u);
    EXPECT_STREQ(table->GetMethods()[0].name, "GetWidth");
    EXPECT_STREQ(table->GetMethods()[19].name, "GetBackground");

    // A width of -3 is stored as 0.
    Core::Ref<Viewport> viewport = new Viewport(0, 0, -3, 600);
    EXPECT_EQ(viewport->GetWidth(), 0) << "negative sizes are 0";
    Core::Ref<Camera> camera = new Camera(45.0f);
    Core::Ref<GameObject> object = ScriptedObject("probe.lua", "");
    SetGlobal(*object, "viewport", *viewport);
    SetGlobal(*object, "camera", *camera);
    // In order: a negative width in Set becomes 0. SetHeight(-1) gives 0. Positions drop their
    // fractions toward zero, 10.7 to 10, -3.2 to -3 and -7.5 to -7. An object that is no camera
    // leaves the camera unset. 'x\\\\sky.png' reaches Lua as x\\sky.png and is stored as
    // x\sky.png.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"viewport:Set(1, 2, -5, 40) result = table.concat({viewport:Get()}, ',')", "1,2,0,40"},
        {"viewport:Set(1, 2, 3) result = viewport:GetWidth()", "0"},  // needs four
        {"viewport:SetHeight(-1) viewport:SetWidth(800) result = viewport:GetWidth() .. 'x' .. viewport:GetHeight()",
         "800x0"},
        {"viewport:SetPosition({X = 10.7, Y = -3.2}) result = viewport:GetPositionX() .. ',' .. viewport:GetPositionY()",
         "10,-3"},
        {"viewport:SetPosition(5.9, 6) viewport:SetPositionY(-7.5) local p = viewport:GetPosition() "
         "result = p.X .. ',' .. p.Y",
         "5,-7"},
        {"result = select('#', viewport:GetCamera())", "0"},                           // none set
        {"viewport:SetCamera(self) result = select('#', viewport:GetCamera())", "0"},  // not a camera
        {"viewport:SetCamera(camera) result = viewport:GetCamera():GetFOV()", "45"},
        {"viewport:SetClearColor({R = 0.5, G = 0, B = 1, A = 1}) result = viewport:GetClearColor().R", "0.5"},
        {"viewport:SetName('main') result = viewport:GetName()", "main"},
        {"viewport:SetBackground('x\\\\sky.png') result = viewport:GetBackground()", "x\\sky.png"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(*object, c.code), c.result) << c.code;
    EXPECT_EQ(viewport->GetCamera(), camera.Get());
    camera.Reset();
    // Once the test drops its only reference, the viewport reports no camera.
    EXPECT_EQ(viewport->GetCamera(), nullptr) << "the viewport does not keep its camera";
}

TEST_F(ViewportTest, RectanglesFromCodeScriptsAndFilesStayWithinTheCoordinateRange) {
    // x and y within +-65,536, width and height within 0..65,536: the
    // rectangle's far edges stay far from the int32 range.
    struct Rect {
        // Four int32 fields in a row, 16 bytes, copied whole into the saved form below.
        int32_t x, y, width, height;
        bool operator==(const Rect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    };
    // Reads the four values back through the getters.
    const auto of = [](const Viewport& v) { return Rect{v.GetX(), v.GetY(), v.GetWidth(), v.GetHeight()}; };
    // The int32 maximum is limited to 65,536 in every field. The minimum is limited to -65,536 for
    // x and y and to 0 for the width.
    const struct {
        const char* why;
        Rect in;
        Rect out;
    } cases[] = {
        {"a window rectangle", {10, 20, 640, 480}, {10, 20, 640, 480}},
        {"the int32 maximum", {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}, {65536, 65536, 65536, 65536}},
        {"the int32 minimum", {INT32_MIN, INT32_MIN, INT32_MIN, 5}, {-65536, -65536, 0, 5}},
        {"at the limits", {-65536, 65536, 65536, 0}, {-65536, 65536, 65536, 0}},
    };
    // One script object serves every case, and each case rebinds its "viewport" global.
    Core::Ref<GameObject> object = ScriptedObject("probe.lua", "");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        const Rect r = c.in;
        // The same limits are checked through the constructor, through Set and through the script
        // method.
        Core::Ref<Viewport> made = new Viewport(r.x, r.y, r.width, r.height);
        EXPECT_EQ(of(*made), c.out) << "made";
        Core::Ref<Viewport> set = new Viewport(0, 0, 1, 1);
        set->Set(r.x, r.y, r.width, r.height);
        EXPECT_EQ(of(*set), c.out) << "set";

        Core::Ref<Viewport> scripted = new Viewport(0, 0, 1, 1);
        SetGlobal(*object, "viewport", *scripted);
        // std::to_string writes the extreme values in full, so the script passes exactly the
        // case's numbers.
        Run(*object, "viewport:Set(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ", " +
                         std::to_string(r.width) + ", " + std::to_string(r.height) + ")");
        EXPECT_EQ(of(*scripted), c.out) << "from a script";

        // Saved form: name (empty), camera (none), then x, y, width, height.
        Core::MemoryFile out;
        // A fresh viewport is saved only to get a well-formed record to patch.
        Core::Ref<Viewport>(new Viewport(0, 0, 1, 1))->Save(out);
        std::vector<uint8_t> bytes = out.Bytes();
        // Offset 5 skips the empty name and the missing camera. The rectangle is then overwritten
        // with the case's raw values, which no setter could store.
        std::memcpy(bytes.data() + 5, &r, sizeof r);
        Core::Ref<Viewport> loaded = dynamic_cast<Viewport*>(Core::ClassRegistry::Create("Orvane::Viewport"));
        Core::MemoryFile in(bytes.data(), bytes.size());
        // Load limits the raw values just as the setters do.
        loaded->Load(in);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(of(*loaded), c.out) << "loaded";
    }
}

TEST_F(ViewportTest, TheSavedFormRebuildsTheBackgroundUnderThisInstallation) {
    Core::Ref<Level> level = new Level();
    level->SetName("finalS2");
    // Saving reads the current level's name, and the loaded background path is built from it.
    services_->currentLevel = level.Get();
    Core::Ref<Camera> camera = new Camera(30.0f);
    // A set background keeps only its file name and is rebuilt under this installation's
    // "Resources\Viewports Backgrounds" and the level's folder. A file or level name of "..", "."
    // or one that holds a folder loads as no background.
    const struct {
        const char* what;
        std::string background;  // as set
        std::string levelName;   // saved with it
        std::string loaded;      // the background after loading
    } cases[] = {
        {"none", "", "finalS2", ""},
        {"a picture of the level", "C:\\old\\Resources\\Viewports Backgrounds\\finalS2\\sky.png", "finalS2",
         services_->directory + "\\Resources\\Viewports Backgrounds\\finalS2\\sky.png"},
        {"a name that climbs out", "..", "finalS2", ""},
        {"a level name that climbs out", "C:\\sky.png", "..", ""},
        {"a level name of the folder itself", "C:\\sky.png", ".", ""},
        {"a level name with a folder", "C:\\sky.png", "a\\b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The level name is set before each save, because it is written with the viewport.
        level->SetName(c.levelName);
        Core::Ref<Viewport> viewport = new Viewport(10, 20, 640, 480);
        viewport->SetName("main");
        viewport->SetCamera(camera.Get());
        viewport->SetClearColor(Renderer::Color(0.25f, 0.5f, 0.75f, 1.0f));
        // The empty case sets no background at all.
        if (!c.background.empty()) viewport->SetBackground(c.background);
        Core::MemoryFile out;
        out.WriteObject(viewport.Get());
        const std::vector<uint8_t> bytes = out.Bytes();
        Core::MemoryFile in(bytes.data(), bytes.size());
        Core::Ref<Viewport> loaded = dynamic_cast<Viewport*>(in.ReadObject());
        ASSERT_TRUE(loaded);
        EXPECT_FALSE(in.HasFailed());
        EXPECT_EQ(in.BytesLeft(), 0u);
        EXPECT_EQ(loaded->GetName(), "main");
        EXPECT_EQ(loaded->GetX(), 10);
        EXPECT_EQ(loaded->GetHeight(), 480);
        EXPECT_EQ(loaded->GetClearColor().b, 0.75f);
        // The camera is saved with the viewport and comes back with its field of view, 30.
        ASSERT_NE(loaded->GetCamera(), nullptr);
        EXPECT_EQ(loaded->GetCamera()->GetFOV(), 30.0f);
        EXPECT_EQ(loaded->GetBackground(), c.loaded);
    }
}

TEST_F(ViewportTest, AViewportDrawsThroughItsCameraOnly) {
    Core::Ref<Viewport> viewport = new Viewport(0, 0, 800, 600);
    // The log is enabled and cleared, so ClearBuffers counts only these renders.
    renderer_.logging = true;
    renderer_.ClearLog();
    // Without a camera, Render draws nothing, not even a clear.
    viewport->Render(0.0f);
    EXPECT_EQ(renderer_.Count("ClearBuffers"), 0) << "no camera: nothing drawn";
    Core::Ref<Camera> camera = new Camera(45.0f);
    viewport->SetCamera(camera.Get());
    viewport->Render(0.0f);
    // With a camera, one render clears once.
    EXPECT_EQ(renderer_.Count("ClearBuffers"), 1);
    // Without a scene graph the render draws nothing, so the count stays at 1.
    services_->sceneGraph = nullptr;
    viewport->Render(0.0f);
    EXPECT_EQ(renderer_.Count("ClearBuffers"), 1) << "no scene graph: nothing drawn";
}

TEST_F(ViewportTest, OneCameraAtATimeIsTheActiveListener) {
    // The listener slot starts empty.
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
    Core::Ref<Camera> first = new Camera(45.0f);
    Core::Ref<Camera> second = new Camera(60.0f);
    // The first camera made takes the empty slot, and later ones do not.
    EXPECT_TRUE(first->IsActiveListener()) << "the first camera made";
    EXPECT_FALSE(second->IsActiveListener());
    second->MakeActiveListener();
    EXPECT_EQ(Camera::GetActiveListener(), second.Get());
    EXPECT_FALSE(first->IsActiveListener());

    // The saved listener comes back with the object read.
    Core::MemoryFile out;
    // Saved while second is the listener.
    Camera::WriteActiveListener(out);
    // Releasing the listening camera empties the slot and marks that camera released.
    second->Release();
    EXPECT_EQ(Camera::GetActiveListener(), nullptr) << "a released camera leaves the slot";
    EXPECT_TRUE(second->IsCameraReleased());
    const std::vector<uint8_t> bytes = out.Bytes();
    Core::MemoryFile in(bytes.data(), bytes.size());
    // Reading builds a camera from the saved bytes and makes it the listener. It is a different
    // object from second, with field of view 60 and the unreleased state it had when saved.
    Camera::ReadActiveListener(in);
    Camera* read = Camera::GetActiveListener();
    ASSERT_NE(read, nullptr);
    EXPECT_NE(read, second.Get());
    EXPECT_EQ(read->GetFOV(), 60.0f);
    EXPECT_FALSE(read->IsCameraReleased()) << "saved before the release";

    // A camera that is gone is never the listener; a released copy made the
    // listener still leaves the slot when it goes.
    Core::Ref<Camera> copy = second->Clone();
    EXPECT_TRUE(copy->IsCameraReleased());
    copy->MakeActiveListener();
    copy->Release();
    // Releasing the listening copy empties the slot.
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
    first->MakeActiveListener();
    first.Reset();
    // Dropping the last reference to the listener empties the slot too.
    EXPECT_EQ(Camera::GetActiveListener(), nullptr);
}

TEST_F(ViewportTest, ASavedFieldOfViewThatIsNotFiniteLoadsAs45) {
    for (float fov : {NAN, INFINITY, -INFINITY, 30.0f}) {
        // Each camera is loaded into one made with 60, so a 45 can only come from Load.
        Core::Ref<Camera> camera = new Camera(fov);
        Core::MemoryFile out;
        camera->Save(out);
        Core::Ref<Camera> loaded = new Camera(60.0f);
        Core::MemoryFile in(out.GetData(), out.GetSize());
        loaded->Load(in);
        // NaN equals nothing, so the expected value is chosen with isfinite rather than compared
        // with fov itself.
        EXPECT_EQ(loaded->GetFOV(), std::isfinite(fov) ? fov : 45.0f) << fov;
    }
}

TEST_F(ViewportTest, FreeFlightMovesOneSharedPose) {
    constexpr int kVkUp = 38, kVkDown = 40, kVkQ = 81, kVkR = 82;  // virtual keys
    ft::FakeInput input;
    Core::Ref<Input::Keyboard> keyboard;
    Input::Keyboard::CreateLocal(keyboard);
    keyboard->Update();  // a new keyboard waits until nothing is held
    // Cameras read their keys through the services.
    services_->keyboard = keyboard.Get();
    Core::Ref<Camera> camera = new Camera(45.0f);
    Core::Ref<Camera> other = new Camera(45.0f);
    // Each step releases every key and holds only the given ones. It updates the keyboard before
    // the camera, so the camera sees this step's keys.
    const auto step = [&](std::initializer_list<int> keys, Camera& who) {
        input.ReleaseAll();
        for (int key : keys) input.Hold(key);
        keyboard->Update();
        who.UpdateFromKeyboard();
    };
    const auto translation = [](Camera& who) {
        // The pose lives in the engine camera's parent transformation node, and elements 12, 13
        // and 14 of its matrix are read as x, y and z.
        auto* node = dynamic_cast<Engine::TransformationGroup*>(who.GetEngineCamera()->GetParent());
        const Math::Matrix4x4& t = node->GetTransformation();
        return Math::Vector3D(t.m[12], t.m[13], t.m[14]);
    };
    step({kVkUp, kVkDown}, *camera);
    EXPECT_EQ(translation(*camera).z, 0.0f) << "forward and back cancel";
    step({kVkUp}, *camera);
    // One step with Up held moves z by -4.
    EXPECT_EQ(translation(*camera).z, -4.0f) << "forward is -z";
    // Q on the second camera moves y by 4, while z keeps the -4 left by the first camera.
    step({kVkQ}, *other);
    EXPECT_EQ(translation(*other).y, 4.0f);
    EXPECT_EQ(translation(*other).z, -4.0f) << "every camera moves the same point";
    // R with Up also held puts the pose back at the origin.
    step({kVkR, kVkUp}, *camera);
    EXPECT_EQ(translation(*camera).z, 0.0f) << "R returns to the origin whatever else is held";
    EXPECT_EQ(camera->GetPosition(), Vector2D()) << "the object's own pose stays";
    // Cleared so later code does not reach this test's keyboard.
    services_->keyboard = nullptr;
}

TEST_F(ViewportTest, ASpriteIsInAViewportWhileItsBoxMeetsTheView) {
    ml::Resources resources;
    Core::Ref<Level> level = new Level();
    Core::Ref<Layer> layer = new Layer(0.0f);
    // The camera sits on a layer of its own, and the sprite is built on the layer at 0.
    Core::Ref<Layer> top = new Layer(724.264f);
    level->AddLayer(layer.Get());
    level->AddLayer(top.Get());
    Core::Ref<Camera> camera = new Camera(45.0f);
    // The camera is centred on (400, 300) of the 800 x 600 viewport.
    camera->SetPosition({400, 300});
    top->AddGameObject(camera.Get());
    Core::Ref<Viewport> viewport = new Viewport(0, 0, 800, 600);
    level->AddViewport(viewport.Get());
    Core::Ref<Sprite> sprite = ml::BuildSprite(resources, *layer, {"s", {780, 300}, 0.0f, 0, false});
    // One level pass runs before the first check.
    level->UpdatePass(0.0f);
    // Each check moves the sprite and updates the scene graph before asking, so the answer uses
    // the moved box.
    const auto seen = [&](float x) {
        sprite->SetPosition({x, 300});
        sceneGraph_->MakeCurrentAndUpdate(0.0f);
        return sprite->IsInViewport(viewport.Get());
    };
    EXPECT_FALSE(seen(780)) << "no camera yet";
    viewport->SetCamera(camera.Get());
    // On the right the sprite is in at 815 and out at 817. On the left it is in at -14 and out at
    // -20.
    const struct {
        float x;
        bool in;
    } cases[] = {{400, true}, {780, true}, {815, true}, {817, false}, {-20, false}, {-14, true}};
    for (const auto& c : cases) EXPECT_EQ(seen(c.x), c.in) << c.x;
    // A null viewport gives false.
    EXPECT_FALSE(sprite->IsInViewport(nullptr));

    // Back to 400, so the script starts with the sprite in view.
    seen(400);
    // With the current level set, the numbers 0 and 1 give true and false for this one-viewport
    // level, and a table gives no result.
    services_->currentLevel = level.Get();
    Core::Ref<GameObject> object = ScriptedObject("probe.lua", "");
    SetGlobal(*object, "sprite", *sprite);
    SetGlobal(*object, "viewport", *viewport);
    EXPECT_EQ(Run(*object,
                  "result = tostring(sprite:IsInViewport(viewport)) .. tostring(sprite:IsInViewport(0)) .. "
                  "tostring(sprite:IsInViewport(1)) .. select('#', sprite:IsInViewport({}))"),
              "truetruefalse0");
    // Unloads the level built here.
    level->Unload();
}
