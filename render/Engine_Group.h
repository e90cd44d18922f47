#pragma once
// A node with children, in insertion order. The group holds a count on each
// child; children point back through their raw parent pointer, which the
// group clears when it dies.
#include <cstdint>

#include "Engine_Node.h"

namespace Engine {

class Group : public Node {
public:
    Group() = default;
    // Children cloned (deep), each pointing to the new group.
    Group(const Group& other);
    ~Group() override;

    Group* Clone() const override;
    void Save(Core::File& file) override;
    void Load(Core::File& file) override;
    const char* GetClassName() const override { return "Engine::Group"; }
    int32_t GetSize() const override { return static_cast<int32_t>(sizeof(Group)); }

    int32_t GetNodeType() const override { return 3; }
    bool IsLeaf() const override { return false; }
    void SetSceneGraph(SceneGraph* sceneGraph) override;
    // Depth first: this group, then each child's subtree in order.
    Core::Ref<Node> FindByName(const std::string& name) override;
    void NotifyChildren() override;
    void Update(float dt) override;
    void Submit(const Orvane::ViewFrustum& view) override;
    void Draw() override;
    void DrawTree() override;
    void SetVisible(bool visible) override;
    void SetShowBoundingVolume(bool show) override;

    // Sets the child's parent, appends it, calls its OnAttached; null is ignored.
    void AddChild(Core::Ref<Node> child);
    // Erases the first child that is this object; its parent pointer stays.
    void RemoveChild(Core::Ref<Node> child);
    // OnDetached on every child, then all are erased.
    void RemoveAllChildren();
    void UpdateChildren(float dt);

    int32_t GetChildCount() const { return static_cast<int32_t>(children_.size()); }
    Core::Ref<Node> GetChild(int32_t index) const;
    // True when `node` is this group or lies in its subtree.
    bool Reaches(const Node* node) const;

protected:
    // Calls every child's DrawTree.
    void DrawChildren();

    Core::Vector<Core::Ref<Node>> children_;
};

}  // namespace Engine
