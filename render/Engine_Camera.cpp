/*
 * A camera node turns its stored world matrix into the renderer's view matrix and its fov, near
 * and far into a perspective projection and world-space frustum. BeginView and EndView must be
 * paired around drawing: BeginView saves the renderer's matrices in a single slot, so a second
 * BeginView before EndView overwrites them. Update follows the node pattern: it stores the world
 * matrix from the parent, moves the bounding volume and merges it into the parent.
 */
#include "Engine_Camera.h"

#include <cmath>

#include "Engine_Group.h"
#include "Internal_RenderQueue.h"

namespace Engine {

float PixelCameraDistance(int32_t height) {
    const double halfAngle = 0.5 * static_cast<double>(kPixelCameraFov) * 3.14159265358979323846 / 180.0;
    // distance = height / (2 tan(fov / 2)). For example, height 720 with 45 degrees gives 720 / (2
    // · 0.4142) ≈ 869.1.
    return static_cast<float>(height / (2.0 * std::tan(halfAngle)));
}

Camera::Camera(float fov, float zNear, float zFar)
    : effect_(Renderer::Effect::CreateDefaultEffect()), fov_(fov), near_(zNear), far_(zFar) {
    // The local box stays at ±1. The scale moves only the world corners, to ±10, until the first
    // Update transforms the local box again by the world matrix.
    boundingVolume_.SetBox(BoundingVolume::MakeBox(-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f));
    Math::Matrix4x4 scale;
    Math::Matrix4x4::MakeScale(scale, 10.0f, 10.0f, 10.0f);
    boundingVolume_.Transform(scale);
}

Camera::Camera(const Camera& other)
    : Node(other),
      effect_(other.effect_),
      fov_(other.fov_),
      savedProjection_(other.savedProjection_),
      savedView_(other.savedView_),
      viewFrustum_(other.viewFrustum_),
      near_(other.near_),
      far_(other.far_) {}

Camera::~Camera() { effect_.Reset(); }

Camera* Camera::Clone() const { return new (CORE_HERE) Camera(*this); }

void Camera::Update(float dt) {
    CallUpdateCallback(dt);
    UpdateControllers(dt);
    StoreWorld(ParentWorld());
    boundingVolume_.Transform(GetStoredWorldMatrix(), GetWorldStamp());
    MergeIntoParent();
}

void Camera::Submit(const Orvane::ViewFrustum&) {}

void Camera::Draw() {
    if (showBoundingVolume_) SubmitBoundingVolume(effect_, RenderQueue::GetInstance());
}

void Camera::ComputeFrustum(Orvane::ViewFrustum& out, int32_t width, int32_t height) const {
    Math::Matrix4x4 projection;
    // A zero height falls back to aspect 1 rather than dividing by zero.
    const float aspect = height != 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;
    Math::Matrix4x4::MakePerspective(projection, fov_, aspect, near_, far_);
    out.SetFromProjection(projection);
    out.SetPlanes(GetStoredWorldMatrix());
}

void Camera::BeginView(Renderer::IRenderer& renderer, int32_t width, int32_t height) {
    ComputeFrustum(viewFrustum_, width, height);
    savedProjection_ = renderer.GetProjectionMatrix();
    savedView_ = renderer.GetViewMatrix();
    renderer.SetProjectionMatrix(viewFrustum_.projection);
    Math::Matrix4x4 view;
    // The view matrix is the inverse of the camera's world matrix.
    Math::Matrix4x4::Inverse(view, GetStoredWorldMatrix());
    renderer.SetViewMatrix(view);
}

void Camera::EndView(Renderer::IRenderer& renderer) {
    renderer.SetProjectionMatrix(savedProjection_);
    renderer.SetViewMatrix(savedView_);
}

}  // namespace Engine
