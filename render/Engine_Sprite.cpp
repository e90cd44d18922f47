/*
 * Implements sprite animations and the sprite node that plays them. A SpriteAnimation holds frames
 * (a grid cell plus a delay), a loop range, the cell size in pixels and a texture, and it saves
 * the texture by file name. A Sprite keeps a list of shared animations and an index into that
 * list, mirrored by current_. It also keeps a frame index and a timer that AdvanceFrame moves
 * through the chosen animation. To draw, the sprite scales the unit slab by the frame size, culls
 * it, and queues one item whose texture matrix picks the current frame's cell.
 */
#include "Engine_Sprite.h"

#include <utility>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_Group.h"
#include "Engine_LoadPaths.h"
#include "Engine_SceneGraph.h"
#include "Internal_RenderQueue.h"
#include "Internal_TextureOGL.h"
#include "Math_Vector4D.h"

namespace Engine {

// ------------------------------------------------------------- SpriteAnimation

SpriteAnimation::SpriteAnimation(Core::Ref<Renderer::ITexture> texture, int32_t frameWidth, int32_t frameHeight,
                                 const SpriteFrameList& frames)
    : frames_(frames),
      texture_(texture),
      loopStart_(0),
      loopEnd_(frames.empty() ? 0 : static_cast<int32_t>(frames.size()) - 1),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight) {}

// Releases this animation's reference to its texture.
SpriteAnimation::~SpriteAnimation() { texture_.Reset(); }

// Writes the frame count, then each frame as column, row and delay, then the name, texture file
// name, loop range and frame size; Load reads them back in exactly this order.
void SpriteAnimation::Save(Core::File& file) {
    file.WriteInt32(static_cast<int32_t>(frames_.size()));
    for (const SpriteFrame& frame : frames_) {
        file.WriteInt32(frame.column);
        file.WriteInt32(frame.row);
        file.WriteFloat(frame.delay);
    }
    Core::WriteString(file, name_);
    // Only the file-name part is written, or an empty string when no texture is set.
    Core::WriteString(file, texture_ ? FileNameOf(texture_->GetFileName()) : std::string());
    file.WriteInt32(loopStart_);
    file.WriteInt32(loopEnd_);
    file.WriteInt32(frameWidth_);
    file.WriteInt32(frameHeight_);
}

void SpriteAnimation::Load(Core::File& file) {
    int32_t count = 0;
    // When the count cannot be read, nothing more is read and the animation keeps its previous
    // contents.
    if (!file.ReadCount(count, 12)) return;
    // Loaded frames are appended after any frames already held; they do not replace them.
    frames_.reserve(frames_.size() + static_cast<std::size_t>(count));
    for (int32_t i = 0; i < count; ++i) {
        SpriteFrame frame;
        frame.column = file.ReadInt32();
        frame.row = file.ReadInt32();
        frame.delay = file.ReadFloat();
        frames_.push_back(frame);
    }
    Core::ReadString(file, name_);
    std::string imageName;
    Core::ReadString(file, imageName);
    loopStart_ = file.ReadInt32();
    loopEnd_ = file.ReadInt32();
    frameWidth_ = file.ReadInt32();
    frameHeight_ = file.ReadInt32();
    std::string path;
    // The texture is replaced only when every read succeeded and the stored name resolves to a
    // path; otherwise the old texture stays.
    if (!file.HasFailed() && AnimationImagePath(imageName, path)) texture_ = Renderer::LoadTexture(path, true);
}

// Registers a factory that makes an empty animation for the class registry to fill through Load.
CORE_REGISTER_CLASS("Engine::SpriteAnimation", []() { return new (CORE_HERE) SpriteAnimation(); })

// ---------------------------------------------------------------------- Sprite

namespace {

// The local bounds of every sprite: x and y from -0.5 to 0.5, z from -1 to 0. The drawing matrix
// scales x and y by the frame size, so a 32 by 16 frame covers -16..16 by -8..8 before the
// parent's transform.
Math::Frustum UnitSlab() { return BoundingVolume::MakeBox(-0.5f, 0.5f, -0.5f, 0.5f, -1.0f, 0.0f); }

// A shared empty frame (column 0, row 0, delay 0), returned by reference when no valid current
// frame exists, so the returned reference outlives the call.
const SpriteFrame& NoFrame() {
    static const SpriteFrame frame;
    return frame;
}

// A shared empty name for sprites with no current animation, also returned by reference.
const std::string& NoName() {
    static const std::string name;
    return name;
}

}  // namespace

// current_ stays null because the list is empty; the colour given here overrides the white member
// default.
Sprite::Sprite() : color_(0.0f, 0.0f, 0.0f, 1.0f) { boundingVolume_.SetBox(UnitSlab()); }

// Selects animation 0 if the list has one; an empty list leaves current_ null.
Sprite::Sprite(const SpriteAnimationList& animations) : animations_(animations) {
    boundingVolume_.SetBox(UnitSlab());
    FollowCurrentAnimation();
}

Sprite::Sprite(const Sprite& other)
    : Node(other),
      animations_(other.animations_),
      color_(other.color_),
      opacity_(other.opacity_),
      frameTimer_(other.frameTimer_),
      speed_(other.speed_),
      currentFrame_(other.currentFrame_),
      currentAnimation_(other.currentAnimation_),
      endOfAnimation_(other.endOfAnimation_),
      loop_(other.loop_),
      playing_(other.playing_),
      paused_(other.paused_),
      flipHorizontal_(other.flipHorizontal_),
      flipVertical_(other.flipVertical_) {
    // current_ is derived again from the copied list and index; drawn_ starts fresh, so a clone's
    // first draw rebuilds its matrix.
    FollowCurrentAnimation();
}

Sprite::~Sprite() { animations_.clear(); }

Sprite* Sprite::Clone() const { return new (CORE_HERE) Sprite(*this); }

// After the node data, writes each animation as a whole object, then the colour, opacity, clock,
// indices and flags, in the order Load reads them.
void Sprite::Save(Core::File& file) {
    Node::Save(file);
    file.WriteInt32(static_cast<int32_t>(animations_.size()));
    for (const auto& animation : animations_) file.WriteObject(animation.Get());
    const float color[4] = {color_.r, color_.g, color_.b, color_.a};
    Math::WriteFloat4(file, color);
    file.WriteFloat(opacity_);
    file.WriteFloat(frameTimer_);
    file.WriteFloat(speed_);
    file.WriteInt32(currentFrame_);
    file.WriteInt32(currentAnimation_);
    file.WriteBool(endOfAnimation_);
    file.WriteBool(loop_);
    file.WriteBool(playing_);
    file.WriteBool(paused_);
    file.WriteBool(flipHorizontal_);
    file.WriteBool(flipVertical_);
}

void Sprite::Load(Core::File& file) {
    Node::Load(file);
    int32_t count = 0;
    // If the count cannot be read, only the animations are skipped; the fields after them are
    // still read.
    if (file.ReadCount(count, 1)) {
        // Reading stops at the first file failure, and objects that are not SpriteAnimation are
        // dropped. The list can therefore be shorter than the count, and later indices shift.
        // Loaded animations are appended to any the sprite already holds.
        for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
            auto* animation = dynamic_cast<SpriteAnimation*>(file.ReadObject());
            if (animation) animations_.push_back(Core::Ref<SpriteAnimation>(animation));
        }
    }
    float color[4];
    Math::ReadFloat4(file, color);
    color_ = Renderer::Color(color[0], color[1], color[2], color[3]);
    opacity_ = file.ReadFloat();
    frameTimer_ = file.ReadFloat();
    speed_ = file.ReadFloat();
    currentFrame_ = file.ReadInt32();
    currentAnimation_ = file.ReadInt32();
    // This must come after the index is read. An index past the loaded list leaves current_ null,
    // and such a sprite neither advances nor draws.
    FollowCurrentAnimation();
    endOfAnimation_ = file.ReadBool();
    loop_ = file.ReadBool();
    playing_ = file.ReadBool();
    paused_ = file.ReadBool();
    flipHorizontal_ = file.ReadBool();
    flipVertical_ = file.ReadBool();
}

// Call this whenever animations_ or currentAnimation_ changes; otherwise current_ keeps pointing
// at the previously chosen animation.
void Sprite::FollowCurrentAnimation() {
    const bool named = currentAnimation_ >= 0 && static_cast<std::size_t>(currentAnimation_) < animations_.size();
    current_ = named ? animations_[static_cast<std::size_t>(currentAnimation_)].Get() : nullptr;
}

// The callback runs first, so a frame or animation it sets is the one this update advances from.
void Sprite::Update(float dt) {
    CallUpdateCallback(dt);
    AdvanceFrame(dt);
}

// The timer grows by speed times dt. The frame moves only once the timer exceeds the current
// frame's delay, and the timer then restarts at 0, so any overshoot is lost. Example: with delay
// 0.1, speed 1 and dt 0.016, the frame advances on the seventh call (timer 0.112).
void Sprite::AdvanceFrame(float dt) {
    const SpriteAnimation* animation = CurrentAnimation();
    if (!animation || animation->GetFramesCount() == 0) return;
    if (!playing_) return;
    const int32_t count = animation->GetFramesCount();
    // A frame index from a damaged save or an earlier animation restarts.
    if (currentFrame_ < 0 || currentFrame_ >= count) currentFrame_ = 0;
    // This is cleared on every playing step. The flag therefore stays true only until the step
    // after a wrap, or permanently once a non-looping sprite stops.
    endOfAnimation_ = false;
    frameTimer_ += speed_ * dt;
    if (!(animation->GetFrame(currentFrame_).delay < frameTimer_)) return;
    frameTimer_ = 0.0f;
    const int32_t next = currentFrame_ + 1;
    currentFrame_ = next;
    int32_t wrap;
    int32_t limit;
    // When looping, the frame wraps to the loop start once the next frame passes the loop end.
    // Example: with 5 frames and loop 1..3, frame 3 goes to 1. Without looping, the frame count is
    // the limit, and the sprite stays on the last frame and stops.
    if (loop_) {
        wrap = animation->GetLoopStartingFrame();
        limit = animation->GetLoopEndingFrame() + 1;
    } else {
        limit = count;
        wrap = count - 1;
    }
    // next is at least 1 here, so for any limit of 0 or more this is next >= limit.
    if (static_cast<uint32_t>(next) >= static_cast<uint32_t>(limit)) {
        currentFrame_ = wrap;
        endOfAnimation_ = true;
        if (!loop_) playing_ = false;
    }
}

void Sprite::Play(bool start) {
    if (start) {
        // Restarts from frame 0 only when the sprite had stopped at its end; resuming after Pause
        // keeps the current frame.
        if (!playing_ && !paused_ && endOfAnimation_) currentFrame_ = 0;
        playing_ = true;
        paused_ = false;
    } else {
        // Play(false) stops and rewinds to frame 0 but keeps the frame timer.
        playing_ = false;
        paused_ = false;
        currentFrame_ = 0;
    }
}

// Stops advancing but keeps the frame and timer; Play(true) then resumes from there.
void Sprite::Pause() {
    playing_ = false;
    paused_ = true;
}

const SpriteFrame& Sprite::GetCurrentFrame() const {
    const SpriteAnimation* animation = CurrentAnimation();
    // An index outside the current animation yields the shared empty frame instead of indexing the
    // list.
    if (!animation || currentFrame_ < 0 || currentFrame_ >= animation->GetFramesCount()) return NoFrame();
    return animation->GetFrame(currentFrame_);
}

// An index out of range is ignored. force restarts the timer even when the frame is unchanged, and
// the end flag is cleared in either case.
void Sprite::SetCurrentFrameIndex(uint32_t index, bool force) {
    const SpriteAnimation* animation = CurrentAnimation();
    if (!animation || index >= static_cast<uint32_t>(animation->GetFramesCount())) return;
    if (force || static_cast<int32_t>(index) != currentFrame_) {
        currentFrame_ = static_cast<int32_t>(index);
        frameTimer_ = 0.0f;
    }
    endOfAnimation_ = false;
}

// Works like SetCurrentFrameIndex for frame 0; an animation with no frames leaves everything
// untouched.
void Sprite::GoToFirstFrame(bool force) {
    const SpriteAnimation* animation = CurrentAnimation();
    if (!animation || animation->GetFramesCount() == 0) return;
    if (force || currentFrame_ != 0) {
        currentFrame_ = 0;
        frameTimer_ = 0.0f;
    }
    endOfAnimation_ = false;
}

void Sprite::GoToLastFrame(bool force) {
    const SpriteAnimation* animation = CurrentAnimation();
    if (!animation || animation->GetFramesCount() == 0) return;
    // For 5 frames this is frame 4.
    const int32_t last = animation->GetFramesCount() - 1;
    if (force || currentFrame_ != last) {
        currentFrame_ = last;
        frameTimer_ = 0.0f;
    }
    endOfAnimation_ = false;
}

Core::Ref<SpriteAnimation> Sprite::GetAnimation(int32_t index) const {
    // An out-of-range index yields an empty reference.
    if (index < 0 || static_cast<std::size_t>(index) >= animations_.size()) return Core::Ref<SpriteAnimation>();
    return animations_[static_cast<std::size_t>(index)];
}

Core::Ref<SpriteAnimation> Sprite::GetCurrentAnimation() const {
    return Core::Ref<SpriteAnimation>(CurrentAnimation());
}

const std::string& Sprite::GetCurrentAnimationName() const {
    const SpriteAnimation* animation = CurrentAnimation();
    return animation ? animation->GetName() : NoName();
}

void Sprite::SetCurrentAnimationIndex(uint32_t index, bool force) {
    // An out-of-range index is ignored, and so is the current index unless force is set.
    if (index >= animations_.size()) return;
    if (!force && static_cast<int32_t>(index) == currentAnimation_) return;
    currentAnimation_ = static_cast<int32_t>(index);
    FollowCurrentAnimation();
    // A null or frameless animation still becomes current, but the frame index, timer and end flag
    // then stay as they were.
    if (animations_[index] && animations_[index]->GetFramesCount() > 0) {
        currentFrame_ = 0;
        frameTimer_ = 0.0f;
        endOfAnimation_ = false;
    }
}

int32_t Sprite::FindAnimation(const std::string& name) const {
    for (std::size_t i = 0; i < animations_.size(); ++i)
        if (animations_[i] && animations_[i]->GetName() == name) return static_cast<int32_t>(i);
    return 0;
}

void Sprite::SetCurrentAnimationName(const std::string& name, bool force) {
    // An unknown name finds index 0, so it switches to the first animation instead of keeping the
    // current one.
    SetCurrentAnimationIndex(static_cast<uint32_t>(FindAnimation(name)), force);
}

// Returns the default-constructed matrix when there is no animation or the texture lacks a
// positive size. Otherwise one cell is frame size over texture size. Example: a 256 by 128 texture
// with 32 by 32 frames gives su 0.125 and sv 0.25, and column 3, row 2 moves the origin to (0.375,
// 0.5).
Math::Matrix4x4 Sprite::ComputeTextureMatrix() const {
    Math::Matrix4x4 result;
    const SpriteAnimation* animation = CurrentAnimation();
    if (!animation) return result;
    const Renderer::ITexture* texture = animation->GetTexture().Get();
    if (!texture || texture->GetWidth() <= 0 || texture->GetHeight() <= 0) return result;
    const SpriteFrame& frame = GetCurrentFrame();
    // Only the low 8 bits of column and row are used, so column 300 acts as 44.
    const uint32_t c = static_cast<uint32_t>(frame.column) & 0xffu;
    const uint32_t r = static_cast<uint32_t>(frame.row) & 0xffu;
    const float su = static_cast<float>(animation->GetFrameWidth()) / static_cast<float>(texture->GetWidth());
    const float sv = static_cast<float>(animation->GetFrameHeight()) / static_cast<float>(texture->GetHeight());
    // MakeTranslation(su c, sv r, 0) x MakeScale(su, sv, 1), written out:
    // with finite factors every other element of the product sums zeros to
    // +0, and these four add their one term to +0.
    result.m[0] = 0.0f + su;
    result.m[5] = 0.0f + sv;
    result.m[12] = 0.0f + su * static_cast<float>(c);
    result.m[13] = 0.0f + sv * static_cast<float>(r);
    return result;
}

// Scales the parent's first column by sx and its second by sy, and keeps the last two. A flip
// negates the size, so a flipped frame 32 pixels wide gives sx -32.
Math::Matrix4x4 Sprite::DrawingMatrix(const SpriteAnimation& animation, const Math::Matrix4x4& parent) const {
    float sx = static_cast<float>(animation.GetFrameWidth());
    float sy = static_cast<float>(animation.GetFrameHeight());
    if (flipHorizontal_) sx = -sx;
    if (flipVertical_) sy = -sy;
    // parent x MakeScale(sx, sy, 1): Matrix4x4::Multiply's sums with the
    // scale's elements in place (its zero products kept: they matter for
    // infinite or NaN elements of the parent).
    Math::Matrix4x4 out;
    const float* p = parent.m;
    for (int row = 0; row < 4; ++row) {
        const float a = p[row], b = p[4 + row], c = p[8 + row], d = p[12 + row];
        out.m[row] = (((0.0f + a * sx) + b * 0.0f) + c * 0.0f) + d * 0.0f;
        out.m[4 + row] = (((0.0f + a * 0.0f) + b * sy) + c * 0.0f) + d * 0.0f;
        out.m[8 + row] = (((0.0f + a * 0.0f) + b * 0.0f) + c * 1.0f) + d * 0.0f;
        out.m[12 + row] = (((0.0f + a * 0.0f) + b * 0.0f) + c * 0.0f) + d * 1.0f;
    }
    return out;
}

// A kept matrix is reused only when the parent stamp is nonzero and equal to the stored one, and
// the frame size and flips are unchanged; otherwise it is rebuilt from ParentWorld().
const Math::Matrix4x4& Sprite::StoredDrawingMatrix(const SpriteAnimation& animation) {
    DrawMemo& memo = drawn_;
    const uint64_t parentStamp = parent_ ? parent_->GetWorldStamp() : 0;
    if (parentStamp != 0 && memo.stamp != 0 && memo.parentStamp == parentStamp &&
        memo.width == animation.GetFrameWidth() && memo.height == animation.GetFrameHeight() &&
        memo.flipHorizontal == flipHorizontal_ && memo.flipVertical == flipVertical_)
        return memo.matrix;
    memo.matrix = DrawingMatrix(animation, ParentWorld());
    // Without a parent there is no stamp to keep it by.
    memo.stamp = parentStamp != 0 ? NewStamp() : 0;
    // These inputs are stored so the next call can tell whether the matrix still matches.
    memo.parentStamp = parentStamp;
    memo.width = animation.GetFrameWidth();
    memo.height = animation.GetFrameHeight();
    memo.flipHorizontal = flipHorizontal_;
    memo.flipVertical = flipVertical_;
    return memo.matrix;
}

// Uses ParentWorldMatrix rather than the kept matrix and does not touch drawn_; with no current
// animation, the volume keeps its last transform.
void Sprite::ComputeWorldBoundingVolume(Math::Frustum& out) {
    if (const SpriteAnimation* animation = CurrentAnimation())
        boundingVolume_.Transform(DrawingMatrix(*animation, ParentWorldMatrix()));
    out = std::as_const(boundingVolume_).GetWorldBox();
}

void Sprite::Draw() {
    // Hidden sprites and sprites without a current animation queue nothing.
    if (!visible_) return;
    SpriteAnimation* animation = CurrentAnimation();
    if (!animation) return;
    // The parent's matrix as its last update stored it.
    const Math::Matrix4x4& world = StoredDrawingMatrix(*animation);
    // HUD sprites skip the view test; other sprites pass the matrix stamp and keep their own cull
    // memo.
    if (!hud_) {
        boundingVolume_.Transform(world, drawn_.stamp);
        if (SceneGraph::IsOutsideCurrentView(std::as_const(boundingVolume_).GetWorldBox(),
                                             boundingVolume_.GetTransformStamp(), drawn_.cull))
            return;
    }
    RenderQueue* queue = RenderQueue::GetInstance();
    if (!queue) return;
    // Filled where the queue keeps it (Add with a copy gives the same item).
    RenderItem* item = queue->AddSprite(hud_);
    if (!item) return;
    item->texture = animation->GetTexture();
    // Alpha comes from opacity_; color_.a is not used here.
    item->color = Renderer::Color(color_.r, color_.g, color_.b, opacity_);
    item->subMeshIndex = 0;
    // Recomputed from the current frame on every draw.
    item->textureMatrix = ComputeTextureMatrix();
    item->worldMatrix = world;
    item->primitiveKind = Renderer::PrimitiveTriangles;
}

// Registers the empty sprite that loading fills.
CORE_REGISTER_CLASS("Engine::Sprite", []() { return new (CORE_HERE) Sprite(); })

}  // namespace Engine
