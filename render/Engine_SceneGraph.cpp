/*
 * Implements the scene graph. One global pointer names the current scene graph; construction,
 * copying and MakeCurrentAndUpdate set it, and destroying that scene graph clears it. RenderView
 * begins the viewport and camera, gives the frustum a new stamp when the camera's differs, submits
 * the tree, clears, draws the background, renders the queue, then ends the view. Cull tests read
 * the current frustum and can be memoised per node by stamps.
 */
#include "Engine_SceneGraph.h"

#include <cstring>

namespace Engine {

namespace {

SceneGraph* g_current = nullptr;

}  // namespace

SceneGraph::SceneGraph(Renderer::IRenderer* renderer)
    : renderer_(renderer), effect_(Renderer::Effect::CreateDefaultEffect()) {
    renderQueue_.SetRenderer(renderer);
    g_current = this;
}

SceneGraph::SceneGraph(const SceneGraph& other)
    : Group(other),
      renderer_(other.renderer_),
      viewCount_(other.viewCount_),
      viewIndex_(other.viewIndex_),
      effect_(Renderer::Effect::CreateDefaultEffect()) {
    renderQueue_.SetRenderer(renderer_);
    SetSceneGraph(this);
    g_current = this;
}

SceneGraph::~SceneGraph() {
    // Only the current scene graph resets the pointer; destroying another one leaves it alone.
    if (g_current == this) g_current = nullptr;
}

SceneGraph* SceneGraph::Clone() const { return new (CORE_HERE) SceneGraph(*this); }

SceneGraph* SceneGraph::GetCurrent() { return g_current; }

bool SceneGraph::IsOutsideCurrentView(const Math::Frustum& box) {
    return g_current && g_current->viewFrustum_.ClassifyBox(box) == Math::Outside;
}

bool SceneGraph::IsOutsideCurrentView(const Math::Frustum& box, uint64_t boxStamp, CullMemo& memo) {
    if (!g_current) return false;
    const uint64_t viewStamp = g_current->viewStamp_;
    // A box stamp of 0 is never cached. For example, a memo {7, 3} is reused for box 7 and view 3,
    // while box 8 causes a retest that stores {8, 3}.
    if (boxStamp == 0 || boxStamp != memo.boxStamp || viewStamp != memo.viewStamp) {
        memo.outside = IsOutsideCurrentView(box);
        memo.boxStamp = boxStamp;
        memo.viewStamp = viewStamp;
    }
    return memo.outside;
}

void SceneGraph::Update(float dt) {
    CallUpdateCallback(dt);
    UpdateControllers(dt);
    // Unlike Node::Update, the root keeps its own stored matrix instead of copying a parent's. It
    // transforms its bounding volume by that matrix, then updates the children.
    boundingVolume_.Transform(GetStoredWorldMatrix(), GetWorldStamp());
    UpdateChildren(dt);
}

void SceneGraph::Draw() {
    if (showBoundingVolume_) SubmitBoundingVolume(effect_, &renderQueue_);
}

void SceneGraph::Reserved() {}

void SceneGraph::Render() {
    renderQueue_.Render();
    // Clearing after drawing leaves the queue empty for the next view.
    renderQueue_.Clear();
}

void SceneGraph::MakeCurrentAndUpdate(float dt) {
    g_current = this;
    Update(dt);
}

void SceneGraph::RenderView(Core::Ref<Camera> camera, Core::Ref<Viewport> viewport) {
    if (!renderer_ || !camera || !viewport) return;
    Renderer::IRenderer& r = *renderer_;
    viewport->Begin(r);
    camera->BeginView(r, viewport->GetWidth(), viewport->GetHeight());
    const Orvane::ViewFrustum& seen = camera->GetViewFrustum();
    // The byte comparison keeps the view stamp while the camera is still, so node cull memos stay
    // valid.
    if (std::memcmp(&seen, &viewFrustum_, sizeof seen) != 0) {
        viewFrustum_ = seen;
        viewStamp_ = NewStamp();
    }
    Submit(viewFrustum_);
    // The queue is drawn only after the viewport is cleared and its background drawn.
    viewport->Clear(r);
    viewport->DrawBackground();
    Render();
    camera->EndView(r);
    viewport->End(r);
}

void SceneGraph::ClearScreen(const Renderer::Color& color) {
    if (!renderer_) return;
    const Renderer::DisplaySettings display = renderer_->GetDisplaySettings();
    // A viewport the full size of the display, made only for this clear.
    Core::Ref<Viewport> screen(new (CORE_HERE) Viewport(0, 0, display.width, display.height, 0));
    screen->Begin(*renderer_);
    screen->SetClearColor(color);
    screen->ClearColorOnly(*renderer_);
    screen->End(*renderer_);
}

}  // namespace Engine
