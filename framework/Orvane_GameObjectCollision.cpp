// Game objects and the collision engine: binding a collision object, and
// reaching it and its results. Every use of the collision id first checks
// that the engine object it names still carries this object's handle as
// its user id: ids are reused (dynamic slots, and all ids after the engine
// is cleared), and a released object keeps its id's value.
#include "Collision_CollisionId.h"
#include "Collision_Engine.h"
#include "Orvane_GameObject.h"
#include "Orvane_GameServices.h"

using namespace Collision2D;

namespace Orvane {

namespace {

// The object is the caller's to hand over: a dynamic object no collision
// layer holds yet, or a collision tile map.
bool CanTake(const MainCollisionObject& object) {
    if (object.GetKind() == kKindDynamicObject) return static_cast<const DynamicObject&>(object).slot == 0;
    return object.GetKind() == kKindTileMap;
}

void DeleteCollisionObject(MainCollisionObject* object) {
    if (object->GetKind() == kKindDynamicObject) {
        delete static_cast<DynamicObject*>(object);
    } else {
        delete static_cast<TileMap*>(object);
    }
}

// A copy no collision layer holds, of a dynamic object or a tile map.
MainCollisionObject* CopyCollisionObject(const MainCollisionObject& object) {
    if (object.GetKind() == kKindDynamicObject) return static_cast<const DynamicObject&>(object).Clone();
    return new (CORE_HERE) TileMap(static_cast<const TileMap&>(object));
}

}  // namespace

// ---------------------------------------------------------------- parked collision objects

void GameObject::ParkCollision() {
    CollisionEngine* engine = OwnCollision();
    MainCollisionObject* object = engine ? engine->GetObjectById(collisionId_) : nullptr;
    if (!object) return;
    DropParkedCollision();
    parkedCollision_ = CopyCollisionObject(*object);
    parkedLayer_ = CollisionId::LayerOf(collisionId_);
    engine->RemoveObject(collisionId_);
    collisionId_ = 0;
}

void GameObject::ParkCopyOf(const GameObject& source) {
    if (!source.parkedCollision_) return;
    parkedCollision_ = CopyCollisionObject(*source.parkedCollision_);
    parkedCollision_->SetUserId(handle_);
    parkedLayer_ = source.parkedLayer_;
}

void GameObject::UnparkCollision() {
    if (!parkedCollision_) return;
    MainCollisionObject* object = parkedCollision_;
    parkedCollision_ = nullptr;
    CollisionEngine* engine = GetCollisionEngine();
    object->SetUserId(handle_);
    collisionId_ = engine ? engine->AddObject(object, parkedLayer_, position_) : 0;
    if (collisionId_ == 0) {
        DeleteCollisionObject(object);
        return;
    }
    // The centre may have changed while it was parked.
    engine->SetObjectCenter(collisionId_, center_);
}

void GameObject::DropParkedCollision() {
    if (!parkedCollision_) return;
    DeleteCollisionObject(parkedCollision_);
    parkedCollision_ = nullptr;
}

bool GameObject::AddCollision(MainCollisionObject* object, uint8_t layer) {
    if (!object || !CanTake(*object)) return false;
    RemoveCollision();
    CollisionEngine* engine = GetCollisionEngine();
    object->SetUserId(handle_);
    collisionId_ = engine ? engine->AddObject(object, layer, position_) : 0;
    if (collisionId_ == 0) DeleteCollisionObject(object);
    return collisionId_ != 0;
}

void GameObject::RemoveCollision() {
    if (CollisionEngine* engine = OwnCollision()) engine->RemoveObject(collisionId_);
    DropParkedCollision();
}

DynamicObject* GameObject::GetCollisionObject() const {
    CollisionEngine* engine = OwnCollision();
    return engine ? engine->GetDynamicObject(collisionId_) : nullptr;
}

TileMap* GameObject::GetTileMapCollisionObject() const {
    CollisionEngine* engine = OwnCollision();
    return engine ? engine->GetTileMap(collisionId_) : nullptr;
}

bool GameObject::ObjectInCollision() const {
    const DynamicObject* object = GetCollisionObject();
    return object && object->collisionBuffer.HasCollisions();
}

CollisionData GameObject::GetCollisionData() const {
    DynamicObject* object = GetCollisionObject();
    return CollisionData(object ? object->GetCollisionBuffer() : nullptr);
}

// After a load the engine's objects carry no owner: the object the id names
// becomes this object's again; an id that names neither a dynamic object
// nor a tile map is dropped.
void GameObject::RebindCollision() {
    CollisionEngine* engine = GetCollisionEngine();
    MainCollisionObject* object = engine && collisionId_ != 0 ? engine->GetObjectById(collisionId_) : nullptr;
    if (object && (object->GetKind() == kKindDynamicObject || object->GetKind() == kKindTileMap)) {
        object->SetUserId(handle_);
    } else {
        collisionId_ = 0;
    }
}

}  // namespace Orvane
