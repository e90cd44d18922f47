#pragma once
// Orvane::GameObject: everything that can be placed in a layer of a level.
//
// A game object owns a scene node (a transformation group) that carries its
// pose into the scene graph, optionally a collision object in the collision
// engine (named by its collision id, and naming the game object back by its
// handle as user id), optionally a rigid body in the physics engine (named
// by its rigid-body id, naming the object back by its handle as user word;
// the body's moves set the object's pose), optionally a Lua script with
// hook functions, the objects mounted on it, and managed objects that
// scripts hand it.
//
// Life: constructed -> added to a layer (OnStart) -> ticked every frame ->
// Destroy (only asks the layer to remove it) -> removed by the layer (OnEnd,
// Release) -> freed when the last counted reference goes. Release unbinds
// the object from the collision and physics engines, its mounts and its
// script, once.
//
// Links that may outlive either end (the layer, the mount support, the
// mounts, the collision user id, the rigid-body user word, script userdata)
// hold object handles
// (Orvane_ObjectHandle.h), never addresses: a link to a freed object finds
// nothing. A mount link counts only while both ends agree (the mount is in
// the support's list and names the support back).
//
// Angles are degrees. The pose (position, centre, rotation, scale, z order)
// lives here and is pushed to the node, the collision object, the rigid body
// and the mounts by the setters; the node's transform is
//   T(position - centre, z) x T(centre) x Rz(rotation) x T(-centre) x S(scale)
// in Math::Matrix4x4's convention.
//
// Script hooks run when the object has a script that is not finished:
// "Constructor" and "Destroy" always; "OnStart", "OnEnd", "Update"(dt),
// "Save", "Load" and the network hooks only while hooks are enabled (set by
// Load, NetworkLoad and copying).
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "Core_Memory.h"
#include "Core_Object.h"
#include "Engine_TransformationGroup.h"
#include "Math_Vector2D.h"
#include "Orvane_CollisionData.h"
#include "Orvane_ManagedObjects.h"
#include "Renderer_Color.h"

class LuaScript;

namespace Collision2D {
class CollisionEngine;
class DynamicObject;
class MainCollisionObject;
class TileMap;
}  // namespace Collision2D
namespace Input {
class Keyboard;
class Mouse;
}  // namespace Input
namespace Physics2D {
class Force;
class MassProperties;
class PhysicsEngine;
class RigidBody;
}  // namespace Physics2D

namespace Orvane {

class Layer;
class NetObjectID;
class NetworkPlayer;
class VyxComponentManager;

class GameObject : public Core::Object {
public:
    GameObject();
    // A copy with a new id and node, its own clone of the source's collision
    // object, no layer, mounts, network identity or destroy request, and
    // (when the source runs hooks and has a script) a new empty script
    // holding clones of the source's managed objects as globals under their
    // names.
    GameObject(const GameObject& source);
    GameObject& operator=(const GameObject&) = delete;
    // Unbinds what the object still holds (mounts, collision object, script).
    ~GameObject() override;

    // ---- Core::Object
    LuaScript* GetScript() override;
    void PushToScript(lua_State* state) override;  // "GameObject"
    GameObject* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Orvane::GameObject"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(GameObject)); }

    // ---- Virtual operations
    // Once: marks the object destroy-requested, runs the "Destroy" hook and
    // asks its layer to remove it.
    virtual void Destroy();
    virtual void EmptyHookA();
    virtual void NetworkSave(Core::File& file);
    // Reads a creation record; nothing is applied unless the whole record
    // reads (the file's failed flag tells the caller).
    virtual void NetworkLoad(Core::File& file);
    virtual bool DefaultTrueQuery();
    virtual void NetworkSyncSend(Core::File& file);
    // Reads a sync record; nothing is applied unless the whole record reads.
    virtual void NetworkSyncReceive(Core::File& file);
    virtual void OnStart();  // hook "OnStart"
    virtual void OnEnd();    // hook "OnEnd"
    // A replica closes half its distance to the network target; any other
    // object ages (and is destroyed past its lifetime, ending the tick) and
    // runs Update. Then UpdateRenderState.
    virtual void Tick(float dt);
    virtual void Update(float dt);  // hook "Update"(dt)
    // A new component manager; true on the server of a network game.
    virtual bool CreateComponentManager();
    // Once: leaves the layer, marks the object destroyed, unmounts it both
    // ways, removes its collision object (the id keeps its value) and its
    // rigid body (the id becomes 0), removes its script and drops its
    // managed objects.
    virtual void Release();
    virtual void PreUpdate(float dt);
    virtual void PostUpdate(float dt);
    virtual void EmptyHookB(float dt);
    // Kinds with a visual push opacity and modulation colour to it.
    virtual void UpdateRenderState(float dt);
    virtual void EmptyHookC();

    // ---- Identity
    int32_t GetHandle() const { return handle_; }
    uint32_t GetID() const { return id_; }
    // The layer re-keys its name index first when the name changes.
    void SetName(const std::string& name);
    const std::string& GetName() const { return name_; }
    // Null outside a layer.
    Layer* GetLayer() const;
    bool IsDestroyed() const { return destroyed_; }
    bool IsDestroyRequested() const { return destroyRequested_; }
    bool IsReleased() const { return released_; }
    // Neither destroyed nor asked to be.
    bool IsAlive() const { return !destroyed_ && !destroyRequested_; }
    bool IsNetworkObject() const;
    // Has a network id and this side is not the server.
    bool IsNetworkReplica() const;

    // The process-wide id counter: every constructor takes the next id.
    static void ResetObjectIdCounter();
    static uint32_t GetObjectIdCounter();
    static void SetObjectIdCounter(uint32_t value);

    // ---- Life and appearance
    void SetLifeTime(float seconds) { lifetime_ = seconds; }
    float GetLifeTime() const { return lifetime_; }
    float GetAge() const { return age_; }
    void ResetAge() { age_ = 0.0f; }
    // Stored only: the node takes them at the next UpdateRenderState.
    void SetOpacity(float opacity) { opacity_ = opacity; }
    float GetOpacity() const { return opacity_; }
    void SetModulationColor(const float rgba[4]);
    void SetModulationColor(float r, float g, float b, float a);
    const float* GetModulationColor() const { return color_; }
    Renderer::Color GetRenderColor() const { return Renderer::Color(color_[0], color_[1], color_[2], color_[3]); }
    void SetVisible(bool visible);
    bool GetVisible() const;

    // ---- Pose
    void SetPosition(const Math::Vector2D& position);
    void SetPositionXY(float x, float y) { SetPosition(Math::Vector2D(x, y)); }
    void SetPositionX(float x) { SetPosition(Math::Vector2D(x, position_.y)); }
    void SetPositionY(float y) { SetPosition(Math::Vector2D(position_.x, y)); }
    // As SetPosition, but the collision object takes the point as its old
    // position (its next step sweeps from there).
    void SetOldPosition(const Math::Vector2D& position);
    void SetRotationAngle(float degrees);
    void SetOldRotationAngle(float degrees);
    void SetDirectionXY(float x, float y);
    // Replace one component of the direction (cos r, sin r).
    void SetDirectionX(float x);
    void SetDirectionY(float y);
    void SetScale(float x, float y);
    void SetCenter(const Math::Vector2D& center);
    // Stored only: the node takes it at the next UpdateTransformation.
    void SetZOrder(float z) { zOrder_ = z; }
    // Rebuilds the node's transform from the pose (nothing while transform
    // sync is off).
    void UpdateTransformation();
    void SetTransformSyncEnabled(bool enabled) { transformSync_ = enabled; }
    bool IsTransformSyncEnabled() const { return transformSync_; }

    const Math::Vector2D& GetPosition() const { return position_; }
    float GetPositionX() const { return position_.x; }
    float GetPositionY() const { return position_.y; }
    float GetRotationAngle() const { return rotation_; }
    // (cos r, sin r).
    Math::Vector2D GetDirection() const;
    const Math::Vector2D& GetScale() const { return scale_; }
    const Math::Vector2D& GetCenter() const { return center_; }
    float GetZOrder() const { return zOrder_; }

    // ---- Mounts: objects that follow every move and turn of this one.
    // Refuses null, this object, an object already mounted here and one of
    // this object's own supports (a cycle); an object mounted elsewhere is
    // unmounted there first.
    bool Mount(GameObject* object);
    // Takes the object out of this object's mounts.
    bool UnMount(GameObject* object);
    // Null for an index outside the list.
    GameObject* GetMount(int32_t index) const;
    int32_t GetMountsCount() const { return static_cast<int32_t>(mounts_.size()); }
    bool IsMounted() const { return GetMountSupport() != nullptr; }
    GameObject* GetMountSupport() const;

    // ---- Managed objects: owned (counted) until Release, saved and cloned
    // with this object, known to its script by name. Refuses null, this
    // object and an object already managed here. A saved game keeps only
    // the managed objects the script takes while it starts (its chunk and
    // "Constructor"), since a load's start makes the objects the saved
    // records are read into: Save refuses an object whose script took one at
    // any other time.
    bool AddManagedObject(Core::Object* object, const std::string& name);
    int32_t GetManagedObjectsCount() const { return static_cast<int32_t>(managedObjects_.Size()); }

    // ---- Collision
    // Takes a dynamic object or a collision tile map, makes this object its
    // owner and registers it in collision layer `layer` at the position,
    // after removing the previous one. A dynamic object that a collision
    // layer already holds, other kinds and null are refused and not taken;
    // an object the engine refuses (unknown layer, no free slot) is deleted.
    bool AddCollision(Collision2D::MainCollisionObject* object, uint8_t layer);
    // Removes the collision object (or drops a parked one); the id keeps its
    // value.
    void RemoveCollision();
    uint32_t GetCollisionId() const { return collisionId_; }
    // The dynamic object (tile map) the collision id names, while it is still
    // this object's; else null.
    Collision2D::DynamicObject* GetCollisionObject() const;
    Collision2D::TileMap* GetTileMapCollisionObject() const;
    // Results of the last collision step of the dynamic object.
    bool ObjectInCollision() const;
    CollisionData GetCollisionData() const;

    // ---- Rigid body. Every use of the rigid-body id first checks that the
    // body it names carries this object's handle (ids are reused); the
    // setters answer false and the getters nothing when it does not.
    // A new body with these mass properties and integrator (1 Heun, 2
    // Runge-Kutta 4, any other value Euler) at the object's pose, whose
    // moves set the object's pose. False when the object has a body already
    // or there is no physics engine.
    bool AddPhysicalProperties(const Physics2D::MassProperties& properties, int32_t integrator);
    // Removes the body; false when there was none.
    bool RemovePhysicalProperties();
    uint32_t GetPhysicsId() const { return rigidBodyId_; }
    Physics2D::RigidBody* GetRigidBody() const;
    bool SetMassProperties(const Physics2D::MassProperties& properties);
    bool GetMassProperties(Physics2D::MassProperties& properties) const;
    // The body's centre of mass in the world.
    bool GetCenterOfMass(Math::Vector2D& point) const;
    bool SetVelocity(const Math::Vector2D& velocity);
    bool GetVelocity(Math::Vector2D& velocity) const;
    bool SetAngularVelocity(float degreesPerSecond);
    bool GetAngularVelocity(float& degreesPerSecond) const;
    // The velocity's direction kept and its length set (a velocity within
    // the tolerance of zero stays as it is).
    bool SetSpeed(float speed);
    // 0 without a body.
    float GetSpeed() const;
    // The speed kept and the direction set.
    bool SetVelocityDirection(const Math::Vector2D& direction);
    bool GetVelocityDirection(Math::Vector2D& direction) const;
    // The body holds the force; false (and the force dropped when nobody
    // else holds it) without a body.
    bool AddForce(Physics2D::Force* force);
    bool RemoveForce(uint32_t forceId);
    bool RemoveAllForces();

    // ---- Scripts
    // Loads the script named by the script file name (a plain file name
    // under "\Resources\Scripts\") and runs its "Constructor" unless asked
    // not to. False (and no script) for a name that is not a plain name of
    // an existing file.
    bool SetScriptFile(bool skipConstructor);
    void SetScriptFileName(const std::string& name) { scriptFileName_ = name; }
    const std::string& GetScriptFileName() const { return scriptFileName_; }
    // "OnStart", "OnEnd", "Update", "Save", "Load" and the network hooks run
    // only while enabled; loading and copying take the flag from the record
    // or the source.
    void SetScriptHooksEnabled(bool enabled) { hooksEnabled_ = enabled; }
    bool AreScriptHooksEnabled() const { return hooksEnabled_; }
    bool IsScriptLoaded() const { return scriptLoaded_; }
    bool IsClone() const { return cloneFlag_; }
    // The object kinds' script "Clone": a clone (Clone) whose script, when it
    // has one, gets "self", the chunk of this object's script and then runs
    // "OnClone"(this). This object holds the clone until a layer takes it
    // (or this object is released), so a clone a script drops is freed. The
    // clone's collision object stays out of the collision world (and its
    // collision id 0) until a layer takes the clone.
    GameObject* CloneFromScript();

    // ---- Network
    // The file SaveNetworkData and LoadNetworkData use; the network layer
    // sets it around the network records.
    void SetNetworkFile(Core::File* file) { networkFile_ = file; }
    Core::File* GetNetworkFile() const { return networkFile_; }
    NetObjectID* GetNetworkId() const;
    void SetNetworkId(NetObjectID* id);
    void SetNetworkTemplateName(const std::string& name) { networkTemplateName_ = name; }
    const std::string& GetNetworkTemplateName() const { return networkTemplateName_; }
    const Math::Vector2D& GetNetworkTargetPosition() const { return networkTargetPosition_; }
    float GetNetworkTargetRotation() const { return networkTargetRotation_; }
    // The owner player's devices on the server of a network game, idle ones
    // (the port's, never fed) when the owner is no longer in the session;
    // else, and for owner 0, the local ones.
    Input::Keyboard* GetNetworkKeyboard() const;
    Input::Mouse* GetNetworkMouse() const;
    NetworkPlayer* GetNetworkOwner() const;
    // A new network id with the player's id (null: the local player) and the
    // old serial; false without a network id.
    bool ChangeNetworkOwner(NetworkPlayer* player);
    VyxComponentManager* GetComponentManager() const;

    // ---- Numbers of network records. Every value a peer sends must be
    // finite; pose values (position, centre, rotation, scale) must also lie
    // within +-kPeerPoseLimit (2^24: past it a float no longer holds every
    // whole unit, far beyond any level). ReadPeerFloat fails the file for a
    // value out of range, so the record is refused whole.
    static constexpr float kPeerPoseLimit = 16777216.0f;
    static float ReadPeerFloat(Core::File& file, float limit = std::numeric_limits<float>::max());

protected:
    Engine::TransformationGroup* GetNode() const { return node_.Get(); }
    // Puts a new visual under the node in place of the old one (either may be
    // null) and gives it the object's visibility.
    void ReplaceNodePart(Engine::Node* old, Engine::Node* part);
    // A kind's own part of a network record, which follows the object's:
    // `read` takes its fields from the file into the caller's locals,
    // `apply` applies them (either may be empty).
    using RecordPartReader = std::function<void(Core::File&)>;
    using RecordPartApplier = std::function<void()>;
    // NetworkLoad (ReadCreationRecord) and NetworkSyncReceive
    // (ReadSyncRecord) of a kind: the object's part, then the kind's part,
    // are read; both are applied only when the whole record read (the
    // file's failed flag tells the caller). When the sender's script
    // appended data (hooks on and its script loaded), that data stands
    // between the two parts and only this side's script, run by the object's
    // part, knows its length: the object's part is then applied before the
    // kind's part is read, and the kind's part still only when whole.
    void ReadCreationRecord(Core::File& file, const RecordPartReader& read, const RecordPartApplier& apply);
    void ReadSyncRecord(Core::File& file, const RecordPartReader& read, const RecordPartApplier& apply);

    // The colour step of line and circle visuals: opacity and modulation
    // colour to their fields.
    template <class LineVisual>
    void ApplyColorTo(LineVisual* visual) const {
        if (!visual) return;
        visual->opacity = opacity_;
        visual->color = GetRenderColor();
    }

    // Runs a hook when the script exists and is not finished (Enabled: and
    // hooks are enabled). True when it ran.
    template <class... Args>
    bool RunHook(const char* name, const Args&... args);
    template <class... Args>
    bool RunEnabledHook(const char* name, const Args&... args) {
        return hooksEnabled_ && RunHook(name, args...);
    }
    // The script runs (exists, loaded and not finished).
    bool IsScriptRunning() const;
    // A copy's script: "self", the chunk of the source's script, and the
    // "OnClone"(source) hook when the copy has the clone flag and hooks.
    void RunOnClone(GameObject& source);

private:
    friend class Layer;

    // Takes the next id of the counter.
    void TakeId();
    // The layer's side of membership.
    void SetLayer(Layer* layer);
    // Moves the collision object to the pose and clears its motion, so that
    // entering a layer is no movement for the next collision step; a parked
    // collision object enters the collision world first.
    void PlaceCollisionObject();
    // Parking: the collision object of a clone no layer holds yet is kept
    // here, out of the collision world, with the index of its collision
    // layer. Park takes the registered one out (the id becomes 0); a copy
    // parks a copy of its source's parked one; Unpark registers it at the
    // position (a refused one is deleted); Drop deletes it.
    void ParkCollision();
    void ParkCopyOf(const GameObject& source);
    void UnparkCollision();
    void DropParkedCollision();
    // Unmounts both ways, removes the owned collision object and the script,
    // drops the managed objects. Safe to repeat.
    void Unbind();
    // The collision engine while the collision id names an object this
    // object owns; else null.
    Collision2D::CollisionEngine* OwnCollision() const;
    // The pose setters: the new pose, pushed to the collision object (`old`:
    // as its old pose), the mounts taken along, the node's transform.
    void MoveTo(const Math::Vector2D& position, bool old);
    void TurnTo(float degrees, bool old);
    // Pushes a new position or orientation to the collision object (`old`:
    // as its old pose).
    void PushPosition(bool old);
    void PushOrientation(bool old);
    // The physics engine while the rigid-body id names a body this object
    // owns; else null.
    Physics2D::PhysicsEngine* OwnPhysics() const;
    // The move callbacks of the object's bodies: the body's pose becomes the
    // object's (current, or old for the collision object).
    static void OnBodyMoved(Physics2D::RigidBody* body, uintptr_t owner);
    static void OnBodyMovedBack(Physics2D::RigidBody* body, uintptr_t owner);
    void InstallBodyCallbacks(Physics2D::RigidBody& body) const;
    friend void RebindRigidBodyCallbacks(Physics2D::PhysicsEngine& engine, const std::vector<Layer*>& layers);
    // The mounts whose support is this object, as objects.
    template <class F>
    void ForEachMount(F f) const;
    // Moves a mounted object (and its mounts) with its support.
    void MoveMounted(const Math::Vector2D& pivot, const Math::Vector2D& delta, float angle, uint32_t pass);
    void MoveMounts(const Math::Vector2D& pivot, const Math::Vector2D& delta, float angle);
    // The script part of the saved and creation records: hooks enabled,
    // script file name, clone flag, script loaded.
    struct ScriptRecord {
        bool hooksEnabled = false;
        std::string name;
        bool cloneFlag = false;
        bool loaded = false;

        void Write(Core::File& file) const;
        void Read(Core::File& file);
        // The record asks for the script to run.
        bool Runs() const { return hooksEnabled && !name.empty() && loaded; }
    };
    ScriptRecord GetScriptRecord() const;
    // The object's parts of the network records, read whole before any of
    // it is applied.
    struct CreationRecord;
    struct SyncRecord;
    void ApplyCreationRecord(const CreationRecord& record);
    void ApplySyncRecord(const SyncRecord& record);
    // Takes the record's flags and name and starts the script when it asks.
    void StartRecordedScript(const ScriptRecord& record, bool fromPeer);
    // The script a peer names is the one this object's network template runs.
    bool IsTemplateScript(const std::string& scriptName) const;
    void ApplyVisible(bool visible);
    void RebindCollision();

    int32_t handle_ = 0;

    ManagedObjects managedObjects_;
    // Set while SetScriptFile runs the chunk and "Constructor"; a managed
    // object taken at any other time sets the second flag.
    bool scriptStarting_ = false;
    bool managedOutsideStart_ = false;
    // Clones scripts made that no layer holds yet.
    Core::Vector<Core::Ref<GameObject>> scriptClones_;
    bool cloneFlag_ = false;
    LuaScript* scriptTemplate_ = nullptr;  // checked against the script list before use
    LuaScript* script_ = nullptr;
    std::string scriptFileName_;
    bool hooksEnabled_ = false;
    bool scriptLoaded_ = false;
    Core::File* networkFile_ = nullptr;
    Core::Ref<Engine::TransformationGroup> node_;
    Core::Ref<VyxComponentManager> componentManager_;
    Math::Vector2D position_;
    Math::Vector2D center_;
    float rotation_ = 0.0f;
    Core::Ref<NetObjectID> networkId_;
    Core::Vector<int32_t> mounts_;  // handles, in mounting order
    int32_t mountSupport_ = 0;      // handle
    int32_t layer_ = 0;             // handle
    std::string name_;
    Math::Vector2D scale_{1.0f, 1.0f};
    float opacity_ = 1.0f;
    float color_[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float lifetime_ = 0.0f;
    float age_ = 0.0f;
    float zOrder_ = 0.0f;
    uint32_t id_ = 0;
    uint32_t collisionId_ = 0;
    Collision2D::MainCollisionObject* parkedCollision_ = nullptr;  // owned
    uint8_t parkedLayer_ = 0;
    uint32_t rigidBodyId_ = 0;
    bool destroyed_ = false;
    bool destroyRequested_ = false;
    bool transformSync_ = true;
    bool released_ = false;
    Math::Vector2D networkTargetPosition_;
    float networkTargetRotation_ = 0.0f;
    bool networkTargetPending_ = false;
    std::string networkTemplateName_ = "0";
    uint32_t movePass_ = 0;  // the last mount move that reached this object
};

// After a saved game is loaded: every body of the engine gets the game
// objects' move callbacks, and each body whose id an object of the layers
// holds (layers in order, started objects in id order, then queued ones)
// becomes that object's; when several hold it, the last one found.
void RebindRigidBodyCallbacks(Physics2D::PhysicsEngine& engine, const std::vector<Layer*>& layers);

}  // namespace Orvane

#include "Lua_Script.h"

namespace Orvane {

template <class... Args>
bool GameObject::RunHook(const char* name, const Args&... args) {
    return script_ && !script_->IsFinished() && script_->CallHook(name, args...);
}

}  // namespace Orvane
