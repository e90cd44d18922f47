// The saved form of layers with their objects: sizes, a byte-exact round
// trip through objects the class registry makes, and every truncation of a
// saved layer read safely.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "MiniLevel.h"
#include "Orvane_Layer.h"
#include "Orvane_Sprite.h"

using namespace Orvane;

namespace {

// The fixture adds a builder whose layer holds a mounted pair, a scripted sprite and a queued
// object, all reached by the saved form.
class LayerSavedTest : public ft::FrameworkTest {
protected:
    // WriteObject, unlike Layer::Save, writes the layer in the form that ReadObject reads back
    // into a new object. The round trips below depend on that.
    std::vector<uint8_t> Saved(Layer& layer) {
        Core::MemoryFile out;
        out.WriteObject(&layer);
        return out.Bytes();
    }

    // A started layer of a support with a mounted object, a scripted sprite
    // with two animations whose "Save" hook adds script data, and a queued
    // addition.
    Core::Ref<Layer> BuildLayer() {
        // Constructor counts its runs, Save stores visits as network data and Load takes it back.
        // The value a loaded sprite reports therefore comes from the saved data, not from a fresh
        // run of Constructor.
        WriteScript("counter.lua",
                    "visits = 0\n"
                    "function Constructor() visits = visits + 1 end\n"
                    "function Save() self:SaveNetworkData(visits, 'v') end\n"
                    "function Load() visits = self:LoadNetworkData() end\n");
        Core::Ref<Layer> layer = new Layer(5.0f);
        layer->SetName("Main");
        layer->SetScale(2.0f, 0.5f);
        layer->SetRotation(30.0f);
        layer->SetIndex(3);
        const float color[4] = {0.25f, 0.5f, 0.75f, 1.0f};
        layer->SetCollisionDataColor(color);
        // Sets partition origin (-10,-20), width 640, height 480 and cell size 80; the load test
        // reads back the origin and the cell size.
        layer->SetCollisionProperties({-10, -20}, 640, 480, 80);

        Core::Ref<GameObject> support = new GameObject();
        support->SetName("support");
        support->SetPosition({10, 20});
        Core::Ref<GameObject> mounted = new GameObject();
        mounted->SetName("mounted");
        mounted->SetPosition({30, 20});
        // The mount link is saved with both objects, and the loaded mounted object must follow its
        // support: support moved from x 10 to 11 takes mounted from 30 to 31.
        EXPECT_TRUE(support->Mount(mounted.Get()));

        ml::Resources resources;
        const auto held = resources.Animations();
        // Takes two animations from the mini level's resources; index 1 is the one the loaded
        // sprite reports as "idle".
        Core::Ref<Sprite> sprite = new Sprite(std::vector<SpriteAnimation*>{held[0].Get(), held[1].Get()});
        sprite->SetName("scripted");
        sprite->SetCurrentAnimationIndex(1);
        sprite->Pause();
        sprite->SetScriptFileName("counter.lua");
        sprite->SetScriptHooksEnabled(true);
        EXPECT_TRUE(sprite->SetScriptFile(false));
        lua_State* thread = sprite->GetScript()->GetThread();
        // Sets visits to 41 directly in the script's globals, overwriting whatever Constructor
        // left. A 41 in the loaded sprite can then only have come through Save and Load.
        lua_pushnumber(thread, 41);
        lua_setfield(thread, LUA_GLOBALSINDEX, "visits");

        for (GameObject* object : {support.Get(), mounted.Get(), static_cast<GameObject*>(sprite.Get())}) {
            EXPECT_TRUE(layer->AddGameObject(object));
        }
        // The update starts support, mounted and sprite. late joins after it and stays queued in
        // the saved layer, which is why a loaded layer shows 3 objects, and 4 only after its next
        // update.
        layer->Update(0.0f);
        Core::Ref<GameObject> late = new GameObject();
        late->SetName("late");
        EXPECT_TRUE(layer->AddGameObject(late.Get()));
        return layer;
    }
};

// Returns the single object of that name, or null when there are none or several, so a name
// duplicated by loading fails the ASSERT.
GameObject* Named(Layer& layer, const char* name) {
    std::vector<GameObject*> list;
    layer.GetGameObjectsByName(name, list);
    return list.size() == 1 ? list[0] : nullptr;
}

}  // namespace

TEST_F(LayerSavedTest, AnEmptyLayerIs96BytesAndKeepsItsProperties) {
    Core::Ref<Layer> empty = new Layer();
    Core::MemoryFile out;
    empty->Save(out);
    // Save alone on a default layer with no objects gives 96 bytes.
    EXPECT_EQ(out.GetSize(), 96u);

    Core::Ref<Layer> layer = BuildLayer();
    // Releases everything first, so the saved layer carries released objects; the property checks
    // below must hold all the same.
    layer->ReleaseAll();
    const std::vector<uint8_t> bytes = Saved(*layer);
    Core::MemoryFile in(bytes.data(), bytes.size());
    Core::Ref<Layer> loaded = dynamic_cast<Layer*>(in.ReadObject());
    ASSERT_TRUE(loaded);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(loaded->GetName(), "Main");
    EXPECT_EQ(loaded->GetZOrder(), 5.0f);
    EXPECT_EQ(loaded->GetScaleY(), 0.5f);
    EXPECT_EQ(loaded->GetRotation(), 30.0f);
    EXPECT_EQ(loaded->GetIndex(), 3u);
    // The loaded layer reports the same collision layer index as the one that was saved.
    EXPECT_EQ(loaded->GetCollisionLayerIndex(), layer->GetCollisionLayerIndex());
    EXPECT_EQ(loaded->GetCollisionDataColor()[2], 0.75f);
    EXPECT_EQ(loaded->GetPartitionOrigin(), Math::Vector2D(-10, -20));
    EXPECT_EQ(loaded->GetPartitionCellSize(), 80);
    // The two matrices are compared as 16 floats, so the matrix rebuilt from scale (2, 0.5) and
    // rotation 30 must match the original exactly.
    EXPECT_EQ(
        std::vector<float>(loaded->GetGroup()->GetTransformation().m, loaded->GetGroup()->GetTransformation().m + 16),
        std::vector<float>(layer->GetGroup()->GetTransformation().m, layer->GetGroup()->GetTransformation().m + 16))
        << "the transform is rebuilt";
    EXPECT_EQ(loaded->GetGameObjectsCount(), 3) << "a released layer keeps its released objects";
}

TEST_F(LayerSavedTest, SaveLoadSaveIsByteExact) {
    Core::Ref<Layer> layer = BuildLayer();
    const std::vector<uint8_t> first = Saved(*layer);

    Core::MemoryFile in(first.data(), first.size());
    Core::Ref<Layer> loaded = dynamic_cast<Layer*>(in.ReadObject());
    ASSERT_TRUE(loaded);
    ASSERT_FALSE(in.HasFailed());
    // Zero bytes left means the reader consumed exactly what was written.
    EXPECT_EQ(in.BytesLeft(), 0u);
    // Saving the loaded layer again must give the same bytes, including the sprite's script data
    // and the queued late object.
    EXPECT_EQ(Saved(*loaded), first);

    EXPECT_EQ(loaded->GetGameObjectsCount(), 3);
    GameObject* support = Named(*loaded, "support");
    GameObject* mounted = Named(*loaded, "mounted");
    auto* sprite = dynamic_cast<Sprite*>(Named(*loaded, "scripted"));
    GameObject* late = Named(*loaded, "late");
    ASSERT_TRUE(support && mounted && sprite && late);
    for (GameObject* object : {support, mounted, static_cast<GameObject*>(sprite), late}) {
        EXPECT_EQ(object->GetLayer(), loaded.Get()) << object->GetName();
    }
    EXPECT_EQ(mounted->GetMountSupport(), support);
    EXPECT_EQ(sprite->GetAnimationsCount(), 2);
    EXPECT_EQ(sprite->GetCurrentAnimationName(), "idle");
    EXPECT_TRUE(sprite->IsPaused());
    EXPECT_EQ(sprite->GetFrameWidth(0), 32);
    EXPECT_EQ(Number(*sprite, "visits"), 41) << "the Save hook's data reached the Load hook";
    EXPECT_EQ(loaded->GetGroup()->GetChildCount(), 3) << "started objects hang under the layer again";

    loaded->Update(0.0f);
    EXPECT_EQ(loaded->GetGameObjectsCount(), 4) << "the queued addition starts at the next update";
    support->SetPosition({11, 20});
    EXPECT_EQ(mounted->GetPosition(), Math::Vector2D(31, 20));
    // Both layers are released, because the original and the loaded one hold separate objects.
    loaded->ReleaseAll();
    layer->ReleaseAll();
}

TEST_F(LayerSavedTest, EveryTruncationReadsSafely) {
    Core::Ref<Layer> layer = BuildLayer();
    const std::vector<uint8_t> bytes = Saved(*layer);
    // Counts the live scripts first; each truncated read must leave that count unchanged.
    const std::size_t scripts = LuaScript::GetScripts().size();
    // Every prefix shorter than the whole, starting at 0 bytes, must fail the read, yet whatever
    // came back must still hold together.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        SCOPED_TRACE(length);
        {
            Core::MemoryFile in(bytes.data(), length);
            Core::Ref<Layer> loaded = dynamic_cast<Layer*>(in.ReadObject());
            EXPECT_TRUE(in.HasFailed());
            // A layer may still come back from a partial read. Then every held object must point
            // to it, and an object with a support must find that support holding a mount.
            if (loaded) {
                std::vector<GameObject*> objects;
                loaded->GetHeldGameObjects(objects);
                for (GameObject* object : objects) {
                    EXPECT_EQ(object->GetLayer(), loaded.Get());
                    GameObject* support = object->GetMountSupport();
                    if (support) {
                        EXPECT_NE(support->GetMount(0), nullptr);
                    }
                }
                // An update and a release must run on the partial layer as on a whole one.
                loaded->Update(0.0f);
                loaded->ReleaseAll();
            }
        }
        ASSERT_EQ(LuaScript::GetScripts().size(), scripts) << "every object read was freed with its script";
    }
    layer->ReleaseAll();
}
