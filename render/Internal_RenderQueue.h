#pragma once
// The one render queue. During a view's draw walk every drawable node hands
// it render items; it routes them into the opaque, transparent and overlay
// lists and draws them in passes: viewport backgrounds, opaque items grouped
// by effect and mesh, transparent items back to front, and (on the last view
// of the frame) the HUD overlay. Within a pass, consecutive mesh items that
// share effect, texture and primitive kind are drawn as one run: the effect
// is applied once and the renderer gets them as one batch. It also keeps the
// GUI's screen objects, drawn once a frame after the scene in runs of their
// own (Internal_ScreenRuns.h).
#include <cstdint>
#include <limits>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_Mesh.h"
#include "Engine_ScreenObject.h"
#include "Internal_ScreenRuns.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"
#include "Renderer_Color.h"
#include "Renderer_Effect.h"
#include "Renderer_IRenderer.h"
#include "Renderer_ITexture.h"

namespace Engine {

// What a node submits to be drawn.
struct RenderItem {
    Math::Matrix4x4 worldMatrix;
    Math::Matrix4x4 textureMatrix;
    Renderer::Color color{1.0f, 1.0f, 1.0f, 1.0f};
    Core::Ref<Renderer::Effect> effect;
    Core::Ref<Mesh> mesh;
    // Sprite and particle items: put into the effect's texture slot 1.
    Core::Ref<Renderer::ITexture> texture;
    int32_t primitiveKind = Renderer::PrimitiveTriangles;
    // Vertices of an item without mesh.
    const Math::Vector3D* vertexArray = nullptr;
    // Filled by the queue: the world z of the item's origin.
    float sortDepth = 0.0f;
    int32_t subMeshIndex = -1;
    // Mesh items draw the elements of their sub-mesh from firstElement to
    // lastElement (inclusive) alone, clipped to the sub-mesh: by default all
    // of it, or a part (the tiles of a tile-map chunk that are in view).
    int32_t firstElement = std::numeric_limits<int32_t>::min();
    int32_t lastElement = std::numeric_limits<int32_t>::max();
    int32_t vertexCount = 0;
    int32_t sourceFactor = Renderer::BlendSrcAlpha;
    int32_t destinationFactor = Renderer::BlendOneMinusSrcAlpha;
    bool sprite = false;
    bool overlay = false;
    bool particle = false;
};

class RenderQueue {
public:
    // Becomes the process-wide queue.
    RenderQueue();
    ~RenderQueue();
    RenderQueue(const RenderQueue&) = delete;
    RenderQueue& operator=(const RenderQueue&) = delete;

    // The most recently constructed queue still alive (null when none).
    static RenderQueue* GetInstance();

    void SetRenderer(Renderer::IRenderer* renderer) { renderer_ = renderer; }
    Renderer::IRenderer* GetRenderer() const { return renderer_; }

    // Routes a copy of the item into a list; the caller's item takes the
    // effect and mesh the queue gives it.
    void Add(RenderItem& item);
    // Add's place for a sprite item with that overlay flag, made there with
    // the defaults, the sprite flag, the overlay flag, the sprite effect and
    // the unit quad, for the caller to fill in; null when Add would drop it.
    RenderItem* AddSprite(bool overlay);
    // Queues a copy of a textured context with the background effect (the
    // caller's context takes that effect); one without texture is ignored.
    void AddText(TextRenderContext& context);
    // Keeps the object when it is drawable.
    void AddScreenObject(Core::Ref<ScreenObject> object);

    // Draws the current view's lists.
    void Render();
    // Forgets the current view's items (the overlay only on the last view).
    void Clear();
    // Draws the screen objects by depth, then empties their list.
    void RenderScreenObjects();
    void ClearScreenObjects();
    // On (the default): screen objects are drawn in the runs of ScreenRuns,
    // with the pixels that drawing them one by one gives. Off: one by one in
    // depth order, each setting and restoring its own states.
    void SetScreenObjectBatching(bool enabled) { batchScreenObjects_ = enabled; }

    // True when the current scene graph's view index is its last view (also
    // when no scene graph exists).
    static bool IsLastView();

    // The lists, for inspection.
    const Core::Vector<RenderItem>& GetOpaqueItems() const { return opaque_; }
    const Core::Vector<RenderItem>& GetTransparentItems() const { return transparent_; }
    const Core::Vector<RenderItem>& GetOverlayItems() const { return overlay_; }
    const Core::Vector<Core::Ref<ScreenObject>>& GetScreenObjects() const { return screenObjects_; }
    const Core::Vector<TextRenderContext>& GetBackgrounds() const { return backgrounds_; }

    Core::Ref<Renderer::Effect> GetLineEffect() const { return lineEffect_; }
    Core::Ref<Renderer::Effect> GetPointEffect() const { return pointEffect_; }
    Core::Ref<Renderer::Effect> GetSpriteEffect() const { return spriteEffect_; }
    Core::Ref<Renderer::Effect> GetBackgroundEffect() const { return backgroundEffect_; }
    Core::Ref<Renderer::ParticleEffect> GetParticleEffect() const { return particleEffect_; }
    Core::Ref<Mesh> GetUnitQuad() const { return unitQuad_; }

private:
    void RenderBackgrounds();
    void RenderOverlay();
    void DrawItems(Core::Vector<RenderItem>& items);
    void DrawItem(RenderItem& item);
    // The run in batch_, which starts with first and shares its effect,
    // texture and primitive kind, with the effect applied once around one
    // DrawBatch of their meshes.
    void DrawRun(RenderItem& first);
    // One screen object with its own states (its PrepareDraw first when
    // `prepare`).
    void DrawScreenObject(ScreenObject& object, bool prepare);
    void DrawScreenRuns(int32_t width, int32_t height);

    Renderer::IRenderer* renderer_ = nullptr;
    Core::Vector<RenderItem> opaque_;
    Core::Vector<RenderItem> overlay_;
    Core::Vector<RenderItem> transparent_;
    Core::Vector<Core::Ref<ScreenObject>> screenObjects_;
    Core::Vector<TextRenderContext> backgrounds_;
    Core::Ref<Renderer::Effect> lineEffect_;
    Core::Ref<Renderer::Effect> pointEffect_;
    Core::Ref<Renderer::Effect> spriteEffect_;
    Core::Ref<Renderer::Effect> backgroundEffect_;
    Core::Ref<Renderer::ParticleEffect> particleEffect_;
    Core::Ref<Mesh> unitQuad_;
    // The batch of DrawRun and DrawScreenRuns, kept from run to run.
    Core::Vector<Renderer::BatchItem> batch_;
    ScreenRuns screenRuns_;
    bool batchScreenObjects_ = true;
};

}  // namespace Engine
