// Sprite animations: cutting an image into frames, the loop frames and the
// handle scripts know an animation by.
#include "Orvane_SpriteAnimation.h"

#include <algorithm>

#include "Internal_TextureOGL.h"
#include "Orvane_ObjectHandle.h"

namespace Orvane {

// Delegates to the texture constructor, so an image loaded from a path is cut into frames exactly
// as a texture passed in directly.
SpriteAnimation::SpriteAnimation(const std::string& imagePath, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays)
    : SpriteAnimation(Renderer::LoadTexture(imagePath, true), columns, rows, delays) {}

SpriteAnimation::SpriteAnimation(Core::Ref<Renderer::ITexture> texture, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays)
    : handle_(ObjectHandles::RegisterNew(this)) {
    // A grid of no columns or rows would divide by zero.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // Without a texture the frame size stays 0 and the texture path stays empty, yet the frame
    // list and the engine animation are still built.
    if (texture) {
        // Integer division drops the remainder: a 100-pixel-wide image in 3 columns gives frames
        // 33 wide.
        frameWidth_ = texture->GetWidth() / columns;
        frameHeight_ = texture->GetHeight() / rows;
        texturePath_ = texture->GetFileName();
    }
    frames_.reserve(delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        // Frames fill the grid row by row: with 8 columns, frame 10 lies in column 2, row 1; rows
        // only sizes the frame height and does not limit the frame count.
        frames_.emplace_back(index % columns, index / columns, delays[i]);
    }
    // Built only after the frame list is complete; frames_ is kept for GetFrames.
    animation_ = new (CORE_HERE) Engine::SpriteAnimation(texture, frameWidth_, frameHeight_, frames_);
}

// Drops the handle registered in the constructor, so a script value that outlives the animation no
// longer resolves to it.
SpriteAnimation::~SpriteAnimation() { ObjectHandles::Unregister(handle_); }

void SpriteAnimation::PushToScript(lua_State* state) { PushHandle(state, handle_, "SpriteAnimation"); }

void SpriteAnimation::SetName(const std::string& name) {
    name_ = name;
    if (animation_) animation_->SetName(name);
}

void SpriteAnimation::SetLoopStartingFrame(int32_t frame) {
    loopStart_ = frame;
    if (animation_) animation_->SetLoopStartingFrame(frame);
}

void SpriteAnimation::SetLoopEndingFrame(int32_t frame) {
    loopEnd_ = frame;
    if (animation_) animation_->SetLoopEndingFrame(frame);
}

// The engine animation is made in both constructors, so while it exists its value wins and
// loopStart_ is only the fallback.
int32_t SpriteAnimation::GetLoopStartingFrame() const {
    return animation_ ? animation_->GetLoopStartingFrame() : loopStart_;
}

int32_t SpriteAnimation::GetLoopEndingFrame() const { return animation_ ? animation_->GetLoopEndingFrame() : loopEnd_; }

}  // namespace Orvane
