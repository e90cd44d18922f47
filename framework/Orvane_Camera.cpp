// Camera objects: the engine camera under the node, the active-listener
// slot, the view frustum and the saved form.
#include "Orvane_Camera.h"

#include <cmath>

#include "Core_File.h"
#include "Orvane_Level.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Registration.h"

namespace Orvane {

namespace {
int32_t g_activeListener = 0;  // a camera's handle, or 0
}  // namespace

Camera::Camera(float fov) : engineCamera_(new (CORE_HERE) Engine::Camera(fov, kNear, kFar)), fov_(fov) {
    ReplaceNodePart(nullptr, engineCamera_.Get());
    if (!GetActiveListener()) MakeActiveListener();
}

Camera::Camera(const Camera& source)
    : GameObject(source),
      engineCamera_(source.engineCamera_->Clone()),
      fov_(source.fov_),
      cameraReleased_(source.cameraReleased_) {
    ReplaceNodePart(nullptr, engineCamera_.Get());
}

Camera::~Camera() {
    if (g_activeListener == GetHandle()) g_activeListener = 0;
}

Camera* Camera::Clone() const { return new (CORE_HERE) Camera(*this); }

void Camera::Release() {
    // A camera that arrived released (a copy or a saved one) and was made
    // the listener since still gives the slot up.
    if (g_activeListener == GetHandle()) g_activeListener = 0;
    if (cameraReleased_) return;
    cameraReleased_ = true;
    GameObject::Release();
}

void Camera::SetFOV(float degrees) {
    fov_ = degrees;
    engineCamera_->SetFOV(degrees);
}

void Camera::MakeActiveListener() { g_activeListener = GetHandle(); }

bool Camera::IsActiveListener() const { return g_activeListener != 0 && g_activeListener == GetHandle(); }

Camera* Camera::GetActiveListener() { return ObjectHandles::Lookup<Camera>(g_activeListener); }

void Camera::WriteActiveListener(Core::File& file) { file.WriteObject(GetActiveListener()); }

void Camera::ReadActiveListener(Core::File& file, const Level* level) {
    auto* camera = dynamic_cast<Camera*>(file.ReadObject());
    if (camera && level) {
        bool inLevel = false;
        for (int32_t i = 0; i < level->GetLayersCount() && !inLevel; ++i) {
            inLevel = camera->GetLayer() && camera->GetLayer() == level->GetLayer(i);
        }
        if (!inLevel) camera = nullptr;
    }
    g_activeListener = camera ? camera->GetHandle() : 0;
}

void Camera::ComputeFrustum(Orvane::ViewFrustum& frustum, int32_t width, int32_t height) const {
    engineCamera_->ComputeFrustum(frustum, width, height);
}

void Camera::Save(Core::File& file) {
    GameObject::Save(file);
    file.WriteBool(cameraReleased_);
    file.WriteFloat(fov_);
}

void Camera::Load(Core::File& file) {
    GameObject::Load(file);
    cameraReleased_ = file.ReadBool();
    // A field of view that is not finite would poison every view matrix.
    const float fov = file.ReadFloat();
    SetFOV(std::isfinite(fov) ? fov : kDefaultFOV);
}

ORVANE_REGISTER_GAME_OBJECT("Orvane::Camera", Camera, []() { return new (CORE_HERE) Camera(Camera::kDefaultFOV); })

}  // namespace Orvane
