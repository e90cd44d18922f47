#pragma once
// A small level built as the level content builds one, for framework tests
// and benchmarks: layers with partition grids, sprites made through the
// content's sequence of setters, each with a collision object on a box
// actor, and a generated layer collision file of a walled room.
//
// The room: walls along x = 0, x = kRoomWidth, y = 0, y = kRoomHeight (user
// ids 101 to 104: left, right, bottom, top) and circles of radius 10 at
// (100, 200) and (300, 200) (user ids 201, 202). More shapes can follow as
// short segments inside the room.
//
// The frame runs in game-frame order: every layer's Update, PreUpdate,
// PostUpdate, (physics Update,) the collision step, (physics post-collision
// update,) every layer's SyncTransforms, and the scene update that advances
// sprite frames.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CollisionActors.h"
#include "Collision_DynamicObject.h"
#include "Collision_Engine.h"
#include "Core_Memory.h"
#include "Engine_Group.h"
#include "Orvane_Layer.h"
#include "Orvane_Sprite.h"
#include "Orvane_SpriteAnimation.h"
#include "RecordingRenderer.h"

namespace ml {

constexpr float kRoomWidth = 400.0f;
constexpr float kRoomHeight = 300.0f;
constexpr uint32_t kLeftWall = 101, kRightWall = 102, kBottomWall = 103, kTopWall = 104;
constexpr uint32_t kFirstCircle = 201;

// The room's collision file text with `extraSegments` short segments (user
// ids 1000 on) inside it after the walls.
inline std::string RoomCollisionText(int extraSegments = 0) {
    std::ostringstream text;
    text << "segs " << 4 + extraSegments << "\r\n";
    text << "0,0,0," << kRoomHeight << ",0," << kLeftWall << "\r\n";
    text << kRoomWidth << ",0," << kRoomWidth << "," << kRoomHeight << ",0," << kRightWall << "\r\n";
    text << "0,0," << kRoomWidth << ",0,0," << kBottomWall << "\r\n";
    text << "0," << kRoomHeight << "," << kRoomWidth << "," << kRoomHeight << ",0," << kTopWall << "\r\n";
    for (int i = 0; i < extraSegments; ++i) {
        const float x = 20.0f + static_cast<float>(i % 36) * 10.0f;
        const float y = 20.0f + static_cast<float>(i / 36 % 26) * 10.0f;
        text << x << "," << y << "," << x + 5.5f << "," << y + 2.25f << ",1.5," << 1000 + i << "\r\n";
    }
    text << "circles 2\r\n";
    text << "100,200,10,0," << kFirstCircle << "\r\n";
    text << "300,200,10,0," << kFirstCircle + 1 << "\r\n";
    return text.str();
}

// Writes the room's file as <directory>/Resources/Layers Collisions/
// level<level>_layer<layer>.txt; returns its engine path (backslashes).
inline std::string WriteRoomFile(const std::string& directory, int level, int layer, int extraSegments = 0) {
    const std::string name = "level" + std::to_string(level) + "_layer" + std::to_string(layer) + ".txt";
    std::filesystem::create_directories(directory + "/Resources/Layers Collisions");
    std::ofstream(directory + "/Resources/Layers Collisions/" + name, std::ios::binary)
        << RoomCollisionText(extraSegments);
    return directory + "\\Resources\\Layers Collisions\\" + name;
}

// What the content gives one sprite.
struct SpritePlacement {
    std::string name;
    Math::Vector2D position;
    float z = 0.0f;
    int32_t actorIndex = 0;  // in the game's collision assets
    bool collision = true;
    bool play = true;
    bool loop = true;
    bool visible = true;
    float scale = 1.0f;  // both factors
};

// The level's resources: two-frame animations on fake textures (a warm
// texture cache) and the box actor of two frames, collision asset 0.
struct Resources {
    Core::Ref<Renderer::ITexture> walkTexture = new rt::FakeTexture("walk.png", 64, 32);
    Core::Ref<Renderer::ITexture> idleTexture = new rt::FakeTexture("idle.png", 32, 32);
    ca::BoxActor actor{2};

    // The animations one sprite plays: "walk" (2 frames of 32 x 32, 0.1 s
    // each) and "idle" (1 frame).
    std::vector<Core::Ref<Orvane::SpriteAnimation>> Animations() const {
        std::vector<Core::Ref<Orvane::SpriteAnimation>> list;
        list.emplace_back(new Orvane::SpriteAnimation(walkTexture, 2, 1, {0.1f, 0.1f}));
        list.back()->SetName("walk");
        list.emplace_back(new Orvane::SpriteAnimation(idleTexture, 1, 1, {0.5f}));
        list.back()->SetName("idle");
        return list;
    }
};

// The level content's sequence of setters for a placed sprite (name,
// collision actor index, play, position, loop, visibility, scale, z), in its
// order.
inline void ApplyContentSettings(Orvane::Sprite& sprite, const SpritePlacement& placement) {
    sprite.SetName(placement.name);
    sprite.SetCollisionActorIndex(placement.actorIndex);
    sprite.SetOpacity(1.0f);
    sprite.Play(placement.play);
    sprite.SetPosition(placement.position);
    sprite.SetCurrentAnimationIndex(0, false);
    sprite.SetCurrentFrameIndex(0, false);
    sprite.SetLoop(placement.loop);
    sprite.SetAnimationSpeed(1.0f);
    sprite.SetFlipHorizontal(false);
    sprite.SetFlipVertical(false);
    sprite.SetLifeTime(0.0f);
    sprite.SetVisible(placement.visible);
    sprite.SetRotationAngle(0.0f);
    sprite.SetScale(placement.scale, placement.scale);
    sprite.SetCenter(Math::Vector2D(0.0f, 0.0f));
    sprite.SetZOrder(placement.z);
}

// Builds a sprite (of class T, made from the animations) through the
// content's sequence and adds it to the layer.
template <class T = Orvane::Sprite>
Core::Ref<T> BuildSprite(const Resources& resources, Orvane::Layer& layer, const SpritePlacement& placement) {
    const std::vector<Core::Ref<Orvane::SpriteAnimation>> held = resources.Animations();
    std::vector<Orvane::SpriteAnimation*> animations;
    for (const auto& animation : held) animations.push_back(animation.Get());
    Core::Ref<T> sprite = new T(animations);
    if (placement.collision) {
        auto* object = new Collision2D::DynamicObject();
        object->SetCollisionActor(resources.actor.actor, 0, 0);
        object->SetCollisionType(1);
        for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) object->SetCanCollid(z, 1);
        sprite->AddCollision(object, layer.GetCollisionLayerIndex());
    }
    ApplyContentSettings(*sprite, placement);
    layer.AddGameObject(sprite.Get());
    return sprite;
}

// Layers under one scene root, run in game-frame order.
struct Level {
    Core::Ref<Engine::Group> root = new Engine::Group();
    std::vector<Core::Ref<Orvane::Layer>> layers;

    // A layer at z with a partition grid over the room and beyond.
    Orvane::Layer& AddLayer(float z) {
        layers.emplace_back(new Orvane::Layer(z));
        Orvane::Layer& layer = *layers.back();
        layer.SetIndex(static_cast<uint32_t>(layers.size() - 1));
        layer.SetCollisionProperties(Math::Vector2D(-100.0f, -100.0f), 600, 500, 64);
        root->AddChild(layer.GetGroup());
        return layer;
    }

    void UpdatePass(float dt) {
        for (auto& layer : layers) layer->Update(dt);
    }
    void PrePostPasses(float dt) {
        for (auto& layer : layers) layer->PreUpdate(dt);
        for (auto& layer : layers) layer->PostUpdate(dt);
    }
    void SyncAndScene(float dt) {
        for (auto& layer : layers) layer->SyncTransforms();
        root->Update(dt);
    }
    // One frame without physics.
    void Frame(Collision2D::CollisionEngine& collision, float dt) {
        UpdatePass(dt);
        PrePostPasses(dt);
        collision.Update(dt);
        SyncAndScene(dt);
    }

    ~Level() {
        for (auto& layer : layers) {
            layer->EndAll();
            layer->ReleaseAll();
        }
    }
};

}  // namespace ml
