#pragma once
// Sprites: leaf nodes that draw one textured quad, the current frame of one
// of their animations, scaled to the frame's size in pixels. An animation is
// a strip of frames cut from one texture laid out as a grid of equal cells.
#include <cstdint>
#include <string>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_Node.h"
#include "Engine_SceneGraph.h"
#include "Math_Frustum.h"
#include "Math_Matrix4x4.h"
#include "Renderer_Color.h"
#include "Renderer_ITexture.h"

namespace Engine {

struct SpriteFrame {
    int32_t column = 0;
    int32_t row = 0;
    float delay = 0.0f;  // seconds the frame stays

    SpriteFrame() = default;
    SpriteFrame(int32_t frameColumn, int32_t frameRow, float frameDelay)
        : column(frameColumn), row(frameRow), delay(frameDelay) {}
};

using SpriteFrameList = Core::Vector<SpriteFrame>;

class SpriteAnimation : public Core::Object {
public:
    // The registry's empty animation (filled by Load).
    SpriteAnimation() = default;
    // Loop from frame 0 to the last frame.
    SpriteAnimation(Core::Ref<Renderer::ITexture> texture, int32_t frameWidth, int32_t frameHeight,
                    const SpriteFrameList& frames);
    ~SpriteAnimation() override;

    // Saves the texture's file name alone; Load finds it in the animations folder.
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::SpriteAnimation"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(SpriteAnimation)); }

    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }
    void SetLoopStartingFrame(int32_t index) { loopStart_ = index; }
    int32_t GetLoopStartingFrame() const { return loopStart_; }
    void SetLoopEndingFrame(int32_t index) { loopEnd_ = index; }
    int32_t GetLoopEndingFrame() const { return loopEnd_; }
    int32_t GetFramesCount() const { return static_cast<int32_t>(frames_.size()); }
    const SpriteFrame& GetFrame(int32_t index) const { return frames_[static_cast<std::size_t>(index)]; }
    Core::Ref<Renderer::ITexture> GetTexture() const { return texture_; }
    int32_t GetFrameWidth() const { return frameWidth_; }
    int32_t GetFrameHeight() const { return frameHeight_; }

private:
    SpriteFrameList frames_;
    std::string name_;
    Core::Ref<Renderer::ITexture> texture_;
    int32_t loopStart_ = 0;
    int32_t loopEnd_ = 0;
    int32_t frameWidth_ = 0;
    int32_t frameHeight_ = 0;
};

using SpriteAnimationList = Core::Vector<Core::Ref<SpriteAnimation>>;

class Sprite : public Node {
public:
    // The registry's sprite: no animations, colour (0, 0, 0, 1); filled by Load.
    Sprite();
    // Stopped on frame 0 of animation 0; local box the unit slab.
    explicit Sprite(const SpriteAnimationList& animations);
    // Node copy; the same animation objects; every other field copied.
    Sprite(const Sprite& other);
    ~Sprite() override;

    Sprite* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::Sprite"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Sprite)); }

    int32_t GetNodeType() const override { return 0; }
    bool IsLeaf() const override { return true; }
    // Update callback, then the frame advance.
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum&) override { Draw(); }
    void DrawTree() override { Draw(); }
    // Culls against the current view (HUD sprites never) and queues one
    // sprite item.
    void Draw() override;

    void Play(bool start);
    void Pause();
    bool IsPlaying() const { return playing_; }
    bool IsPaused() const { return paused_; }
    bool IsEndOfAnimation() const { return endOfAnimation_; }
    void SetLoop(bool loop) { loop_ = loop; }
    bool GetLoop() const { return loop_; }
    void SetAnimationSpeed(float speed) { speed_ = speed; }
    float GetAnimationSpeed() const { return speed_; }
    float GetFrameTimer() const { return frameTimer_; }

    int32_t GetCurrentFrameIndex() const { return currentFrame_; }
    const SpriteFrame& GetCurrentFrame() const;
    void SetCurrentFrameIndex(uint32_t index, bool force);
    void GoToFirstFrame(bool force);
    void GoToLastFrame(bool force);

    int32_t GetAnimationsCount() const { return static_cast<int32_t>(animations_.size()); }
    Core::Ref<SpriteAnimation> GetAnimation(int32_t index) const;
    Core::Ref<SpriteAnimation> GetCurrentAnimation() const;
    int32_t GetCurrentAnimationIndex() const { return currentAnimation_; }
    const std::string& GetCurrentAnimationName() const;
    void SetCurrentAnimationIndex(uint32_t index, bool force);
    // Index of the first animation of that name; 0 when none has it.
    int32_t FindAnimation(const std::string& name) const;
    void SetCurrentAnimationName(const std::string& name, bool force);

    void SetFlipHorizontal(bool flip) { flipHorizontal_ = flip; }
    bool GetFlipHorizontal() const { return flipHorizontal_; }
    void SetFlipVertical(bool flip) { flipVertical_ = flip; }
    bool GetFlipVertical() const { return flipVertical_; }
    void SetOpacity(float opacity) { opacity_ = opacity; }
    float GetOpacity() const { return opacity_; }
    void SetColor(const Renderer::Color& color) { color_ = color; }
    const Renderer::Color& GetColor() const { return color_; }

    // Maps the unit quad's texture coordinates onto the current frame's cell.
    Math::Matrix4x4 ComputeTextureMatrix() const;
    // The box the sprite covers in world space.
    void ComputeWorldBoundingVolume(Math::Frustum& out);

    // One step of the animation clock (at most one frame per call).
    void AdvanceFrame(float dt);

private:
    // The current animation, or null when the index names none.
    SpriteAnimation* CurrentAnimation() const { return current_; }
    // Points current_ at the animation the index names (after either the
    // list or the index changed).
    void FollowCurrentAnimation();
    // The drawing matrix: the parent's matrix x scale by the (flipped) frame size.
    Math::Matrix4x4 DrawingMatrix(const SpriteAnimation& animation, const Math::Matrix4x4& parent) const;
    // The drawing matrix with the parent's stored matrix, kept from draw to
    // draw while the parent's world stamp, the frame size and the flips stay.
    const Math::Matrix4x4& StoredDrawingMatrix(const SpriteAnimation& animation);

    SpriteAnimationList animations_;
    // The animation currentAnimation_ names, held by animations_: both walks
    // read it for every sprite, without a visit to the list's storage.
    SpriteAnimation* current_ = nullptr;
    Renderer::Color color_{1.0f, 1.0f, 1.0f, 1.0f};
    float opacity_ = 1.0f;
    float frameTimer_ = 0.0f;
    float speed_ = 1.0f;
    int32_t currentFrame_ = 0;
    int32_t currentAnimation_ = 0;
    bool endOfAnimation_ = false;
    bool loop_ = true;
    bool playing_ = false;
    bool paused_ = false;
    bool flipHorizontal_ = false;
    bool flipVertical_ = false;

    // What Draw keeps between draws (not copied, not saved).
    struct DrawMemo {
        Math::Matrix4x4 matrix;
        // Names the matrix's value (0: kept for no draw).
        uint64_t stamp = 0;
        // What it was made from (the stamp names the parent too).
        uint64_t parentStamp = 0;
        int32_t width = 0;
        int32_t height = 0;
        bool flipHorizontal = false;
        bool flipVertical = false;
        SceneGraph::CullMemo cull;
    };
    DrawMemo drawn_;
};

}  // namespace Engine
