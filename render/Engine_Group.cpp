/*
 * A node that holds counted references to child nodes in insertion order and forwards visibility,
 * scene graph, lookup and drawing to them. Copies clone every child. Save writes the count, then
 * each child as an object, and Load rebuilds the list while rejecting any child that would close a
 * loop. Update's order matters: the group moves its own world box first, then each child updates
 * and merges its box into it, and only then does the group merge its result into its own parent.
 */
#include "Engine_Group.h"

#include "Core_ClassRegistry.h"
#include "Core_File.h"

namespace Engine {

Group::Group(const Group& other) : Node(other) {
    children_.reserve(other.children_.size());
    for (const auto& child : other.children_) {
        if (!child) continue;
        // The copies are given this group as parent, but their OnAttached is not called.
        Core::Ref<Node> copy(static_cast<Node*>(child->Clone()));
        copy->SetParent(this);
        children_.push_back(copy);
    }
}

// Children that outlive the group (held elsewhere) must not point back at
// freed memory: those that still name it as their parent become roots.
Group::~Group() {
    // AddChild, Load and the copy constructor each skip null, so child is dereferenced without a
    // check.
    for (const auto& child : children_) {
        if (child->GetParent() == this) child->SetParent(nullptr);
    }
    children_.clear();
}

Group* Group::Clone() const { return new (CORE_HERE) Group(*this); }

void Group::Save(Core::File& file) {
    Node::Save(file);
    file.WriteInt32(static_cast<int32_t>(children_.size()));
    // Each child is written whole through WriteObject, after the count that Load reads back.
    for (const auto& child : children_) file.WriteObject(child.Get());
}

void Group::Load(Core::File& file) {
    Node::Load(file);
    int32_t count = 0;
    // Every child reference takes at least its presence byte.
    if (!file.ReadCount(count, 1)) return;
    // Reading stops at the first stream failure; the children read before it stay.
    for (int32_t i = 0; i < count && !file.HasFailed(); ++i) {
        Node* child = dynamic_cast<Node*>(file.ReadObject());
        // A null or non-Node object is skipped without a retry, so the group can end up with fewer
        // children than the count.
        if (child == nullptr) continue;
        // A damaged stream may name this group or one of its ancestors as a
        // child; such a loop would make every walk of the tree endless.
        auto* childGroup = dynamic_cast<Group*>(child);
        if (child == this || (childGroup && childGroup->Reaches(this))) continue;
        // Loaded children are appended without SetParent or OnAttached.
        children_.push_back(Core::Ref<Node>(child));
    }
}

// Recurses one level per nested group, so its depth is the depth of the tree.
bool Group::Reaches(const Node* node) const {
    if (node == this) return true;
    for (const auto& child : children_) {
        if (child.Get() == node) return true;
        const auto* group = dynamic_cast<const Group*>(child.Get());
        if (group && group->Reaches(node)) return true;
    }
    return false;
}

void Group::SetSceneGraph(SceneGraph* sceneGraph) {
    for (const auto& child : children_) child->SetSceneGraph(sceneGraph);
}

Core::Ref<Node> Group::FindByName(const std::string& name) {
    // Preorder: the group's own name is tested before any child's.
    if (name_ == name) return Core::Ref<Node>(this);
    for (const auto& child : children_) {
        Core::Ref<Node> found = child->FindByName(name);
        if (found) return found;
    }
    return Core::Ref<Node>();
}

void Group::NotifyChildren() {
    for (const auto& child : children_) child->NotifyChildren();
}

void Group::Update(float dt) {
    CallUpdateCallback(dt);
    UpdateControllers(dt);
    StoreWorld(ParentWorld());
    boundingVolume_.Transform(GetStoredWorldMatrix(), GetWorldStamp());
    UpdateChildren(dt);
    // Runs after UpdateChildren, so the parent receives a box that already holds every child's.
    MergeIntoParent();
}

// The frustum is ignored; the whole subtree is drawn.
void Group::Submit(const Orvane::ViewFrustum&) { DrawTree(); }

void Group::Draw() {}

void Group::DrawTree() {
    Draw();
    DrawChildren();
}

void Group::DrawChildren() {
    for (const auto& child : children_) child->DrawTree();
}

void Group::SetVisible(bool visible) {
    visible_ = visible;
    for (const auto& child : children_) child->SetVisible(visible);
}

void Group::SetShowBoundingVolume(bool show) {
    showBoundingVolume_ = show;
    for (const auto& child : children_) child->SetShowBoundingVolume(show);
}

void Group::AddChild(Core::Ref<Node> child) {
    if (!child) return;
    child->SetParent(this);
    children_.push_back(child);
    // The parent is set first, so OnAttached can already see it.
    child->OnAttached();
}

void Group::RemoveChild(Core::Ref<Node> child) {
    for (auto it = children_.begin(); it != children_.end(); ++it) {
        if (it->Get() == child.Get()) {
            // Unlike RemoveAllChildren, no OnDetached is called.
            children_.erase(it);
            return;
        }
    }
}

void Group::RemoveAllChildren() {
    // Parent pointers are left as they are; only the references are dropped.
    for (const auto& child : children_) child->OnDetached();
    children_.clear();
}

void Group::UpdateChildren(float dt) {
    for (const auto& child : children_) child->Update(dt);
}

Core::Ref<Node> Group::GetChild(int32_t index) const {
    // A negative or too-large index gives a null reference.
    if (index < 0 || static_cast<std::size_t>(index) >= children_.size()) return Core::Ref<Node>();
    return children_[static_cast<std::size_t>(index)];
}

// Registers the factory under the same name that GetClassName returns.
CORE_REGISTER_CLASS("Engine::Group", []() { return new (CORE_HERE) Group(); })

}  // namespace Engine
