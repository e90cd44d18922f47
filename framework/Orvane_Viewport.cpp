// Viewports: the rectangle, the camera named by handle, the render step and
// the saved form.
#include "Orvane_Viewport.h"

#include <algorithm>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_SceneGraph.h"
#include "Math_Vector4D.h"
#include "Orvane_Camera.h"
#include "Orvane_GameServices.h"
#include "Orvane_Level.h"
#include "Orvane_ObjectHandle.h"

namespace Orvane {

// handle_ is declared before engineViewport_, so the viewport is registered before its engine
// viewport exists; the engine viewport starts empty and Set gives it the bounded rectangle.
Viewport::Viewport(int32_t x, int32_t y, int32_t width, int32_t height)
    : handle_(ObjectHandles::RegisterNew(this)), engineViewport_(new (CORE_HERE) Engine::Viewport(0, 0, 0, 0, 0)) {
    Set(x, y, width, height);
}

// Removes the handle registered in the constructor, so scripts holding it no longer reach this
// viewport.
Viewport::~Viewport() { ObjectHandles::Unregister(handle_); }

// Values come from scripts and saved files: the renderer adds positions and
// sizes in int32.
void Viewport::Set(int32_t x, int32_t y, int32_t width, int32_t height) {
    // For example, x of 100000 becomes 65536 and a width of -5 becomes 0.
    const auto position = [](int32_t value) { return std::clamp(value, -kMaxExtent, kMaxExtent); };
    const auto size = [](int32_t value) { return std::clamp(value, 0, kMaxExtent); };
    engineViewport_->SetRectangle(position(x), position(y), size(width), size(height));
}

Math::Vector2D Viewport::GetPosition() const {
    return Math::Vector2D(static_cast<float>(GetX()), static_cast<float>(GetY()));
}

void Viewport::SetBackground(const std::string& path) {
    background_ = path;
    engineViewport_->SetBackground(path);
}

// Only the handle is kept; null stores 0.
void Viewport::SetCamera(Camera* camera) { camera_ = camera ? camera->GetHandle() : 0; }

Camera* Viewport::GetCamera() const { return ObjectHandles::Lookup<Camera>(camera_); }

void Viewport::Render(float) {
    Camera* camera = GetCamera();
    GameServices* services = GetServices();
    Engine::SceneGraph* sceneGraph = services ? services->GetSceneGraph() : nullptr;
    if (!camera || !sceneGraph) return;
    // The camera's engine camera is wrapped in a Ref for the call; dt is not used.
    sceneGraph->RenderView(Core::Ref<Engine::Camera>(camera->GetEngineCamera()), engineViewport_);
}

void Viewport::Save(Core::File& file) {
    Core::WriteString(file, name_);
    // Writes what the handle resolves to now, so a camera that is gone is written as null.
    file.WriteObject(GetCamera());
    file.WriteInt32(GetX());
    file.WriteInt32(GetY());
    file.WriteInt32(GetWidth());
    file.WriteInt32(GetHeight());
    const Renderer::Color& color = GetClearColor();
    const float rgba[4] = {color.r, color.g, color.b, color.a};
    Math::WriteFloat4(file, rgba);
    GameServices* services = GetServices();
    Level* level = services ? services->GetCurrentLevel() : nullptr;
    // The name is the current level's, not one stored by the viewport; empty without services or a
    // level.
    Core::WriteString(file, level ? level->GetName() : std::string());
    const std::size_t slash = background_.find_last_of('\\');
    // A background of "a\\b\\sky.png" saves "sky.png"; a path with no backslash saves an empty
    // name.
    Core::WriteString(file, slash == std::string::npos ? std::string() : background_.substr(slash + 1));
}

void Viewport::Load(Core::File& file) {
    Core::ReadString(file, name_);
    // dynamic_cast turns an object reference that is not a camera into null, leaving no camera.
    SetCamera(dynamic_cast<Camera*>(file.ReadObject()));
    const int32_t x = file.ReadInt32();
    const int32_t y = file.ReadInt32();
    const int32_t width = file.ReadInt32();
    const int32_t height = file.ReadInt32();
    // File values go through Set, so they get the same bounds as script values.
    Set(x, y, width, height);
    float rgba[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Math::ReadFloat4(file, rgba);
    SetClearColor(Renderer::Color(rgba[0], rgba[1], rgba[2], rgba[3]));
    std::string levelName;
    std::string fileName;
    Core::ReadString(file, levelName);
    Core::ReadString(file, fileName);
    // Cleared first so that an early return leaves no background string from before.
    background_.clear();
    // Both names come from the file: only plain names pick a picture of
    // this installation's backgrounds folder.
    GameServices* services = GetServices();
    // HasFailed covers every read above.
    if (file.HasFailed() || !services || !IsPlainFileName(levelName) || !IsPlainFileName(fileName)) return;
    // A level name "L1" and a file name "sky.png" load the directory plus "\\Resources\\Viewports
    // Backgrounds\\L1\\sky.png".
    SetBackground(services->GetDirectory() + "\\Resources\\Viewports Backgrounds\\" + levelName + "\\" + fileName);
}

// The 800 by 600 rectangle only lasts until Load replaces it with the saved one.
CORE_REGISTER_CLASS("Orvane::Viewport", []() { return new (CORE_HERE) Viewport(0, 0, 800, 600); })

}  // namespace Orvane
