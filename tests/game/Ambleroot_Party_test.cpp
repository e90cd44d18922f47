// The party on a real stage: characters (cells, reset pair, commands), the
// controller's input latch, movement against tiles and walls, formations,
// and the kinds' abilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Ambleroot_class_camera.h"
#include "Ambleroot_class_object.h"
#include "Ambleroot_class_projectile.h"
#include "PartyStage.h"

namespace {

using Math::Vector2D;
using wt::TileAt;

const Vector2D kStart(200.0f, 200.0f);  // a cell's centre: 16 x 12 + 8

class PartyTest : public wt::WorldTest {
protected:
    // A stage with the party pieces, the listed members and checkpoint 0 at
    // kStart, plus whatever `more` places.
    void StartParty(const std::vector<TileAt>& tiles, const wt::PlaceFunction& more = nullptr,
                    const Vector2D& start = kStart) {
        Place([=](wt::Placer& p) {
            p.Chunk("tileMap0", {0, 0}, tiles);
            ps::PartyPieces(p);
            ps::Checkpoint(p, "obj_checkpoint0", start, true);
            ps::Member<class_character_gob>(p, "obj_character0", start);
            if (more) more(p);
            controller = ps::Controller(p, start);
        });
        Start();
        Step();  // the bodies are in the layer; the next step sees them
    }
    void Hold(int32_t key, bool held = true) { input.Hold(ps::Vk(key), held); }
    class_character* Member(int32_t place) const { return controller->GetMember(place); }

    class_controller* controller = nullptr;
};

// ---------------------------------------------------------------- characters

TEST_F(PartyTest, TheStartCollectsThePartyAndMovesToTheFirstCheckpoint) {
    StartParty({}, [](wt::Placer& p) {
        // No obj_character1: the list stays packed.
        ps::Member<class_character_lep>(p, "obj_character2", {300, 300});
    }, kStart);
    ASSERT_EQ(controller->GetPartyCount(), 2);
    EXPECT_EQ(Member(0)->GetName(), "obj_character0");
    EXPECT_EQ(Member(1)->GetName(), "obj_character2");
    EXPECT_EQ(Member(1)->GetPartyIndex(), 1);
    EXPECT_TRUE(Member(1)->IsInParty());
    EXPECT_EQ(controller->GetPosition(), kStart);
    EXPECT_EQ(Member(1)->GetPosition(), Vector2D(kStart.x - 32.0f, kStart.y)) << "Horizontal, place 1";
    ASSERT_NE(Member(0)->GetBody(), nullptr);
    EXPECT_EQ(Member(0)->GetBody()->GetName(), "obj_character0_col");
    EXPECT_FALSE(Member(0)->GetBody()->GetVisible());
    EXPECT_EQ(Member(0)->GetBody()->GetPosition(), kStart) << "mounted: it follows the member";
    EXPECT_EQ(controller->GetKindOfMember(0), 0);
    EXPECT_EQ(controller->GetKindOfMember(1), 1);
    EXPECT_EQ(controller->GetKindOfMember(2), 6) << "no member has index 2";
    EXPECT_EQ(controller->GetFacing(), class_controller::kFaceDown);
    EXPECT_EQ(Find<class_camera>("obj_mainCamera")->GetTarget(), controller);
}

TEST_F(PartyTest, HotSpotCellsFollowTheOwnerRuleAndClamp) {
    // Two chunks side by side; the body straddles their edge.
    class_character* lone = nullptr;
    StartParty({}, [&](wt::Placer& p) {
        p.Chunk("tileMap1", {512, 0}, {{0, 12, 4}});
        lone = ps::Member<class_character>(p, "obj_lone", {505, 200});
    });
    Step();
    // Hot spots 0 and 2 (x 497) lie in tileMap0, cell 31; 1 and 3 (x 513)
    // in tileMap1, cell 0; hot spot 4 (x 505) in tileMap0.
    EXPECT_EQ(lone->GetHotSpotCell(0), Vector2D(31, 13));
    EXPECT_EQ(lone->GetHotSpotCell(1), Vector2D(0, 13));
    EXPECT_EQ(lone->GetHotSpotCell(3), Vector2D(0, 12));
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(31, 12));
    EXPECT_EQ(lone->GetTileMap()->GetName(), "tileMap0") << "the map of the last hot spot with a result";

    // Hot spots 0 and 2 stand exactly on tileMap1's left edge: not inside
    // it (strict), nor inside tileMap0, so they fall back to result 0
    // (tileMap0) and clamp to 31; hot spot 4 is inside tileMap1.
    lone->SetPosition(Vector2D(520, 200));
    Step(2);
    EXPECT_EQ(lone->GetHotSpotCell(0), Vector2D(31, 13));
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(0, 12));
    EXPECT_EQ(lone->GetTileUnderCentre(), 4) << "the map of hot spot 4, tileMap1: its cell (0, 12) is a hole";

    // Over tileMap1 alone: its one result is taken without the inside test.
    lone->SetPosition(Vector2D(530, 100));
    Step(2);
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(1, 6));

    // The chunk of its only result gone (F8): the cells stay, no crash.
    lone->SetPosition(Vector2D(600, 100));
    Step(2);
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(5, 6));
    Find<class_tilemap>("tileMap1")->Destroy();
    Step(3);
    EXPECT_EQ(lone->GetHotSpotCell(4), Vector2D(5, 6));
}

TEST_F(PartyTest, ResetStaysUpForTwoUpdates) {
    StartParty({});
    class_character* gob = Member(0);
    gob->Reset();
    Step();
    EXPECT_TRUE(gob->IsResetRequested()) << "one update leaves it up";
    Step();
    EXPECT_FALSE(gob->IsResetRequested()) << "the second clears it";
}

TEST_F(PartyTest, CommandsMoveAndPlaceMembers) {
    StartParty({}, [](wt::Placer& p) {
        ps::Member<class_character_lep>(p, "obj_character1", {300, 300});
        ps::Member<class_character_golem>(p, "obj_character2", {300, 300});
        ps::Member<class_character_monkey>(p, "obj_character3", {300, 300});
    });
    const struct {
        const char* formation;
        Vector2D places[4];  // offsets from the controller by party index
    } rows[] = {
        {"Vertical", {{0, 0}, {0, -32}, {0, -64}, {0, -96}}},
        {"Cube", {{0, 0}, {0, -32}, {-32, -32}, {-32, 0}}},
        {"Horizontal", {{0, 0}, {-32, 0}, {-64, 0}, {-96, 0}}},
    };
    for (const auto& row : rows) {
        controller->SendCommand("ChangeFormation", row.formation, 4.0f);
        for (int32_t i = 0; i < 4; ++i) {
            EXPECT_EQ(Member(i)->GetPosition(), kStart + row.places[i]) << row.formation << " " << i;
        }
    }
    // Members move by the truncated distance; "Up" raises y.
    controller->SendCommand("Move", "Up", 1.9f);
    EXPECT_EQ(Member(0)->GetPositionY(), kStart.y + 1.0f);
    controller->SendCommand("Move", "Left", 2.0f);
    EXPECT_EQ(Member(0)->GetPositionX(), kStart.x - 2.0f);
    controller->SendCommand("Move", "up", 2.0f);
    EXPECT_EQ(Member(0)->GetPositionY(), kStart.y + 1.0f) << "other texts do nothing";
    controller->SendCommand("ChangeDirection", "Left", 0.0f);
    EXPECT_EQ(Member(2)->GetCurrentAnimationName(), "golem_idle_left");
    controller->SendCommand("ChangeDirection", "left", 0.0f);
    EXPECT_EQ(Member(2)->GetCurrentAnimationName(), "golem_idle_left");
}

TEST_F(PartyTest, ChangeDirectionBeforeTheStartShowsTheFirstAnimation) {
    // A waiting member numbered as a party member before its own start: the
    // controller turns it while its kind is still empty.
    class_character_lep* lep = nullptr;
    Place([&](wt::Placer& p) {
        p.Chunk("tileMap0", {0, 0});
        ps::PartyPieces(p);
        controller = ps::Controller(p, kStart);
        lep = ps::Member<class_character_lep>(p, "obj_character0", kStart, true);
    });
    Start();
    EXPECT_EQ(lep->GetCurrentAnimationName(), "lep_idle_down");
    EXPECT_EQ(lep->GetKindName(), "lep");
}

// ---------------------------------------------------------------- input

TEST_F(PartyTest, ArrowsLatchByEdgesAndNothingStaysHeldThroughAPause) {
    StartParty({});
    MyGame& myGame = *game;
    // Right held: 2 px a frame.
    Hold(Input::KeyRight);
    Step(3);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 6.0f);
    EXPECT_EQ(Member(0)->GetPositionX(), kStart.x + 6.0f);
    EXPECT_EQ(controller->GetFacing(), class_controller::kFaceRight);
    // Held across a pause: must be pressed again.
    myGame.SetPaused(true);
    Step(2);
    EXPECT_EQ(controller->GetHeldDirections(), 0);
    myGame.SetPaused(false);
    Step(3);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 6.0f) << "still held, not pressed again";
    Hold(Input::KeyRight, false);
    Step();
    // Pressed and released inside a pause: nothing held afterwards.
    myGame.SetPaused(true);
    Hold(Input::KeyLeft);
    Step();
    Hold(Input::KeyLeft, false);
    Step();
    myGame.SetPaused(false);
    Step(3);
    EXPECT_EQ(controller->GetHeldDirections(), 0);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 6.0f);
    // Pressed again after the pause: it moves.
    Hold(Input::KeyLeft);
    Step(2);
    EXPECT_EQ(controller->GetPositionX(), kStart.x + 2.0f);
}

}  // namespace
