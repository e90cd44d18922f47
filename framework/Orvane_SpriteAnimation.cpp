// Sprite animations: cutting an image into frames.
#include "Orvane_SpriteAnimation.h"

#include <algorithm>

#include "Internal_TextureOGL.h"

namespace Orvane {

SpriteAnimation::SpriteAnimation(const std::string& imagePath, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays)
    : SpriteAnimation(Renderer::LoadTexture(imagePath, true), columns, rows, delays) {}

SpriteAnimation::SpriteAnimation(Core::Ref<Renderer::ITexture> texture, int32_t columns, int32_t rows,
                                 const std::vector<float>& delays) {
    // A grid of no columns or rows would divide by zero.
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    if (texture) {
        frameWidth_ = texture->GetWidth() / columns;
        frameHeight_ = texture->GetHeight() / rows;
        texturePath_ = texture->GetFileName();
    }
    frames_.reserve(delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        frames_.emplace_back(index % columns, index / columns, delays[i]);
    }
    animation_ = new (CORE_HERE) Engine::SpriteAnimation(texture, frameWidth_, frameHeight_, frames_);
}

void SpriteAnimation::PushToScript(lua_State* state) { Core::PushUserdata(state, this, "SpriteAnimation"); }

void SpriteAnimation::SetName(const std::string& name) {
    name_ = name;
    animation_->SetName(name);
}

}  // namespace Orvane
