#pragma once
// The collision world of the game: an ordered list of collision layers. A
// layer's position in the list is its index, kept in bits 24-31 of the ids
// it hands out. Every operation on one object takes its collision id and is
// passed to the layer that holds it; an id that names nothing (an unknown
// layer, an index below 535, slot 0, an empty slot or the wrong kind) makes
// an operation do nothing and a query give none, false or 0.
#include <cstdint>

#include "Collision_CollisionBuffer.h"
#include "Collision_Layer.h"
#include "Collision_MainCollisionObject.h"
#include "Collision_Utilities.h"
#include "Core_Memory.h"
#include "Core_Object.h"
#include "Core_ObjectHandle.h"
#include "Math_Vector2D.h"

namespace Core {
class File;
}

namespace Collision2D {

class CollisionEngine : public Core::Base {
public:
    CollisionEngine() = default;
    CollisionEngine(const CollisionEngine&) = delete;
    CollisionEngine& operator=(const CollisionEngine&) = delete;
    ~CollisionEngine() override;

    // By handle: a script value of a freed engine is a script error.
    void PushToScript(lua_State* state) override;  // "CollisionEngine"

    // Appends a layer with the default partition; returns its index.
    int32_t AddLayer();
    int32_t GetLayerCount() const { return static_cast<int32_t>(layers.size()); }
    // Null for an index beyond the list.
    CollisionLayer* GetLayer(uint32_t layerIndex) const;
    // Cells of max(cellSize, 50); rows = height / cell + 1, columns =
    // width / cell + 1. Ignored for an unknown layer.
    void SetLayerPartition(uint32_t layerIndex, const Math::Vector2D& origin, int32_t width, int32_t height,
                           int32_t cellSize);

    // The layer takes the object and returns its id. Returns 0 and takes
    // nothing for an unknown layer; see CollisionLayer::AddObject.
    uint32_t AddObject(MainCollisionObject* object, uint8_t layerIndex, const Math::Vector2D& position);
    uint32_t CloneObject(uint32_t id, const Math::Vector2D& position, int32_t userId);
    void RemoveObject(uint32_t id);
    void ClearStaticShapes(uint8_t layerIndex);

    CollisionBuffer* GetCollisionBuffer(uint32_t id) const;
    // True when the dynamic object's buffer holds any result.
    bool ObjectInCollision(uint32_t id) const;
    MainCollisionObject* GetObjectById(uint32_t id) const;
    DynamicObject* GetDynamicObject(uint32_t id) const;
    TileMap* GetTileMap(uint32_t id) const;

    void SetObjectPosition(uint32_t id, const Math::Vector2D& point);
    void SetObjectOldPosition(uint32_t id, const Math::Vector2D& point);
    void SetObjectOrientation(uint32_t id, float degrees);
    void SetObjectOldOrientation(uint32_t id, float degrees);
    void SetObjectCenter(uint32_t id, const Math::Vector2D& point);
    // Sets the z level of a stored object (the id keeps the z it was made
    // with). Returns the id when it names a stored object, the id itself for
    // an index from 1 to 534, and 0 otherwise.
    uint32_t SetObjectZCollision(uint32_t id, uint8_t z);
    void SetObjectBoundingRectangle(uint32_t id, const VyxRect& rectangle);
    // Zero rectangles for ids that name neither a dynamic object nor a map.
    VyxRect GetObjectBoundingRectangle(uint32_t id) const;
    VyxRect GetCurrentObjectBoundingRectangle(uint32_t id) const;

    // One step of every layer, in list order.
    void Update(float elapsed);
    // Deletes every layer and resets the layer counter and the serial
    // counters of static shapes and tile maps to their start values.
    void Clear();

    // int32 layer count, then each layer's record.
    void Save(Core::File& file) const;
    // Appends the saved layers. A layer whose record is damaged fails the
    // file and is dropped with the rest.
    void Load(Core::File& file);

private:
    // The layer named by an id's layer field, or null.
    CollisionLayer* LayerOf(uint32_t id) const;

    Core::Vector<CollisionLayer*> layers;  // owned
    Core::LazyHandle handle_;              // last: freed before the other members go
};

}  // namespace Collision2D
