// The level objects by name: each class made by the registry and
// network-creatable, its saved record read back to the same bytes, and
// Relink finding in a running stage what its start finds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ambleroot_class_arrowBlock.h"
#include "Ambleroot_class_endObject.h"
#include "Ambleroot_class_enemy.h"
#include "Ambleroot_class_enemySpawner.h"
#include "Ambleroot_class_lever.h"
#include "Ambleroot_class_projectile.h"
#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "Orvane_Registration.h"
#include "WorldFixtures.h"

namespace {

using Math::Vector2D;

// Actor ids passed as the first argument of each placed sprite: arrow templates use kArrowActor,
// the double lever uses kLeverActor, and every other sprite uses kBoxActor.
constexpr int32_t kBoxActor = 53;
constexpr int32_t kLeverActor = 58;
constexpr int32_t kArrowActor = 63;

// Every name here must be made by the registry, report the same class name, be network-creatable
// and save and load to identical bytes; "cls_tileMapHelper" is checked apart because it is
// registry-made but not network-creatable.
const char* const kClasses[] = {
    "class_tilemap",
    "class_object",
    "class_movableObject",
    "class_barrier",
    "class_projectile",
    "class_arrow",
    "class_bossBattleArrow",
    "class_airGold",
    "class_rock",
    "class_groundGold",
    "class_endObject",
    "class_arrowBlock",
    "class_activateArrowBlock",
    "class_lever",
    "class_lever_double",
    "class_enemy",
    "class_cannonFodder",
    "class_enemySpawner",
};

// Writes the object through a fresh MemoryFile and returns its bytes, so two saves can be compared
// byte for byte.
std::vector<uint8_t> Saved(Core::Object* object) {
    Core::MemoryFile out;
    out.WriteObject(object);
    return out.Bytes();
}

class WorldRegistryTest : public wt::WorldTest {};

// Runs with one tilemap chunk placed and the stage started before any class is made.
TEST_F(WorldRegistryTest, EachClassIsMadeByNameAndReadsBackToTheSameBytes) {
    Place([](wt::Placer& p) { p.Chunk("tileMap0", {0, 0}); });
    Start();
    for (const char* name : kClasses) {
        Core::Ref<Core::Object> made = Core::ClassRegistry::Create(name);
        ASSERT_NE(made, nullptr) << name;
        EXPECT_STREQ(made->GetClassName(), name);
        EXPECT_TRUE(Orvane::IsNetworkCreatable(name)) << name;
        Core::Ref<Core::Object> copy = made->Clone();
        EXPECT_STREQ(copy->GetClassName(), name) << "a clone keeps the class";
        // Saving the loaded copy and comparing it with this first save catches a field that is
        // written but not read back, or read in a different order.
        const std::vector<uint8_t> first = Saved(made.Get());
        Core::MemoryFile in(first.data(), first.size());
        Core::Ref<Core::Object> loaded = in.ReadObject();
        // An ASSERT inside the loop ends the whole test, so one failing class leaves the names
        // after it unchecked.
        ASSERT_FALSE(in.HasFailed()) << name;
        ASSERT_NE(loaded, nullptr) << name;
        EXPECT_STREQ(loaded->GetClassName(), name);
        EXPECT_EQ(Saved(loaded.Get()), first) << name;
    }
    Core::Ref<Core::Object> helper = Core::ClassRegistry::Create("cls_tileMapHelper");
    ASSERT_NE(helper, nullptr);
    EXPECT_FALSE(Orvane::IsNetworkCreatable("cls_tileMapHelper")) << "not a game object";
}

// The sprites placed at -900 are hidden templates that only need to be findable by name; the
// objects under test are made by the registry instead of placed, and each Relink must find the
// same sprites the stage start finds.
TEST_F(WorldRegistryTest, RelinkFindsWhatTheStartFinds) {
    Orvane::Sprite* appear = nullptr;
    class_lever_double* partner = nullptr;
    Place([&](wt::Placer& p) {
        p.Sprite<class_arrow>(kArrowActor, "cobj_arrow", Vector2D(-900, -900))->SetVisible(false);
        p.Sprite<class_groundGold>(kBoxActor, "cobj_groundGold", Vector2D(-900, -800))->SetVisible(false);
        p.Sprite<class_cannonFodder>(kBoxActor, "cobj_cannonFodder", Vector2D(-900, -700))->SetVisible(false);
        p.Sprite<class_bossBattleArrow>(kArrowActor, "cobj_enemyArrow", Vector2D(-900, -600))->SetVisible(false);
        appear = p.Sprite<Orvane::Sprite>(kBoxActor, "obj_lever1Appear", Vector2D(300, 300));
        partner = p.Sprite<class_lever_double>(kLeverActor, "obj_dlB", Vector2D(300, 400));
    });
    Start();
    auto made = [](const char* name) { return Core::ClassRegistry::Create(name); };

    Core::Ref<Core::Object> lever = made("class_lever");
    // The name is set before Relink because the lookup depends on it: "obj_lever1" is expected to
    // find the sprite "obj_lever1Appear".
    static_cast<class_lever*>(lever.Get())->SetName("obj_lever1");
    static_cast<class_lever*>(lever.Get())->Relink();
    EXPECT_EQ(static_cast<class_lever*>(lever.Get())->GetAppearTarget(), appear);
    // No sprite is placed for the switched target, so Relink must leave it null instead of picking
    // some other object.
    EXPECT_EQ(static_cast<class_lever*>(lever.Get())->GetSwitchedTarget(), nullptr) << "absent stays absent";

    Core::Ref<Core::Object> half = made("class_lever_double");
    // "obj_dlA" is expected to pair with the placed "obj_dlB".
    static_cast<class_lever_double*>(half.Get())->SetName("obj_dlA");
    static_cast<class_lever_double*>(half.Get())->Relink();
    EXPECT_EQ(static_cast<class_lever_double*>(half.Get())->GetPartner(), partner);

    // Both shooter classes are used through the class_arrowBlock cast, and each must take the
    // hidden "cobj_arrow" as its template.
    for (const char* shooterClass : {"class_arrowBlock", "class_activateArrowBlock"}) {
        Core::Ref<Core::Object> shooter = made(shooterClass);
        static_cast<class_arrowBlock*>(shooter.Get())->Relink();
        EXPECT_EQ(static_cast<class_arrowBlock*>(shooter.Get())->GetTemplate(), Find<class_arrow>("cobj_arrow"))
            << shooterClass;
    }

    Core::Ref<Core::Object> gold = made("class_airGold");
    static_cast<class_airGold*>(gold.Get())->Relink();
    EXPECT_EQ(static_cast<class_airGold*>(gold.Get())->GetTemplate(), Find<class_groundGold>("cobj_groundGold"));

    // The spawner resolves two templates, one fodder and one arrow, and both are checked.
    Core::Ref<Core::Object> spawner = made("class_enemySpawner");
    static_cast<class_enemySpawner*>(spawner.Get())->Relink();
    EXPECT_EQ(static_cast<class_enemySpawner*>(spawner.Get())->GetFodderTemplate(),
              Find<class_cannonFodder>("cobj_cannonFodder"));
    EXPECT_EQ(static_cast<class_enemySpawner*>(spawner.Get())->GetArrowTemplate(),
              Find<class_bossBattleArrow>("cobj_enemyArrow"));

    // A loaded exit that is visible has asked; a loaded guard's home is
    // where it was saved.
    Core::Ref<Core::Object> exitObject = made("class_endObject");
    auto* exit = static_cast<class_endObject*>(exitObject.Get());
    exit->SetVisible(true);
    exit->Relink();
    EXPECT_TRUE(exit->IsRequested());
    Core::Ref<Core::Object> guardObject = made("class_enemy");
    auto* guard = static_cast<class_enemy*>(guardObject.Get());
    // The fractional position shows how the home is derived: 123.7 becomes 123 and -45.2 becomes
    // -45, so the values are truncated toward zero, not floored (which would give -46).
    guard->SetPosition(Vector2D(123.7f, -45.2f));
    guard->Relink();
    EXPECT_EQ(guard->GetHome(), Vector2D(123.0f, -45.0f));
    // No bubble is placed in this stage, so the guard's bubble stays null after Relink.
    EXPECT_EQ(guard->GetBubble(), nullptr);
}

// No Place or Start is called here, so these values come from construction alone and not from any
// stage.
TEST_F(WorldRegistryTest, RegistryMadeObjectsHaveTheirStartValues) {
    Core::Ref<Core::Object> arrow = Core::ClassRegistry::Create("class_arrow");
    // Arrow and rock both expect a speed of 180, while the air gold expects 120.
    EXPECT_EQ(static_cast<class_arrow*>(arrow.Get())->GetSpeed(), 180.0f);
    Core::Ref<Core::Object> rock = Core::ClassRegistry::Create("class_rock");
    EXPECT_EQ(static_cast<class_rock*>(rock.Get())->GetSpeed(), 180.0f);
    Core::Ref<Core::Object> gold = Core::ClassRegistry::Create("class_airGold");
    EXPECT_EQ(static_cast<class_airGold*>(gold.Get())->GetSpeed(), 120.0f);
    Core::Ref<Core::Object> shooter = Core::ClassRegistry::Create("class_activateArrowBlock");
    // A freshly made activating shooter expects a period of 1 and 3 hits left.
    EXPECT_EQ(static_cast<class_activateArrowBlock*>(shooter.Get())->GetPeriod(), 1.0f);
    EXPECT_EQ(static_cast<class_activateArrowBlock*>(shooter.Get())->GetHitsLeft(), 3);
    Core::Ref<Core::Object> spawner = Core::ClassRegistry::Create("class_enemySpawner");
    // The spawner's countdown starts at 3.
    EXPECT_EQ(static_cast<class_enemySpawner*>(spawner.Get())->GetCountdown(), 3.0f);
    Core::Ref<Core::Object> guard = Core::ClassRegistry::Create("class_enemy");
    EXPECT_EQ(static_cast<class_enemy*>(guard.Get())->GetSightDistance2(), 14400);
}

}  // namespace
