#pragma once
// Orvane::SpriteAnimation: one image cut into a grid of equal frames, each
// frame shown for its own delay; it holds the engine animation that sprites
// play. Frame i lies in column i mod columns, row i / columns; there are as
// many frames as delays.
//
//   std::vector<Orvane::SpriteAnimation*> walk = {
//       new Orvane::SpriteAnimation(dir + "\\Resources\\Animations\\walk.png", 8, 2, delays)};
//   walk[0]->SetName("walk");
//   Core::Ref<Orvane::Sprite> sprite = new Orvane::Sprite(walk);
//
// Not in the class registry and saved by nobody: sprites save the engine
// animations they play. Scripts see an animation through the
// "SpriteAnimation" table (Orvane_SpriteAnimation_Script.cpp) by its handle,
// so a script that keeps it past its end gets a script error.
//
// Loop frames: the engine animation loops from 0 to the last frame; the
// object's own loop fields stay 0 until a script sets them, and the getters
// report the engine's values.
#include <cstdint>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_Sprite.h"
#include "Renderer_ITexture.h"

namespace Orvane {

class SpriteAnimation : public Core::Object {
public:
    // Loads the image through the texture cache, with mipmaps.
    SpriteAnimation(const std::string& imagePath, int32_t columns, int32_t rows, const std::vector<float>& delays);
    // Cuts a texture already loaded. Columns and rows below 1 count as 1.
    SpriteAnimation(Core::Ref<Renderer::ITexture> texture, int32_t columns, int32_t rows,
                    const std::vector<float>& delays);
    SpriteAnimation(const SpriteAnimation&) = delete;
    SpriteAnimation& operator=(const SpriteAnimation&) = delete;
    ~SpriteAnimation() override;

    void PushToScript(lua_State* state) override;  // "SpriteAnimation"

    // The name sprites select the animation by.
    void SetName(const std::string& name);
    const std::string& GetName() const { return name_; }
    Engine::SpriteAnimation* GetEngineAnimation() const { return animation_.Get(); }
    const std::string& GetTexturePath() const { return texturePath_; }
    int32_t GetFrameWidth() const { return frameWidth_; }
    int32_t GetFrameHeight() const { return frameHeight_; }
    const Engine::SpriteFrameList& GetFrames() const { return frames_; }
    int32_t GetHandle() const { return handle_; }

    // Stored and passed to the engine animation; any value is safe there (a
    // frame outside the animation restarts it at frame 0).
    void SetLoopStartingFrame(int32_t frame);
    void SetLoopEndingFrame(int32_t frame);
    // The engine animation's values, else the stored ones.
    int32_t GetLoopStartingFrame() const;
    int32_t GetLoopEndingFrame() const;

private:
    int32_t handle_ = 0;
    Core::Ref<Engine::SpriteAnimation> animation_;
    Engine::SpriteFrameList frames_;
    std::string texturePath_;
    std::string name_;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
};

}  // namespace Orvane
