#pragma once
// The root of the node tree and the owner of the render queue. Once a frame
// the framework updates it (MakeCurrentAndUpdate), may clear the screen, and
// renders one view per viewport (RenderView) after setting the view count
// and index; the queue draws the HUD overlay on the last view only.
#include <cstdint>

#include "Engine_Camera.h"
#include "Engine_Group.h"
#include "Engine_Viewport.h"
#include "Internal_RenderQueue.h"
#include "Orvane_ViewFrustum.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"
#include "Renderer_IRenderer.h"

namespace Engine {

class SceneGraph : public Group {
public:
    // The renderer is not counted and must outlive the scene graph. The new
    // scene graph and its queue become the current ones.
    explicit SceneGraph(Renderer::IRenderer* renderer);
    // Children cloned; a new queue and effect; the copy becomes current.
    SceneGraph(const SceneGraph& other);
    ~SceneGraph() override;

    SceneGraph* Clone() const override;
    // Scene graphs are not saved.
    void Save(Core::File&) override {}
    void Load(Core::File&) override {}
    const char* GetClassName() const override { return "Engine::Group"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Group)); }

    int32_t GetNodeType() const override { return 5; }
    void Update(float dt) override;
    // Submits the bounding-volume cube when it is shown.
    void Draw() override;

    virtual void Reserved();
    // The queue's Render, then its Clear.
    virtual void Render();
    // Makes this the current scene graph, then updates it.
    virtual void MakeCurrentAndUpdate(float dt);

    // Draws one view of the tree through the camera into the viewport.
    void RenderView(Core::Ref<Camera> camera, Core::Ref<Viewport> viewport);
    // Clears the colour buffer of the whole display.
    void ClearScreen(const Renderer::Color& color);

    // The scene graph nodes consult (null when none).
    static SceneGraph* GetCurrent();
    // True when the box lies wholly outside the current scene graph's view
    // frustum (false without a scene graph).
    static bool IsOutsideCurrentView(const Math::Frustum& box);
    // What a node's last test found, for the box it tested (named by the
    // stamp of the matrix that moved it, BoundingVolume::GetTransformStamp)
    // and the view frustum's value then.
    struct CullMemo {
        uint64_t boxStamp = 0;
        uint64_t viewStamp = 0;
        bool outside = false;
    };
    // IsOutsideCurrentView through the memo: the answer it holds while the
    // box stamp (not 0) and the view frustum are those it was found for.
    static bool IsOutsideCurrentView(const Math::Frustum& box, uint64_t boxStamp, CullMemo& memo);

    // For changing the frustum: the memos above see such a change when the
    // next view is drawn, or when this is called again.
    Orvane::ViewFrustum& GetViewFrustum() {
        viewStamp_ = NewStamp();
        return viewFrustum_;
    }
    const Orvane::ViewFrustum& GetViewFrustum() const { return viewFrustum_; }
    Renderer::IRenderer* GetRenderer() const { return renderer_; }
    int32_t GetViewCount() const { return viewCount_; }
    void SetViewCount(int32_t count) { viewCount_ = count; }
    int32_t GetViewIndex() const { return viewIndex_; }
    void SetViewIndex(int32_t index) { viewIndex_ = index; }
    RenderQueue& GetRenderQueue() { return renderQueue_; }

private:
    Orvane::ViewFrustum viewFrustum_;
    // Names the view frustum's value (Node::NewStamp).
    uint64_t viewStamp_ = NewStamp();
    Renderer::IRenderer* renderer_;
    int32_t viewCount_ = 0;
    int32_t viewIndex_ = 0;
    Core::Ref<Renderer::Effect> effect_;
    RenderQueue renderQueue_;
};

}  // namespace Engine
