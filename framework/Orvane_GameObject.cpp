// Game objects: construction, copy and release, the tick, script hooks,
// the pose with its pushes to the node, the collision object and the
// mounts, and managed objects.
#include "Orvane_GameObject.h"

#include <algorithm>
#include <cmath>

#include "Collision_Engine.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector3D.h"
#include "Orvane_GameServices.h"
#include "Orvane_Layer.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_Registration.h"
#include "Physics_Engine.h"

namespace Orvane {

namespace {

// The pose keeps rotation in degrees. These two factors convert to radians for the trigonometry in
// GetDirection, and back from atan2 in SetDirectionXY.
constexpr float kDegreesToRadians = 0.017453292f;
constexpr float kRadiansToDegrees = 57.29578f;

// Shared by every GameObject. TakeId hands out the current value and then increments it, so ids
// rise in construction order, copies included. The Reset and Set functions below write it
// directly, so a caller can restart or restore the sequence.
uint32_t g_objectIdCounter = 0;
// Each mount move gets a pass number; an object reached twice in one move
// (a duplicate or a cycle in loaded links) moves once.
uint32_t g_movePass = 0;

// The difference a - b wrapped into (-180, 180].
float WrappedDifference(float a, float b) {
    // std::remainder rounds the quotient to the nearest integer, so the result already lies in
    // [-180, 180]. For example, a = 10 and b = 350 give remainder(-340, 360) = 20, which is the
    // short way round.
    float d = std::remainder(a - b, 360.0f);
    // Ties round to even, so a difference of 540 comes out as -180. This line folds that end onto
    // 180, keeping the range half-open.
    return d == -180.0f ? 180.0f : d;
}

}  // namespace

// ---------------------------------------------------------------- lifetime

GameObject::GameObject()
    : handle_(ObjectHandles::RegisterNew(this)), node_(new (CORE_HERE) Engine::TransformationGroup()) {
    // A default-constructed object gets a fresh handle, its own transformation group and the next
    // id.
    TakeId();
}

// The copy gets a new handle, node and id, and copies only the listed pose and state fields. The
// source's collision object, body and script are duplicated below rather than shared. released_
// and destroyRequested_ keep their defaults.
GameObject::GameObject(const GameObject& source)
    : Core::Object(source),
      handle_(ObjectHandles::RegisterNew(this)),
      node_(new (CORE_HERE) Engine::TransformationGroup()),
      position_(source.position_),
      center_(source.center_),
      rotation_(source.rotation_),
      name_(source.name_),
      scale_(source.scale_),
      opacity_(source.opacity_),
      lifetime_(source.lifetime_),
      age_(source.age_),
      zOrder_(source.zOrder_),
      destroyed_(source.destroyed_),
      transformSync_(source.transformSync_) {
    // The copy starts unreleased: it owns engine objects of its own, which
    // its release must remove. It starts without its source's destroy
    // request too (a copy made in a "Destroy" hook): Destroy runs once, so
    // a copy holding the request could never be removed from its layer.
    node_->ChangeVisibility(source.GetVisible(), true);
    // The id is never the source's. Two live objects share an id only if the counter was set back.
    TakeId();
    std::copy(source.color_, source.color_ + 4, color_);

    // The collision object is cloned only when OwnCollision confirms that the source really owns
    // it. The clone is placed at the copied position and tagged with the copy's handle, so the
    // copy's own OwnCollision check accepts it.
    if (Collision2D::CollisionEngine* engine = source.OwnCollision()) {
        collisionId_ = engine->CloneObject(source.collisionId_, position_, handle_);
    }
    ParkCopyOf(source);
    if (Physics2D::PhysicsEngine* engine = source.OwnPhysics()) {
        // Registering the copy's body moves the copy to the body's pose.
        rigidBodyId_ = engine->CloneRigidBody(source.rigidBodyId_, static_cast<uintptr_t>(handle_));
    }

    // scriptTemplate_ points at the source's script. RunOnClone later loads from it only if that
    // script is still listed in LuaScript::GetScripts.
    hooksEnabled_ = source.hooksEnabled_;
    scriptFileName_ = source.scriptFileName_;
    scriptLoaded_ = source.scriptLoaded_;
    scriptTemplate_ = source.script_;
    // A new script thread is made only for a source whose hooks are enabled and which has a
    // script. Each managed object of the source is cloned, held under the same name with this
    // object as owner, and set as a global of that name in the new thread.
    if (source.hooksEnabled_ && source.script_) {
        // The chunk is loaded later, by the script-level clone of the kinds.
        cloneFlag_ = true;
        script_ = LuaScript::Create();
        lua_State* thread = script_->GetThread();
        managedOutsideStart_ = source.managedOutsideStart_;
        for (std::size_t i = 0; i < source.managedObjects_.Size(); ++i) {
            Core::Object* clone = source.managedObjects_.Objects()[i]->Clone();
            managedObjects_.Add(clone, source.managedObjects_.NameAt(i), this);
            clone->PushToScript(thread);
            lua_setfield(thread, LUA_GLOBALSINDEX, source.managedObjects_.NameAt(i).c_str());
        }
    }
}

// The release (when it has not run) plus what a released object may still
// hold: its handle is given back first, so nothing finds a half-destroyed
// object.
GameObject::~GameObject() {
    ObjectHandles::Unregister(handle_);
    Unbind();
}

GameObject* GameObject::Clone() const { return new (CORE_HERE) GameObject(*this); }

void GameObject::TakeId() { id_ = g_objectIdCounter++; }

void GameObject::ResetObjectIdCounter() { g_objectIdCounter = 0; }
uint32_t GameObject::GetObjectIdCounter() { return g_objectIdCounter; }
void GameObject::SetObjectIdCounter(uint32_t value) { g_objectIdCounter = value; }

// Release runs once per object. destroyed_ is set before Unbind, so a Destroy called during or
// after the release returns at once. layer_ is cleared so GetLayer gives null.
void GameObject::Release() {
    if (released_) return;
    layer_ = 0;
    destroyed_ = true;
    Unbind();
    released_ = true;
}

// mounts_ is swapped into a local first, so the member is empty while the old list is walked. Only
// mounts whose support is still this object lose it. Mounts that moved to another support keep
// that support.
void GameObject::Unbind() {
    Core::Vector<int32_t> mounts;
    mounts.swap(mounts_);
    for (int32_t handle : mounts) {
        GameObject* mount = ObjectHandles::Lookup<GameObject>(handle);
        if (mount && mount->mountSupport_ == handle_) mount->mountSupport_ = 0;
    }
    // A support that resolves to this object is skipped, so the object never calls UnMount on
    // itself.
    GameObject* support = GetMountSupport();
    if (support && support != this) support->UnMount(this);
    mountSupport_ = 0;

    RemoveCollision();
    RemovePhysicalProperties();
    RemoveScript(script_);
    managedObjects_.Clear();
    managedOutsideStart_ = false;
    // The script clones are moved into a local, and their references are dropped when it leaves
    // scope. Anything that runs while they go sees an already empty scriptClones_.
    Core::Vector<Core::Ref<GameObject>> clones;
    clones.swap(scriptClones_);
}

// ---------------------------------------------------------------- script

LuaScript* GameObject::GetScript() { return script_; }

void GameObject::PushToScript(lua_State* state) { PushHandle(state, handle_, "GameObject"); }

// A script counts as running only when it exists, a chunk was loaded into it, and it has not
// finished.
bool GameObject::IsScriptRunning() const { return script_ && scriptLoaded_ && !script_->IsFinished(); }

// Returns false, changing nothing, when the name resolves to no path, or when no loaded script has
// that path and the path is not a script file.
bool GameObject::SetScriptFile(bool skipConstructor) {
    std::string path;
    if (!GetScriptPath(scriptFileName_, path)) return false;
    LuaScript* found = LuaScript::Find(path);
    if (!found && !IsScriptFile(path)) return false;

    // The thread is made once and reused by later calls. "self" is set before the chunk loads, so
    // the chunk's top-level code can reach the object.
    if (!script_) script_ = LuaScript::Create();
    scriptTemplate_ = found;
    lua_State* thread = script_->GetThread();
    PushToScript(thread);
    lua_setfield(thread, LUA_GLOBALSINDEX, "self");
    // What the chunk and "Constructor" take, a load's start takes again.
    const bool starting = scriptStarting_;
    // The previous flag is saved and restored after the constructor hook, so a nested call does
    // not end an outer start early. While it is set, AddManagedObject leaves managedOutsideStart_
    // alone.
    scriptStarting_ = true;
    // An already loaded script with the same path is copied from instead of reading the file
    // again.
    if (found) {
        script_->LoadFrom(*found);
    } else {
        script_->LoadFile(path.c_str());
    }
    scriptLoaded_ = true;
    if (!skipConstructor) RunHook("Constructor");
    scriptStarting_ = starting;
    return true;
}

void GameObject::RunOnClone(GameObject& source) {
    if (!script_) return;
    lua_State* thread = script_->GetThread();
    PushToScript(thread);
    lua_setfield(thread, LUA_GLOBALSINDEX, "self");
    // The template is the source's script, which may be gone by now.
    const Core::Vector<LuaScript*>& scripts = LuaScript::GetScripts();
    if (scriptTemplate_ && std::find(scripts.begin(), scripts.end(), scriptTemplate_) != scripts.end()) {
        script_->LoadFrom(*scriptTemplate_);
    }
    // The OnClone hook receives the source object. It runs only for copies made from a
    // script-bearing source, the ones the copy constructor flagged.
    if (cloneFlag_) RunEnabledHook("OnClone", &source);
}

// The pruning keeps scriptClones_ from growing with clones that a layer has since taken or that
// were released. The list's references are the only thing keeping the other clones alive.
GameObject* GameObject::CloneFromScript() {
    // Clones a layer took (or that were released) need no keeping.
    scriptClones_.erase(
        std::remove_if(scriptClones_.begin(), scriptClones_.end(),
                       [](const Core::Ref<GameObject>& clone) { return clone->GetLayer() || clone->IsReleased(); }),
        scriptClones_.end());
    // Clone is virtual, so a derived type's copy comes back. A Clone that yields no GameObject
    // gives null before anything is kept.
    Core::Ref<GameObject> clone = dynamic_cast<GameObject*>(Clone());
    if (!clone) return nullptr;
    // A clone a script drops would otherwise collide until this object goes.
    clone->ParkCollision();
    scriptClones_.push_back(clone);
    clone->RunOnClone(*this);
    return clone.Get();
}

// ---------------------------------------------------------------- virtual operations

void GameObject::Destroy() {
    // Destroy acts once. The "Destroy" hook and removal from the layer are skipped for an object
    // already released or already asked to be destroyed.
    if (destroyed_ || destroyRequested_) return;
    // Set before the hook, which may call Destroy again.
    destroyRequested_ = true;
    RunHook("Destroy");
    if (Layer* layer = GetLayer()) layer->RemoveGameObject(this);
}

void GameObject::EmptyHookA() {}
bool GameObject::DefaultTrueQuery() { return true; }
void GameObject::OnStart() { RunEnabledHook("OnStart"); }
void GameObject::OnEnd() { RunEnabledHook("OnEnd"); }
void GameObject::Update(float dt) { RunEnabledHook("Update", dt); }
void GameObject::PreUpdate(float) {}
void GameObject::PostUpdate(float) {}
void GameObject::EmptyHookB(float) {}
void GameObject::UpdateRenderState(float) {}
void GameObject::EmptyHookC() {}

// Tick drives one object for one frame. On a client of a network game, a replica follows its
// network target and skips lifetime and Update. Every other object ages and updates.
// UpdateRenderState runs in both cases, but not after a lifetime expiry.
void GameObject::Tick(float dt) {
    GameServices* services = GetServices();
    if (services && services->GetNetwork().IsNetworkGame() && IsNetworkReplica()) {
        // Half the remaining error each tick; the turn takes the short way.
        Math::Vector2D position = position_;
        // Each tick closes half the remaining error. A replica at 0 with target 10 goes to 5, then
        // 7.5, then 8.75.
        const Math::Vector2D error = networkTargetPosition_ - position_;
        if (error.Length() > 0.0f) position += error * 0.5f;
        float rotation = rotation_;
        // The turn uses the wrapped difference. At 350 degrees with a target of 10, the turn is
        // +20, so the next rotation is 360, not 180.
        const float turn = WrappedDifference(networkTargetRotation_, rotation_);
        if (std::fabs(turn) > 0.0f) rotation += turn * 0.5f;
        // The rotation is set before the position. Mounts first turn about the current position
        // and then follow the move by its delta.
        SetRotationAngle(rotation);
        SetPosition(position);
    } else {
        // A lifetime of 0 or less means the object lives forever. With a lifetime of 1.0 and a dt
        // of 0.4, the ages are 0.4, 0.8 and 1.2, so the object is destroyed on the third tick.
        if (lifetime_ > 0.0f) {
            age_ += dt;
            if (age_ > lifetime_) {
                Destroy();
                return;
            }
        }
        Update(dt);
    }
    UpdateRenderState(dt);
}

// The manager is made on every call. The result only says whether this process is the server of
// the network.
bool GameObject::CreateComponentManager() {
    componentManager_ = new (CORE_HERE) VyxComponentManager();
    GameServices* services = GetServices();
    return services && services->GetNetwork().IsServer();
}

VyxComponentManager* GameObject::GetComponentManager() const { return componentManager_.Get(); }

// ---------------------------------------------------------------- identity

void GameObject::SetName(const std::string& name) {
    // An unchanged name is a no-op. Otherwise the layer is told the old and new names before name_
    // changes, so it can still find the entry under the old one.
    if (name == name_) return;
    if (Layer* layer = GetLayer()) layer->RenameGameObject(this, name_, name);
    name_ = name;
}

// The layer is held by handle, so a freed layer reads as null, not as a dangling pointer.
Layer* GameObject::GetLayer() const { return ObjectHandles::Lookup<Layer>(layer_); }

void GameObject::SetLayer(Layer* layer) { layer_ = layer ? layer->GetHandle() : 0; }

void GameObject::SetModulationColor(const float rgba[4]) { std::copy(rgba, rgba + 4, color_); }

void GameObject::SetModulationColor(float r, float g, float b, float a) {
    const float rgba[4] = {r, g, b, a};
    SetModulationColor(rgba);
}

void GameObject::SetVisible(bool visible) { node_->ChangeVisibility(visible, true); }

bool GameObject::GetVisible() const { return node_->GetVisible(); }

// After the children change, the current visibility is reapplied through ChangeVisibility.
void GameObject::ReplaceNodePart(Engine::Node* old, Engine::Node* part) {
    if (old) node_->RemoveChild(old);
    if (part) node_->AddChild(part);
    SetVisible(GetVisible());
}

// ---------------------------------------------------------------- network identity

NetObjectID* GameObject::GetNetworkId() const { return networkId_.Get(); }

void GameObject::SetNetworkId(NetObjectID* id) { networkId_ = id; }

bool GameObject::IsNetworkObject() const { return networkId_.Get() != nullptr; }

// A replica is an object with a network identity on a process that is not the server. Tick
// additionally requires the network game to be running.
bool GameObject::IsNetworkReplica() const {
    GameServices* services = GetServices();
    return networkId_ && services && !services->GetNetwork().IsServer();
}

NetworkPlayer* GameObject::GetNetworkOwner() const {
    GameServices* services = GetServices();
    return services && networkId_ ? services->GetNetwork().FindPlayer(networkId_->GetOwner()) : nullptr;
}

namespace {
// Whose devices an object reads on the server of a network game: its owner's
// while the owner is in the session, idle ones (no key, no button) once the
// owner left; elsewhere, for owner 0 and without an identity, the game's.
struct ServedDevices {
    NetworkPlayer* owner = nullptr;
    bool ownerGone = false;
};

// There are four cases. With no identity, owner 0, no network game or no server, the default is
// returned, meaning the local devices. On the server, a player who is found is the owner. A player
// who cannot be found marks the owner as gone, which means idle devices.
ServedDevices DevicesOf(GameServices& services, const NetObjectID* id) {
    ServedDevices devices;
    NetworkPort& network = services.GetNetwork();
    if (!id || id->GetOwner() == 0 || !network.IsNetworkGame() || !network.IsServer()) return devices;
    devices.owner = network.FindPlayer(id->GetOwner());
    devices.ownerGone = devices.owner == nullptr;
    return devices;
}
}  // namespace

Input::Keyboard* GameObject::GetNetworkKeyboard() const {
    GameServices* services = GetServices();
    if (!services) return nullptr;
    const ServedDevices devices = DevicesOf(*services, networkId_.Get());
    if (devices.owner) return devices.owner->GetKeyboard();
    if (devices.ownerGone) return services->GetNetwork().GetIdleKeyboard();
    return services->GetLocalKeyboard();
}

Input::Mouse* GameObject::GetNetworkMouse() const {
    GameServices* services = GetServices();
    if (!services) return nullptr;
    const ServedDevices devices = DevicesOf(*services, networkId_.Get());
    if (devices.owner) return devices.owner->GetMouse();
    if (devices.ownerGone) return services->GetNetwork().GetIdleMouse();
    return services->GetLocalMouse();
}

// The identity is replaced by a new one that keeps its serial. A null player means the local
// player. Without one, the owner becomes 0, which DevicesOf maps to the game's own devices.
bool GameObject::ChangeNetworkOwner(NetworkPlayer* player) {
    if (!networkId_) return false;
    if (!player) {
        GameServices* services = GetServices();
        player = services ? services->GetNetwork().GetLocalPlayer() : nullptr;
    }
    networkId_ = new (CORE_HERE) NetObjectID(player ? player->GetId() : 0, networkId_->GetSerial());
    return true;
}

// ---------------------------------------------------------------- pose

void GameObject::SetPosition(const Math::Vector2D& position) { MoveTo(position, false); }

void GameObject::SetOldPosition(const Math::Vector2D& position) { MoveTo(position, true); }

void GameObject::SetRotationAngle(float degrees) { TurnTo(degrees, false); }

void GameObject::SetOldRotationAngle(float degrees) { TurnTo(degrees, true); }

// The delta is taken before position_ is overwritten, and the mounts move by it. Moving from (1,1)
// to (4,5) gives a delta of (3,4), so a mount at (2,2) ends at (5,6).
void GameObject::MoveTo(const Math::Vector2D& position, bool old) {
    const Math::Vector2D delta = position - position_;
    position_ = position;
    PushPosition(old);
    MoveMounts(position_, delta, 0.0f);
    UpdateTransformation();
}

// The turn is relative to the old angle, and the mounts swing about this object's position by that
// amount.
void GameObject::TurnTo(float degrees, bool old) {
    const float turn = degrees - rotation_;
    rotation_ = degrees;
    PushOrientation(old);
    MoveMounts(position_, Math::Vector2D(), turn);
    UpdateTransformation();
}

// Direction (0, 1) gives atan2 = pi/2, which is 90 degrees. Only the ratio of x and y matters.
void GameObject::SetDirectionXY(float x, float y) { SetRotationAngle(std::atan2(y, x) * kRadiansToDegrees); }

// The other component comes from the current unit direction. At 90 degrees the direction is (0,
// 1), so SetDirectionX(1) yields atan2(1, 1), which is 45 degrees.
void GameObject::SetDirectionX(float x) { SetDirectionXY(x, GetDirection().y); }

void GameObject::SetDirectionY(float y) { SetDirectionXY(GetDirection().x, y); }

Math::Vector2D GameObject::GetDirection() const {
    const float r = rotation_ * kDegreesToRadians;
    return Math::Vector2D(std::cos(r), std::sin(r));
}

void GameObject::SetScale(float x, float y) {
    scale_ = Math::Vector2D(x, y);
    UpdateTransformation();
}

// The center goes to the collision object and becomes the body's center of mass, each only if this
// object owns it.
void GameObject::SetCenter(const Math::Vector2D& center) {
    center_ = center;
    if (Collision2D::CollisionEngine* engine = OwnCollision()) engine->SetObjectCenter(collisionId_, center_);
    if (Physics2D::PhysicsEngine* engine = OwnPhysics()) {
        Physics2D::MassProperties properties;
        engine->GetMassProperties(rigidBodyId_, properties);
        properties.SetCenterOfMass(center_);
        engine->SetMassProperties(rigidBodyId_, properties);
    }
    UpdateTransformation();
}

// With transformSync_ off, the node keeps its last transform while the pose changes. The five
// matrices are chained in the order place, center, rotation, uncenter, scale. The z of the placing
// translation carries zOrder_.
void GameObject::UpdateTransformation() {
    if (!transformSync_) return;
    Math::Matrix4x4 place, center, rotation, uncenter, scale, a, b, c, transform;
    Math::Matrix4x4::MakeTranslation(place, position_.x - center_.x, position_.y - center_.y, zOrder_);
    Math::Matrix4x4::MakeTranslation(center, center_.x, center_.y, 0.0f);
    Math::Matrix4x4::MakeRotationZ(rotation, rotation_);
    Math::Matrix4x4::MakeTranslation(uncenter, -center_.x, -center_.y, 0.0f);
    Math::Matrix4x4::MakeScale(scale, scale_.x, scale_.y, 1.0f);
    place.Multiply(a, center);
    a.Multiply(b, rotation);
    b.Multiply(c, uncenter);
    c.Multiply(transform, scale);
    node_->SetTransformation(transform);
}

// A collision id of 0 means the object has none. An object whose user id is not this handle also
// counts as none, so pose pushes never move another object's collision object.
Collision2D::CollisionEngine* GameObject::OwnCollision() const {
    if (collisionId_ == 0) return nullptr;
    Collision2D::CollisionEngine* engine = GetCollisionEngine();
    if (!engine) return nullptr;
    const Collision2D::MainCollisionObject* object = engine->GetObjectById(collisionId_);
    return object && object->GetUserId() == handle_ ? engine : nullptr;
}

// The body takes the current pose in both forms.
void GameObject::PushPosition(bool old) {
    if (Collision2D::CollisionEngine* engine = OwnCollision()) {
        if (old) {
            engine->SetObjectOldPosition(collisionId_, position_);
        } else {
            engine->SetObjectPosition(collisionId_, position_);
        }
    }
    if (Physics2D::PhysicsEngine* engine = OwnPhysics()) engine->SetRigidBodyPosition(rigidBodyId_, position_);
}

void GameObject::PushOrientation(bool old) {
    if (Collision2D::CollisionEngine* engine = OwnCollision()) {
        if (old) {
            engine->SetObjectOldOrientation(collisionId_, rotation_);
        } else {
            engine->SetObjectOrientation(collisionId_, rotation_);
        }
    }
    if (Physics2D::PhysicsEngine* engine = OwnPhysics()) engine->SetRigidBodyOrientation(rigidBodyId_, rotation_);
}

// The collision object is unparked, then snapped to the current position and orientation. A
// dynamic object also has its motion reset.
void GameObject::PlaceCollisionObject() {
    UnparkCollision();
    Collision2D::CollisionEngine* engine = OwnCollision();
    if (!engine) return;
    engine->SetObjectPosition(collisionId_, position_);
    engine->SetObjectOrientation(collisionId_, rotation_);
    if (Collision2D::DynamicObject* object = engine->GetDynamicObject(collisionId_)) object->ResetMotion();
}

// ---------------------------------------------------------------- mounts

template <class F>
void GameObject::ForEachMount(F f) const {
    // Handles whose object is gone, or whose support is now another object, are skipped. Stale
    // entries in mounts_ therefore do no harm.
    for (int32_t handle : mounts_) {
        GameObject* mount = ObjectHandles::Lookup<GameObject>(handle);
        if (mount && mount->mountSupport_ == handle_) f(mount);
    }
}

void GameObject::MoveMounts(const Math::Vector2D& pivot, const Math::Vector2D& delta, float angle) {
    if (mounts_.empty()) return;
    // Each move draws a new pass number, and this object is marked with it too, so a loop that
    // leads back here stops.
    const uint32_t pass = ++g_movePass;
    movePass_ = pass;
    ForEachMount([&](GameObject* mount) { mount->MoveMounted(pivot, delta, angle, pass); });
}

// Turns about the pivot, then moves by delta, then takes its own mounts
// along about the same pivot: a chain turns about its top support.
void GameObject::MoveMounted(const Math::Vector2D& pivot, const Math::Vector2D& delta, float angle, uint32_t pass) {
    if (movePass_ == pass) return;
    movePass_ = pass;
    // A turn of 0 skips the matrix work. Turning a mount at (1,0) by 90 degrees about the pivot
    // (0,0) puts it at (0,1), and its rotation grows by 90.
    if (angle != 0.0f) {
        Math::Matrix4x4 toPivot, rotation, fromPivot, a, turn;
        Math::Matrix4x4::MakeTranslation(toPivot, pivot.x, pivot.y, 0.0f);
        Math::Matrix4x4::MakeRotationZ(rotation, angle);
        Math::Matrix4x4::MakeTranslation(fromPivot, -pivot.x, -pivot.y, 0.0f);
        toPivot.Multiply(a, rotation);
        a.Multiply(turn, fromPivot);
        Math::Vector3D turned;
        Math::Matrix4x4::TransformPoint(turned, turn, Math::Vector3D(position_.x, position_.y, 0.0f));
        position_ = Math::Vector2D(turned.x, turned.y);
        rotation_ += angle;
        PushOrientation(false);
    }
    position_ += delta;
    PushPosition(false);
    ForEachMount([&](GameObject* mount) { mount->MoveMounted(pivot, delta, angle, pass); });
    UpdateTransformation();
}

// Mount refuses null, this object, an object without a handle, and an object already mounted here.
bool GameObject::Mount(GameObject* object) {
    if (!object || object == this || object->handle_ == 0) return false;
    if (std::find(mounts_.begin(), mounts_.end(), object->handle_) != mounts_.end()) return false;
    // A support of this object may not become its mount. The walk is bounded
    // by the number of live objects, so even a looped chain ends.
    int32_t steps = ObjectHandles::GetLiveCount();
    // If A supports B, then B.Mount(A) finds A among B's supports and is refused. This prevents a
    // two-object cycle.
    for (const GameObject* support = GetMountSupport(); support && steps-- > 0; support = support->GetMountSupport()) {
        if (support == object) return false;
    }
    // A mount has at most one support. It is taken from its previous one before it joins this
    // list.
    if (GameObject* previous = object->GetMountSupport()) previous->UnMount(object);
    mounts_.push_back(object->handle_);
    object->mountSupport_ = handle_;
    return true;
}

// The object's support is cleared only if it still points here, so a mount that moved on keeps its
// new support.
bool GameObject::UnMount(GameObject* object) {
    if (!object || object == this) return false;
    auto it = std::find(mounts_.begin(), mounts_.end(), object->handle_);
    if (it == mounts_.end()) return false;
    mounts_.erase(it);
    if (object->mountSupport_ == handle_) object->mountSupport_ = 0;
    return true;
}

// Indexes outside the range give null. So does an entry whose object has been freed.
GameObject* GameObject::GetMount(int32_t index) const {
    if (index < 0 || index >= GetMountsCount()) return nullptr;
    return ObjectHandles::Lookup<GameObject>(mounts_[static_cast<std::size_t>(index)]);
}

GameObject* GameObject::GetMountSupport() const { return ObjectHandles::Lookup<GameObject>(mountSupport_); }

// ---------------------------------------------------------------- managed objects

bool GameObject::AddManagedObject(Core::Object* object, const std::string& name) {
    if (!managedObjects_.Add(object, name, this)) return false;
    if (!scriptStarting_) managedOutsideStart_ = true;
    return true;
}

// ORVANE_REGISTER_GAME_OBJECT receives the qualified name and a creator that builds a default
// GameObject.
ORVANE_REGISTER_GAME_OBJECT("Orvane::GameObject", GameObject, []() { return new (CORE_HERE) GameObject(); })

}  // namespace Orvane
