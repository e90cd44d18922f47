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
// detached, OnEnd, Release). An object whose removal is applied before it
// started (added and removed from an OnEnd) is released without OnEnd and
// never starts.
//
// A layer made with a z owns a collision layer of the collision engine: the
// static collision shapes of its layer collision file live there (see
// Orvane_LayerCollisionFile.h), and the collision display shows them as
// circle and line objects of the layer.
//
// Saved form (little-endian; objects as references):
//   name; z, scale x, scale y, rotation; index; released byte, collision
//   layer index byte; name-index count, then per name in name order the
//   name, a count and the objects; id-map count, then per entry in id order
//   the id and the object; pending additions (count, objects); pending
//   removals (count, objects); collision-data-visible and partition-visible
//   bytes; collision data colour and partition colour (4 floats each);
//   partition origin (2 floats); partition width, height and cell size.
//   An empty unnamed layer is 96 bytes. The static shapes are the collision
//   engine's to save.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_TransformationGroup.h"
#include "Math_Vector2D.h"

namespace Orvane {

class Circle;
class GameObject;
class Line;
class NetObjectID;
class TileMap;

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
    void Save(Core::File& file) override;
    // Reads the saved form into a layer the class registry made. Objects
    // that are not game objects, that name another layer as theirs, or that
    // appear twice are left out; started objects get their nodes attached
    // again and queued ones are started or ended by the next Update.
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::Layer"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Layer)); }

    // Called by Update after the queues are applied; empty here.
    virtual void OnUpdate(float dt);
    // Once: releases every object of the layer, started or still queued, and
    // clears the static shapes of its collision layer.
    virtual void ReleaseAll();

    int32_t GetHandle() const { return handle_; }

    // ---- Membership
    // Refuses null, an object already in a layer and an object that is
    // destroyed or whose destruction was requested. With the network flag,
    // the network replication must accept the object. Then places the
    // object's collision object at its pose without motion (a script clone's
    // collision object enters the collision world here).
    bool AddGameObject(GameObject* object, bool network = false, NetObjectID* id = nullptr);
    // Refuses null, an object of another layer, a destroyed object and one
    // whose removal is already queued. A network object is removed only on
    // the server, once the replication has announced it.
    bool RemoveGameObject(GameObject* object);
    // Queues an object (a network replica) without the collision placement
    // and the network registration of AddGameObject; refuses what
    // AddGameObject refuses.
    bool InsertGameObject(GameObject* object);
    // Queues a removal without network handling; refuses null, an object of
    // another layer and one whose removal is already queued.
    bool DetachGameObject(GameObject* object);
    // On the server of a network game: a clone of the network template
    // registered under the name, added with the network flag and the id.
    // Null elsewhere, for an unknown template, or when the network refuses.
    GameObject* AddNetworkGameObject(const std::string& templateName, NetObjectID* id);
    // Moves the object from the list under the old name to the new one.
    void RenameGameObject(GameObject* object, const std::string& oldName, const std::string& newName);
    // The started objects in ascending id order.
    void GetGameObjects(std::vector<GameObject*>& list) const;
    // The objects accepted under the name and not yet removed.
    void GetGameObjectsByName(const std::string& name, std::vector<GameObject*>& list) const;
    int32_t GetGameObjectsCount() const { return static_cast<int32_t>(objectsById_.size()); }
    // The started objects in id order, then those whose addition is queued.
    void GetHeldGameObjects(std::vector<GameObject*>& list) const;
    // The started tile maps in id order, kept as they start and end (and as
    // a loaded layer takes its started objects), so no caller casts every
    // object to find them.
    const std::vector<TileMap*>& GetTileMaps() const { return tileMaps_; }
    // Changes whenever a tile map enters or leaves that list.
    uint32_t GetTileMapsRevision() const { return tileMapsRevision_; }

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
    float GetScaleX() const { return scaleX_; }
    float GetScaleY() const { return scaleY_; }
    void SetRotation(float degrees);
    float GetRotation() const { return rotation_; }
    void SetIndex(uint32_t index) { index_ = index; }
    uint32_t GetIndex() const { return index_; }
    uint8_t GetCollisionLayerIndex() const { return collisionLayerIndex_; }
    // Whether the layer has a collision layer of its own (made with a z, or
    // loaded).
    bool HasCollisionLayer() const { return ownsCollisionLayer_; }
    Engine::TransformationGroup* GetGroup() const { return group_.Get(); }

    // ---- Static collision (nothing without a collision layer)
    // A static line segment or circle in the collision layer; the engine's
    // id, or 0 when it refuses the shape (a full table), which is then
    // deleted.
    uint32_t AddStaticLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId);
    uint32_t AddStaticCircle(const Math::Vector2D& center, float radius, uint8_t z, uint32_t userId);
    // Adds the shapes of a layer collision file (an engine path), in file
    // order; see Orvane_LayerCollisionFile.h. A missing file adds nothing.
    void ReadInformation_StaticCollision(const std::string& path);
    // The collision layer's partition grid (origin, extent, cell size).
    void SetCollisionProperties(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize);
    const Math::Vector2D& GetPartitionOrigin() const { return partitionOrigin_; }
    int32_t GetPartitionWidth() const { return partitionWidth_; }
    int32_t GetPartitionHeight() const { return partitionHeight_; }
    int32_t GetPartitionCellSize() const { return partitionCellSize_; }

    // ---- Collision display: the static shapes as circle and line objects
    // of this layer. Showing adds objects for the shapes not shown yet (and
    // again for any display object that was destroyed); hiding destroys them.
    void SetVisibleCollisionData(bool visible);
    bool GetVisibleCollisionData() const { return collisionDataVisible_; }
    // Also colours the display objects shown.
    void SetCollisionDataColor(const float rgba[4]);
    const float* GetCollisionDataColor() const { return collisionDataColor_; }
    // Stored and saved; nothing draws the partition grid.
    void SetLayerPartitionColor(const float rgba[4]);
    const float* GetLayerPartitionColor() const { return partitionColor_; }
    bool GetVisibleLayerPartition() const { return partitionVisible_; }
    int32_t GetCircleDisplayCount() const { return static_cast<int32_t>(circleDisplays_.size()); }
    int32_t GetSegmentDisplayCount() const { return static_cast<int32_t>(segmentDisplays_.size()); }

private:
    using ObjectList = Core::Vector<Core::Ref<GameObject>>;

    // The started objects, copied, in id order.
    ObjectList StartedObjects() const;
    // Queues an accepted object: its layer, the additions, the name index.
    void QueueAddition(GameObject* object);
    void QueueRemoval(GameObject* object);
    static bool CanAdd(const GameObject* object);
    bool CanRemove(const GameObject* object) const;
    void Start(GameObject* object);
    // Enters the object in the id map under its id, or under a fresh id when
    // another object holds that one; a tile map also in tileMaps_.
    void StoreById(GameObject* object);
    // Takes a tile map that left the id map out of tileMaps_.
    void DropTileMap(GameObject* object);
    bool IsStarted(const GameObject* object) const;
    void End(GameObject* object);
    void UpdateTransform();
    // A loaded entry: a game object that names this layer as its own.
    bool IsLoadedMember(const GameObject* object) const;
    void ShowStaticShapes();
    void HideStaticShapes();

    int32_t handle_ = 0;
    Core::Ref<Engine::TransformationGroup> group_;
    ObjectList pendingAdditions_;
    ObjectList pendingRemovals_;
    std::map<uint32_t, Core::Ref<GameObject>> objectsById_;
    std::map<std::string, ObjectList> objectsByName_;  // emptied lists stay
    std::vector<TileMap*> tileMaps_;                   // held by objectsById_
    uint32_t tileMapsRevision_ = 0;
    std::string name_;
    float z_ = 0.0f;
    float scaleX_ = 1.0f;
    float scaleY_ = 1.0f;
    float rotation_ = 0.0f;
    uint32_t index_ = 0;
    bool released_ = false;
    uint8_t collisionLayerIndex_ = 0;
    bool ownsCollisionLayer_ = false;
    // Display objects by static slot - 1 (null for an empty slot).
    Core::Vector<Core::Ref<Circle>> circleDisplays_;
    Core::Vector<Core::Ref<Line>> segmentDisplays_;
    bool collisionDataVisible_ = false;
    bool partitionVisible_ = false;
    float collisionDataColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    float partitionColor_[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Math::Vector2D partitionOrigin_;
    int32_t partitionWidth_ = 1;
    int32_t partitionHeight_ = 1;
    int32_t partitionCellSize_ = 1;
};

}  // namespace Orvane
