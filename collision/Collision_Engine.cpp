/*
 * Keeps an ordered list of heap-allocated collision layers and routes each id-based request to the
 * layer named by the id's layer part. Within that layer, the request goes to the object named by
 * the id's index part. Lookups check an object's kind before casting it, so a request whose id
 * names another kind of object does nothing and yields 0, null or an empty rectangle. `Clear`
 * deletes every layer and resets the counters that number layers and static shapes. `Save` writes
 * the layer count followed by each layer, and `Load` reads that layout back after bounding the
 * count.
 */
#include "Collision_Engine.h"

#include "Collision_CollisionId.h"
#include "Core_File.h"

namespace Collision2D {

namespace {
// Smallest record of a layer (empty free lists and tables, no grid cells).
constexpr std::size_t kMinLayerRecord = 4 * 4 + 4 * 8 + 2 + 16 + 8 + 28;
// The index byte of ids names at most 256 layers.
constexpr int32_t kMaxLayers = 256;
}  // namespace

// Destroying an engine goes through `Clear`, so it also resets the class-wide layer and serial
// counters.
CollisionEngine::~CollisionEngine() { Clear(); }

int32_t CollisionEngine::AddLayer() {
    // If the push could throw after `new`, the new layer would have no owner and would leak.
    layers.reserve(layers.size() + 1);  // the push below cannot throw then
    layers.push_back(new (CORE_HERE) CollisionLayer());
    // The new layer's index is returned, so the first call gives 0.
    return static_cast<int32_t>(layers.size()) - 1;
}

CollisionLayer* CollisionEngine::GetLayer(uint32_t layerIndex) const {
    // Any out-of-range index gives null. This includes a negative number passed in, since it
    // converts to a large unsigned value.
    return layerIndex < layers.size() ? layers[layerIndex] : nullptr;
}

CollisionLayer* CollisionEngine::LayerOf(uint32_t id) const { return GetLayer(CollisionId::LayerOf(id)); }

void CollisionEngine::SetLayerPartition(uint32_t layerIndex, const Math::Vector2D& origin, int32_t width,
                                        int32_t height, int32_t cellSize) {
    CollisionLayer* layer = GetLayer(layerIndex);
    if (!layer) return;
    // The cell size is held at 50 or more, which also keeps 0 and negative sizes out of the
    // divisions below.
    const int32_t cell = cellSize < 50 ? 50 : cellSize;
    // Rows come from the height and columns from the width, each plus one. For example, width
    // 1000, height 480 and cell size 30 give cell 50, 10 rows and 21 columns.
    layer->SetPartition(origin, width, height, height / cell + 1, width / cell + 1, cell);
}

uint32_t CollisionEngine::AddObject(MainCollisionObject* object, uint8_t layerIndex, const Math::Vector2D& position) {
    CollisionLayer* layer = GetLayer(layerIndex);
    // A layer index past the end gives id 0, meaning no object was added.
    if (!layer) return 0;
    return layer->AddObject(object, position);
}

uint32_t CollisionEngine::CloneObject(uint32_t id, const Math::Vector2D& position, int32_t userId) {
    CollisionLayer* layer = LayerOf(id);
    if (!layer) return 0;
    return layer->CloneObject(CollisionId::IndexOf(id), position, userId);
}

void CollisionEngine::RemoveObject(uint32_t id) {
    CollisionLayer* layer = LayerOf(id);
    int32_t kind, slot;
    // An id whose index cannot be decoded into a kind and a slot removes nothing.
    if (!layer || !CollisionId::Decode(CollisionId::IndexOf(id), kind, slot)) return;
    switch (kind) {
        case kKindDynamicObject: layer->RemoveDynamicObject(slot); break;
        case kKindStaticCircle: layer->RemoveStaticCircle(slot); break;
        case kKindStaticLineSegment: layer->RemoveStaticLineSegment(slot); break;
        case kKindTileMap: layer->RemoveTileMap(slot); break;
        // Any other kind is left in place.
        default: break;
    }
}

void CollisionEngine::ClearStaticShapes(uint8_t layerIndex) {
    if (CollisionLayer* layer = GetLayer(layerIndex)) layer->ClearStaticShapes();
}

MainCollisionObject* CollisionEngine::GetObjectById(uint32_t id) const {
    CollisionLayer* layer = LayerOf(id);
    return layer ? layer->GetObjectByIndex(CollisionId::IndexOf(id)) : nullptr;
}

DynamicObject* CollisionEngine::GetDynamicObject(uint32_t id) const {
    MainCollisionObject* object = GetObjectById(id);
    // The kind is checked first, so the `static_cast` only ever sees a real dynamic object.
    return object && object->kind == kKindDynamicObject ? static_cast<DynamicObject*>(object) : nullptr;
}

TileMap* CollisionEngine::GetTileMap(uint32_t id) const {
    MainCollisionObject* object = GetObjectById(id);
    return object && object->kind == kKindTileMap ? static_cast<TileMap*>(object) : nullptr;
}

CollisionBuffer* CollisionEngine::GetCollisionBuffer(uint32_t id) const {
    DynamicObject* object = GetDynamicObject(id);
    return object ? object->GetCollisionBuffer() : nullptr;
}

bool CollisionEngine::ObjectInCollision(uint32_t id) const {
    const CollisionBuffer* buffer = GetCollisionBuffer(id);
    // False both for an object with no collisions and for an id that names no dynamic object.
    return buffer && buffer->HasCollisions();
}

void CollisionEngine::SetObjectPosition(uint32_t id, const Math::Vector2D& point) {
    // A dynamic object is tried first, then a tile map. Any other kind is ignored.
    if (DynamicObject* object = GetDynamicObject(id))
        object->SetPosition(point);
    else if (TileMap* map = GetTileMap(id))
        map->SetPosition(point);
}

void CollisionEngine::SetObjectOldPosition(uint32_t id, const Math::Vector2D& point) {
    // Only dynamic objects keep an old position, so this does nothing for any other kind.
    if (DynamicObject* object = GetDynamicObject(id)) object->SetOldPosition(point);
}

void CollisionEngine::SetObjectOrientation(uint32_t id, float degrees) {
    if (DynamicObject* object = GetDynamicObject(id)) object->SetOrientation(degrees);
}

void CollisionEngine::SetObjectOldOrientation(uint32_t id, float degrees) {
    if (DynamicObject* object = GetDynamicObject(id)) object->SetOldOrientation(degrees);
}

void CollisionEngine::SetObjectCenter(uint32_t id, const Math::Vector2D& point) {
    if (DynamicObject* object = GetDynamicObject(id))
        object->SetCenter(point);
    else if (TileMap* map = GetTileMap(id))
        map->SetCenter(point);
}

uint32_t CollisionEngine::SetObjectZCollision(uint32_t id, uint8_t z) {
    const uint32_t index = CollisionId::IndexOf(id);
    // Index 0 names no object.
    if (index == 0) return 0;
    // Indices below the static circle range are returned unchanged, without any object being
    // looked up or changed.
    if (index < kStaticCircleBase) return id;
    MainCollisionObject* object = GetObjectById(id);
    if (!object) return 0;
    switch (object->kind) {
        case kKindDynamicObject: static_cast<DynamicObject*>(object)->SetZLevel(z); break;
        case kKindStaticCircle: static_cast<StaticCollisionCircle*>(object)->SetZ(z); break;
        case kKindStaticLineSegment: static_cast<StaticCollisionLineSegment*>(object)->SetZ(z); break;
        case kKindTileMap: static_cast<TileMap*>(object)->SetZCollision(z); break;
        default: return 0;
    }
    // The id is returned only when a known kind took the new z level; unknown kinds gave 0 above.
    return id;
}

void CollisionEngine::SetObjectBoundingRectangle(uint32_t id, const VyxRect& rectangle) {
    // This writes the dynamic object's field directly. The next `Prepare` on a bound frame
    // overwrites it with that frame's rectangle.
    if (DynamicObject* object = GetDynamicObject(id))
        object->frameBoundingRectangle = rectangle;
    else if (TileMap* map = GetTileMap(id))
        map->SetBoundingRectangle(rectangle.top, rectangle.left, rectangle.right, rectangle.bottom);
}

VyxRect CollisionEngine::GetObjectBoundingRectangle(uint32_t id) const {
    if (const DynamicObject* object = GetDynamicObject(id)) return object->frameBoundingRectangle;
    if (const TileMap* map = GetTileMap(id)) return map->GetBoundingRectangle();
    // A default rectangle is returned when the id names neither a dynamic object nor a tile map.
    return VyxRect();
}

VyxRect CollisionEngine::GetCurrentObjectBoundingRectangle(uint32_t id) const {
    if (const DynamicObject* object = GetDynamicObject(id)) return object->GetCurrentBoundingRectangle();
    if (const TileMap* map = GetTileMap(id)) return map->GetCurrentBoundingRectangle();
    return VyxRect();
}

void CollisionEngine::Update(float elapsed) {
    // Layers are updated in index order, each one with the same elapsed time.
    for (CollisionLayer* layer : layers) layer->Update(elapsed);
}

void CollisionEngine::Clear() {
    for (CollisionLayer*& layer : layers) {
        // Each layer is owned by the engine and deleted exactly once here.
        delete layer;
        layer = nullptr;
    }
    layers.clear();
    // Numbering starts over afterward: layers from 0, and static circles and line segments from 1.
    CollisionLayer::SetLayerCounter(0);
    StaticCollisionCircle::SetSerialCounter(1);
    StaticCollisionLineSegment::SetSerialCounter(1);
    TileMap::ResetSerialCounter();
}

void CollisionEngine::Save(Core::File& file) const {
    // The count comes first so that `Load` knows how many layer records follow.
    file.WriteInt32(static_cast<int32_t>(layers.size()));
    for (const CollisionLayer* layer : layers) layer->Save(file);
}

void CollisionEngine::Load(Core::File& file) {
    const int32_t count = file.ReadInt32();
    // A count of 0 is an empty save, not a failure.
    if (file.HasFailed() || count == 0) return;
    // A count is refused when it is negative, above 256, or larger than the remaining bytes could
    // hold at the smallest layer record of 102 bytes. For example, 1000 bytes left allow at most 9
    // layers.
    if (count < 0 || count > kMaxLayers || static_cast<uint64_t>(count) > file.BytesLeft() / kMinLayerRecord) {
        file.SetFailed();
        return;
    }
    // Loaded layers are appended after any layers the engine already holds.
    for (int32_t i = 0; i < count; ++i) {
        // Reserving before `new` means the later push cannot throw while the layer is held only by
        // a local pointer.
        layers.reserve(layers.size() + 1);
        auto* layer = new (CORE_HERE) CollisionLayer(CollisionLayer::ForLoad);
        layer->Load(file);
        if (file.HasFailed()) {
            // A layer that failed to load is deleted. Layers loaded before it stay in the list.
            delete layer;
            return;
        }
        layers.push_back(layer);
    }
}

}  // namespace Collision2D
