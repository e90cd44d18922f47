#pragma once
// Orvane::Viewport: a rectangle of the window (an engine viewport with its
// clear colour and optional background picture) and the camera through
// which the level is drawn into it. A level renders its viewports in order
// every frame; a viewport without a camera draws nothing. The camera is
// named by its handle: the viewport does not keep it alive and never names
// a camera that is gone.
//
// Saved form (little-endian): name; camera (object reference); x, y,
// width, height (int32); clear colour (4 floats); the name of the current
// level; the background's file name (the part after its last backslash).
// Loading rebuilds the background path under this installation's
// "\Resources\Viewports Backgrounds\<level name>\".
#include <cstdint>
#include <string>

#include "Core_Object.h"
#include "Engine_Viewport.h"
#include "Math_Vector2D.h"
#include "Renderer_Color.h"

namespace Orvane {

class Camera;

class Viewport : public Core::Object {
public:
    // Every rectangle is bounded: x and y to +-kMaxExtent, width and height
    // to 0..kMaxExtent (a value beyond is taken as the bound).
    static constexpr int32_t kMaxExtent = 65536;

    Viewport(int32_t x, int32_t y, int32_t width, int32_t height);
    ~Viewport() override;
    Viewport(const Viewport&) = delete;
    Viewport& operator=(const Viewport&) = delete;

    LuaScript* GetScript() override { return nullptr; }
    void PushToScript(lua_State* state) override;  // "Viewport"
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Viewport"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Viewport)); }

    int32_t GetHandle() const { return handle_; }

    void Set(int32_t x, int32_t y, int32_t width, int32_t height);
    void SetPosition(int32_t x, int32_t y) { Set(x, y, GetWidth(), GetHeight()); }
    void SetWidth(int32_t width) { Set(GetX(), GetY(), width, GetHeight()); }
    void SetHeight(int32_t height) { Set(GetX(), GetY(), GetWidth(), height); }
    int32_t GetX() const { return engineViewport_->GetX(); }
    int32_t GetY() const { return engineViewport_->GetY(); }
    int32_t GetWidth() const { return engineViewport_->GetWidth(); }
    int32_t GetHeight() const { return engineViewport_->GetHeight(); }
    Math::Vector2D GetPosition() const;

    void SetClearColor(const Renderer::Color& color) { engineViewport_->SetClearColor(color); }
    const Renderer::Color& GetClearColor() const { return *engineViewport_->GetClearColor(); }
    // Loads the picture (the path names the file in full) as the background.
    void SetBackground(const std::string& path);
    const std::string& GetBackground() const { return background_; }

    // Null (no camera) is allowed.
    void SetCamera(Camera* camera);
    Camera* GetCamera() const;

    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }
    Engine::Viewport* GetEngineViewport() const { return engineViewport_.Get(); }

    // Draws the services' scene graph through the camera into the rectangle;
    // nothing without a camera or a scene graph.
    void Render(float dt);

private:
    int32_t handle_ = 0;
    Core::Ref<Engine::Viewport> engineViewport_;
    std::string name_;
    std::string background_;
    int32_t camera_ = 0;  // handle
};

}  // namespace Orvane
