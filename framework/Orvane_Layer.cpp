// Layers: membership queues, the per-frame passes and the layer transform.
#include "Orvane_Layer.h"

#include <algorithm>

#include "Collision_Engine.h"
#include "Lua_MethodTable.h"
#include "Math_Matrix4x4.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"

namespace Orvane {

namespace {

template <class List>
bool Contains(const List& list, const GameObject* object) {
    return std::any_of(list.begin(), list.end(), [object](const auto& entry) { return entry.Get() == object; });
}

// Takes the first (every) occurrence of the object out of a list.
template <class List>
bool EraseFirst(List& list, const GameObject* object) {
    auto it = std::find_if(list.begin(), list.end(), [object](const auto& entry) { return entry.Get() == object; });
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}
template <class List>
void EraseAll(List& list, const GameObject* object) {
    list.erase(std::remove_if(list.begin(), list.end(), [object](const auto& entry) { return entry.Get() == object; }),
               list.end());
}

}  // namespace

Layer::Layer() : handle_(ObjectHandles::Register(this)), group_(new (CORE_HERE) Engine::TransformationGroup()) {
    UpdateTransform();
}

Layer::Layer(float z) : Layer() {
    z_ = z;
    if (Collision2D::CollisionEngine* engine = GetCollisionEngine()) {
        collisionLayerIndex_ = static_cast<uint8_t>(engine->AddLayer());
        ownsCollisionLayer_ = true;
    }
    UpdateTransform();
}

Layer::~Layer() {
    ObjectHandles::Unregister(handle_);
    Layer::ReleaseAll();
}

void Layer::PushToScript(lua_State* state) { PushHandle(state, handle_, "Layer"); }

void Layer::OnUpdate(float) {}

void Layer::ReleaseAll() {
    if (released_) return;
    released_ = true;
    for (const auto& object : StartedObjects()) object->Release();
    // Objects still queued never reach the id map: release them too, so none
    // keeps this layer as its own.
    for (const ObjectList* queue : {&pendingAdditions_, &pendingRemovals_}) {
        ObjectList objects = *queue;
        for (const auto& object : objects) object->Release();
    }
    if (ownsCollisionLayer_) {
        if (Collision2D::CollisionEngine* engine = GetCollisionEngine())
            engine->ClearStaticShapes(collisionLayerIndex_);
    }
}

// ---------------------------------------------------------------- membership

bool Layer::AddGameObject(GameObject* object, bool network, NetObjectID* id) {
    if (!object || object->GetLayer() || object->IsDestroyed()) return false;
    object->PlaceCollisionObject();
    if (network) {
        GameServices* services = GetServices();
        if (!services || !services->GetNetwork().AddNetworkObject(object, index_, id)) return false;
    }
    object->SetLayer(this);
    pendingAdditions_.emplace_back(object);
    objectsByName_[object->GetName()].emplace_back(object);
    return true;
}

bool Layer::RemoveGameObject(GameObject* object) {
    if (!object || object->GetLayer() != this || object->IsDestroyed() || Contains(pendingRemovals_, object)) {
        return false;
    }
    if (object->IsNetworkObject()) {
        GameServices* services = GetServices();
        if (!services || !services->GetNetwork().IsServer()) return false;
        if (!services->GetNetwork().RemoveNetworkObject(object)) return false;
    }
    pendingRemovals_.emplace_back(object);
    EraseAll(objectsByName_[object->GetName()], object);
    return true;
}

void Layer::RenameGameObject(GameObject* object, const std::string& oldName, const std::string& newName) {
    if (!object) return;
    // An object whose removal was accepted is in no list, and stays out.
    if (EraseFirst(objectsByName_[oldName], object)) objectsByName_[newName].emplace_back(object);
}

void Layer::GetGameObjects(std::vector<GameObject*>& list) const {
    list.clear();
    for (const auto& entry : objectsById_) list.push_back(entry.second.Get());
}

void Layer::GetGameObjectsByName(const std::string& name, std::vector<GameObject*>& list) const {
    list.clear();
    auto it = objectsByName_.find(name);
    if (it == objectsByName_.end()) return;
    for (const auto& object : it->second) list.push_back(object.Get());
}

// ---------------------------------------------------------------- passes

Layer::ObjectList Layer::StartedObjects() const {
    ObjectList objects;
    objects.reserve(objectsById_.size());
    for (const auto& entry : objectsById_) objects.push_back(entry.second);
    return objects;
}

void Layer::Start(GameObject* object) {
    group_->AddChild(object->node_);
    // An id another started object holds would drop that object from the
    // map: the newcomer takes a fresh id instead.
    while (true) {
        auto it = objectsById_.find(object->GetID());
        if (it == objectsById_.end() || it->second.Get() == object) break;
        object->TakeId();
    }
    objectsById_[object->GetID()] = object;
    object->OnStart();
}

void Layer::End(GameObject* object) {
    group_->RemoveChild(object->node_);
    auto it = objectsById_.find(object->GetID());
    if (it != objectsById_.end() && it->second.Get() == object) objectsById_.erase(it);
    object->OnEnd();
    object->Release();
}

void Layer::Update(float dt) {
    // By index: OnStart and OnEnd may queue more objects, handled in this
    // same pass.
    for (std::size_t i = 0; i < pendingAdditions_.size(); ++i) {
        Core::Ref<GameObject> object = pendingAdditions_[i];
        Start(object.Get());
    }
    pendingAdditions_.clear();
    for (std::size_t i = 0; i < pendingRemovals_.size(); ++i) {
        Core::Ref<GameObject> object = pendingRemovals_[i];
        End(object.Get());
    }
    pendingRemovals_.clear();
    OnUpdate(dt);
    for (const auto& object : StartedObjects()) object->Tick(dt);
}

void Layer::EndAll() {
    for (const auto& object : StartedObjects()) object->OnEnd();
}

void Layer::SyncTransforms() {
    for (const auto& entry : objectsById_) entry.second->UpdateTransformation();
}

void Layer::PreUpdate(float dt) {
    for (const auto& object : StartedObjects()) {
        if (!object->IsNetworkReplica()) object->PreUpdate(dt);
    }
}

void Layer::PostUpdate(float dt) {
    for (const auto& object : StartedObjects()) {
        if (!object->IsNetworkReplica()) object->PostUpdate(dt);
    }
}

// ---------------------------------------------------------------- transform

void Layer::SetZOrder(float z) {
    z_ = z;
    UpdateTransform();
}

void Layer::SetScale(float x, float y) {
    scaleX_ = x;
    scaleY_ = y;
    UpdateTransform();
}

void Layer::SetRotation(float degrees) {
    rotation_ = degrees;
    UpdateTransform();
}

// T(0, 0, z) x Rz(rotation) x S(scale x, scale y, 1).
void Layer::UpdateTransform() {
    Math::Matrix4x4 translation, rotation, scale, product, transform;
    Math::Matrix4x4::MakeTranslation(translation, 0.0f, 0.0f, z_);
    Math::Matrix4x4::MakeRotationZ(rotation, rotation_);
    Math::Matrix4x4::MakeScale(scale, scaleX_, scaleY_, 1.0f);
    translation.Multiply(product, rotation);
    product.Multiply(transform, scale);
    group_->SetTransformation(transform);
}

// Scripts reach layers through handles; the table's methods come with the
// layer's script interface.
namespace {
const Script::MethodTable<Layer> kLayerTable("Layer", &ResolveHandle<Layer>);
}

}  // namespace Orvane
