/*
 * Implements the controller protocol and the base node: copying, saving and loading, the per-frame
 * update and the world-matrix stamps. Update runs the callback, then the controllers, then stores
 * the parent's world matrix and merges the bounding volume into the parent's. Stamps come from one
 * counter shared by nodes and scene graphs, so a cache can tell a changed matrix or frustum by
 * comparing two numbers.
 */
#include "Engine_Node.h"

#include <atomic>
#include <cstring>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Engine_Group.h"
#include "Internal_RenderQueue.h"
#include "Renderer_IRenderer.h"

namespace Engine {

// ------------------------------------------------------------------ Controller

void Controller::OnNodeChanged(Node*) {}
void Controller::Reserved() {}
void Controller::Update(float) {}

void Controller::SetNode(Node* node) {
    node_ = node;
    OnNodeChanged(node);
}

// ------------------------------------------------------------------------ Node

namespace {

const Math::Matrix4x4& Identity() {
    // Shared by every node without a parent, as the identity that a default-constructed matrix
    // gives.
    static const Math::Matrix4x4 identity;
    return identity;
}

std::atomic<uint64_t> g_stamps{0};

}  // namespace

// The copy names the same parent group, but that group does not list it. The matrix is copied, but
// the world stamp comes fresh from the member initialiser.
Node::Node(const Node& other)
    : Core::Object(other),
      parent_(other.parent_),
      reserved_(other.reserved_),
      mergeIntoParent_(other.mergeIntoParent_),
      showBoundingVolume_(other.showBoundingVolume_),
      visible_(other.visible_),
      hud_(other.hud_),
      updateCallback_(other.updateCallback_),
      world_(other.world_),
      boundingVolume_(other.boundingVolume_),
      name_(other.name_) {
    for (const auto& controller : other.controllers_) {
        if (!controller) continue;
        // Each controller is cloned and attached to the copy, so source and copy share none. Null
        // entries are dropped, so controller indices may differ from the source's.
        Core::Ref<Controller> copy(static_cast<Controller*>(controller->Clone()));
        controllers_.push_back(copy);
        copy->SetNode(this);
    }
}

Node::~Node() {
    // Detaching tells any controller kept alive elsewhere that its node is gone, so it no longer
    // points at this node.
    for (auto& controller : controllers_)
        if (controller) controller->SetNode(nullptr);
    controllers_.clear();
}

Node* Node::Clone() const { return new (CORE_HERE) Node(*this); }

void Node::Save(Core::File& file) {
    // Load reads the fields back in exactly this order. The stamp, update callback, controllers
    // and bounding volume are not written.
    Math::Matrix4x4::Write(file, world_);
    file.WriteObject(parent_);
    file.WriteBool(reserved_);
    file.WriteBool(mergeIntoParent_);
    file.WriteBool(showBoundingVolume_);
    file.WriteBool(visible_);
    file.WriteBool(hud_);
    Core::WriteString(file, name_);
}

void Node::Load(Core::File& file) {
    Math::Matrix4x4 world;
    Math::Matrix4x4::Read(file, world);
    // Going through StoreWorld gives a new stamp when the loaded matrix differs, so caches keyed
    // on the old stamp no longer match.
    StoreWorld(world);
    // A stored object that is not a Group leaves the node without a parent.
    parent_ = dynamic_cast<Group*>(file.ReadObject());
    reserved_ = file.ReadBool();
    mergeIntoParent_ = file.ReadBool();
    showBoundingVolume_ = file.ReadBool();
    visible_ = file.ReadBool();
    hud_ = file.ReadBool();
    Core::ReadString(file, name_);
}

// The counter starts at 0 and the old value plus 1 is returned, so the first stamp is 1 and 0 is
// never issued. Relaxed ordering suffices because only uniqueness matters.
uint64_t Node::NewStamp() { return g_stamps.fetch_add(1, std::memory_order_relaxed) + 1; }

void Node::StoreWorld(const Math::Matrix4x4& world) {
    // Compared byte by byte: an equal value keeps the stamp, so caches survive frames where
    // nothing moved. Note that 0.0 and -0.0 differ here and produce a new stamp.
    if (std::memcmp(world_.m, world.m, sizeof world.m) == 0) return;
    world_ = world;
    worldStamp_ = NewStamp();
}

void Node::SetSceneGraph(SceneGraph*) {}

Core::Ref<Node> Node::FindByName(const std::string& name) {
    return name_ == name ? Core::Ref<Node>(this) : Core::Ref<Node>();
}

void Node::NotifyChildren() {}

void Node::CallUpdateCallback(float dt) {
    if (updateCallback_) updateCallback_(Core::Ref<Node>(this), dt);
}

// Reads the matrix the parent's own update stored. ParentWorldMatrix asks the parent to compute
// its matrix instead.
const Math::Matrix4x4& Node::ParentWorld() const { return parent_ ? parent_->GetStoredWorldMatrix() : Identity(); }

Math::Matrix4x4 Node::ParentWorldMatrix() const { return parent_ ? parent_->GetWorldMatrix() : Identity(); }

void Node::MergeIntoParent() {
    // Needs both the flag and a parent; a root merges nowhere.
    if (mergeIntoParent_ && parent_) parent_->GetBoundingVolume().Merge(boundingVolume_);
}

void Node::Update(float dt) {
    CallUpdateCallback(dt);
    UpdateControllers(dt);
    // A plain node has no local transform: its world matrix is the parent's stored one, taken
    // after the callback and controllers have run.
    StoreWorld(ParentWorld());
    MergeIntoParent();
}

void Node::SubmitBoundingVolume(const Core::Ref<Renderer::Effect>& effect, RenderQueue* queue) {
    // The debug mesh is refreshed even when nothing can be queued.
    boundingVolume_.RefreshDebugMesh();
    if (!queue || !effect) return;
    RenderItem item;
    item.effect = effect;
    item.mesh = boundingVolume_.GetDebugMesh();
    item.subMeshIndex = 0;
    item.primitiveKind = Renderer::PrimitiveTriangles;
    queue->Add(item);
}

void Node::Submit(const Orvane::ViewFrustum&) {}

void Node::Draw() {
    if (showBoundingVolume_) boundingVolume_.RefreshDebugMesh();
}

void Node::DrawTree() {}
void Node::OnAttached() {}
void Node::OnDetached() {}

void Node::SetVisible(bool visible) { visible_ = visible; }

void Node::SetShowBoundingVolume(bool show) { showBoundingVolume_ = show; }

void Node::UpdateControllers(float dt) {
    for (const auto& controller : controllers_)
        if (controller) controller->Update(dt);
}

void Node::ChangeVisibility(bool visible, bool recursive) {
    // The non-recursive case sets the flag directly, bypassing SetVisible overrides that pass the
    // change to children.
    if (recursive)
        SetVisible(visible);
    else
        visible_ = visible;
}

void Node::ChangeShowBoundingVolume(bool show, bool recursive) {
    if (recursive)
        SetShowBoundingVolume(show);
    else
        showBoundingVolume_ = show;
}

void Node::AddController(Core::Ref<Controller> controller) {
    // A null controller is ignored, so this never adds a null entry.
    if (!controller) return;
    controllers_.push_back(controller);
    controller->SetNode(this);
}

Core::Ref<Controller> Node::GetController(int32_t index) const {
    // An out-of-range index gives an empty reference.
    if (index < 0 || static_cast<std::size_t>(index) >= controllers_.size()) return Core::Ref<Controller>();
    return controllers_[static_cast<std::size_t>(index)];
}

// Registers a factory under the same name that GetClassName returns.
CORE_REGISTER_CLASS("Engine::Node", []() { return new (CORE_HERE) Node(); })

}  // namespace Engine
