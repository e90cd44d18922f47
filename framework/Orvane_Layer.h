#pragma once
// Orvane::Layer: one plane of a level. It owns the game objects placed on
// it, gives their nodes one scene group that carries the layer's depth,
// scale and rotation, owns a collision layer in the collision engine, and
// runs its objects once a frame.
//
// Objects enter and leave only between frames: AddGameObject and
// RemoveGameObject queue the change, and the next Update applies it
// (additions first, each started with OnStart; then removals, each ended
// with OnEnd and released), then ticks every object in ascending id order.
// Hooks may add and remove objects at any time; no list changes while it
// is walked.
//
// Per object: accepted (queued, in the name index, its layer set) ->
// started (in the id map, node attached) -> ticked -> removal accepted
// (queued, out of the name index) -> ended (out of the id map, node
// detached, OnEnd, Release).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_TransformationGroup.h"

namespace Orvane {

class GameObject;
class NetObjectID;

class Layer : public Core::Object {
public:
    // No collision layer (a layer made by the class registry gets its index
    // from its saved record).
    Layer();
    // Asks the collision engine for a new collision layer.
    explicit Layer(float z);
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;
    // ReleaseAll.
    ~Layer() override;

    LuaScript* GetScript() override { return nullptr; }
    void PushToScript(lua_State* state) override;  // "Layer"
    const char* GetClassName() const override { return "Orvane::Layer"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Layer)); }

    // Called by Update after the queues are applied; empty here.
    virtual void OnUpdate(float dt);
    // Once: releases every object of the layer, started or still queued, and
    // clears the static shapes of its collision layer.
    virtual void ReleaseAll();

    int32_t GetHandle() const { return handle_; }

    // ---- Membership
    // Refuses null, an object already in a layer and a destroyed object.
    // Places the object's collision object at its pose without motion; with
    // the network flag, the network replication must accept the object.
    bool AddGameObject(GameObject* object, bool network = false, NetObjectID* id = nullptr);
    // Refuses null, an object of another layer, a destroyed object and one
    // whose removal is already queued. A network object is removed only on
    // the server, once the replication has announced it.
    bool RemoveGameObject(GameObject* object);
    // Moves the object from the list under the old name to the new one.
    void RenameGameObject(GameObject* object, const std::string& oldName, const std::string& newName);
    // The started objects in ascending id order.
    void GetGameObjects(std::vector<GameObject*>& list) const;
    // The objects accepted under the name and not yet removed.
    void GetGameObjectsByName(const std::string& name, std::vector<GameObject*>& list) const;
    int32_t GetGameObjectsCount() const { return static_cast<int32_t>(objectsById_.size()); }

    // ---- Per-frame passes
    void Update(float dt);
    // OnEnd of every started object.
    void EndAll();
    // UpdateTransformation of every started object.
    void SyncTransforms();
    // PreUpdate (PostUpdate) of every started object that is not a replica.
    void PreUpdate(float dt);
    void PostUpdate(float dt);

    // ---- Properties
    void SetName(const std::string& name) { name_ = name; }
    const std::string& GetName() const { return name_; }
    void SetZOrder(float z);
    float GetZOrder() const { return z_; }
    void SetScale(float x, float y);
    void SetRotation(float degrees);
    float GetRotation() const { return rotation_; }
    void SetIndex(uint32_t index) { index_ = index; }
    uint32_t GetIndex() const { return index_; }
    uint8_t GetCollisionLayerIndex() const { return collisionLayerIndex_; }
    Engine::TransformationGroup* GetGroup() const { return group_.Get(); }

private:
    using ObjectList = Core::Vector<Core::Ref<GameObject>>;

    // The started objects, copied, in id order.
    ObjectList StartedObjects() const;
    void Start(GameObject* object);
    void End(GameObject* object);
    void UpdateTransform();

    int32_t handle_ = 0;
    Core::Ref<Engine::TransformationGroup> group_;
    ObjectList pendingAdditions_;
    ObjectList pendingRemovals_;
    std::map<uint32_t, Core::Ref<GameObject>> objectsById_;
    std::map<std::string, ObjectList> objectsByName_;  // emptied lists stay
    std::string name_;
    float z_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    uint32_t index_ = 0;
    bool released_ = false;
    uint8_t collisionLayerIndex_ = 0;
    bool ownsCollisionLayer_ = false;
};

}  // namespace Orvane
