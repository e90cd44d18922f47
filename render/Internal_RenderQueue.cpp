/*
 * Collects the frame's render items into opaque, transparent and overlay lists, plus text
 * backgrounds and screen objects, and draws them through the renderer. Render draws the
 * backgrounds in pixel units, sorts the opaque list by effect, mesh and sub-mesh and the
 * transparent list by depth, and draws the overlay only on the last view. DrawItems splits a list
 * into runs of items that share arrays and draw states, fills batch_ with their matrices and
 * colours and hands each run to DrawBatch; any other item goes through DrawItem with its own
 * capture, pass and restore. ScreenPass saves the transforms (and, for the whole display, viewport
 * and scissor) and puts them back when it goes out of scope.
 */
#include "Internal_RenderQueue.h"

#include <algorithm>
#include <cmath>

#include "Engine_Camera.h"
#include "Engine_SceneGraph.h"
#include "Renderer_IRenderer.h"
#include "Renderer_ScissorState.h"

namespace Engine {

namespace {

// Set by every constructor to the newest queue and cleared by the destructor only while it still
// points at that queue, so GetInstance returns null once that queue is gone.
RenderQueue* g_instance = nullptr;

// Opaque order: effect, then mesh (by address, empty first), then sub-mesh
// index as an unsigned number.
bool OpaqueBefore(const RenderItem& a, const RenderItem& b) {
    const auto* ea = a.effect.Get();
    const auto* eb = b.effect.Get();
    if (ea != eb) return std::less<const Renderer::Effect*>()(ea, eb);
    const auto* ma = a.mesh.Get();
    const auto* mb = b.mesh.Get();
    if (ma != mb) return std::less<const Mesh*>()(ma, mb);
    // The unsigned cast puts a negative index after every non-negative one: -1 becomes 4294967295
    // and sorts after 3.
    return static_cast<uint32_t>(a.subMeshIndex) < static_cast<uint32_t>(b.subMeshIndex);
}

bool DepthBefore(const RenderItem& a, const RenderItem& b) { return a.sortDepth < b.sortDepth; }

// A stable sort that leaves a list already in order untouched (items are
// large records: moving them costs more than checking).
template <typename Before>
void SortStably(Core::Vector<RenderItem>& items, Before before) {
    // is_sorted costs one linear pass; stable_sort keeps items with equal keys in the order they
    // were added.
    if (!std::is_sorted(items.begin(), items.end(), before)) std::stable_sort(items.begin(), items.end(), before);
}

// Depths are taken and their order checked in one pass over the items: a
// long list read twice leaves the cache between the passes.
void SortByDepth(Core::Vector<RenderItem>& items) {
    bool inOrder = true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The key is element 14 of the world matrix, sorted ascending: keys 5, -2, 3 draw as -2,
        // 3, 5.
        items[i].sortDepth = items[i].worldMatrix.m[14];
        // Only a strictly smaller key marks the list out of order, so equal depths never trigger
        // the sort.
        if (i > 0 && DepthBefore(items[i], items[i - 1])) inOrder = false;
    }
    if (!inOrder) std::stable_sort(items.begin(), items.end(), DepthBefore);
}

// The effect an item draws with (line and point items take the queue's).
bool DrawsWithItsEffect(const RenderItem& item) {
    // DrawItem swaps lineEffect_ or pointEffect_ in for these, so such items never join a run.
    return item.primitiveKind != Renderer::PrimitiveLines && item.primitiveKind != Renderer::PrimitivePoints;
}

// Items that can join a run: mesh items drawn with their own effect from
// client arrays that a batch carries. Particle items apply their own
// blending factors one by one. Items of one sub-mesh follow one another (the
// sprites' quad, above all): its arrays are looked up once for them.
class ArraysOfItems {
public:
    // False when the item cannot join a run; else the entry's arrays are
    // the item's.
    bool Fill(const RenderItem& item, Renderer::BatchItem& entry) {
        if (item.particle || !item.effect || !item.mesh || !DrawsWithItsEffect(item)) return false;
        // The cache key is the last mesh and sub-mesh seen; it lives only as long as this
        // ArraysOfItems, one DrawItems call.
        if (item.mesh.Get() != mesh_ || item.subMeshIndex != subMeshIndex_) {
            mesh_ = item.mesh.Get();
            subMeshIndex_ = item.subMeshIndex;
            // Whether the sub-mesh can be batched is cached with the key, so a refusal is also
            // remembered for the following items.
            joins_ = mesh_->GetBatchItem(subMeshIndex_, arrays_);
        }
        if (!joins_) return false;
        entry.TakeArrays(arrays_);
        // The item's element range is intersected with the one in entry: a range 0..5 and an item
        // range 2..9 give 2..5.
        entry.first = std::max(entry.first, item.firstElement);
        entry.last = std::min(entry.last, item.lastElement);
        return true;
    }

private:
    const Mesh* mesh_ = nullptr;
    int32_t subMeshIndex_ = 0;
    bool joins_ = false;
    Renderer::BatchItem arrays_;
};

// The texture the item binds: a sprite's own, else its effect's slot 1.
const Renderer::ITexture* TextureOf(const RenderItem& item) {
    // Sprites carry the texture in the item; other items use whatever their effect holds in slot
    // 1, which the draw functions bind to unit 0.
    return item.sprite ? item.texture.Get() : item.effect->GetTexture(1).Get();
}

bool DrawAlike(const RenderItem& a, const RenderItem& b) {
    // Runs only continue while effect, primitive kind, sprite flag and bound texture match the
    // first item, so one set of states serves the whole run.
    return a.effect.Get() == b.effect.Get() && a.primitiveKind == b.primitiveKind && a.sprite == b.sprite &&
           TextureOf(a) == TextureOf(b);
}

// Technique 0 and its pass 0 of an effect (null when missing).
struct EffectParts {
    Renderer::Technique* technique = nullptr;
    Renderer::Pass* pass = nullptr;
};

EffectParts PartsOf(const Renderer::Effect* effect) {
    EffectParts parts;
    // A null effect or one without techniques leaves both parts null; every caller tests each part
    // before use.
    if (!effect || effect->GetTechniqueCount() == 0) return parts;
    parts.technique = effect->GetTechnique(0).Get();
    if (parts.technique && parts.technique->GetPassCount() > 0) parts.pass = parts.technique->GetPass(0).Get();
    return parts;
}

void ArraysOff(Renderer::IRenderer& r) {
    // Turns off arrays screen geometry never supplies, so ones left by an earlier draw are not
    // read.
    r.SetColorArray(nullptr);
    r.SetSecondaryColorArray(nullptr);
    r.SetNormalArray(nullptr);
}

void AllArraysOff(Renderer::IRenderer& r) {
    ArraysOff(r);
    r.SetVertexArray(nullptr);
    r.SetIndexArray16(nullptr);
    r.SetTexCoordArray(0, nullptr);
}

// Draws one screen-space quad list of a screen object or background.
void DrawScreenGeometry(Renderer::IRenderer& r, const ScreenObject& object, int32_t primitiveType) {
    r.SetWorldMatrix(*object.GetWorldMatrix());
    r.SetTextureMatrix(0, *object.GetTextureMatrix());
    ArraysOff(r);
    r.SetVertexArray(object.GetVertices());
    r.SetIndexArray16(object.GetIndices());
    r.SetTexCoordArray(0, object.GetTexCoords());
    r.SetColor(object.GetColor());
    r.SetPrimitiveType(primitiveType);
    const int32_t n = object.GetIndexCount();
    // DrawIndexedRange gets the last index, so 6 indices give 0..5; an empty list draws nothing
    // instead of passing -1.
    if (n > 0) r.DrawIndexedRange(0, n - 1);
    // Every array is off afterwards, so the next draw starts with none bound.
    AllArraysOff(r);
}

// A screen object's texture bound and its effect's pass applied around
// `draw`, then the states restored and the texture unbound.
template <typename Draw>
void DrawWithStatesOf(Renderer::IRenderer& r, const ScreenObject& object, Draw draw) {
    const Core::Ref<Renderer::Effect> effect = object.GetEffect();
    const EffectParts parts = PartsOf(effect.Get());
    const Core::Ref<Renderer::ITexture> texture = object.GetTexture();
    if (texture) r.SetTexture(0, texture);
    // Capturing before Apply lets RestoreStates return to the states from before the pass; the
    // restore then runs after the draw.
    if (parts.technique) parts.technique->CaptureStates();
    if (parts.pass) parts.pass->Apply();
    draw();
    if (parts.technique) parts.technique->RestoreStates();
    if (texture) r.SetTexture(0, Core::Ref<Renderer::ITexture>());
}

// What a screen-space pass changes, saved at construction and put back by
// the destructor (on every return): the view and projection matrices and,
// for a pass over the whole display, the scissor state and the viewport
// (set to the display: scissor test off, depth range 0 to 1).
class ScreenPass {
public:
    enum Area { CurrentViewport, WholeDisplay };

    ScreenPass(Renderer::IRenderer& r, Area area)
        : renderer_(r),
          savedView_(r.GetViewMatrix()),
          savedProjection_(r.GetProjectionMatrix()),
          wholeDisplay_(area == WholeDisplay) {
        if (wholeDisplay_) {
            const Renderer::DisplaySettings display = r.GetDisplaySettings();
            // The caller's scissor state is read before it is overwritten, so the destructor can
            // put it back; view and projection were already saved by the initialisers.
            r.GetScissorState(savedScissor_);
            r.SetScissorState(Renderer::ScissorState(0, 0, display.width, display.height, false));
            savedViewport_ = r.GetViewport();
            r.SetViewport({0, 0, display.width, display.height, 0.0f, 1.0f});
            area_ = {0, 0, display.width, display.height, 0.0f, 1.0f};
        } else {
            // Only the current area is read: viewport and scissor stay untouched, so the
            // destructor restores just the matrices.
            area_ = r.GetViewport();
        }
    }
    ~ScreenPass() {
        renderer_.SetViewMatrix(savedView_);
        renderer_.SetProjectionMatrix(savedProjection_);
        if (wholeDisplay_) {
            renderer_.SetViewport(savedViewport_);
            renderer_.SetScissorState(savedScissor_);
        }
    }
    // A copy would restore the saved states a second time when it was destroyed.
    ScreenPass(const ScreenPass&) = delete;
    ScreenPass& operator=(const ScreenPass&) = delete;

    // The pixels the pass covers.
    const Renderer::ViewportRecord& Area() const { return area_; }
    void SetTransforms(const Math::Matrix4x4& view, const Math::Matrix4x4& projection) {
        renderer_.SetViewMatrix(view);
        renderer_.SetProjectionMatrix(projection);
    }
    // View identity, projection one unit per pixel of the area with the
    // origin at its lower-left corner.
    void SetPixelTransforms() {
        Math::Matrix4x4 ortho;
        // For an 800 x 600 area at 0,0, pixel 0,0 maps to the lower-left corner of clip space and
        // 800,600 to the upper-right.
        Math::Matrix4x4::MakeOrtho2D(ortho, static_cast<float>(area_.x), static_cast<float>(area_.x + area_.width),
                                     static_cast<float>(area_.y), static_cast<float>(area_.y + area_.height));
        SetTransforms(Math::Matrix4x4(), ortho);
    }

private:
    Renderer::IRenderer& renderer_;
    Math::Matrix4x4 savedView_;
    Math::Matrix4x4 savedProjection_;
    bool wholeDisplay_;
    Renderer::ScissorState savedScissor_;
    Renderer::ViewportRecord savedViewport_;
    Renderer::ViewportRecord area_;
};

}  // namespace

RenderQueue::RenderQueue() {
    g_instance = this;
    // Builds the shared effects and the unit quad that every sprite item draws.
    lineEffect_ = Renderer::Effect::CreateLineEffect();
    pointEffect_ = Renderer::Effect::CreatePointEffect();
    spriteEffect_ = Renderer::Effect::CreateSpriteEffect();
    backgroundEffect_ = Renderer::Effect::CreateTexturedReplaceEffect();
    particleEffect_ = Renderer::Effect::CreateParticleEffect();

    unitQuad_ = new (CORE_HERE) Mesh();
    unitQuad_->AddSubMesh(SubMesh(0, 5, -1, true));
    // Two counter-clockwise triangles over -0.5..0.5, one vertex per index; the repeated corners
    // are separate vertices of equal bytes, which a batch merges into one index.
    const float p[6][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}, {-0.5f, -0.5f}};
    // Texture coordinates map corner -0.5,-0.5 to 0,0 and 0.5,0.5 to 1,1.
    const float t[6][2] = {{0.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 0.0f}};
    for (int i = 0; i < 6; ++i) unitQuad_->AddPosition(Math::Vector3D(p[i][0], p[i][1], 0.0f));
    for (uint32_t i = 0; i < 6; ++i) unitQuad_->AddIndex(i);
    for (int i = 0; i < 6; ++i) unitQuad_->AddTexCoord(TexCoord(t[i][0], t[i][1]));
}

RenderQueue::~RenderQueue() {
    // Destroying an older queue after a newer one was built leaves the newer registration in
    // place.
    if (g_instance == this) g_instance = nullptr;
    unitQuad_.Reset();
    particleEffect_.Reset();
    backgroundEffect_.Reset();
    spriteEffect_.Reset();
    pointEffect_.Reset();
    lineEffect_.Reset();
    screenObjects_.clear();
    backgrounds_.clear();
    opaque_.clear();
    overlay_.clear();
    transparent_.clear();
}

RenderQueue* RenderQueue::GetInstance() { return g_instance; }

bool RenderQueue::IsLastView() {
    const SceneGraph* scene = SceneGraph::GetCurrent();
    // No current scene counts as the last view; otherwise the view index must be the highest one.
    return scene == nullptr || scene->GetViewIndex() == scene->GetViewCount() - 1;
}

// Returns a slot for the caller to fill, or null for an overlay outside the last view; the pointer
// is into the list, so it must be filled before anything else is added to that list.
RenderItem* RenderQueue::AddSprite(bool overlay) {
    Core::Vector<RenderItem>* list = &transparent_;
    if (overlay) {
        if (!IsLastView()) return nullptr;
        list = &overlay_;
    }
    RenderItem& item = list->emplace_back();
    item.sprite = true;
    item.overlay = overlay;
    item.effect = spriteEffect_;
    item.mesh = unitQuad_;
    return &item;
}

void RenderQueue::Add(RenderItem& item) {
    if (item.sprite) {
        item.effect = spriteEffect_;
        item.mesh = unitQuad_;
        // The whole item is copied over the fresh slot, so its own fields replace the defaults
        // AddSprite set, with effect and mesh already made equal above.
        if (RenderItem* place = AddSprite(item.overlay)) *place = item;
        return;
    }
    if (item.overlay) {
        if (!IsLastView()) return;
        if (item.particle) item.effect = particleEffect_;
        overlay_.push_back(item);
        return;
    }
    // An item is opaque only when neither its sub-mesh nor its effect is transparent.
    const bool transparentEffect = item.effect && item.effect->IsTransparent();
    if (item.mesh) {
        if (item.particle) item.effect = particleEffect_;
        // A negative index turns into a huge unsigned value and fails the check below.
        const uint32_t index = static_cast<uint32_t>(item.subMeshIndex);
        // An item naming no sub-mesh of its mesh cannot be drawn.
        if (index >= static_cast<uint32_t>(item.mesh->GetSubMeshCount())) return;
        if (!item.mesh->GetSubMesh(item.subMeshIndex).transparent && !transparentEffect)
            opaque_.push_back(item);
        else
            transparent_.push_back(item);
        return;
    }
    // A mesh-less item is kept only as lines or points (drawn from its vertex array); anything
    // else is dropped.
    if (item.primitiveKind == Renderer::PrimitiveLines || item.primitiveKind == Renderer::PrimitivePoints)
        transparent_.push_back(item);
}

void RenderQueue::AddText(TextRenderContext& context) {
    // Text without a texture is dropped; the rest is drawn by RenderBackgrounds with
    // backgroundEffect_.
    if (!context.GetTexture()) return;
    context.SetEffect(backgroundEffect_);
    backgrounds_.push_back(context);
}

void RenderQueue::AddScreenObject(Core::Ref<ScreenObject> object) {
    if (object && object->IsDrawable()) screenObjects_.push_back(object);
}

void RenderQueue::Render() {
    // Without a renderer nothing is drawn and the lists stay filled until Clear.
    if (!renderer_) return;
    RenderBackgrounds();
    // Sorting by effect then mesh keeps items that can share a run next to each other, so runs
    // grow longer.
    SortStably(opaque_, OpaqueBefore);
    DrawItems(opaque_);
    SortByDepth(transparent_);
    DrawItems(transparent_);
    if (IsLastView()) RenderOverlay();
}

void RenderQueue::Clear() {
    opaque_.clear();
    transparent_.clear();
    // Overlay items are added only on the last view and kept through earlier views' Clear, so each
    // frame's overlay is drawn once, by the last view.
    if (IsLastView()) overlay_.clear();
    backgrounds_.clear();
}

void RenderQueue::DrawItems(Core::Vector<RenderItem>& items) {
    const std::size_t count = items.size();
    std::size_t begin = 0;
    Renderer::BatchItem entry;
    ArraysOfItems arrays;
    while (begin < count) {
        // Items that cannot join a run are drawn one by one; a run starts at the first item that
        // can.
        if (!arrays.Fill(items[begin], entry)) {
            DrawItem(items[begin++]);
            continue;
        }
        batch_.clear();
        std::size_t end = begin;
        do {
            const RenderItem& item = items[end];
            // batch_ holds pointers into items, so the list must keep its size until DrawRun has
            // used them.
            entry.worldMatrix = &item.worldMatrix;
            entry.textureMatrix = &item.textureMatrix;
            entry.color = item.color;
            batch_.push_back(entry);
            ++end;
        } while (end < count && arrays.Fill(items[end], entry) && DrawAlike(items[begin], items[end]));
        DrawRun(items[begin]);
        begin = end;
    }
}

// The item loop's steps for a run: the texture, the capture and the pass
// once before the first item, the restore and the unbinding once after the
// last. Between items these would restore and re-apply the same values.
void RenderQueue::DrawRun(RenderItem& first) {
    Renderer::IRenderer& r = *renderer_;
    // The sprite's texture goes into slot 1 first so that binding slot 1 to unit 0 picks it up;
    // DrawAlike made every item in the run use the same texture.
    if (first.sprite) first.effect->SetTexture(1, first.texture);
    Renderer::Effect* effect = first.effect.Get();
    const EffectParts parts = PartsOf(effect);

    r.SetPrimitiveType(first.primitiveKind);
    r.SetTexture(0, effect->GetTexture(1));
    if (parts.technique) parts.technique->CaptureStates();
    if (parts.pass) parts.pass->Apply();

    // One DrawBatch covers every entry of the run, with the first item's mesh giving the primitive
    // type.
    r.DrawBatch(first.mesh->GetPrimitiveType(), batch_.data(), static_cast<int32_t>(batch_.size()));

    if (parts.technique) parts.technique->RestoreStates();
    r.SetTexture(0, Core::Ref<Renderer::ITexture>());
}

void RenderQueue::DrawItem(RenderItem& item) {
    Renderer::IRenderer& r = *renderer_;
    // Sprites and particles carry their texture in the item; it is put in slot 1 of their effect
    // before that slot is bound.
    if ((item.sprite || item.particle) && item.effect) item.effect->SetTexture(1, item.texture);

    Renderer::Effect* effect = item.effect.Get();
    if (item.primitiveKind == Renderer::PrimitiveLines)
        effect = lineEffect_.Get();
    else if (item.primitiveKind == Renderer::PrimitivePoints)
        effect = pointEffect_.Get();
    const EffectParts parts = PartsOf(effect);
    Core::Ref<Renderer::ITexture> texture = effect ? effect->GetTexture(1) : Core::Ref<Renderer::ITexture>();

    r.SetPrimitiveType(item.primitiveKind);
    r.SetTexture(0, texture);
    // The item's blending factors are written into the particle effect and applied before the
    // pass, so each particle item blends with its own factors.
    if (item.particle && effect) {
        if (auto* particle = dynamic_cast<Renderer::ParticleEffect*>(effect)) {
            particle->sourceFactor = item.sourceFactor;
            particle->destinationFactor = item.destinationFactor;
        }
        effect->ApplyParameters();
    }
    if (parts.technique) parts.technique->CaptureStates();
    if (parts.pass) parts.pass->Apply();

    if (item.mesh) {
        const Mesh& mesh = *item.mesh;
        const bool validSubMesh =
            static_cast<uint32_t>(item.subMeshIndex) < static_cast<uint32_t>(mesh.GetSubMeshCount());
        // A mesh with a vertex buffer binds per sub-mesh buffers; otherwise its client arrays are
        // bound.
        const bool buffered = static_cast<bool>(mesh.GetVertexBuffer());
        if (buffered)
            mesh.BindBuffers(r, item.subMeshIndex);
        else
            mesh.BindArrays(r);
        r.SetColor(item.color);
        r.SetWorldMatrix(item.worldMatrix);
        r.SetTextureMatrix(0, item.textureMatrix);
        // An invalid sub-mesh index still binds and unbinds but draws nothing.
        if (validSubMesh) {
            if (buffered)
                mesh.DrawSubMeshBuffered(r, item.subMeshIndex, item.firstElement, item.lastElement);
            else
                mesh.DrawSubMesh(r, item.subMeshIndex, item.firstElement, item.lastElement);
        }
        if (buffered)
            mesh.UnbindBuffers(r, item.subMeshIndex);
        else
            mesh.UnbindArrays(r);
    } else {
        // Mesh-less items (lines and points) draw vertexCount indices of their own vertex array.
        r.SetWorldMatrix(item.worldMatrix);
        r.SetVertexArray(item.vertexArray);
        r.SetColor(item.color);
        r.DrawIndexed(item.vertexCount);
        r.SetVertexArray(nullptr);
        r.SetColorArray(nullptr);
    }

    if (parts.technique) parts.technique->RestoreStates();
    r.SetTexture(0, Core::Ref<Renderer::ITexture>());
}

void RenderQueue::RenderBackgrounds() {
    Renderer::IRenderer& r = *renderer_;
    // Backgrounds are drawn inside the current viewport, one unit per pixel.
    ScreenPass pass(r, ScreenPass::CurrentViewport);
    pass.SetPixelTransforms();

    const std::size_t count = backgrounds_.size();
    for (std::size_t i = 0; i < count; ++i) {
        const TextRenderContext& context = backgrounds_[i];
        const EffectParts parts = PartsOf(context.GetEffect().Get());
        const Core::Ref<Renderer::ITexture> texture = context.GetTexture();

        // Binding, capture and pass are skipped when they match the previous background, and
        // restore and unbinding when they match the next: three backgrounds with one effect and
        // texture bind and capture at the first and restore after the third.
        EffectParts previous;
        Core::Ref<Renderer::ITexture> previousTexture;
        if (i > 0) {
            previous = PartsOf(backgrounds_[i - 1].GetEffect().Get());
            previousTexture = backgrounds_[i - 1].GetTexture();
        }
        EffectParts next;
        Core::Ref<Renderer::ITexture> nextTexture;
        if (i + 1 < count) {
            next = PartsOf(backgrounds_[i + 1].GetEffect().Get());
            nextTexture = backgrounds_[i + 1].GetTexture();
        }

        if (texture && texture != previousTexture) r.SetTexture(0, texture);
        if (parts.technique && parts.technique != previous.technique) parts.technique->CaptureStates();
        if (parts.pass && parts.pass != previous.pass) parts.pass->Apply();

        DrawScreenGeometry(r, context, 4);

        if (parts.technique && parts.technique != next.technique) parts.technique->RestoreStates();
        if (texture && texture != nextTexture) r.SetTexture(0, Core::Ref<Renderer::ITexture>());
    }
    // DrawScreenGeometry leaves the last object's texture matrix, so it is reset to identity.
    r.SetTextureMatrix(0, Math::Matrix4x4());
}

void RenderQueue::RenderOverlay() {
    Renderer::IRenderer& r = *renderer_;
    ScreenPass pass(r, ScreenPass::WholeDisplay);
    SortByDepth(overlay_);

    // At z = 0 one unit is one pixel, with the origin at the screen centre.
    const float fw = static_cast<float>(pass.Area().width);
    const float fh = static_cast<float>(pass.Area().height);
    Math::Matrix4x4 projection;
    // Width over height gives the aspect ratio, with 1 when the height is 0 so nothing divides by
    // zero.
    Math::Matrix4x4::MakePerspective(projection, kPixelCameraFov, pass.Area().height != 0 ? fw / fh : 1.0f, 1.0f,
                                     10000.0f);
    Math::Matrix4x4 view;
    Math::Matrix4x4::MakeTranslation(view, 0.0f, 0.0f, -PixelCameraDistance(pass.Area().height));
    pass.SetTransforms(view, projection);

    DrawItems(overlay_);
}

void RenderQueue::RenderScreenObjects() {
    // Without a renderer the objects are still dropped, so they never pile up across frames.
    if (!renderer_) {
        screenObjects_.clear();
        return;
    }
    // Ascending depth; objects of equal depth keep the order they were added in.
    std::stable_sort(screenObjects_.begin(), screenObjects_.end(),
                     [](const Core::Ref<ScreenObject>& a, const Core::Ref<ScreenObject>& b) {
                         return a->GetDepth() < b->GetDepth();
                     });
    {
        // The inner scope makes ScreenPass restore the states before the list is cleared.
        ScreenPass pass(*renderer_, ScreenPass::WholeDisplay);
        pass.SetPixelTransforms();
        // batchScreenObjects_ picks runs planned by ScreenRuns over one draw per object.
        if (batchScreenObjects_) {
            DrawScreenRuns(pass.Area().width, pass.Area().height);
        } else {
            for (const auto& object : screenObjects_) DrawScreenObject(*object, true);
        }
        renderer_->SetTextureMatrix(0, Math::Matrix4x4());
    }
    screenObjects_.clear();
}

// Every object sets and restores its own states.
void RenderQueue::DrawScreenObject(ScreenObject& object, bool prepare) {
    // DrawScreenRuns passes false because it has already called PrepareDraw through the run's
    // preparer.
    if (prepare) object.PrepareDraw();
    DrawWithStatesOf(*renderer_, object, [&] { DrawScreenGeometry(*renderer_, object, object.GetPrimitiveType()); });
}

// The runs of ScreenRuns: per run, the effect setting, the texture, the
// capture and the pass once, one batch of its objects, the restore.
void RenderQueue::DrawScreenRuns(int32_t width, int32_t height) {
    Renderer::IRenderer& r = *renderer_;
    // Plan fills the drawing order, the runs and the preparers from the depth-sorted objects and
    // the display size.
    screenRuns_.Plan(screenObjects_, width, height);
    const std::vector<int32_t>& order = screenRuns_.GetOrder();
    for (const ScreenRuns::Run& run : screenRuns_.GetRuns()) {
        // A negative preparer means no object is prepared before this run.
        if (run.preparer >= 0) screenObjects_[static_cast<std::size_t>(run.preparer)]->PrepareDraw();
        // Runs index into the order, which indexes into screenObjects_.
        ScreenObject& first = *screenObjects_[static_cast<std::size_t>(order[static_cast<std::size_t>(run.first)])];
        if (!run.batched) {
            DrawScreenObject(first, false);
            continue;
        }
        batch_.clear();
        for (int32_t k = run.first; k < run.first + run.count; ++k) {
            const ScreenObject& object = *screenObjects_[static_cast<std::size_t>(order[static_cast<std::size_t>(k)])];
            Renderer::BatchItem& item = batch_.emplace_back();
            item.worldMatrix = object.GetWorldMatrix();
            item.textureMatrix = object.GetTextureMatrix();
            item.color = object.GetColor();
            item.positions = object.GetVertices();
            item.texCoords = object.GetTexCoords();
            item.shortIndices = object.GetIndices();
            item.vertexCount = object.GetVertexCount();
            item.first = 0;
            // The last element is inclusive: 6 indices give elements 0..5.
            item.last = object.GetIndexCount() - 1;
        }
        r.SetPrimitiveType(Renderer::PrimitiveTriangles);
        // The run's states, texture and effect are taken from its first object.
        DrawWithStatesOf(r, first, [&] {
            r.DrawBatch(Renderer::PrimitiveTriangles, batch_.data(), static_cast<int32_t>(batch_.size()));
        });
    }
    // Preparers that remain after the last run are prepared once all drawing is done.
    for (int32_t preparer : screenRuns_.GetLastPreparers())
        screenObjects_[static_cast<std::size_t>(preparer)]->PrepareDraw();
}

// Drops pending screen objects without drawing them.
void RenderQueue::ClearScreenObjects() { screenObjects_.clear(); }

}  // namespace Engine
