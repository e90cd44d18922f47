#pragma once
// A leaf node that turns its world matrix (its parent's) into the renderer's
// view matrix and its field of view, near and far distances into a
// perspective projection and a view frustum in world space.
#include <cstdint>

#include "Engine_Node.h"
#include "Math_Matrix4x4.h"
#include "Orvane_ViewFrustum.h"
#include "Renderer_Effect.h"
#include "Renderer_IRenderer.h"

namespace Engine {

// The pixel camera: with this vertical field of view (degrees), standing
// PixelCameraDistance(height) in front of the z = 0 plane, a view `height`
// pixels high shows that plane one unit to one pixel.
constexpr float kPixelCameraFov = 45.0f;
float PixelCameraDistance(int32_t height);

class Camera : public Node {
public:
    // fov: vertical, degrees.
    Camera(float fov, float zNear, float zFar);
    // Node copy; the effect shared.
    Camera(const Camera& other);
    ~Camera() override;

    Camera* Clone() const override;

    int32_t GetNodeType() const override { return 1; }
    bool IsLeaf() const override { return true; }
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum& view) override;
    // Submits the bounding-volume cube when it is shown.
    void Draw() override;
    void DrawTree() override { Draw(); }

    void SetFOV(float degrees) { fov_ = degrees; }
    float GetFOV() const { return fov_; }
    float GetNear() const { return near_; }
    float GetFar() const { return far_; }
    Orvane::ViewFrustum& GetViewFrustum() { return viewFrustum_; }

    // Builds the projection and view frustum for a view of width x height,
    // saves the renderer's projection and view and replaces them.
    void BeginView(Renderer::IRenderer& renderer, int32_t width, int32_t height);
    // Puts the saved projection and view back.
    void EndView(Renderer::IRenderer& renderer);
    // The view frustum for a view of that size, leaving the renderer alone.
    void ComputeFrustum(Orvane::ViewFrustum& out, int32_t width, int32_t height) const;

private:
    Core::Ref<Renderer::Effect> effect_;
    float fov_;
    Math::Matrix4x4 savedProjection_;
    Math::Matrix4x4 savedView_;
    Orvane::ViewFrustum viewFrustum_;
    float near_;
    float far_;
};

}  // namespace Engine
