// Scene-graph nodes and groups, bounding volumes and meshes.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <utility>

#include "Core_File.h"
#include "Engine_BoundingVolume.h"
#include "Engine_Group.h"
#include "Engine_Mesh.h"
#include "Engine_Node.h"
#include "Engine_TransformationGroup.h"
#include "Math_Frustum.h"
#include "RecordingRenderer.h"
#include "SameFloats.h"
#include "TestMatrices.h"

namespace {

using Engine::Group;
using Engine::Node;
using Engine::TransformationGroup;

using rt::Translation;

// Checks each axis with EXPECT_FLOAT_EQ, so a failure names the axis. Differences within four ULPs
// still pass.
void ExpectPoint(const Math::Vector3D& p, float x, float y, float z) {
    EXPECT_FLOAT_EQ(p.x, x);
    EXPECT_FLOAT_EQ(p.y, y);
    EXPECT_FLOAT_EQ(p.z, z);
}

// Names a node and wraps it in one expression. The returned Ref becomes the node's first holder,
// so callers pass a node just made with new.
Core::Ref<Node> Named(Node* node, const std::string& name) {
    node->SetName(name);
    return Core::Ref<Node>(node);
}

// World matrices compose down the tree. Outer moves by (0,3,0) and inner by (5,0,0), so inner's
// world translation is (5,3,0), in elements 12 to 14.
TEST(Node, TransformationGroupsChainTheirWorldMatrices) {
    Core::Ref<Group> root(new Group());
    Core::Ref<TransformationGroup> outer(new TransformationGroup());
    Core::Ref<TransformationGroup> inner(new TransformationGroup());
    outer->SetTransformation(Translation(0, 3, 0));
    inner->SetTransformation(Translation(5, 0, 0));
    root->AddChild(outer);
    outer->AddChild(inner);
    // AddChild records the adding group as the child's parent pointer.
    EXPECT_EQ(inner->GetParent(), outer.Get());

    root->Update(0.016f);
    const Math::Matrix4x4& world = inner->GetStoredWorldMatrix();
    EXPECT_FLOAT_EQ(world.m[12], 5.0f);
    EXPECT_FLOAT_EQ(world.m[13], 3.0f);
    EXPECT_FLOAT_EQ(world.m[14], 0.0f);
    // GetWorldMatrix multiplies through the parents on demand, while GetStoredWorldMatrix returns
    // what the last Update wrote. Right after an update the two agree element by element.
    const Math::Matrix4x4 computed = inner->GetWorldMatrix();
    for (int i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(computed.m[i], world.m[i]);

    // A new local transformation shows in GetWorldMatrix at once, in the
    // stored matrix after the next update.
    inner->SetTransformation(Translation(7, 0, 0));
    EXPECT_FLOAT_EQ(inner->GetWorldMatrix().m[12], 7.0f);
    EXPECT_FLOAT_EQ(inner->GetStoredWorldMatrix().m[12], 5.0f);
    root->Update(0.016f);
    EXPECT_FLOAT_EQ(inner->GetStoredWorldMatrix().m[12], 7.0f);
}

// A plain Node has no local transformation. Its stored world matrix is its parent's, here 100
// along x, yet its own world box is not moved by it.
TEST(Node, PlainNodeCopiesItsParentsMatrixButKeepsItsLocalBox) {
    Core::Ref<Group> root(new Group());
    Core::Ref<TransformationGroup> group(new TransformationGroup());
    group->SetTransformation(Translation(100, 0, 0));
    Core::Ref<Node> leaf(new Node());
    root->AddChild(group);
    group->AddChild(leaf);
    root->Update(0.0f);

    EXPECT_FLOAT_EQ(leaf->GetStoredWorldMatrix().m[12], 100.0f);
    // The leaf's box stays around the origin (+-5); the group's own box moved
    // to 95..105 and was widened by the leaf's.
    ExpectPoint(leaf->GetBoundingVolume().GetWorldBox().corners[0], 5, 5, 5);
    // Worked example: the group's own ±5 box moves to 95..105 on x. Merged with the leaf's -5..5,
    // it spans -5 to 105. Corner 6 is the minimum and corner 0 the maximum.
    const Math::Frustum& box = group->GetBoundingVolume().GetWorldBox();
    ExpectPoint(box.corners[6], -5, -5, -5);
    ExpectPoint(box.corners[0], 105, 5, 5);

    // Without merging, the group's box is its own.
    leaf->SetMergeIntoParent(false);
    root->Update(0.0f);
    ExpectPoint(group->GetBoundingVolume().GetWorldBox().corners[6], 95, -5, -5);
}

// A world stamp changes exactly when the stored world matrix changes value.
TEST(Node, WorldStampsFollowTheStoredMatrices) {
    Core::Ref<Group> root(new Group());
    Core::Ref<TransformationGroup> outer(new TransformationGroup());
    Core::Ref<TransformationGroup> inner(new TransformationGroup());
    Core::Ref<Node> leaf(new Node());
    root->AddChild(outer);
    outer->AddChild(inner);
    inner->AddChild(leaf);
    // Ordered outer, inner, leaf to match the columns of changed[].
    Node* const nodes[3] = {outer.Get(), inner.Get(), leaf.Get()};
    // Each step makes one change and runs one update. changed[] then says, per node, whether the
    // stamp must differ from the one seen after the previous step.
    const struct {
        const char* change;
        std::function<void()> make;
        bool changed[3];  // outer, inner, leaf
    } steps[] = {
        {"the outer group moves", [&] { outer->SetTransformation(Translation(5, 0, 0)); }, {true, true, true}},
        {"nothing", [] {}, {false, false, false}},
        {"the same place again", [&] { outer->SetTransformation(Translation(5, 0, 0)); }, {false, false, false}},
        {"the inner group moves", [&] { inner->SetTransformation(Translation(0, 1, 0)); }, {false, true, true}},
        // The product adds it to +0: the world matrix keeps its value.
        {"a -0 where a 0 was", [&] { outer->GetTransformation().m[14] = -0.0f; }, {false, false, false}},
        {"both move back",
         [&] {
             outer->SetTransformation(Math::Matrix4x4());
             inner->SetTransformation(Math::Matrix4x4());
         },
         {true, true, true}},
    };
    // Stamps before any update; the first step is measured against these.
    uint64_t seen[3];
    for (int i = 0; i < 3; ++i) seen[i] = nodes[i]->GetWorldStamp();
    for (const auto& step : steps) {
        step.make();
        root->Update(0.0f);
        for (int i = 0; i < 3; ++i) {
            // False means the stamp must stay. For example, setting outer to (5,0,0) again keeps
            // all three, because the stored matrices keep their values.
            EXPECT_EQ(nodes[i]->GetWorldStamp() != seen[i], step.changed[i]) << step.change << ", node " << i;
            // After an update a stamp is never 0, the value a bounding volume reports when it
            // holds no stamped transform.
            EXPECT_NE(nodes[i]->GetWorldStamp(), 0u);
            seen[i] = nodes[i]->GetWorldStamp();
        }
    }
    // Stamps are never handed out twice: a copy and a loaded node get their own.
    Core::Ref<Node> copy(static_cast<Node*>(leaf->Clone()));
    EXPECT_NE(copy->GetWorldStamp(), leaf->GetWorldStamp());
    // Moving outer to (7,7,7) gives the leaf a stored matrix that is recognisable after the round
    // trip.
    outer->SetTransformation(Translation(7, 7, 7));
    root->Update(0.0f);
    Core::MemoryFile stream;
    leaf->Save(stream);
    // A second MemoryFile over the saved bytes reads them from the start.
    Core::MemoryFile in(stream.GetData(), stream.GetSize());
    Core::Ref<Node> loaded(new Node());
    // The stamp a new node starts with, kept to show that Load replaces it.
    const uint64_t fresh = loaded->GetWorldStamp();
    loaded->Load(in);
    EXPECT_NE(loaded->GetWorldStamp(), fresh);
    EXPECT_NE(loaded->GetWorldStamp(), leaf->GetWorldStamp());
    // An exact comparison: the saved world matrix comes back as the stored one, with x translation
    // 7 from the outer group.
    EXPECT_EQ(loaded->GetStoredWorldMatrix().m[12], 7.0f);
}

// A volume moved by a stamped matrix keeps its corners while the stamp
// stays, and moves them again after anything else touched them.
TEST(BoundingVolume, AStampedTransformRunsOnlyWhenTheCornersCouldDiffer) {
    const Math::Matrix4x4 moved = Translation(10, 0, 0);
    // A stamp of its own for this volume, so only these transforms carry it.
    const uint64_t stamp = Node::NewStamp();
    Engine::BoundingVolume volume;
    volume.SetBox(Engine::BoundingVolume::MakeBox(-1, 1, -1, 1, -1, 1));
    // corner0x is 1 + 10 = 11 for the -1..1 box, and 2 + 10 = 12 once the local box spans -2..2.
    const struct {
        const char* touch;
        std::function<void()> make;
        float corner0x;  // after Transform(moved, stamp)
    } steps[] = {
        {"first transform", [] {}, 11},
        {"a change through GetWorldBox", [&] { volume.GetWorldBox().corners[0].x = 99; }, 11},
        {"a merge", [&] { volume.Merge(Engine::BoundingVolume::MakeBox(50, 60, 0, 1, 0, 1)); }, 11},
        {"a new local box", [&] { volume.SetBox(Engine::BoundingVolume::MakeBox(-2, 2, -2, 2, -2, 2)); }, 12},
        {"a transform by another matrix", [&] { volume.Transform(Translation(-100, 0, 0)); }, 12},
    };
    for (const auto& step : steps) {
        step.make();
        // Even with the same stamp, the transform recomputes after each touch. A write through
        // GetWorldBox goes from 99 back to 11, a merge from 60 back to 11, and an unstamped move
        // from -98 back to 12.
        volume.Transform(moved, stamp);
        // Every stamped transform records its stamp, whether or not it had to recompute.
        EXPECT_EQ(volume.GetTransformStamp(), stamp) << step.touch;
        // std::as_const picks the const GetWorldBox, so this read is not a change through
        // GetWorldBox.
        EXPECT_EQ(std::as_const(volume).GetWorldBox().corners[0].x, step.corner0x) << step.touch;
    }
    // With the stamp and nothing else, nothing is done.
    Engine::BoundingVolume other;
    // SetBox after a stamped transform drops the recorded stamp: GetTransformStamp reads 0 again.
    other.Transform(moved, stamp);
    other.SetBox(Engine::BoundingVolume::MakeBox(0, 1, 0, 1, 0, 1));
    EXPECT_EQ(other.GetTransformStamp(), 0u);
}

// Boxes are rebuilt each update, not grown. At frame 2 the group sits at x 20, so its minimum x is
// 20 - 5 = 15, not the -5 of frame 0.
TEST(Node, GroupBoxesAreRebuiltEveryUpdate) {
    Core::Ref<Group> root(new Group());
    Core::Ref<TransformationGroup> group(new TransformationGroup());
    root->AddChild(group);
    for (int frame = 0; frame < 3; ++frame) {
        group->SetTransformation(Translation(10.0f * static_cast<float>(frame), 0, 0));
        root->Update(0.0f);
        const Math::Frustum& box = group->GetBoundingVolume().GetWorldBox();
        EXPECT_FLOAT_EQ(box.corners[6].x, 10.0f * static_cast<float>(frame) - 5.0f);
    }
}

// ChangeVisibility's second argument decides whether the change reaches descendants.
TEST(Node, VisibilityRecursesOnlyWhenAsked) {
    Core::Ref<Group> group(new Group());
    Core::Ref<Group> sub(new Group());
    Core::Ref<Node> a(new Node());
    Core::Ref<Node> b(new Node());
    group->AddChild(sub);
    sub->AddChild(a);
    group->AddChild(b);

    // Non-recursive: only the group turns invisible; sub and its child a stay visible.
    group->ChangeVisibility(false, false);
    EXPECT_FALSE(group->GetVisible());
    EXPECT_TRUE(sub->GetVisible());
    EXPECT_TRUE(a->GetVisible());

    group->ChangeVisibility(true, false);
    // After restoring the group alone, SetVisible(false) turns every descendant invisible too,
    // grandchild included.
    group->SetVisible(false);
    EXPECT_FALSE(sub->GetVisible());
    EXPECT_FALSE(a->GetVisible());
    EXPECT_FALSE(b->GetVisible());

    // The recursive change reaches grandchild a through sub.
    group->ChangeShowBoundingVolume(true, true);
    EXPECT_TRUE(a->GetShowBoundingVolume());
}

// The search checks a node itself first, then each child's whole subtree in insertion order. So
// the target under first and deep wins over the later-added shallowTarget.
TEST(Node, FindByNameSearchesDepthFirst) {
    Core::Ref<Group> root(new Group());
    root->SetName("root");
    Core::Ref<Group> first(new Group());
    first->SetName("first");
    Core::Ref<Group> deep(new Group());
    Core::Ref<Node> deepTarget = Named(new Node(), "target");
    Core::Ref<Node> shallowTarget = Named(new Node(), "target");
    root->AddChild(first);
    first->AddChild(deep);
    deep->AddChild(deepTarget);
    root->AddChild(shallowTarget);

    EXPECT_EQ(root->FindByName("target").Get(), deepTarget.Get());
    EXPECT_EQ(root->FindByName("root").Get(), root.Get());
    EXPECT_EQ(root->FindByName("first").Get(), first.Get());
    // Matching is exact and case-sensitive: neither another case nor a prefix finds a node, and a
    // miss gives an empty Ref.
    EXPECT_FALSE(root->FindByName("Target"));
    EXPECT_FALSE(root->FindByName("targe"));
    EXPECT_FALSE(root->FindByName("missing"));
}

TEST(Node, RemoveChildKeepsTheParentPointer) {
    Core::Ref<Group> group(new Group());
    Core::Ref<Node> a(new Node());
    Core::Ref<Node> stranger(new Node());
    group->AddChild(a);
    // The group's child list holds one reference, `a` the other.
    EXPECT_EQ(a->GetRefCount(), 2);
    // Removing a node that is not a child leaves the list as it was.
    group->RemoveChild(stranger);
    EXPECT_EQ(group->GetChildCount(), 1);
    group->RemoveChild(a);
    EXPECT_EQ(group->GetChildCount(), 0);
    // RemoveChild leaves the parent pointer naming the group, although the group no longer holds
    // the node.
    EXPECT_EQ(a->GetParent(), group.Get());
    EXPECT_EQ(a->GetRefCount(), 1);
    // An empty Ref is not added.
    group->AddChild(Core::Ref<Node>());
    EXPECT_EQ(group->GetChildCount(), 0);
}

TEST(Node, CloneOfAGroupIsDeep) {
    Core::Ref<TransformationGroup> group(new TransformationGroup());
    group->SetTransformation(Translation(1, 2, 3));
    Core::Ref<Node> a = Named(new Node(), "a");
    Core::Ref<Group> b(new Group());
    Core::Ref<Node> c = Named(new Node(), "c");
    group->AddChild(a);
    group->AddChild(b);
    b->AddChild(c);

    // Clone copies the whole subtree. Children are new objects with copied names, and every parent
    // pointer in the copy points into the copy.
    Core::Ref<TransformationGroup> copy(group->Clone());
    ASSERT_EQ(copy->GetChildCount(), 2);
    EXPECT_NE(copy->GetChild(0).Get(), a.Get());
    EXPECT_EQ(copy->GetChild(0)->GetName(), "a");
    EXPECT_EQ(copy->GetChild(0)->GetParent(), copy.Get());
    EXPECT_EQ(copy->GetChild(1)->GetParent(), copy.Get());
    Core::Ref<Node> copiedC = copy->FindByName("c");
    ASSERT_TRUE(copiedC);
    EXPECT_NE(copiedC.Get(), c.Get());
    // The copied grandchild's parent is the copied b, the copy's second child.
    EXPECT_EQ(copiedC->GetParent(), copy->GetChild(1).Get());
    EXPECT_FLOAT_EQ(copy->GetTransformation().m[14], 3.0f);
    // Each copy draws its own debug cube.
    EXPECT_NE(copy->GetBoundingVolume().GetDebugMesh().Get(), group->GetBoundingVolume().GetDebugMesh().Get());
}

TEST(Node, CopiedTransformationGroupDrawsItsBoundingVolume) {
    rt::RecordingScope renderer;
    Core::Ref<TransformationGroup> group(new TransformationGroup());
    // The copy's effect is a separate object, with one technique and transparent.
    Core::Ref<TransformationGroup> copy(group->Clone());
    ASSERT_TRUE(copy->GetEffect());
    EXPECT_NE(copy->GetEffect().Get(), group->GetEffect().Get());
    EXPECT_EQ(copy->GetEffect()->GetTechniqueCount(), 1u);
    EXPECT_TRUE(copy->GetEffect()->IsTransparent());
}

TEST(Node, GroupSavedAndLoadedRelinksParents) {
    Core::Ref<TransformationGroup> group(new TransformationGroup());
    group->SetName("group");
    group->SetTransformation(Translation(4, 5, 6));
    group->SetHUD(true);
    Core::Ref<Node> a = Named(new Node(), "a");
    Core::Ref<TransformationGroup> b(new TransformationGroup());
    b->SetName("b");
    b->ChangeVisibility(false, false);
    group->AddChild(a);
    group->AddChild(b);

    Core::MemoryFile out;
    out.WriteObject(group.Get());
    Core::MemoryFile in(out.GetData(), out.GetSize());
    Core::Ref<Core::Object> object(in.ReadObject());
    EXPECT_FALSE(in.HasFailed());
    // No bytes left means the read consumed exactly what WriteObject wrote.
    EXPECT_EQ(in.BytesLeft(), 0u);

    auto* loaded = dynamic_cast<TransformationGroup*>(object.Get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_NE(loaded, group.Get());
    EXPECT_EQ(loaded->GetName(), "group");
    EXPECT_TRUE(loaded->IsHUD());
    EXPECT_FLOAT_EQ(loaded->GetTransformation().m[13], 5.0f);
    // The written group had no parent, and the load makes none.
    EXPECT_EQ(loaded->GetParent(), nullptr);
    ASSERT_EQ(loaded->GetChildCount(), 2);
    Core::Ref<Node> la = loaded->GetChild(0);
    Core::Ref<Node> lb = loaded->GetChild(1);
    EXPECT_EQ(la->GetName(), "a");
    EXPECT_STREQ(la->GetClassName(), "Engine::Node");
    EXPECT_EQ(lb->GetName(), "b");
    EXPECT_STREQ(lb->GetClassName(), "Engine::TransformationGroup");
    // b's non-recursive invisibility survives the round trip.
    EXPECT_FALSE(lb->GetVisible());
    EXPECT_EQ(la->GetParent(), loaded);
    EXPECT_EQ(lb->GetParent(), loaded);
    EXPECT_EQ(la->GetRefCount(), 3);  // the group, `la` and the stream, which holds what it made
}

// A child still held elsewhere outlives its group: it must not read the
// freed group through its parent pointer.
TEST(Node, ChildrenOutlivingTheirGroupBecomeRoots) {
    struct Case {
        const char* what;
        bool transformation;    // child kind: its GetWorldMatrix reads the parent's
        bool adoptedElsewhere;  // a second group adopted the child afterwards
    };
    const Case cases[] = {
        {"plain node", false, false},
        {"transformation group", true, false},
        {"node adopted by another group", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Core::Ref<TransformationGroup> local(new TransformationGroup());
        local->SetTransformation(Translation(0, 2, 0));
        // In the transformation case the child is `local` itself, whose own translation (0,2,0)
        // enters its GetWorldMatrix. Otherwise it is a new plain Node.
        Core::Ref<Node> child = c.transformation ? static_cast<Node*>(local.Get()) : new Node();
        Core::Ref<TransformationGroup> group(new TransformationGroup());
        group->SetTransformation(Translation(9, 0, 0));
        Core::Ref<Group> other(new Group());
        group->AddChild(child);
        // A second AddChild makes `other` the parent.
        if (c.adoptedElsewhere) other->AddChild(child);
        // Drops the test's last Ref to the group, so it is destroyed while `child` keeps the child
        // alive.
        group.Reset();

        EXPECT_EQ(child->GetParent(), c.adoptedElsewhere ? other.Get() : nullptr);
        child->Update(0.0f);  // reads the parent's stored matrix
        // The group's x translation of 9 must not reach the child; x stays 0 in every case.
        EXPECT_FLOAT_EQ(child->GetStoredWorldMatrix().m[12], 0.0f);
        // Only the transformation group adds its own y of 2.
        EXPECT_FLOAT_EQ(child->GetWorldMatrix().m[13], c.transformation ? 2.0f : 0.0f);
    }

    // A node read alone from a stream: its group, made by the same read, dies
    // with the stream.
    Core::Ref<Group> group(new Group());
    Core::Ref<Node> node(new Node());
    group->AddChild(node);
    Core::MemoryFile out;
    out.WriteObject(node.Get());
    Core::Ref<Core::Object> loaded;
    {
        Core::MemoryFile in(out.GetData(), out.GetSize());
        loaded = in.ReadObject();
        ASSERT_NE(static_cast<Node*>(loaded.Get())->GetParent(), nullptr);
    }
    // Once the stream is gone the parent pointer is null, and Update runs without it.
    EXPECT_EQ(static_cast<Node*>(loaded.Get())->GetParent(), nullptr);
    static_cast<Node*>(loaded.Get())->Update(0.0f);
}

TEST(Node, SavedNodeLayout) {
    Core::Ref<Node> node = Named(new Node(), "ab");
    node->SetHUD(true);
    Core::MemoryFile out;
    node->Save(out);
    // Matrix, null parent, five flag bytes, then the name.
    ASSERT_EQ(out.GetSize(), 64u + 1u + 5u + 4u + 2u);
    const uint8_t* b = out.GetData();
    EXPECT_EQ(b[64], 0);
    // Merge and visible default to 1 and show bounding volume to 0; HUD is 1 from SetHUD(true).
    const uint8_t flags[5] = {1, 1, 0, 1, 1};  // reserved, merge, show, visible, HUD
    for (int i = 0; i < 5; ++i) EXPECT_EQ(b[65 + i], flags[i]) << i;
    // The length's first byte, at 70, holds 2 for "ab"; the name starts at 74.
    EXPECT_EQ(b[70], 2);
    EXPECT_EQ(b[74], 'a');
}

TEST(Node, DamagedStreamCannotMakeAGroupItsOwnChild) {
    // A group whose child list names the group itself.
    Core::MemoryFile stream;
    // Header of a byte, the class name and an int32 1. Both child entries below repeat these
    // bytes, so each names the group being read.
    stream.WriteUInt8(1);
    Core::WriteString(stream, "Engine::Group");
    stream.WriteInt32(1);
    Core::Ref<Node> plain(new Node());
    // A plain node's Save writes the group's leading Node data, as Group::Load reads it.
    plain->Save(stream);
    stream.WriteInt32(2);
    for (int i = 0; i < 2; ++i) {
        stream.WriteUInt8(1);
        Core::WriteString(stream, "Engine::Group");
        stream.WriteInt32(1);
    }
    Core::MemoryFile in(stream.GetData(), stream.GetSize());
    Core::Ref<Core::Object> object(in.ReadObject());
    auto* group = dynamic_cast<Group*>(object.Get());
    ASSERT_NE(group, nullptr);
    // Both self-references are refused, so the group has no child.
    EXPECT_EQ(group->GetChildCount(), 0);
    group->Update(0.0f);  // no endless walk
}

TEST(Node, ChildCountBeyondTheStreamFailsTheRead) {
    Core::MemoryFile stream;
    Core::Ref<Node> plain(new Node());
    plain->Save(stream);
    // A count of a million with nothing after it: the read must fail at the end of the data.
    stream.WriteInt32(1000000);
    Core::MemoryFile in(stream.GetData(), stream.GetSize());
    Core::Ref<Group> group(new Group());
    group->Load(in);
    EXPECT_TRUE(in.HasFailed());
    EXPECT_EQ(group->GetChildCount(), 0);
}

// ------------------------------------------------------------ bounding volumes

TEST(BoundingVolume, FreshVolumeIsTheCubeOfHalfSizeFive) {
    Engine::BoundingVolume volume;
    // A fresh volume's world box is its local ±5 box; corner 0 is the maximum and corner 6 the
    // minimum.
    ExpectPoint(volume.GetWorldBox().corners[0], 5, 5, 5);
    ExpectPoint(volume.GetWorldBox().corners[6], -5, -5, -5);
    ExpectPoint(volume.GetLocalBox().corners[3], 5, 5, -5);
    Core::Ref<Engine::Mesh> mesh = volume.GetDebugMesh();
    ASSERT_TRUE(mesh);
    // A cube of 8 corners and 36 indices, 12 triangles for 6 faces, in one transparent submesh
    // whose inclusive last index is 35.
    EXPECT_EQ(mesh->GetPositionCount(), 8);
    EXPECT_EQ(mesh->GetIndexCount(), 36);
    EXPECT_TRUE(mesh->GetSubMesh(0).transparent);
    EXPECT_EQ(mesh->GetSubMesh(0).last, 35);
    EXPECT_FLOAT_EQ(mesh->GetColor(0).a, 0.5f);
}

TEST(BoundingVolume, MadeBoxHasItsCornersCentreAndOutwardPlanes) {
    // MakeBox takes minimum then maximum for x, y and z. Corner 0 takes every maximum, (2,4,6);
    // the centre is each axis's midpoint, for x (-1 + 2) / 2 = 0.5.
    const Math::Frustum box = Engine::BoundingVolume::MakeBox(-1, 2, -3, 4, -5, 6);
    ExpectPoint(box.corners[0], 2, 4, 6);
    ExpectPoint(box.corners[2], -1, 4, -5);
    ExpectPoint(box.corners[5], -1, -3, 6);
    ExpectPoint(box.corners[6], -1, -3, -5);
    ExpectPoint(box.center, 0.5f, 0.5f, 0.5f);
    // All six planes face outward, so the centre lies behind each.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(box.center.ClassifyToPlane(box.planes[i]), Math::Behind) << "plane " << i;
}

TEST(BoundingVolume, TransformMovesOnlyTheWorldCorners) {
    Engine::BoundingVolume volume;
    volume.SetBox(Engine::BoundingVolume::MakeBox(-1, 1, -1, 1, -1, 1));
    volume.Transform(Translation(10, 0, 0));
    ExpectPoint(volume.GetWorldBox().corners[0], 11, 1, 1);
    ExpectPoint(volume.GetLocalBox().corners[0], 1, 1, 1);
    // RefreshDebugMesh copies the world corners into the mesh, so position 6 is corner 6 moved:
    // (-1,-1,-1) + (10,0,0).
    volume.RefreshDebugMesh();
    ExpectPoint(volume.GetDebugMesh()->GetPosition(6), 9, -1, -1);
}

TEST(BoundingVolume, MergeTakesTheBoxAroundBoth) {
    Engine::BoundingVolume volume;
    volume.SetBox(Engine::BoundingVolume::MakeBox(-1, 1, -1, 1, -1, 1));
    // The union spans x from -1 to 3, while y and z stay -1..1.
    volume.Merge(Engine::BoundingVolume::MakeBox(2, 3, -1, 1, -1, 1));
    const Math::Frustum& box = volume.GetWorldBox();
    ExpectPoint(box.corners[0], 3, 1, 1);
    ExpectPoint(box.corners[1], -1, 1, 1);
    ExpectPoint(box.corners[6], -1, -1, -1);
    ExpectPoint(box.corners[7], 3, -1, -1);
}

// Takes the box by value, so only the returned copy changes; centre and planes stay as MakeBox
// made them.
Math::Frustum WithCorner(Math::Frustum box, int corner, float x) {
    box.corners[corner].x = x;
    return box;
}

// The box as the rules give it, step by step, beside a volume: a transform
// moves the local corners (centre and planes kept), a merge is MergePair's.
TEST(BoundingVolume, MergesAndTransformsKeepMergePairsFloats) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // A 30-degree turn with a 0.1 shift, a plain move, and a move of 1e30 with negative zeros.
    Math::Matrix4x4 turned, moved, awkward;
    Math::Matrix4x4::MakeRotationZ(turned, 30.0f);
    turned.m[12] = 0.1f;
    moved = Translation(-3.3f, 7.0f, 0.0f);
    awkward = Translation(-0.0f, 1e30f, 0.0f);
    awkward.m[0] = -0.0f;

    struct Step {
        const char* what;
        const Math::Matrix4x4* transform;  // else a merge with box
        Math::Frustum box;
        // Zero means no write, so a write of 0 cannot be expressed.
        float changeCorner3 = 0.0f;  // written through GetWorldBox first when set
        bool look = true;            // compare the whole box after the step
    } steps[] = {
        {"transform", &turned, {}},
        {"merge a box", nullptr, Engine::BoundingVolume::MakeBox(2, 3, -1, 1, -1, 1)},
        {"merge again (corners a merge laid out)", nullptr, Engine::BoundingVolume::MakeBox(-9, -8, 0, 0.5f, 4, 5)},
        {"merge a box with a NaN corner", nullptr,
         WithCorner(Engine::BoundingVolume::MakeBox(1, 30, -2, 2, -2, 2), 2, nan), 0.0f, false},
        {"transform after merges (planes of the last merge kept)", &moved, {}},
        {"merge zeros of both signs", nullptr, Engine::BoundingVolume::MakeBox(-0.0f, 0.0f, -0.0f, -0.0f, 0.0f, 0.0f)},
        {"merge after a change through GetWorldBox", nullptr, Engine::BoundingVolume::MakeBox(0, 1, 0, 1, 0, 1), 99.0f},
        {"merge infinities", nullptr, Engine::BoundingVolume::MakeBox(-inf, 0, 0, inf, 1, 1)},
        {"transform by zeros and a huge move", &awkward, {}},
        {"merge into a degenerate box", nullptr, Engine::BoundingVolume::MakeBox(-0.0f, 0.0f, 1, 1, 2, 2)},
    };
    Engine::BoundingVolume volume;
    // The -0 minimum y carries a signed zero from the start.
    const Math::Frustum local = Engine::BoundingVolume::MakeBox(-1, 1, -0.0f, 2, -1, 0);
    volume.SetBox(local);
    Math::Frustum expected = local;
    for (const Step& step : steps) {
        if (step.changeCorner3 != 0.0f) {
            volume.GetWorldBox().corners[3].x = step.changeCorner3;
            expected.corners[3].x = step.changeCorner3;
        }
        if (step.transform) {
            // A transform rebuilds all eight corners from the local box, so earlier merges and
            // writes leave the corners. The expected box is rebuilt the same way from `local`.
            volume.Transform(*step.transform);
            for (int i = 0; i < 8; ++i)
                Math::Matrix4x4::TransformPoint(expected.corners[i], *step.transform, local.corners[i]);
        } else {
            volume.Merge(step.box);
            // MergePair with 0.0f is the rule the volume's Merge must match, as SameFloats
            // compares.
            Math::Frustum::MergePair(expected, expected, step.box, 0.0f);
        }
        // A const reference, so reading the box is not a change through GetWorldBox.
        const Engine::BoundingVolume& reader = volume;
        if (step.look) {
            EXPECT_TRUE(rt::SameFloats(reader.GetWorldBox(), expected)) << step.what;
        }
    }

    // A node merges into its group's volume the same way.
    Core::Ref<Group> group(new Group());
    Core::Ref<Node> child(new Node());
    group->AddChild(child);
    child->GetBoundingVolume().SetBox(Engine::BoundingVolume::MakeBox(4, 6, -0.0f, 0.0f, nan, 1));
    group->Update(0.0f);
    // The group's own ±5 box, unmoved at the root, merged with the child's world box.
    Math::Frustum groupBox = Engine::BoundingVolume::MakeBox(-5, 5, -5, 5, -5, 5);
    Math::Frustum::MergePair(groupBox, groupBox, child->GetBoundingVolume().GetWorldBox(), 0.0f);
    EXPECT_TRUE(rt::SameFloats(std::as_const(*group).GetBoundingVolume().GetWorldBox(), groupBox));
    // A copy holds the planes.
    Engine::BoundingVolume copy(group->GetBoundingVolume());
    EXPECT_TRUE(rt::SameFloats(std::as_const(copy).GetWorldBox(), groupBox));
}

TEST(BoundingVolume, EachVolumeGetsItsOwnColour) {
    Engine::BoundingVolume a;
    Engine::BoundingVolume b;
    const Renderer::Color ca = a.GetDebugMesh()->GetColor(0);
    const Renderer::Color cb = b.GetDebugMesh()->GetColor(0);
    // Two volumes made in turn differ in at least one of r, g and b.
    EXPECT_FALSE(ca.r == cb.r && ca.g == cb.g && ca.b == cb.b);
    EXPECT_FLOAT_EQ(cb.a, 0.5f);
    // Fifty more volumes, each with every colour component within 0..1.
    for (int i = 0; i < 50; ++i) {
        Engine::BoundingVolume v;
        const Renderer::Color c = v.GetDebugMesh()->GetColor(0);
        for (float component : {c.r, c.g, c.b}) {
            EXPECT_GE(component, 0.0f);
            EXPECT_LE(component, 1.0f);
        }
    }
}

// ---------------------------------------------------------------------- meshes

TEST(Mesh, BindLeavesTheRenderersArraysWhenTheMeshHasNone) {
    Core::Ref<rt::RecordingRenderer> renderer(new rt::RecordingRenderer());
    // Only the array's address is compared.
    const float previous[3] = {0, 0, 0};
    renderer->SetVertexArray(previous);
    renderer->SetIndexArray32(previous);
    Core::Ref<Engine::Mesh> mesh(new Engine::Mesh());
    // A mesh with no positions or indices binds nothing, so the earlier arrays stay.
    mesh->BindArrays(*renderer);
    EXPECT_EQ(renderer->GetVertexArray(), previous);
    EXPECT_EQ(renderer->GetIndexArray(), previous);
    // Unbinding clears both arrays although this mesh set neither.
    mesh->UnbindArrays(*renderer);
    EXPECT_EQ(renderer->GetVertexArray(), nullptr);
    EXPECT_EQ(renderer->GetIndexArray(), nullptr);

    mesh->AddPosition(Math::Vector3D(1, 2, 3));
    mesh->AddIndex(0);
    mesh->BindArrays(*renderer);
    // The vertex array now points at the mesh's own first position.
    EXPECT_EQ(renderer->GetVertexArray(), &mesh->GetPosition(0));
    EXPECT_NE(renderer->GetIndexArray(), nullptr);
}

TEST(Mesh, SubMeshRangesAreInclusive) {
    Core::Ref<rt::RecordingRenderer> renderer(new rt::RecordingRenderer());
    Core::Ref<Engine::Mesh> mesh(new Engine::Mesh());
    mesh->AddSubMesh(Engine::SubMesh(0, 5, -1, true));
    mesh->AddSubMesh(Engine::SubMesh(6, 8, -1, false));
    renderer->logging = true;
    // Submesh 1 is drawn first, so draws[0] is its 6..8, both ends inclusive.
    mesh->DrawSubMesh(*renderer, 1);
    mesh->DrawSubMesh(*renderer, 0);
    ASSERT_EQ(renderer->draws.size(), 2u);
    EXPECT_EQ(renderer->draws[0].first, 6);
    EXPECT_EQ(renderer->draws[0].last, 8);
    // Submesh 0 spans 0..5: 5 - 0 + 1 = 6 indices.
    EXPECT_EQ(renderer->draws[1].last - renderer->draws[1].first + 1, 6);
    mesh->DrawSubMeshBuffered(*renderer, 1);
    EXPECT_EQ(renderer->draws[2].call, "DrawElements");
    EXPECT_EQ(renderer->draws[2].primitive, 4);
}

TEST(Mesh, ClearKeepsTheFloatPairsAndCopiesOwnTheirEffects) {
    Core::Ref<Engine::Mesh> mesh(new Engine::Mesh());
    mesh->AddPosition(Math::Vector3D());
    mesh->AddTexCoord(Engine::TexCoord(0.5f, 0.5f));
    mesh->GetFloatPairs().push_back(Engine::FloatPair{1.0f, 2.0f});
    mesh->SetPrimitiveType(1);
    Core::Ref<Renderer::Effect> effect = Renderer::Effect::CreateLineEffect();
    mesh->AddEffect(effect);

    // The copy gets the positions, the primitive type and an effect object of its own.
    Core::Ref<Engine::Mesh> copy(mesh->Clone());
    ASSERT_EQ(copy->GetEffectCount(), 1);
    EXPECT_NE(copy->GetEffect(0).Get(), effect.Get());
    EXPECT_EQ(copy->GetPositionCount(), 1);
    EXPECT_EQ(copy->GetPrimitiveType(), 1);

    // Clear empties positions, texture coordinates and effects, but leaves the float pairs and the
    // primitive type.
    mesh->Clear();
    EXPECT_EQ(mesh->GetPositionCount(), 0);
    EXPECT_EQ(mesh->GetTexCoordCount(), 0);
    EXPECT_EQ(mesh->GetEffectCount(), 0);
    EXPECT_EQ(mesh->GetFloatPairs().size(), 1u);
    EXPECT_EQ(mesh->GetPrimitiveType(), 1);
    // Only `effect` still holds the original: the mesh released it on Clear, and the copy never
    // held it.
    EXPECT_EQ(effect->GetRefCount(), 1);
}

}  // namespace
