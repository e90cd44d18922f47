// Sprites: playback forwarded to the engine sprite, the collision frame of
// the frame shown, debug displays, the saved form, the network sync record
// and the collision references.
#include "Orvane_Sprite.h"

#include <algorithm>

#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "Core_File.h"
#include "Engine_RenderingApplication.h"
#include "Math_Frustum.h"
#include "Math_Vector4D.h"
#include "Orvane_Camera.h"
#include "Orvane_Circle.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_Line.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Registration.h"
#include "Orvane_SpriteAnimation.h"
#include "Orvane_Viewport.h"

namespace Orvane {

namespace {

// Display objects stand just above their sprite.
constexpr float kDisplayLift = 0.1f;

// This is a function-local static, so the reference GetCurrentAnimationName returns stays valid
// when there is no engine sprite.
const std::string& NoName() {
    static const std::string name;
    return name;
}

// Every engine sprite in this file is made here from a list of engine animations: once in the
// constructor and once in each Load.
Engine::Sprite* NewEngineSprite(const Engine::SpriteAnimationList& animations) {
    return new (CORE_HERE) Engine::Sprite(animations);
}

}  // namespace

// ---------------------------------------------------------------- lifetime

Sprite::Sprite(const std::vector<SpriteAnimation*>& animations) {
    // Null entries of the input are skipped, so the engine sprite gets only the animations that
    // exist.
    Engine::SpriteAnimationList list;
    for (const SpriteAnimation* animation : animations) {
        if (animation) list.emplace_back(animation->GetEngineAnimation());
    }
    engineSprite_ = NewEngineSprite(list);
    // There is no earlier part to replace, so the new engine sprite is simply attached to the
    // object's node.
    ReplaceNodePart(nullptr, engineSprite_.Get());
}

// The registry's sprite has no engine sprite until Load makes one. Until then every forwarding
// method does nothing or returns false, 0 or the empty name.
Sprite::Sprite() = default;

// The display lists are not copied, so the clone starts with none. Its ticks make its own lines
// and circles in its layer.
Sprite::Sprite(const Sprite& source)
    : GameObject(source),
      collisionActorIndex_(source.collisionActorIndex_),
      segmentsShown_(source.segmentsShown_),
      circlesShown_(source.circlesShown_),
      collisionDataVisible_(source.collisionDataVisible_),
      boundingRectangleVisible_(source.boundingRectangleVisible_) {
    // The engine sprite is cloned, not shared. If the source has none, the pointer stays null and
    // a null part is attached.
    if (source.engineSprite_) engineSprite_ = source.engineSprite_->Clone();
    ReplaceNodePart(nullptr, engineSprite_.Get());
    // Member arrays cannot be set from another array in the initializer list, so both colors are
    // copied here.
    std::copy(source.collisionDataColor_, source.collisionDataColor_ + 4, collisionDataColor_);
    std::copy(source.boundingRectangleColor_, source.boundingRectangleColor_ + 4, boundingRectangleColor_);
}

// The display objects belong to the layer; the sprite only lets go of them.
Sprite::~Sprite() = default;

// A clone is a copy made with the copy constructor above.
Sprite* Sprite::Clone() const { return new (CORE_HERE) Sprite(*this); }

// Scripts receive the object's handle under the "Sprite" table, not a pointer.
void Sprite::PushToScript(lua_State* state) { PushHandle(state, GetHandle(), "Sprite"); }

// ---------------------------------------------------------------- playback

void Sprite::Play(bool start) {
    if (engineSprite_) engineSprite_->Play(start);
}

void Sprite::Pause() {
    if (engineSprite_) engineSprite_->Pause();
}

bool Sprite::IsPlaying() const { return engineSprite_ && engineSprite_->IsPlaying(); }
bool Sprite::IsPaused() const { return engineSprite_ && engineSprite_->IsPaused(); }
bool Sprite::IsEndOfAnimation() const { return engineSprite_ && engineSprite_->IsEndOfAnimation(); }

void Sprite::SetCurrentAnimationIndex(int32_t index, bool force) {
    // Asking for the index already shown does nothing, even with force set. Only a different index
    // reaches the engine.
    if (!engineSprite_ || index == engineSprite_->GetCurrentAnimationIndex()) return;
    engineSprite_->SetCurrentAnimationIndex(static_cast<uint32_t>(index), force);
}

void Sprite::SetCurrentAnimationName(const std::string& name, bool force) {
    // The same rule applies to names: the current name returns early.
    if (!engineSprite_ || name == engineSprite_->GetCurrentAnimationName()) return;
    engineSprite_->SetCurrentAnimationName(name, force);
}

void Sprite::SetCurrentFrameIndex(int32_t index, bool force) {
    // The current frame index also returns early, so forcing the frame that is already shown does
    // nothing.
    if (!engineSprite_ || index == engineSprite_->GetCurrentFrameIndex()) return;
    engineSprite_->SetCurrentFrameIndex(static_cast<uint32_t>(index), force);
}

void Sprite::GoToFirstFrame(bool force) {
    if (engineSprite_) engineSprite_->GoToFirstFrame(force);
}

void Sprite::GoToLastFrame(bool force) {
    if (engineSprite_) engineSprite_->GoToLastFrame(force);
}

void Sprite::SetLoop(bool loop) {
    if (engineSprite_) engineSprite_->SetLoop(loop);
}

bool Sprite::GetLoop() const { return engineSprite_ && engineSprite_->GetLoop(); }

void Sprite::SetAnimationSpeed(float speed) {
    // A negative speed is clamped to 0, so -2 freezes the animation instead of running it
    // backwards.
    if (engineSprite_) engineSprite_->SetAnimationSpeed(speed < 0.0f ? 0.0f : speed);
}

float Sprite::GetAnimationSpeed() const { return engineSprite_ ? engineSprite_->GetAnimationSpeed() : 0.0f; }

void Sprite::SetFlipHorizontal(bool flip) {
    // The engine sprite is told only when the flip actually changes.
    if (engineSprite_ && flip != engineSprite_->GetFlipHorizontal()) engineSprite_->SetFlipHorizontal(flip);
}

void Sprite::SetFlipVertical(bool flip) {
    if (engineSprite_ && flip != engineSprite_->GetFlipVertical()) engineSprite_->SetFlipVertical(flip);
}

bool Sprite::GetFlipHorizontal() const { return engineSprite_ && engineSprite_->GetFlipHorizontal(); }
bool Sprite::GetFlipVertical() const { return engineSprite_ && engineSprite_->GetFlipVertical(); }

void Sprite::SetHUDObject(bool hud) {
    if (engineSprite_) engineSprite_->SetHUD(hud);
}

bool Sprite::IsHUDObject() const { return engineSprite_ && engineSprite_->IsHUD(); }

// The viewport's camera builds a frustum at the viewport's width and height, and this is tested
// against the sprite's world bounding volume. Only a box found fully outside gives false. With no
// viewport, camera or engine sprite the answer is also false.
bool Sprite::IsInViewport(const Viewport* viewport) const {
    const Camera* camera = viewport ? viewport->GetCamera() : nullptr;
    if (!camera || !engineSprite_) return false;
    Orvane::ViewFrustum view;
    camera->ComputeFrustum(view, viewport->GetWidth(), viewport->GetHeight());
    Math::Frustum box;
    engineSprite_->ComputeWorldBoundingVolume(box);
    return view.ClassifyBox(box) != Math::Outside;
}

int32_t Sprite::GetAnimationsCount() const { return engineSprite_ ? engineSprite_->GetAnimationsCount() : 0; }

int32_t Sprite::GetCurrentAnimationIndex() const {
    return engineSprite_ ? engineSprite_->GetCurrentAnimationIndex() : 0;
}

const std::string& Sprite::GetCurrentAnimationName() const {
    return engineSprite_ ? engineSprite_->GetCurrentAnimationName() : NoName();
}

int32_t Sprite::GetCurrentFrameIndex() const { return engineSprite_ ? engineSprite_->GetCurrentFrameIndex() : 0; }

// This is the delay of the frame currently shown; without an engine sprite it is 0.
float Sprite::GetCurrentFrameDelay() const { return engineSprite_ ? engineSprite_->GetCurrentFrame().delay : 0.0f; }

// The animation is null without an engine sprite. The getters below then answer 0.
Engine::SpriteAnimation* Sprite::AnimationAt(int32_t index) const {
    return engineSprite_ ? engineSprite_->GetAnimation(index).Get() : nullptr;
}

int32_t Sprite::GetFramesCount(int32_t animation) const {
    const Engine::SpriteAnimation* a = AnimationAt(animation);
    return a ? a->GetFramesCount() : 0;
}

int32_t Sprite::GetFrameWidth(int32_t animation) const {
    const Engine::SpriteAnimation* a = AnimationAt(animation);
    return a ? a->GetFrameWidth() : 0;
}

int32_t Sprite::GetFrameHeight(int32_t animation) const {
    const Engine::SpriteAnimation* a = AnimationAt(animation);
    return a ? a->GetFrameHeight() : 0;
}

float Sprite::GetFrameDelay(int32_t animation, int32_t frame) const {
    const Engine::SpriteAnimation* a = AnimationAt(animation);
    // Here the frame is checked against the animation's frame count. With 3 frames, frame 3 or -1
    // gives 0.
    return a && frame >= 0 && frame < a->GetFramesCount() ? a->GetFrame(frame).delay : 0.0f;
}

// Each call copies the object's opacity and render color onto the engine sprite. The elapsed time
// is not used.
void Sprite::UpdateRenderState(float) {
    if (!engineSprite_) return;
    engineSprite_->SetOpacity(GetOpacity());
    engineSprite_->SetColor(GetRenderColor());
}

// ---------------------------------------------------------------- tick and displays

void Sprite::Tick(float dt) {
    // The collision frame follows the animation and frame shown and the two flips, given as 0 or
    // 1. This happens before the game object's tick, and only when there is a collision id and an
    // engine sprite.
    if (GetCollisionId() != 0 && engineSprite_) {
        if (Collision2D::DynamicObject* object = GetCollisionObject()) {
            object->SetCurrentCollisionFrame(
                engineSprite_->GetCurrentAnimationIndex(), engineSprite_->GetCurrentFrameIndex(),
                engineSprite_->GetFlipHorizontal() ? 1 : 0, engineSprite_->GetFlipVertical() ? 1 : 0);
            // The debug displays are updated from the same collision object, so they show the
            // frame that was just selected.
            UpdateDisplays(*object);
        }
    }
    GameObject::Tick(dt);
}

void Sprite::UpdateDisplays(Collision2D::DynamicObject& object) {
    Layer* layer = GetLayer();
    // An actor index of -1, or a sprite outside any layer, shows nothing. Displays that already
    // exist are left as they are.
    if (collisionActorIndex_ == -1 || !layer) return;
    if (collisionDataVisible_) ShowShapes(object, *layer);
    if (boundingRectangleVisible_) ShowBoundingRectangle(object, *layer);
}

void Sprite::Place(GameObject& display, const float rgba[4], Layer& layer) const {
    // The display is lifted above the sprite: a sprite at z order 5 gets its displays at 5.1.
    display.SetZOrder(GetZOrder() + kDisplayLift);
    display.SetVisible(true);
    display.SetModulationColor(rgba);
    // From here on the layer holds the display; the sprite keeps only a reference to it.
    layer.AddGameObject(&display);
}

namespace {

// The display at a position of a list, made again when it is missing or
// was destroyed; `make` builds a new one. True when it is new.
template <class T, class Make>
bool DisplayAt(Core::Vector<Core::Ref<T>>& list, std::size_t i, Make make) {
    // The list grows just far enough. For example, asking for slot 3 in a list of 2 makes it 4
    // long, and the new slots are empty.
    if (list.size() <= i) list.resize(i + 1);
    // A live display is reused. Only an empty slot or a destroyed display gets a new one.
    if (list[i] && list[i]->IsAlive()) return false;
    list[i] = make();
    return true;
}

// The shapes of the current frame: the work list, as long as the frame's.
template <class T, class Source>
std::size_t ShapesOfFrame(const Core::Vector<T*>& shapes, const Core::Vector<Source*>* frameShapes) {
    // A shape is shown only if it exists both in the object's list and in the frame's own list.
    // With no frame nothing is shown.
    return frameShapes ? std::min(shapes.size(), frameShapes->size()) : 0;
}

}  // namespace

void Sprite::ShowShapes(Collision2D::DynamicObject& object, Layer& layer) {
    const Collision2D::CollisionFrame* frame = object.GetCurrentCollisionFrame();
    const auto& segments = object.GetCurrentLineSegmentsList();
    const std::size_t segmentCount = ShapesOfFrame(segments, frame ? &frame->lineSegments : nullptr);
    for (std::size_t i = 0; i < segmentCount; ++i) {
        const Math::LineSegment2D* segment = segments[i];
        if (!segment) continue;
        // A new line is already built with both end points, so after it is placed the loop moves
        // on.
        if (DisplayAt(segmentDisplays_, i,
                      [&] { return Core::Ref<Line>(new (CORE_HERE) Line(segment->pointA, segment->pointB)); })) {
            Place(*segmentDisplays_[i], collisionDataColor_, layer);
            continue;
        }
        // An existing line is moved to the segment and shown again in the current color.
        Line& line = *segmentDisplays_[i];
        line.SetStart(segment->pointA);
        line.SetEnd(segment->pointB);
        line.SetVisible(true);
        line.SetModulationColor(collisionDataColor_);
    }
    // This is the number of slots handled in this pass. Displays past it are not touched.
    segmentsShown_ = static_cast<int32_t>(segmentCount);

    const auto& circles = object.GetCurrentCirclesList();
    const std::size_t circleCount = ShapesOfFrame(circles, frame ? &frame->circles : nullptr);
    for (std::size_t i = 0; i < circleCount; ++i) {
        const Math::Circle2D* shape = circles[i];
        if (!shape) continue;
        // A circle is built with only its radius, so radius and position are set below for new
        // circles and reused ones alike.
        const bool made =
            DisplayAt(circleDisplays_, i, [&] { return Core::Ref<Circle>(new (CORE_HERE) Circle(shape->radius)); });
        Circle& circle = *circleDisplays_[i];
        circle.SetRadius(shape->radius);
        circle.SetPosition(shape->center);
        // Only a new circle is placed and added to the layer; a reused one just turns visible
        // again and takes the color.
        if (made) {
            Place(circle, collisionDataColor_, layer);
        } else {
            circle.SetVisible(true);
            circle.SetModulationColor(collisionDataColor_);
        }
    }
    circlesShown_ = static_cast<int32_t>(circleCount);
}

void Sprite::ShowBoundingRectangle(Collision2D::DynamicObject& object, Layer& layer) {
    const Collision2D::VyxRect r = object.GetCurrentBoundingRectangle();
    const Math::Vector2D corners[4] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    for (int i = 0; i < 4; ++i) {
        const Math::Vector2D& from = corners[i];
        const Math::Vector2D& to = corners[(i + 1) % 4];
        Core::Ref<Line>& line = boundingRectangleLines_[i];
        // A missing or destroyed edge is built again between the two corners and placed. A live
        // edge is moved and recolored.
        if (!line || !line->IsAlive()) {
            line = new (CORE_HERE) Line(from, to);
            Place(*line, boundingRectangleColor_, layer);
            continue;
        }
        line->SetStart(from);
        line->SetEnd(to);
        line->SetModulationColor(boundingRectangleColor_);
    }
}

namespace {

template <class T>
void DestroyAll(T* objects, std::size_t count) {
    // Empty slots are skipped.
    for (std::size_t i = 0; i < count; ++i) {
        if (objects[i]) objects[i]->Destroy();
    }
}

}  // namespace

void Sprite::SetVisibleCollisionData(bool visible) {
    collisionDataVisible_ = visible;
    if (visible) return;
    // Taken out first: a destroyed display may end this sprite's hold on it.
    Core::Vector<Core::Ref<Line>> segments;
    Core::Vector<Core::Ref<Circle>> circles;
    segments.swap(segmentDisplays_);
    circles.swap(circleDisplays_);
    DestroyAll(segments.data(), segments.size());
    DestroyAll(circles.data(), circles.size());
    // The counts go back to 0 along with the lists, so a save made now records no shown shapes.
    segmentsShown_ = 0;
    circlesShown_ = 0;
}

void Sprite::SetCollisionDataColor(const float rgba[4]) { std::copy(rgba, rgba + 4, collisionDataColor_); }

void Sprite::SetVisibleBoundingRectangle(bool visible) {
    boundingRectangleVisible_ = visible;
    if (visible) return;
    // The four edges are taken out into local references before they are destroyed, in the same
    // order of steps as the collision displays.
    Core::Ref<Line> lines[4];
    for (int i = 0; i < 4; ++i) std::swap(lines[i], boundingRectangleLines_[i]);
    DestroyAll(lines, 4);
}

void Sprite::SetBoundingRectangleColor(const float rgba[4]) { std::copy(rgba, rgba + 4, boundingRectangleColor_); }

// ---------------------------------------------------------------- saved form

namespace {

template <class T>
void WriteDisplays(Core::File& file, const Core::Vector<Core::Ref<T>>& list) {
    // The count is written first, then each object, so ReadDisplays knows how many objects follow.
    file.WriteInt32(static_cast<int32_t>(list.size()));
    for (const auto& display : list) file.WriteObject(display.Get());
}

// Display objects of one kind; references of another kind are left out.
template <class T>
void ReadDisplays(Core::File& file, Core::Vector<Core::Ref<T>>& list) {
    // The list is emptied first, so a count that ReadCount refuses leaves it empty.
    list.clear();
    int32_t count = 0;
    if (!file.ReadCount(count, 1)) return;
    // Reading stops at the first failure; the objects read before it stay in the list.
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        if (T* display = dynamic_cast<T*>(file.ReadObject())) list.emplace_back(display);
    }
}

}  // namespace

// The fields are written in exactly the order Load reads them back. Moving or adding one requires
// the same change in Load.
void Sprite::Save(Core::File& file) {
    GameObject::Save(file);
    // Each animation is saved as an object after its count, and Load rebuilds the engine sprite
    // from them.
    const int32_t animations = GetAnimationsCount();
    file.WriteInt32(animations);
    for (int32_t i = 0; i < animations; ++i) file.WriteObject(AnimationAt(i));
    file.WriteBool(GetFlipHorizontal());
    file.WriteBool(GetFlipVertical());
    file.WriteBool(GetLoop());
    file.WriteFloat(GetAnimationSpeed());
    file.WriteBool(IsPaused());
    file.WriteBool(IsPlaying());
    file.WriteInt32(GetCurrentAnimationIndex());
    file.WriteInt32(GetCurrentFrameIndex());
    file.WriteBool(IsHUDObject());
    file.WriteInt32(collisionActorIndex_);
    file.WriteBool(collisionDataVisible_);
    file.WriteBool(boundingRectangleVisible_);
    file.WriteInt32(segmentsShown_);
    file.WriteInt32(circlesShown_);
    Math::WriteFloat4(file, collisionDataColor_);
    WriteDisplays(file, circleDisplays_);
    WriteDisplays(file, segmentDisplays_);
}

void Sprite::Load(Core::File& file) {
    GameObject::Load(file);
    GameServices* services = GetServices();
    // Saved animations name their images relative to the animations folder.
    if (Engine::RenderingApplication* application = Engine::RenderingApplication::GetInstance()) {
        if (services) application->SetBasePath(services->GetDirectory() + "\\Resources\\Animations");
    }
    Engine::SpriteAnimationList animations;
    int32_t count = 0;
    if (file.ReadCount(count, 1)) {
        for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
            Core::Object* object = file.ReadObject();
            auto* animation = dynamic_cast<Engine::SpriteAnimation*>(object);
            // An object of another kind marks the file failed. A null object is only skipped.
            if (object && !animation) file.SetFailed();
            if (animation) animations.emplace_back(animation);
        }
    }
    // The old engine sprite is held in a local reference so it stays alive while ReplaceNodePart
    // swaps it out of the node for the new one.
    Core::Ref<Engine::Sprite> old = engineSprite_;
    engineSprite_ = NewEngineSprite(animations);
    ReplaceNodePart(old.Get(), engineSprite_.Get());

    // These calls act on the new engine sprite, which at this point has just the animations that
    // were read.
    SetFlipHorizontal(file.ReadBool());
    SetFlipVertical(file.ReadBool());
    SetLoop(file.ReadBool());
    SetAnimationSpeed(file.ReadFloat());
    const bool paused = file.ReadBool();
    const bool playing = file.ReadBool();
    const int32_t animation = file.ReadInt32();
    const int32_t frame = file.ReadInt32();
    // Playing wins over paused: if both flags were saved true, the sprite plays. If neither was
    // set, it is stopped.
    if (playing) {
        Play(true);
    } else if (paused) {
        Pause();
    } else {
        Stop();
    }
    // The animation and frame are forced after the play state is set, so the saved frame is the
    // one that shows.
    SetCurrentAnimationIndex(animation, true);
    SetCurrentFrameIndex(frame, true);
    SetHUDObject(file.ReadBool());

    collisionActorIndex_ = file.ReadInt32();
    // The collision object is this sprite's again (the game object's load
    // rebinds it): bind it to its actor on the frame shown.
    Collision2D::DynamicObject* object = GetCollisionObject();
    // The actor is null without services or when the saved index has no collision asset. In that
    // case the collision object keeps its former binding.
    Collision2D::CollisionActor* actor = services ? services->GetCollisionAsset(collisionActorIndex_) : nullptr;
    if (object && actor) object->SetCollisionActor(actor, GetCurrentAnimationIndex(), GetCurrentFrameIndex());

    // The display flags and counts are restored, and the displays come back as saved objects:
    // circles first, then segments, as Save wrote them.
    collisionDataVisible_ = file.ReadBool();
    boundingRectangleVisible_ = file.ReadBool();
    segmentsShown_ = file.ReadInt32();
    circlesShown_ = file.ReadInt32();
    Math::ReadFloat4(file, collisionDataColor_);
    ReadDisplays(file, circleDisplays_);
    ReadDisplays(file, segmentDisplays_);
}

// ---------------------------------------------------------------- network sync record

void Sprite::NetworkSyncSend(Core::File& file) {
    GameObject::NetworkSyncSend(file);
    // The record holds the animation name, animation index, frame index, both flips and the HUD
    // flag, in the order the read step below expects.
    Core::WriteString(file, GetCurrentAnimationName());
    file.WriteInt32(GetCurrentAnimationIndex());
    file.WriteInt32(GetCurrentFrameIndex());
    file.WriteBool(GetFlipHorizontal());
    file.WriteBool(GetFlipVertical());
    file.WriteBool(IsHUDObject());
}

void Sprite::NetworkSyncReceive(Core::File& file) {
    std::string name;
    int32_t animation = 0;
    int32_t frame = 0;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool hud = false;
    // The read step only fills the locals. All changes to the sprite happen in the apply step,
    // which ReadSyncRecord is given separately.
    const auto read = [&](Core::File& in) {
        Core::ReadString(in, name);
        animation = in.ReadInt32();
        frame = in.ReadInt32();
        flipHorizontal = in.ReadBool();
        flipVertical = in.ReadBool();
        hud = in.ReadBool();
    };
    const auto apply = [&] {
        if (!engineSprite_) return;
        // The sender's frames, not this side's clock.
        Stop();
        // A name selects only an animation that has it.
        for (int32_t i = 0; i < GetAnimationsCount(); ++i) {
            if (AnimationAt(i) && AnimationAt(i)->GetName() == name) {
                SetCurrentAnimationIndex(i);
                break;
            }
        }
        SetCurrentAnimationIndex(animation);
        SetCurrentFrameIndex(frame);
        SetFlipHorizontal(flipHorizontal);
        SetFlipVertical(flipVertical);
        SetHUDObject(hud);
    };
    ReadSyncRecord(file, read, apply);
}

// ---------------------------------------------------------------- collision references

namespace {

// The owner words of the results, in reference order: static results
// (circles, segments, tile maps), then dynamic ones (rectangles, geometry).
template <class F>
void ForEachResultOwner(Collision2D::CollisionBuffer& buffer, F f) {
    using Buffer = Collision2D::CollisionBuffer;
    // Save and Load walk the results in this same order, one id per result, so each id read back
    // lands on the result it came from.
    for (int32_t i = 0; i < buffer.GetUsedCIR_C(); ++i) {
        if (auto* r = buffer.GetCIR_C(i)) f(r->ownerUserId, true);
    }
    for (int32_t i = 0; i < buffer.GetUsedLNS_C(); ++i) {
        if (auto* r = buffer.GetLNS_C(i)) f(r->ownerUserId, true);
    }
    for (int32_t i = 0; i < buffer.GetUsedTMAP_C(); ++i) {
        if (auto* r = buffer.GetTMAP_C(i)) f(r->ownerUserId, true);
    }
    for (int32_t i = 0; i < buffer.used[Buffer::kBRECT]; ++i) {
        if (auto* r = buffer.GetBRECT_C(i)) f(r->otherUserId, false);
    }
    for (int32_t i = 0; i < buffer.GetUsedDGEO_C(); ++i) {
        if (auto* r = buffer.GetDGEO_C(i)) f(r->otherUserId, false);
    }
}

}  // namespace

void Sprite::SaveCollisionReferences(Core::File& file) {
    Collision2D::CollisionBuffer* buffer = GetCollisionData().GetBuffer();
    if (!buffer) return;
    // Each owner handle becomes the owning object's id, or kNoOwner when the handle finds no
    // object. One uint32 is written per result.
    ForEachResultOwner(*buffer, [&file](int32_t owner, bool) {
        const GameObject* object = ObjectHandles::Lookup<GameObject>(owner);
        file.WriteUInt32(object ? object->GetID() : kNoOwner);
    });
}

void Sprite::LoadCollisionReferences(Core::File& file, const ObjectFinder& find) {
    Collision2D::CollisionBuffer* buffer = GetCollisionData().GetBuffer();
    if (!buffer) return;
    // The owner is taken by reference and rewritten in place. A failed read, kNoOwner, a missing
    // finder or an id the finder does not know all give owner 0. Otherwise the owner becomes the
    // found object's handle, and the finder is told whether the result is static.
    ForEachResultOwner(*buffer, [&](int32_t& owner, bool staticResult) {
        const uint32_t id = file.ReadUInt32();
        GameObject* object = !file.HasFailed() && id != kNoOwner && find ? find(id, staticResult) : nullptr;
        owner = object ? object->GetHandle() : 0;
    });
}

// The registry makes an empty sprite, and Load then gives it its engine sprite and settings.
ORVANE_REGISTER_GAME_OBJECT("Orvane::Sprite", Sprite, []() { return new (CORE_HERE) Sprite(); })

}  // namespace Orvane
