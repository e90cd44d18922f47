#pragma once
// Orvane::Sprite: the animated game object. Its node carries an engine
// sprite that plays one of several frame animations; the sprite chooses the
// collision frame of its collision object from the frame shown, can show its
// collision shapes and bounding rectangle as line and circle objects of its
// layer, and saves and replicates its playback.
//
// The level content builds sprites in this order: construct from the
// animations; (not on a network client) give it a collision object bound to
// its collision asset; SetName, SetCollisionActorIndex, SetOpacity, Play,
// SetPosition, SetCurrentAnimationIndex, SetCurrentFrameIndex, SetLoop,
// SetAnimationSpeed, the flips, SetLifeTime, SetVisible, SetRotationAngle,
// SetScale, SetCenter, SetZOrder, the HUD flag; then AddGameObject.
//
// Saved form after the game object's record (little-endian): animation
// count and the engine animations (references); horizontal flip, vertical
// flip, loop bytes; speed; paused, playing bytes; animation index, frame
// index; HUD byte; collision actor index; collision-data-visible and
// bounding-rectangle-visible bytes; segments shown, circles shown; the
// collision data colour (4 floats); circle displays (count, references);
// segment displays (count, references). 60 bytes and the references when
// empty.
//
// Network sync record after the game object's: animation name, animation
// index, frame index, horizontal flip, vertical flip and HUD bytes. A
// receiver stops its own playback and shows what it receives.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Engine_Sprite.h"
#include "Orvane_GameObject.h"

namespace Collision2D {
class DynamicObject;
}

namespace Orvane {

class Circle;
class Line;
class SpriteAnimation;
class Viewport;

class Sprite : public GameObject {
public:
    // The collision references of a result without an owner.
    static constexpr uint32_t kNoOwner = 0xFFFFFFFFu;

    // Plays the animations in the given order (animation indices follow it);
    // stopped on frame 0 of animation 0.
    explicit Sprite(const std::vector<SpriteAnimation*>& animations);
    // Derived classes and the class registry: no engine sprite until Load.
    Sprite();
    // The object part, a clone of the engine sprite (same animation, frame,
    // flags and speed), the collision actor index, flags, shown counts and
    // colours; no display objects.
    Sprite(const Sprite& source);
    ~Sprite() override;

    void PushToScript(lua_State* state) override;  // "Sprite"
    Sprite* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Sprite"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Sprite)); }
    void NetworkSyncSend(Core::File& file) override;
    // The game object's part, then the playback fields; both are applied
    // only when the whole record read (GameObject::ReadSyncRecord).
    void NetworkSyncReceive(Core::File& file) override;
    // Chooses the collision frame of the frame shown and updates the
    // displays, then the game object's tick.
    void Tick(float dt) override;
    // Opacity and modulation colour to the engine sprite.
    void UpdateRenderState(float dt) override;

    Engine::Sprite* GetEngineSprite() const { return engineSprite_.Get(); }

    // ---- Playback (each does nothing without an engine sprite)
    void Play(bool start = true);
    void Stop() { Play(false); }
    // Keeps the frame and stops advancing.
    void Pause();
    bool IsPlaying() const;
    bool IsPaused() const;
    bool IsEndOfAnimation() const;
    // Nothing when the value is the current one, even forced; the engine
    // sprite ignores indices outside its lists (and selects animation 0 for
    // an unknown name).
    void SetCurrentAnimationIndex(int32_t index, bool force = false);
    void SetCurrentAnimationName(const std::string& name, bool force = false);
    void SetCurrentFrameIndex(int32_t index, bool force = false);
    void GoToFirstFrame(bool force = false);
    void GoToLastFrame(bool force = false);
    void SetLoop(bool loop);
    bool GetLoop() const;
    // A negative speed is stored as 0.
    void SetAnimationSpeed(float speed);
    float GetAnimationSpeed() const;
    // Passed on only when they change.
    void SetFlipHorizontal(bool flip);
    void SetFlipVertical(bool flip);
    bool GetFlipHorizontal() const;
    bool GetFlipVertical() const;
    void SetHUDObject(bool hud);
    bool IsHUDObject() const;

    int32_t GetAnimationsCount() const;
    int32_t GetCurrentAnimationIndex() const;
    // Empty without an animation.
    const std::string& GetCurrentAnimationName() const;
    int32_t GetCurrentFrameIndex() const;
    float GetCurrentFrameDelay() const;
    // 0 for an animation (frame) index outside the lists.
    int32_t GetFramesCount(int32_t animation) const;
    int32_t GetFrameWidth(int32_t animation) const;
    int32_t GetFrameHeight(int32_t animation) const;
    float GetFrameDelay(int32_t animation, int32_t frame) const;

    // Whether the engine sprite's box (as of the last scene update) lies at
    // least partly inside the view of the viewport's camera; false without
    // a viewport, a camera or an engine sprite.
    bool IsInViewport(const Viewport* viewport) const;

    // The position of the sprite's collision actor in the game's collision
    // assets (-1: none). Takes effect when the collision object is bound.
    void SetCollisionActorIndex(int32_t index) { collisionActorIndex_ = index; }
    int32_t GetCollisionActorIndex() const { return collisionActorIndex_; }

    // ---- Debug displays: lines and circles of the sprite's layer, just
    // above the sprite (z + 0.1), showing the shapes of the current
    // collision frame and its bounding rectangle. Nothing shows while the
    // collision actor index is -1. Hiding destroys the display objects; a
    // display object destroyed by someone else is made again.
    void SetVisibleCollisionData(bool visible);
    bool GetVisibleCollisionData() const { return collisionDataVisible_; }
    void SetCollisionDataColor(const float rgba[4]);
    const float* GetCollisionDataColor() const { return collisionDataColor_; }
    void SetVisibleBoundingRectangle(bool visible);
    bool GetVisibleBoundingRectangle() const { return boundingRectangleVisible_; }
    void SetBoundingRectangleColor(const float rgba[4]);
    const float* GetBoundingRectangleColor() const { return boundingRectangleColor_; }
    int32_t GetSegmentsShown() const { return segmentsShown_; }
    int32_t GetCirclesShown() const { return circlesShown_; }
    const Core::Vector<Core::Ref<Line>>& GetSegmentDisplays() const { return segmentDisplays_; }
    const Core::Vector<Core::Ref<Circle>>& GetCircleDisplays() const { return circleDisplays_; }

    // ---- Collision references, written and read by the level after its
    // layers: the uint32 id of the object each result names (kNoOwner for
    // none), no counts. "Static" results are the circle, segment and
    // tile-map results, "dynamic" ones the rectangle and then the geometry
    // results, each list up to its used count. Reading asks `find` for the
    // object of an id (static: among all objects of the level; dynamic:
    // among the sprite's layer's) and makes the result name it again.
    void SaveCollisionReferences(Core::File& file);
    using ObjectFinder = std::function<GameObject*(uint32_t id, bool staticResult)>;
    void LoadCollisionReferences(Core::File& file, const ObjectFinder& find);

private:
    // The displays of the current collision frame and bounding rectangle.
    void UpdateDisplays(Collision2D::DynamicObject& object);
    void ShowShapes(Collision2D::DynamicObject& object, Layer& layer);
    void ShowBoundingRectangle(Collision2D::DynamicObject& object, Layer& layer);
    // A display object made for the layer, just above the sprite.
    void Place(GameObject& display, const float rgba[4], Layer& layer) const;
    // The animation at an index, or null.
    Engine::SpriteAnimation* AnimationAt(int32_t index) const;

    Core::Ref<Engine::Sprite> engineSprite_;
    int32_t collisionActorIndex_ = -1;
    Core::Vector<Core::Ref<Line>> segmentDisplays_;
    Core::Vector<Core::Ref<Circle>> circleDisplays_;
    int32_t segmentsShown_ = 0;
    int32_t circlesShown_ = 0;
    bool collisionDataVisible_ = false;
    Core::Ref<Line> boundingRectangleLines_[4];
    bool boundingRectangleVisible_ = false;
    float collisionDataColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float boundingRectangleColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
};

}  // namespace Orvane
