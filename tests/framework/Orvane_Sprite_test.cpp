// Sprites, sprite animations and the circle and line objects: playback
// forwarded to the engine sprite, clones and their scripts, the saved form
// and the network record, the debug displays of collision shapes, and the
// collision references a level saves.
#include "Orvane_Sprite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Collision_CollisionBuffer.h"
#include "Collision_DynamicObject.h"
#include "Collision_GeometricCollision.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "Lua_MethodTable.h"
#include "MiniLevel.h"
#include "Orvane_Circle.h"
#include "Orvane_Layer.h"
#include "Orvane_Line.h"
#include "Orvane_SpriteAnimation.h"

using namespace Orvane;
using Math::Vector2D;

namespace {

// Fixture for the sprite tests; every sprite it builds shares the two animations held by
// resources_, so the tests below can rely on animation 0 having two frames with a 0.1 s delay at
// frame 1 and animation 1 being the one named "idle".
class SpriteTest : public ft::FrameworkTest {
protected:
    Core::Ref<Sprite> NewSprite() {
        const auto held = resources_.Animations();
        return new Sprite(std::vector<SpriteAnimation*>{held[0].Get(), held[1].Get()});
    }
    template <class T>
    static Core::Ref<T> RoundTrip(T& object, std::vector<uint8_t>* bytes = nullptr) {
        Core::MemoryFile out;
        out.WriteObject(&object);
        if (bytes) *bytes = out.Bytes();
        Core::MemoryFile in(out.GetData(), out.GetSize());
        Core::Ref<T> loaded = dynamic_cast<T*>(in.ReadObject());
        EXPECT_FALSE(in.HasFailed());
        return loaded;
    }
    // Returns the layer's objects with that name in the order the layer gives them; the clone test
    // relies on the clone coming after the original it was cloned from.
    std::vector<GameObject*> Named(Layer& layer, const char* name) {
        std::vector<GameObject*> list;
        layer.GetGameObjectsByName(name, list);
        return list;
    }

    // Owns the animations; sprites receive only raw pointers to them, so the fixture must outlive
    // every sprite built with NewSprite.
    ml::Resources resources_;
};

}  // namespace

// Worked example: a 256 x 64 image cut into 8 columns and 2 rows gives 32 x 32 frames, and frame 9
// lands at column 9 % 8 = 1, row 9 / 8 = 1. The engine loop spans the whole list, from frame 0 to
// frame 9.
TEST(SpriteAnimation, CutsItsImageIntoFramesByColumnsAndRows) {
    Core::Ref<Renderer::ITexture> texture = new rt::FakeTexture("strip.png", 256, 64);
    Core::Ref<SpriteAnimation> animation = new SpriteAnimation(texture, 8, 2, std::vector<float>(10, 0.25f));
    animation->SetName("run");
    EXPECT_EQ(animation->GetFrameWidth(), 32);
    EXPECT_EQ(animation->GetFrameHeight(), 32);
    ASSERT_EQ(animation->GetFrames().size(), 10u);
    EXPECT_EQ(animation->GetFrames()[9].column, 1);
    EXPECT_EQ(animation->GetFrames()[9].row, 1);
    const Engine::SpriteAnimation* engine = animation->GetEngineAnimation();
    EXPECT_EQ(engine->GetName(), "run");
    EXPECT_EQ(engine->GetLoopStartingFrame(), 0);
    EXPECT_EQ(engine->GetLoopEndingFrame(), 9);
    EXPECT_EQ(animation->GetTexturePath(), "strip.png");

    // With zero columns counted as one, the frame width is the full 256, and each frame takes its
    // own row, so frame 1 sits at row 1, column 0.
    Core::Ref<SpriteAnimation> degenerate = new SpriteAnimation(texture, 0, -1, {0.1f, 0.1f});
    EXPECT_EQ(degenerate->GetFrameWidth(), 256) << "no columns count as one, not a division by zero";
    EXPECT_EQ(degenerate->GetFrames()[1].row, 1);
}

// Selections that name what is already current must leave the engine sprite's frame timer alone,
// even when forced; a real change resets to frame 0.
TEST_F(SpriteTest, PlaybackGoesToTheEngineSpriteOnlyWhenItChanges) {
    Core::Ref<Sprite> sprite = NewSprite();
    Engine::Sprite& engine = *sprite->GetEngineSprite();
    sprite->Play();
    sprite->SetCurrentFrameIndex(1);
    // Advancing 0.05 s leaves a non-zero timer, so an unwanted restart by the forced calls below
    // would show as a reset timer.
    engine.AdvanceFrame(0.05f);
    const float timer = engine.GetFrameTimer();
    ASSERT_GT(timer, 0.0f);
    sprite->SetCurrentAnimationIndex(0, true);
    sprite->SetCurrentFrameIndex(1, true);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 1) << "a forced selection of the current animation does not restart it";
    EXPECT_EQ(engine.GetFrameTimer(), timer) << "nor of the current frame";

    sprite->SetCurrentAnimationName("idle");
    EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 1);
    EXPECT_EQ(sprite->GetCurrentFrameIndex(), 0);
    sprite->SetCurrentAnimationIndex(7);
    EXPECT_EQ(sprite->GetCurrentAnimationIndex(), 1) << "the engine sprite ignores an index past its list";

    // A negative speed is clamped to 0, not mirrored.
    sprite->SetAnimationSpeed(-2.0f);
    EXPECT_EQ(sprite->GetAnimationSpeed(), 0.0f);
    sprite->SetFlipHorizontal(true);
    EXPECT_TRUE(engine.GetFlipHorizontal());
    sprite->SetHUDObject(true);
    EXPECT_TRUE(engine.IsHUD());

    // Out-of-range queries answer 0 instead of failing: frame 2 of a two-frame animation and
    // animation -1.
    EXPECT_EQ(sprite->GetFramesCount(0), 2);
    EXPECT_EQ(sprite->GetFrameDelay(0, 1), 0.1f);
    EXPECT_EQ(sprite->GetFrameDelay(0, 2), 0.0f) << "a frame past the list";
    EXPECT_EQ(sprite->GetFrameWidth(-1), 0);

    sprite->SetOpacity(0.5f);
    sprite->SetModulationColor(1.0f, 0.0f, 0.5f, 1.0f);
    // Opacity and color reach the engine sprite when the sprite ticks, so the checks follow a
    // zero-length tick.
    sprite->Tick(0.0f);
    EXPECT_EQ(engine.GetOpacity(), 0.5f);
    EXPECT_EQ(engine.GetColor().b, 0.5f);

    // A default-constructed sprite has no engine sprite; every call here must return quietly with
    // empty answers.
    Core::Ref<Sprite> empty = new Sprite();
    empty->Play();
    empty->SetCurrentAnimationName("walk");
    EXPECT_EQ(empty->GetAnimationsCount(), 0) << "a sprite without an engine sprite answers without one";
    EXPECT_EQ(empty->GetCurrentAnimationName(), "");
}

// Each playback state must come back unchanged from the saved form, together with frame, loop,
// flip and collision color.
TEST_F(SpriteTest, PlaybackSurvivesTheSavedForm) {
    struct Case {
        const char* state;
        void (*set)(Sprite&);
        bool playing, paused;
    };
    const Case cases[] = {
        {"playing", [](Sprite& s) { s.Play(); }, true, false},
        {"paused", [](Sprite& s) { s.Pause(); }, false, true},
        {"stopped", [](Sprite& s) { s.Stop(); }, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        Core::Ref<Sprite> sprite = NewSprite();
        // The frame is set again after the state call, so the saved frame is 1 whatever Play,
        // Pause or Stop did to the current frame.
        sprite->SetCurrentFrameIndex(1);
        c.set(*sprite);
        sprite->SetCurrentFrameIndex(1);
        sprite->SetLoop(false);
        sprite->SetFlipVertical(true);
        const float color[4] = {0.5f, 0.25f, 0.0f, 1.0f};
        sprite->SetCollisionDataColor(color);
        std::vector<uint8_t> bytes;
        Core::Ref<Sprite> loaded = RoundTrip(*sprite, &bytes);
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->IsPlaying(), c.playing);
        EXPECT_EQ(loaded->IsPaused(), c.paused);
        EXPECT_EQ(loaded->GetCurrentFrameIndex(), 1);
        EXPECT_FALSE(loaded->GetLoop());
        EXPECT_TRUE(loaded->GetFlipVertical());
        EXPECT_EQ(loaded->GetCollisionDataColor()[1], 0.25f);
        // Loading builds a fresh engine sprite, which must be attached to the object's node again.
        EXPECT_NE(loaded->GetEngineSprite()->GetParent(), nullptr) << "the new engine sprite hangs under the node";
    }
    // The sprite's own share of the record is the difference between its full Save and the
    // GameObject part alone.
    Core::Ref<Sprite> empty = new Sprite();
    Core::MemoryFile out;
    empty->Save(out);
    Core::MemoryFile object;
    empty->GameObject::Save(object);
    EXPECT_EQ(out.GetSize() - object.GetSize(), 60u) << "an empty sprite adds 60 bytes";
}

// Keep clones the sprite and adds the clone to the layer; Drop clones without keeping the result.
// OnClone counts its calls in a global of whichever script runs it.
TEST_F(SpriteTest, AScriptCloneRunsOnCloneOnceOnTheSameFrame) {
    WriteScript("cloner.lua",
                "clones = 0\n"
                "function OnClone(source) clones = clones + 1 from = source:GetName() end\n"
                "function Keep() self:GetLayer():AddGameObject(self:Clone()) end\n"
                "function Drop() self:Clone() end\n");
    Core::Ref<Layer> layer = new Layer();
    Core::Ref<Sprite> sprite = NewSprite();
    sprite->SetName("original");
    sprite->SetCurrentAnimationIndex(0);
    sprite->SetCurrentFrameIndex(1);
    sprite->SetScriptFileName("cloner.lua");
    sprite->SetScriptHooksEnabled(true);
    // The script must be loaded before the sprite joins the layer, so the hooks below find their
    // functions.
    ASSERT_TRUE(sprite->SetScriptFile(false));
    layer->AddGameObject(sprite.Get());

    ASSERT_TRUE(sprite->GetScript()->CallHook("Keep"));
    std::vector<GameObject*> named = Named(*layer, "original");
    ASSERT_EQ(named.size(), 2u);
    auto* clone = dynamic_cast<Sprite*>(named[1]);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(Number(*clone, "clones"), 1) << "OnClone ran once, in the clone's script";
    EXPECT_EQ(String(*clone, "from"), "original");
    // The original's counter stays 0, so OnClone ran in the clone's own script and not in the
    // source's.
    EXPECT_EQ(Number(*sprite, "clones"), 0);
    EXPECT_EQ(clone->GetCurrentFrameIndex(), 1);
    EXPECT_EQ(clone->GetCurrentAnimationIndex(), 0);
    EXPECT_NE(clone->GetID(), sprite->GetID());

    // A clone a script drops is freed with its source's release (LeakSanitizer
    // checks the rest).
    ASSERT_TRUE(sprite->GetScript()->CallHook("Drop"));
    // Releasing the layer must also free the clone Drop made, which was never added to the layer.
    layer->ReleaseAll();
}

// The sender never plays, so the receiver, which was playing, must stop and show the frames the
// record names.
TEST_F(SpriteTest, TheNetworkRecordCarriesThePlayback) {
    Core::Ref<Sprite> sender = NewSprite();
    sender->SetCurrentAnimationName("idle");
    sender->SetFlipHorizontal(true);
    sender->SetHUDObject(true);
    Core::MemoryFile record;
    sender->NetworkSyncSend(record);

    Core::Ref<Sprite> receiver = NewSprite();
    receiver->Play();
    {
        // The record cut by one byte must fail to read and leave the receiver's playback and
        // animation as they were.
        Core::MemoryFile in(record.GetData(), record.GetSize() - 1);
        receiver->NetworkSyncReceive(in);
        EXPECT_TRUE(in.HasFailed());
        EXPECT_TRUE(receiver->IsPlaying()) << "a short record changes nothing";
        EXPECT_EQ(receiver->GetCurrentAnimationIndex(), 0);
    }
    Core::MemoryFile in(record.GetData(), record.GetSize());
    receiver->NetworkSyncReceive(in);
    EXPECT_FALSE(receiver->IsPlaying()) << "a receiver shows the sender's frames";
    EXPECT_EQ(receiver->GetCurrentAnimationName(), "idle");
    EXPECT_TRUE(receiver->GetFlipHorizontal());
    EXPECT_TRUE(receiver->IsHUDObject());

    // A name no animation has selects nothing by itself.
    Core::MemoryFile forged;
    sender->SetCurrentAnimationName("walk");
    sender->NetworkSyncSend(forged);
    std::vector<uint8_t> bytes = forged.Bytes();
    // Counting back from the end: 3 trailing bytes, 8 bytes for the two indices, then 4 for
    // "walk", so nameAt is the 'w'. Overwriting it gives an unknown name while the index in the
    // record is untouched.
    const std::size_t nameAt = bytes.size() - 3 - 8 - 4;  // the name "walk" (4 bytes)
    bytes[nameAt] = 'x';
    // The receiver is moved to index 1 first, so ending at index 0 proves the record's index was
    // applied despite the unknown name.
    receiver->SetCurrentAnimationIndex(1);
    Core::MemoryFile in2(bytes.data(), bytes.size());
    receiver->NetworkSyncReceive(in2);
    EXPECT_EQ(receiver->GetCurrentAnimationIndex(), 0) << "the index still selects";
}

TEST_F(SpriteTest, ASyncRecordCutInTheSpritesPartChangesNothing) {
    Core::Ref<Sprite> sender = NewSprite();
    sender->SetName("runner");
    sender->SetPositionXY(5.0f, 6.0f);
    sender->SetScale(2.0f, 3.0f);
    sender->SetVisible(false);
    sender->SetModulationColor(0.5f, 0.25f, 0.125f, 1.0f);
    sender->SetCurrentAnimationName("idle");
    Core::MemoryFile record;
    sender->NetworkSyncSend(record);
    ASSERT_EQ(record.GetSize(), 51u + 6u + 19u) << "the object's part with its name, then the sprite's";

    Core::Ref<Sprite> receiver = NewSprite();
    receiver->Play();
    // The sprite's part is the last 19 bytes: "idle", two indices, three bytes.
    for (std::size_t cut = 1; cut <= 19; ++cut) {
        Core::MemoryFile in(record.GetData(), record.GetSize() - cut);
        receiver->NetworkSyncReceive(in);
        ASSERT_TRUE(in.HasFailed());
        ASSERT_EQ(receiver->GetName(), "") << "cut " << cut;
        ASSERT_EQ(receiver->GetNetworkTargetPosition().x, 0.0f) << "cut " << cut;
        ASSERT_EQ(receiver->GetScale().x, 1.0f) << "cut " << cut;
        ASSERT_TRUE(receiver->GetVisible()) << "cut " << cut;
        ASSERT_EQ(receiver->GetModulationColor()[0], 1.0f) << "cut " << cut;
        ASSERT_TRUE(receiver->IsPlaying()) << "cut " << cut;
    }
    Core::MemoryFile in(record.GetData(), record.GetSize());
    receiver->NetworkSyncReceive(in);
    EXPECT_EQ(receiver->GetName(), "runner");
    EXPECT_EQ(receiver->GetNetworkTargetPosition().y, 6.0f);
    EXPECT_EQ(receiver->GetScale().y, 3.0f);
    EXPECT_FALSE(receiver->GetVisible());
    EXPECT_EQ(receiver->GetModulationColor()[1], 0.25f);
    EXPECT_EQ(receiver->GetCurrentAnimationName(), "idle");
}

// Collision data and the bounding rectangle are drawn as Line and Circle objects placed in the
// sprite's own layer and rebuilt as frames run.
TEST_F(SpriteTest, CollisionShapesShowAsLinesAndCirclesOfTheLayer) {
    ca::BoxActor actor;
    // The box actor is registered as an asset so that SetCollisionActorIndex(0) below can find it.
    services_->assets.push_back(actor.actor);
    Core::Ref<Layer> layer = new Layer(0.0f);
    Collision().SetLayerPartition(layer->GetCollisionLayerIndex(), {0, 0}, 512, 512, 64);
    Core::Ref<Sprite> sprite = NewSprite();
    auto* object = new Collision2D::DynamicObject();
    object->SetCollisionActor(actor.actor, 0, 0);
    ASSERT_TRUE(sprite->AddCollision(object, layer->GetCollisionLayerIndex()));
    sprite->SetPosition({100, 50});
    sprite->SetZOrder(2.0f);
    sprite->SetVisibleCollisionData(true);
    sprite->SetVisibleBoundingRectangle(true);
    layer->AddGameObject(sprite.Get());
    // A frame updates the layer first and then the collision system; the displays follow one frame
    // behind the collision results.
    const auto frame = [&] {
        layer->Update(0.0f);
        Collision().Update(1.0f / 60.0f);
    };

    frame();
    frame();
    EXPECT_EQ(sprite->GetSegmentsShown(), 0) << "nothing shows without a collision actor";

    sprite->SetCollisionActorIndex(0);
    frame();
    frame();  // the displays made in the last tick start
    ASSERT_EQ(sprite->GetSegmentDisplays().size(), 4u);
    ASSERT_EQ(sprite->GetCircleDisplays().size(), 1u);
    // The sprite, four segment lines and one circle for the shape, plus four lines for the
    // bounding rectangle; the last four are the ones still present after the shape displays are
    // hidden.
    EXPECT_EQ(layer->GetGameObjectsCount(), 1 + 4 + 1 + 4);
    const Line& right = *sprite->GetSegmentDisplays()[1];
    // The box sits at (100, 50) and is 20 units wide, so its right edge runs from (120, 50) to
    // (120, 70) and its circle is centred at (110, 60).
    EXPECT_EQ(right.GetStart(), Vector2D(120, 50));
    EXPECT_EQ(right.GetEnd(), Vector2D(120, 70));
    // The displays sit 0.1 in z above the sprite's 2.0.
    EXPECT_FLOAT_EQ(right.GetZOrder(), 2.1f) << "just above the sprite";
    EXPECT_EQ(right.GetLayer(), layer.Get());
    EXPECT_EQ(sprite->GetCircleDisplays()[0]->GetPosition(), Vector2D(110, 60));

    // A display someone else destroys is made again; moving the sprite moves
    // the displays.
    Core::Ref<Line> destroyed = sprite->GetSegmentDisplays()[0];
    destroyed->Destroy();
    sprite->SetPosition({200, 50});
    frame();
    frame();
    // The destroyed line is replaced by a new object, and the object count staying at 10 shows it
    // was replaced rather than added.
    EXPECT_NE(sprite->GetSegmentDisplays()[0], destroyed);
    EXPECT_EQ(sprite->GetSegmentDisplays()[0]->GetStart(), Vector2D(200, 50));
    EXPECT_EQ(sprite->GetSegmentDisplays()[1]->GetStart(), Vector2D(220, 50));
    EXPECT_EQ(layer->GetGameObjectsCount(), 10);

    sprite->SetVisibleCollisionData(false);
    // Hiding empties the display list at once; the objects themselves leave the layer only on the
    // next frame.
    EXPECT_TRUE(sprite->GetSegmentDisplays().empty());
    frame();
    EXPECT_EQ(layer->GetGameObjectsCount(), 1 + 4) << "hiding destroyed the shape displays only";
    sprite->SetVisibleBoundingRectangle(false);
    frame();
    EXPECT_EQ(layer->GetGameObjectsCount(), 1);
    layer->ReleaseAll();
}

// A collision result is saved as the object id of the other party, so that results can be pointed
// at the right objects again after a load.
TEST_F(SpriteTest, CollisionReferencesNameResultsByObjectIds) {
    ca::BoxActor actor;
    Core::Ref<Layer> layer = new Layer(0.0f);
    Collision().SetLayerPartition(layer->GetCollisionLayerIndex(), {0, 0}, 512, 512, 64);
    const auto boxAt = [&](const char* name, Vector2D at) {
        Core::Ref<Sprite> sprite = NewSprite();
        sprite->SetName(name);
        auto* object = new Collision2D::DynamicObject();
        object->SetCollisionActor(actor.actor, 0, 0);
        // Type, idle update and every can-collide entry are set so that the two boxes register
        // each other's collisions.
        object->SetCollisionType(1);
        object->SetUpdateOnIdle(1);
        for (int z = 0; z < Collision2D::kCanCollideEntries; ++z) object->SetCanCollid(z, 1);
        EXPECT_TRUE(sprite->AddCollision(object, layer->GetCollisionLayerIndex()));
        sprite->SetPosition(at);
        layer->AddGameObject(sprite.Get());
        return sprite;
    };
    // Two 20-unit boxes at (100, 100) and (110, 105) overlap, and the static segment at x = 118
    // crosses a's box, which spans x 100 to 120.
    Core::Ref<Sprite> a = boxAt("a", {100, 100});
    Core::Ref<Sprite> b = boxAt("b", {110, 105});
    ASSERT_NE(layer->AddStaticLineSegment({118, 0}, {118, 400}, 0, 77), 0u);
    layer->Update(0.0f);
    Collision().Update(1.0f / 60.0f);
    const CollisionData data = a->GetCollisionData();
    ASSERT_EQ(data.GetLineSegmentCount(), 1);
    ASSERT_EQ(data.GetCount(true), 1);

    Core::MemoryFile references;
    a->SaveCollisionReferences(references);
    Core::MemoryFile expected;
    // The record holds the static result's owner first, then one id for each dynamic result, then
    // one more id; b is the only other object, so every id after the first is b's.
    expected.WriteUInt32(Sprite::kNoOwner);  // the static segment has no owner
    for (int i = 0; i < data.GetCount(false); ++i) expected.WriteUInt32(b->GetID());
    expected.WriteUInt32(b->GetID());
    EXPECT_EQ(references.Bytes(), expected.Bytes());

    // As after a load: the results name nobody until the references are read.
    data.GetBuffer()->GetDGEO_C(0)->otherUserId = 0;
    EXPECT_EQ(data.GetCollidedObject(0, true), nullptr);
    std::vector<bool> asked;
    Core::MemoryFile in(references.GetData(), references.GetSize());
    // The resolver logs whether each lookup is for a static result and answers only for b's id.
    a->LoadCollisionReferences(in, [&](uint32_t id, bool staticResult) -> GameObject* {
        asked.push_back(staticResult);
        return id == b->GetID() ? b.Get() : nullptr;
    });
    EXPECT_EQ(data.GetCollidedObject(0, true), b.Get());
    // Loading must consume the references exactly, leaving nothing for whatever follows in the
    // file.
    EXPECT_EQ(in.BytesLeft(), 0u);
    EXPECT_FALSE(asked.empty());
    EXPECT_FALSE(asked.front()) << "the owner-less static result asks nobody; the dynamic ones ask the layer";
    layer->ReleaseAll();
}

TEST_F(SpriteTest, CirclesAndLinesKeepTheirShapeThroughCopiesAndTheSavedForm) {
    Core::Ref<Circle> circle = new Circle(10.0f);
    const int32_t segments = circle->GetOutline()->GetLineCount();
    // One point per angle step from 0 to 360, both ends included, so the outline closes on itself.
    EXPECT_EQ(segments, 360 / Circle::kAngleStep + 1) << "points from 0 to 360 inclusive";
    circle->SetRadius(20.0f);
    // Point 0 is at angle 0, so its x equals the new radius as soon as SetRadius returns.
    EXPECT_FLOAT_EQ(circle->GetOutline()->GetPoints()[0].x, 20.0f) << "rebuilt at once";
    circle->SetModulationColor(0.0f, 1.0f, 0.0f, 0.5f);
    circle->SetOpacity(0.25f);
    // The outline takes color and opacity from the object at Tick; opacity comes from SetOpacity,
    // not from the color's alpha of 0.5.
    circle->Tick(0.0f);
    EXPECT_EQ(circle->GetOutline()->color.g, 1.0f);
    EXPECT_EQ(circle->GetOutline()->opacity, 0.25f);
    circle->SetVisible(false);
    Core::Ref<Circle> loadedCircle = RoundTrip(*circle);
    EXPECT_EQ(loadedCircle->GetRadius(), 20.0f);
    EXPECT_EQ(loadedCircle->GetOutline()->GetLineCount(), segments);
    EXPECT_FALSE(loadedCircle->GetOutline()->GetVisible()) << "the new outline takes the object's visibility";

    Core::Ref<Line> line = new Line({1.5f, -2.0f}, {3.25f, 4.0f});
    Core::MemoryFile saved, object;
    line->Save(saved);
    line->GameObject::Save(object);
    // The line adds its two end points to the object's record: four floats, 16 bytes.
    EXPECT_EQ(saved.GetSize() - object.GetSize(), 16u);
    Core::Ref<Line> loadedLine = RoundTrip(*line);
    EXPECT_EQ(loadedLine->GetStart(), Vector2D(1.5f, -2.0f));
    EXPECT_EQ(loadedLine->GetEnd(), Vector2D(3.25f, 4.0f));

    // A clone gets its own segment attached to its own node, so editing the copy leaves the
    // original's end point alone.
    Core::Ref<Line> copy = line->Clone();
    copy->SetEnd({9, 9});
    EXPECT_EQ(line->GetEnd(), Vector2D(3.25f, 4.0f)) << "a clone has its own segment";
    ASSERT_NE(copy->GetSegment()->GetParent(), nullptr);
    EXPECT_NE(copy->GetSegment()->GetParent(), line->GetSegment()->GetParent()) << "under the copy's own node";
}

TEST_F(SpriteTest, TheSpriteTable) {
    const Script::MethodTableBase* table = Script::MethodTableBase::Find("Sprite");
    ASSERT_NE(table, nullptr);
    // The game object's 111 entries less "ChangeNetworkOwner", the two
    // script-value entries and the sprite's own 41.
    ASSERT_EQ(table->GetMethodCount(), 110u + 2u + 41u);
    EXPECT_STREQ(table->GetMethods()[0].name, "ObjectFunction");
    EXPECT_STREQ(table->GetMethods()[109].name, "AddManagedObject");
    EXPECT_STREQ(table->GetMethods()[111].name, "LoadNetworkData");
    for (std::size_t i = 0; i < table->GetMethodCount(); ++i) {
        EXPECT_STRNE(table->GetMethods()[i].name, "ChangeNetworkOwner");
    }

    WriteScript("sprite.lua", "");
    Core::Ref<Sprite> sprite = NewSprite();
    sprite->SetScriptFileName("sprite.lua");
    ASSERT_TRUE(sprite->SetScriptFile(false));
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"self:Play() result = tostring(self:IsPlaying())", "true"},
        {"self:Play(false) result = tostring(self:IsPlaying())", "false"},
        {"self:SetFlipHorizontal(true) self:SetFlipHorizontal() result = tostring(self:GetFlipHorizontal())",
         "false"},  // a missing flag counts as false
        {"result = tostring((self:GetFrameDelay(0))) .. ' ' .. self:GetFrameDelay(0, 1)", "nil 0.10000000149012"},
        {"self:SetCurrentAnimationName('idle') result = self:GetCurrentAnimationName() .. self:GetCurrentAnimationIndex()",
         "idle1"},
        {"result = self:GetFrameWidth(0) .. 'x' .. self:GetFrameHeight(0) .. ' ' .. self:GetFramesCount(0)", "32x32 2"},
        {"self:SetAnimationSpeed(-1) result = tostring(self:GetAnimationSpeed())", "0"},
        {"self:SetCollisionDataColor({R = 0, G = 1, B = 0, A = 1}) result = tostring(self:GetCollisionDataColor().G)",
         "1"},
        {"self:SetHUDObject(true) result = tostring(self:IsHUDObject())", "true"},
        {"self:SetCollisionActorIndex(3.9) result = 'set'", "set"},
        {"result = tostring(self:GetMount(0)) .. ' ' .. self:GetAnimationsCount()", "nil 2"},
    };
    // Each case runs in the sprite's script, which leaves its answer in the global result.
    for (const auto& c : cases) EXPECT_EQ(Run(*sprite, c.code), c.result) << c.code;
    // The script's 3.9 is truncated to the index 3.
    EXPECT_EQ(sprite->GetCollisionActorIndex(), 3);
}
