#pragma once
// Scene-graph nodes: the base of everything drawn in the game world. A node
// has a world matrix, a parent group (not counted), a bounding volume, flags
// (visible, HUD overlay, show bounding volume, merge into parent), a name
// and controllers. Groups (Engine_Group.h) hold children.
#include <cstdint>
#include <string>

#include "Core_Object.h"
#include "Engine_BoundingVolume.h"
#include "Math_Matrix4x4.h"
#include "Orvane_ViewFrustum.h"

namespace Renderer {
class Effect;
}

namespace Engine {

class Group;
class Node;
class RenderQueue;
class SceneGraph;

// Something a node drives each update. The engine defines no concrete
// controller; the node keeps its side of the protocol (update, attach on
// copy, detach on destruction).
class Controller : public Core::Object {
public:
    Controller() = default;
    Controller(const Controller& other) : Core::Object(other) {}

    // Called with the node the controller is attached to, null on detach.
    virtual void OnNodeChanged(Node* node);
    virtual void Reserved();
    virtual void Update(float dt);

    void SetNode(Node* node);
    Node* GetNode() const { return node_; }

private:
    Node* node_ = nullptr;
};

// Called first by a node's update; null does nothing.
using UpdateCallback = void (*)(Core::Ref<Node> node, float dt);

class Node : public Core::Object {
public:
    Node() = default;
    Node(const Node& other);
    ~Node() override;

    Node* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::Node"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Node)); }

    virtual int32_t GetNodeType() const { return 0; }
    virtual bool IsLeaf() const { return true; }
    virtual void SetSceneGraph(SceneGraph* sceneGraph);
    virtual Math::Matrix4x4 GetWorldMatrix() const { return GetStoredWorldMatrix(); }
    // This node when its name equals (exact), else empty.
    virtual Core::Ref<Node> FindByName(const std::string& name);
    virtual void NotifyChildren();
    // Callback, controllers, world matrix := the parent's, merge into the parent.
    virtual void Update(float dt);
    virtual void Submit(const Orvane::ViewFrustum& view);
    // Refreshes the debug cube when the bounding volume is shown.
    virtual void Draw();
    virtual void DrawTree();
    virtual void OnAttached();
    virtual void OnDetached();
    virtual void SetVisible(bool visible);
    virtual void SetShowBoundingVolume(bool show);
    virtual void UpdateControllers(float dt);

    const std::string& GetName() const { return name_; }
    void SetName(const std::string& name) { name_ = name; }
    // Recursive goes through SetVisible (groups pass it down).
    void ChangeVisibility(bool visible, bool recursive);
    bool GetVisible() const { return visible_; }
    void ChangeShowBoundingVolume(bool show, bool recursive);
    bool GetShowBoundingVolume() const { return showBoundingVolume_; }

    bool IsHUD() const { return hud_; }
    void SetHUD(bool hud) { hud_ = hud; }
    bool GetMergeIntoParent() const { return mergeIntoParent_; }
    void SetMergeIntoParent(bool merge) { mergeIntoParent_ = merge; }
    bool GetReservedFlag() const { return reserved_; }

    Group* GetParent() const { return parent_; }
    void SetParent(Group* parent) { parent_ = parent; }
    // The matrix the last update stored (GetWorldMatrix may compute afresh).
    const Math::Matrix4x4& GetStoredWorldMatrix() const { return world_; }
    // Names the stored matrix's value: a new stamp whenever the value
    // changes, so that what is made from the matrix can be kept while the
    // stamp stays (a cache compares stamps, not matrices).
    uint64_t GetWorldStamp() const { return worldStamp_; }
    // A stamp never handed out before (never 0).
    static uint64_t NewStamp();

    BoundingVolume& GetBoundingVolume() { return boundingVolume_; }
    const BoundingVolume& GetBoundingVolume() const { return boundingVolume_; }

    void SetUpdateCallback(UpdateCallback callback) { updateCallback_ = callback; }
    // Appends the controller and attaches it to this node.
    void AddController(Core::Ref<Controller> controller);
    int32_t GetControllerCount() const { return static_cast<int32_t>(controllers_.size()); }
    Core::Ref<Controller> GetController(int32_t index) const;

protected:
    // Stores the world matrix, with a new stamp when its value changes.
    void StoreWorld(const Math::Matrix4x4& world);
    void CallUpdateCallback(float dt);
    // The parent's stored world matrix (identity without a parent).
    const Math::Matrix4x4& ParentWorld() const;
    // The parent's GetWorldMatrix (identity without a parent).
    Math::Matrix4x4 ParentWorldMatrix() const;
    void MergeIntoParent();
    // Refreshes the debug cube and queues it with the effect (its vertices
    // are world corners already, so the item keeps the identity matrix).
    void SubmitBoundingVolume(const Core::Ref<Renderer::Effect>& effect, RenderQueue* queue);

    // What the per-frame walks read comes first, together (the bounding
    // volume's corners at its start).
    Group* parent_ = nullptr;
    bool reserved_ = true;
    bool mergeIntoParent_ = true;
    bool showBoundingVolume_ = false;
    bool visible_ = true;
    bool hud_ = false;
    UpdateCallback updateCallback_ = nullptr;
    Core::Vector<Core::Ref<Controller>> controllers_;

private:
    uint64_t worldStamp_ = NewStamp();
    Math::Matrix4x4 world_;

protected:
    BoundingVolume boundingVolume_;
    std::string name_;
};

}  // namespace Engine
