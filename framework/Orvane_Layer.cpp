// Layers: membership queues, the per-frame passes, the layer transform,
// static collision shapes and their display, and the saved form.
#include "Orvane_Layer.h"

#include <algorithm>

#include "Collision_Engine.h"
#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Math_Circle2D.h"
#include "Math_LineSegment2D.h"
#include "Math_Matrix4x4.h"
#include "Math_Vector4D.h"
#include "Orvane_Circle.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"
#include "Orvane_Line.h"
#include "Orvane_NetworkPort.h"
#include "Orvane_ObjectHandle.h"
#include "Orvane_TileMap.h"

namespace Orvane {

namespace {

template <class List>
bool Contains(const List& list, const GameObject* object) {
    // Matches by raw pointer through each entry's Get(), so any list of refs can be searched.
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
    // Erase-remove: every entry for the object goes in one pass, keeping the others' order.
    list.erase(std::remove_if(list.begin(), list.end(), [object](const auto& entry) { return entry.Get() == object; }),
               list.end());
}

}  // namespace

// This constructor takes no collision layer; the registry at the end of this file builds layers
// this way before Load.
Layer::Layer() : handle_(ObjectHandles::RegisterNew(this)), group_(new (CORE_HERE) Engine::TransformationGroup()) {
    UpdateTransform();
}

Layer::Layer(float z) : Layer() {
    z_ = z;
    // Only with an installed engine does the layer get a collision layer of its own; without one,
    // static shapes never reach an engine.
    if (Collision2D::CollisionEngine* engine = GetCollisionEngine()) {
        collisionLayerIndex_ = static_cast<uint8_t>(engine->AddLayer());
        ownsCollisionLayer_ = true;
    }
    // Rebuilt because the delegated constructor built the transform before z_ was set.
    UpdateTransform();
}

Layer::~Layer() {
    // Unregistered first, so handles to this layer no longer resolve while its objects are
    // released.
    ObjectHandles::Unregister(handle_);
    // released_ makes this call do nothing when the layer was already released.
    Layer::ReleaseAll();
}

void Layer::OnUpdate(float) {}

void Layer::ReleaseAll() {
    if (released_) return;
    released_ = true;
    // StartedObjects hands back its own list of refs, so releases that change the id map cannot
    // upset this loop.
    for (const auto& object : StartedObjects()) object->Release();
    // Objects still queued never reach the id map: release them too, so none
    // keeps this layer as its own.
    for (const ObjectList* queue : {&pendingAdditions_, &pendingRemovals_}) {
        // Copied for the same reason: a release may change the queue being walked.
        ObjectList objects = *queue;
        for (const auto& object : objects) object->Release();
    }
    if (ownsCollisionLayer_) {
        if (Collision2D::CollisionEngine* engine = GetCollisionEngine())
            engine->ClearStaticShapes(collisionLayerIndex_);
    }
}

// ---------------------------------------------------------------- membership

// An object whose destruction was requested could never be removed again
// (Destroy runs once).
bool Layer::CanAdd(const GameObject* object) { return object && !object->GetLayer() && object->IsAlive(); }

bool Layer::AddGameObject(GameObject* object, bool network, NetObjectID* id) {
    if (!CanAdd(object)) return false;
    if (network) {
        GameServices* services = GetServices();
        // The network registration comes first; when it fails, the object is left unqueued and
        // without a layer.
        if (!services || !services->GetNetwork().AddNetworkObject(object, index_, id)) return false;
    }
    // Only this path places the collision object; InsertGameObject queues without network or
    // collision work.
    object->PlaceCollisionObject();
    QueueAddition(object);
    return true;
}

bool Layer::InsertGameObject(GameObject* object) {
    if (!CanAdd(object)) return false;
    QueueAddition(object);
    return true;
}

void Layer::QueueAddition(GameObject* object) {
    // The layer is set at once, so a second add before the next Update fails CanAdd, and the name
    // list gains the object before it starts.
    object->SetLayer(this);
    pendingAdditions_.emplace_back(object);
    objectsByName_[object->GetName()].emplace_back(object);
}

bool Layer::CanRemove(const GameObject* object) const {
    // An object already queued for removal is refused, so it is never ended twice.
    return object && object->GetLayer() == this && !Contains(pendingRemovals_, object);
}

bool Layer::RemoveGameObject(GameObject* object) {
    // A destroyed object cannot leave this way but can still be detached; a network object leaves
    // only on the server, after the network drops it.
    if (!CanRemove(object) || object->IsDestroyed()) return false;
    if (object->IsNetworkObject()) {
        GameServices* services = GetServices();
        if (!services || !services->GetNetwork().IsServer()) return false;
        if (!services->GetNetwork().RemoveNetworkObject(object)) return false;
    }
    QueueRemoval(object);
    return true;
}

bool Layer::DetachGameObject(GameObject* object) {
    if (!CanRemove(object)) return false;
    QueueRemoval(object);
    return true;
}

void Layer::QueueRemoval(GameObject* object) {
    pendingRemovals_.emplace_back(object);
    // Only the name list forgets it now; it stays in the id map and the scene until Update ends
    // it.
    EraseAll(objectsByName_[object->GetName()], object);
}

GameObject* Layer::AddNetworkGameObject(const std::string& templateName, NetObjectID* id) {
    GameServices* services = GetServices();
    // Only a server of a running network game spawns from templates.
    if (!services || !services->GetNetwork().IsNetworkGame() || !services->GetNetwork().IsServer()) return nullptr;
    GameObject* model = services->GetNetwork().FindNetworkTemplate(templateName);
    if (!model) return nullptr;
    // The Ref keeps the clone alive through AddGameObject; if the add fails the caller gets null.
    Core::Ref<GameObject> clone = model->Clone();
    clone->SetNetworkTemplateName(model->GetNetworkTemplateName());
    return AddGameObject(clone.Get(), true, id) ? clone.Get() : nullptr;
}

void Layer::RenameGameObject(GameObject* object, const std::string& oldName, const std::string& newName) {
    if (!object) return;
    // An object whose removal was accepted is in no list, and stays out.
    if (EraseFirst(objectsByName_[oldName], object)) objectsByName_[newName].emplace_back(object);
}

void Layer::GetGameObjects(std::vector<GameObject*>& list) const {
    // Only started objects: queued additions are left out.
    list.clear();
    for (const auto& entry : objectsById_) list.push_back(entry.second.Get());
}

void Layer::GetHeldGameObjects(std::vector<GameObject*>& list) const {
    GetGameObjects(list);
    // Queued additions follow the started ones.
    for (const auto& object : pendingAdditions_) list.push_back(object.Get());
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
    // Order matters: the node is attached and the object stored by id before OnStart, so during
    // OnStart it is in the scene and IsStarted holds.
    group_->AddChild(object->node_);
    StoreById(object);
    object->OnStart();
}

void Layer::StoreById(GameObject* object) {
    // An id another started object holds would drop that object from the
    // map: the newcomer takes a fresh id instead.
    while (true) {
        // Example: a newcomer with id 7, when another object holds 7, calls TakeId and tries again
        // until its id is free or already its own.
        auto it = objectsById_.find(object->GetID());
        if (it == objectsById_.end() || it->second.Get() == object) break;
        object->TakeId();
    }
    objectsById_[object->GetID()] = object;
    // Tile maps stay sorted by id: upper_bound places a map after equal ids, a map already listed
    // is skipped, and tileMapsRevision_ counts each change.
    if (auto* map = dynamic_cast<TileMap*>(object)) {
        const auto byId = [](const TileMap* a, const TileMap* b) { return a->GetID() < b->GetID(); };
        if (std::find(tileMaps_.begin(), tileMaps_.end(), map) == tileMaps_.end()) {
            tileMaps_.insert(std::upper_bound(tileMaps_.begin(), tileMaps_.end(), map, byId), map);
            ++tileMapsRevision_;
        }
    }
}

void Layer::DropTileMap(GameObject* object) {
    // A non-tile-map casts to null, which the list never holds, so nothing changes.
    const auto it = std::find(tileMaps_.begin(), tileMaps_.end(), dynamic_cast<TileMap*>(object));
    if (it == tileMaps_.end()) return;
    tileMaps_.erase(it);
    ++tileMapsRevision_;
}

bool Layer::IsStarted(const GameObject* object) const {
    auto it = objectsById_.find(object->GetID());
    return it != objectsById_.end() && it->second.Get() == object;
}

void Layer::End(GameObject* object) {
    group_->RemoveChild(object->node_);
    // Only a started object leaves the id map and the tile maps and gets OnEnd.
    if (IsStarted(object)) {
        objectsById_.erase(object->GetID());
        DropTileMap(object);
        object->OnEnd();
    } else {
        // Added and removed while the removals ran (from an OnEnd): its
        // addition, still queued, never starts it.
        EraseAll(pendingAdditions_, object);
    }
    object->Release();
}

void Layer::Update(float dt) {
    // By index: OnStart and OnEnd may queue more objects, handled in this
    // same pass.
    for (std::size_t i = 0; i < pendingAdditions_.size(); ++i) {
        // A Ref copy, not a reference into the vector: OnStart may grow pendingAdditions_ and move
        // its storage.
        Core::Ref<GameObject> object = pendingAdditions_[i];
        Start(object.Get());
    }
    pendingAdditions_.clear();
    // Removals run after additions: an object added and removed in the same frame is started and
    // then ended.
    for (std::size_t i = 0; i < pendingRemovals_.size(); ++i) {
        Core::Ref<GameObject> object = pendingRemovals_[i];
        End(object.Get());
    }
    pendingRemovals_.clear();
    // OnUpdate runs before the objects' Tick, which walks a copy of the started set.
    OnUpdate(dt);
    for (const auto& object : StartedObjects()) object->Tick(dt);
}

void Layer::EndAll() {
    // Calls OnEnd only; the objects stay in the id map and the scene graph.
    for (const auto& object : StartedObjects()) object->OnEnd();
}

void Layer::SyncTransforms() {
    // Walks the map directly, with no copy, so UpdateTransformation must not add or remove
    // objects.
    for (const auto& entry : objectsById_) entry.second->UpdateTransformation();
}

void Layer::PreUpdate(float dt) {
    for (const auto& object : StartedObjects()) {
        // Network replicas skip the pre- and post-update passes, though they still Tick in Update.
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
    // Every setter rebuilds the whole matrix from the four fields, so setters called in any order
    // give the same result.
    Math::Matrix4x4 translation, rotation, scale, product, transform;
    Math::Matrix4x4::MakeTranslation(translation, 0.0f, 0.0f, z_);
    Math::Matrix4x4::MakeRotationZ(rotation, rotation_);
    Math::Matrix4x4::MakeScale(scale, scaleX_, scaleY_, 1.0f);
    translation.Multiply(product, rotation);
    product.Multiply(transform, scale);
    group_->SetTransformation(transform);
}

// ---------------------------------------------------------------- static collision

namespace {

// Stores a static shape in a collision layer; a shape the engine refuses is
// deleted. The engine's id, or 0.
template <class Shape>
uint32_t StoreStatic(Collision2D::CollisionEngine& engine, uint8_t layer, Shape* shape, uint8_t z, uint32_t userId) {
    // Z and user id are set before AddObject, so they are in place when the engine stores the
    // shape.
    shape->SetZ(z);
    shape->SetShapeUserId(static_cast<int32_t>(userId));
    const uint32_t id = engine.AddObject(shape, layer, Math::Vector2D());
    // On success the engine holds the shape; on refusal it is deleted here and the caller only
    // sees 0.
    if (id == 0) delete shape;
    return id;
}

}  // namespace

uint32_t Layer::AddStaticLineSegment(const Math::Vector2D& a, const Math::Vector2D& b, uint8_t z, uint32_t userId) {
    Collision2D::CollisionEngine* engine = GetCollisionEngine();
    // Returns 0 without an engine or when the layer took no collision layer, as a registry-built
    // layer until Load marks it as owning one.
    if (!engine || !ownsCollisionLayer_) return 0;
    auto* segment = new Collision2D::StaticCollisionLineSegment();
    segment->SetGeometry(Math::LineSegment2D(a, b));
    return StoreStatic(*engine, collisionLayerIndex_, segment, z, userId);
}

uint32_t Layer::AddStaticCircle(const Math::Vector2D& center, float radius, uint8_t z, uint32_t userId) {
    Collision2D::CollisionEngine* engine = GetCollisionEngine();
    if (!engine || !ownsCollisionLayer_) return 0;
    auto* circle = new Collision2D::StaticCollisionCircle();
    circle->SetGeometry(Math::Circle2D(center, radius));
    return StoreStatic(*engine, collisionLayerIndex_, circle, z, userId);
}

void Layer::SetCollisionProperties(const Math::Vector2D& origin, int32_t width, int32_t height, int32_t cellSize) {
    Collision2D::CollisionEngine* engine = GetCollisionEngine();
    if (engine && ownsCollisionLayer_) engine->SetLayerPartition(collisionLayerIndex_, origin, width, height, cellSize);
    // The partition fields are kept even without an engine, so Save writes them either way.
    partitionOrigin_ = origin;
    partitionWidth_ = width;
    partitionHeight_ = height;
    partitionCellSize_ = cellSize;
}

// ---------------------------------------------------------------- collision display

namespace {

// Slot `slot` of a display list (slot - 1), grown as needed.
template <class T>
Core::Ref<T>& DisplayOf(Core::Vector<Core::Ref<T>>& list, int32_t slot) {
    // Slot 1 maps to index 0; resize fills new places with empty refs, so slot 3 on an empty list
    // grows it to three.
    const auto index = static_cast<std::size_t>(slot - 1);
    if (list.size() <= index) list.resize(index + 1);
    return list[index];
}

template <class T>
void DestroyAll(Core::Vector<Core::Ref<T>>& list) {
    Core::Vector<Core::Ref<T>> objects;
    // Swapping empties the member list before any Destroy runs, so calls back into this layer see
    // no displays.
    objects.swap(list);
    for (const auto& object : objects) {
        if (object) object->Destroy();
    }
}

}  // namespace

void Layer::SetVisibleCollisionData(bool visible) {
    collisionDataVisible_ = visible;
    if (visible) {
        ShowStaticShapes();
    } else {
        HideStaticShapes();
    }
}

void Layer::ShowStaticShapes() {
    Collision2D::CollisionEngine* engine = GetCollisionEngine();
    Collision2D::CollisionLayer* shapes =
        engine && ownsCollisionLayer_ ? engine->GetLayer(collisionLayerIndex_) : nullptr;
    if (!shapes) return;
    // Slot 0 is never used; slots fill without gaps.
    for (int32_t slot = 1; slot < shapes->GetCirclesNumber(); ++slot) {
        const Collision2D::StaticCollisionCircle* shape = shapes->GetStaticCircle(slot);
        Core::Ref<Circle>& display = DisplayOf(circleDisplays_, slot);
        // Missing shapes are skipped, and a slot whose display is still alive keeps it, so showing
        // twice makes no duplicates.
        if (!shape || !shape->geometry || (display && display->IsAlive())) continue;
        display = new (CORE_HERE) Circle(shape->geometry->radius);
        display->SetPosition(shape->geometry->center);
        display->SetVisible(true);
        display->SetModulationColor(collisionDataColor_);
        // Displays join this layer as ordinary queued objects and start at the next Update.
        AddGameObject(display.Get());
    }
    for (int32_t slot = 1; slot < shapes->GetLineSegmentsNumber(); ++slot) {
        const Collision2D::StaticCollisionLineSegment* shape = shapes->GetStaticLineSegment(slot);
        Core::Ref<Line>& display = DisplayOf(segmentDisplays_, slot);
        if (!shape || !shape->geometry || (display && display->IsAlive())) continue;
        display = new (CORE_HERE) Line(shape->geometry->pointA, shape->geometry->pointB);
        display->SetVisible(true);
        display->SetModulationColor(collisionDataColor_);
        AddGameObject(display.Get());
    }
}

void Layer::HideStaticShapes() {
    DestroyAll(circleDisplays_);
    DestroyAll(segmentDisplays_);
}

void Layer::SetCollisionDataColor(const float rgba[4]) {
    std::copy(rgba, rgba + 4, collisionDataColor_);
    // Later displays take the stored colour; existing ones are recoloured here.
    for (const auto& display : circleDisplays_) {
        if (display) display->SetModulationColor(rgba);
    }
    for (const auto& display : segmentDisplays_) {
        if (display) display->SetModulationColor(rgba);
    }
}

// Nothing draws the partition grid, so there is nothing to colour.
void Layer::SetLayerPartitionColor(const float rgba[4]) { std::copy(rgba, rgba + 4, partitionColor_); }

// ---------------------------------------------------------------- saved form

namespace {

void WriteObjects(Core::File& file, const Core::Vector<Core::Ref<GameObject>>& objects) {
    // Count first, then each reference; ReadObjects below reads this same shape.
    file.WriteInt32(static_cast<int32_t>(objects.size()));
    for (const auto& object : objects) file.WriteObject(object.Get());
}

}  // namespace

void Layer::Save(Core::File& file) {
    // The field order here is the record layout; Load reads the same fields in the same order.
    Core::WriteString(file, name_);
    file.WriteFloat(z_);
    file.WriteFloat(scaleX_);
    file.WriteFloat(scaleY_);
    file.WriteFloat(rotation_);
    file.WriteUInt32(index_);
    file.WriteBool(released_);
    file.WriteUInt8(collisionLayerIndex_);
    // Name lists, then the id map with each key, then both queues.
    file.WriteInt32(static_cast<int32_t>(objectsByName_.size()));
    for (const auto& entry : objectsByName_) {
        Core::WriteString(file, entry.first);
        WriteObjects(file, entry.second);
    }
    file.WriteInt32(static_cast<int32_t>(objectsById_.size()));
    for (const auto& entry : objectsById_) {
        file.WriteUInt32(entry.first);
        file.WriteObject(entry.second.Get());
    }
    WriteObjects(file, pendingAdditions_);
    WriteObjects(file, pendingRemovals_);
    file.WriteBool(collisionDataVisible_);
    file.WriteBool(partitionVisible_);
    Math::WriteFloat4(file, collisionDataColor_);
    Math::WriteFloat4(file, partitionColor_);
    Math::WriteVector2D(file, partitionOrigin_);
    file.WriteInt32(partitionWidth_);
    file.WriteInt32(partitionHeight_);
    file.WriteInt32(partitionCellSize_);
}

bool Layer::IsLoadedMember(const GameObject* object) const {
    if (!object) return false;
    const Layer* layer = object->GetLayer();
    // The objects of a released layer were released with it.
    return layer == this || (released_ && !layer);
}

namespace {

// Reads a counted list of object references (each at least its presence
// byte), keeping each member the test accepts once.
template <class Accept>
void ReadObjects(Core::File& file, Core::Vector<Core::Ref<GameObject>>& list, Accept accept) {
    int32_t count = 0;
    // ReadCount refuses a count the remaining record cannot hold at one byte per entry; the loop
    // also stops once the file fails.
    if (!file.ReadCount(count, 1)) return;
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        auto* object = dynamic_cast<GameObject*>(file.ReadObject());
        // Null, non-member and repeated objects are dropped.
        if (accept(object) && !Contains(list, object)) list.emplace_back(object);
    }
}

}  // namespace

void Layer::Load(Core::File& file) {
    Core::ReadString(file, name_);
    z_ = file.ReadFloat();
    scaleX_ = file.ReadFloat();
    scaleY_ = file.ReadFloat();
    rotation_ = file.ReadFloat();
    index_ = file.ReadUInt32();
    released_ = file.ReadBool();
    collisionLayerIndex_ = file.ReadUInt8();
    // The transform is rebuilt from the loaded fields before any object is attached.
    UpdateTransform();
    const auto member = [this](const GameObject* object) { return IsLoadedMember(object); };

    int32_t names = 0;
    if (file.ReadCount(names, 8)) {
        for (int32_t i = 0; i < names && !file.HasFailed(); ++i) {
            std::string name;
            Core::ReadString(file, name);
            ReadObjects(file, objectsByName_[name], member);
        }
    }
    int32_t started = 0;
    // At least 5 bytes per entry: the uint32 key and the object's presence byte.
    if (file.ReadCount(started, 5)) {
        for (int32_t i = 0; i < started && !file.HasFailed(); ++i) {
            file.ReadUInt32();  // the object's own id keys it
            auto* object = dynamic_cast<GameObject*>(file.ReadObject());
            // Non-members and objects already stored by an earlier entry are skipped.
            if (!member(object) || IsStarted(object)) continue;
            // StoreById keys by the object's own id, giving it a fresh one on a clash; unlike
            // Start, OnStart is not called here.
            StoreById(object);
            group_->AddChild(object->node_);
        }
    }
    // A started object is not started again.
    ReadObjects(file, pendingAdditions_,
                [&](const GameObject* object) { return member(object) && !IsStarted(object); });
    ReadObjects(file, pendingRemovals_, member);

    collisionDataVisible_ = file.ReadBool();
    partitionVisible_ = file.ReadBool();
    Math::ReadFloat4(file, collisionDataColor_);
    Math::ReadFloat4(file, partitionColor_);
    Math::ReadVector2D(file, partitionOrigin_);
    partitionWidth_ = file.ReadInt32();
    partitionHeight_ = file.ReadInt32();
    partitionCellSize_ = file.ReadInt32();
    // The collision layer the index names was loaded with the collision
    // engine; a damaged record names none of ours.
    ownsCollisionLayer_ = !file.HasFailed();
}

// The registry builds layers with the default constructor, so no collision layer is taken; Load
// supplies the index.
CORE_REGISTER_CLASS("Orvane::Layer", []() { return new (CORE_HERE) Layer(); })

}  // namespace Orvane
