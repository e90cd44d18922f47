// The "Game" table and the network tables through Lua, on a real game with
// three levels and a scratch "Saves" folder. The network cases run the
// game's own session layer over loopback against WirePeer clients and raw
// session announcements (one session per process; each test its own
// discovery port; every wait has a deadline).
#include <gtest/gtest.h>

#include <lua.hpp>

#include "Lua_MethodTable.h"
#include "Orvane_VyxGroup.h"
#include "SavedGameFixture.h"
#include "ScriptedHost.h"
#include "WirePeer.h"

namespace {

using namespace Orvane;
using nt::Bytes;
using nt::WirePeer;

class GameScriptTest : public sg::SavedGameTest {
protected:
    void SetUp() override {
        sg::SavedGameTest::SetUp();
        // Host-address lookups answer with loopback from here on, until TearDown passes nullptr to
        // clear the source again.
        nt::PinLocalHostToLoopback();
        // AnyPortFree must succeed before the levels are filled and the game is opened with
        // discoveryPort; if it fails, the test stops here with no game made.
        ASSERT_TRUE(nt::AnyPortFree(discoveryPort));
        FillLevels();
        Open().SetDiscoveryPort(discoveryPort);
    }
    void TearDown() override {
        // game_ may already be empty when a test shut the game down and reset it itself, so the
        // check keeps TearDown from touching a game that is gone.
        if (game_) game_->Shutdown();
        sg::SavedGameTest::TearDown();
        // Runs after the base teardown, undoing the loopback pin made in SetUp so the next test
        // starts with the default source.
        PAL::SetLocalHostSource(nullptr);
    }

    // Runs a chunk with the game as the global "game" (and its session layer
    // as "net"); its first result as text ("nil", "true", numbers with %g),
    // "<none>" for no result, "error: ..." for a script error.
    std::string Lua(const std::string& code) {
        // The globals are pushed again on every call, so a chunk always sees the current game and
        // session layer; with no game they are left untouched and keep whatever earlier chunks
        // stored.
        lua_State* L = LuaScriptEngine::GetState();
        if (game_) {
            game_->PushToScript(L);
            lua_setglobal(L, "game");
            game_->GetVyxNet().PushToScript(L);
            lua_setglobal(L, "net");
        }
        // Stack height before the chunk: any results land above it, and every return path puts the
        // stack back to this height.
        const int top = lua_gettop(L);
        // A load failure and a run failure both leave their message on top of the stack;
        // LUA_MULTRET keeps all results, but only the first is turned into text.
        if (luaL_loadstring(L, code.c_str()) != 0 || lua_pcall(L, 0, LUA_MULTRET, 0) != 0) {
            std::string error = std::string("error: ") + lua_tostring(L, -1);
            lua_settop(L, top);
            return error;
        }
        std::string text = "<none>";
        // A height above top means at least one result came back, and top + 1 is the first of
        // them.
        if (lua_gettop(L) > top) {
            // The global tostring turns a result of any type into text, for example a boolean into
            // "true"; this lua_call is unprotected, so an error inside it is not turned into
            // "error: ..." as chunk errors are.
            lua_getglobal(L, "tostring");
            lua_pushvalue(L, top + 1);
            lua_call(L, 1, 1);
            text = lua_tostring(L, -1);
        }
        lua_settop(L, top);
        return text;
    }

    // Ticks the game with a zero step and polls each peer, round after round, until done holds or
    // kDeadlineMs has passed. done is checked only after a round, so at least one tick always
    // runs; the result is true only when done held before the deadline.
    bool Pump(std::initializer_list<WirePeer*> peers, const std::function<bool()>& done) {
        const double end = Core::GetTimeMilliseconds() + nt::kDeadlineMs;
        for (;;) {
            game_->Tick(0.0f);
            for (WirePeer* p : peers) p->Poll();
            if (done()) return true;
            if (Core::GetTimeMilliseconds() > end) return false;
        }
    }
    // The host's listening port as the session layer reports it, paired with the loopback address.
    Network::Vyx_Address HostAddress() { return nt::Loopback(game_->GetVyxNet().GetHostAddress().GetPort()); }
    // Connects the peer and sends a join request with an empty text and a player record carrying
    // the peer's stream address and name. It then pumps until both a JoinReply and a PlayerAdded
    // have arrived, and returns the id read as the reply's first 32-bit value. A failed connect or
    // a timeout gives 0, which callers treat as failure.
    int32_t Join(WirePeer& peer, const std::string& name) {
        if (!peer.Connect(HostAddress())) return 0;
        peer.SendStream(JoinRequest, Bytes().Text("").Player(0, 0, peer.StreamAddress(), name));
        if (!Pump({&peer}, [&] { return peer.Last(JoinReply) && peer.Last(PlayerAdded); })) return 0;
        return peer.Last(JoinReply)->Int32At(0);
    }

    // Zero until SetUp hands it to AnyPortFree; the game is then opened with it, and raw
    // announcements are sent to it.
    uint16_t discoveryPort = 0;
};

}  // namespace

// ---------------------------------------------------------------------------
// "Game"

TEST_F(GameScriptTest, GameTableListsItsSixtyEntriesInOrder) {
    // The expected names in table order; on a mismatch the failing index is printed.
    const char* const names[] = {"ObjectFunction",
                                 "SetTitle",
                                 "GetTitle",
                                 "SetIcon",
                                 "GetIcon",
                                 "GetDirectory",
                                 "GetExecutableName",
                                 "GetExecutableNameNoExtension",
                                 "GetCurrentLevel",
                                 "GetCurrentLevelIndex",
                                 "GetLevelsCount",
                                 "GoToLevel",
                                 "GoToNextLevel",
                                 "GoToPreviousLevel",
                                 "GoToLastLevel",
                                 "GoToFirstLevel",
                                 "GoToStartingLevel",
                                 "RestartLevel",
                                 "Save",
                                 "Load",
                                 "GetCollisionEngine",
                                 "GetPhysicsEngine",
                                 "GetSoundEngine",
                                 "GetNetworkEngine",
                                 "GetSceneGraph",
                                 "SetMasterVolume",
                                 "GetMasterVolume",
                                 "GetResolutionWidth",
                                 "GetResolutionHeight",
                                 "AddCollisionAssets",
                                 "GetCollisionAssets",
                                 "NetworkStart",
                                 "NetworkShutdown",
                                 "HostNetworkGame",
                                 "JoinNetworkGame",
                                 "IsNetworkGame",
                                 "IsServer",
                                 "GetOnlineSessionsCount",
                                 "GetOnlineSession",
                                 "ReplayRecordingStart",
                                 "ReplayRecordingStop",
                                 "ReplayStart",
                                 "ReplayStop",
                                 "SetDesiredFrameRate",
                                 "LockFrameRate",
                                 "IsFrameRateLocked",
                                 "GetDesiredFrameRate",
                                 "GetCurrentFrameRate",
                                 "GetKeyboard",
                                 "GetMouse",
                                 "SetVSync",
                                 "IsVSync",
                                 "ToggleFullScreen",
                                 "IsFullScreen",
                                 "AutoToggleFullScreen",
                                 "Exit",
                                 "GetReplayFiles",
                                 "GetSavedGames",
                                 "SetOneWayCollision",
                                 "AddManagedObject"};
    const Script::MethodTableBase* table = Script::MethodTableBase::Find("Game");
    ASSERT_NE(table, nullptr);
    // The count is asserted first so the loop below never reads past the end of the method array.
    ASSERT_EQ(table->GetMethodCount(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i) EXPECT_STREQ(table->GetMethods()[i].name, names[i]) << i;
}

TEST_F(GameScriptTest, GameEntriesReachTheGame) {
    struct Row {
        const char* why;
        const char* code;
        // An empty text here marks an error row: the chunk's output must then contain
        // "VyxBroadcast" instead of matching exactly (see the loop below).
        const char* result;
        std::function<void()> check;  // after the chunk and one frame
    };
    // The rows run in order on one game and build on each other. The level moves to 1, then to 2,
    // and the refused requests leave it at 2. The save named 'slot' is the one the later rows list
    // and load, and the recording 'rec' is the one the replay rows list and play.
    const Row rows[] = {
        {"1.7 is truncated to level 1", "game:GoToLevel(1.7)", "<none>",
         [&] { EXPECT_EQ(game_->GetCurrentLevelIndex(), 1u); }},
        {"a level by its name", "game:GoToLevel('shell2')", "<none>",
         [&] { EXPECT_EQ(game_->GetCurrentLevelIndex(), 2u); }},
        {"3 is past the last of three levels: nothing", "game:GoToLevel(3)", "<none>",
         [&] { EXPECT_EQ(game_->GetCurrentLevelIndex(), 2u); }},
        {"-1 fails the unsigned check: nothing", "game:GoToLevel(-1)", "<none>",
         [&] { EXPECT_EQ(game_->GetCurrentLevelIndex(), 2u); }},
        {"an unknown name: nothing", "game:GoToLevel('nowhere')", "<none>",
         [&] { EXPECT_EQ(game_->GetCurrentLevelIndex(), 2u); }},
        {"the master volume is clamped to 10", "game:SetMasterVolume(20) return game:GetMasterVolume()", "10", nullptr},
        {"and to 0", "game:SetMasterVolume(-3) return game:GetMasterVolume()", "0", nullptr},
        {"an empty Saves folder lists nothing, not an empty table", "return select('#', game:GetSavedGames())", "0",
         nullptr},
        {"no replays either", "return select('#', game:GetReplayFiles())", "0", nullptr},
        {"the sound engine is not offered", "return select('#', game:GetSoundEngine())", "0", nullptr},
        {"nor the scene graph", "return select('#', game:GetSceneGraph())", "0", nullptr},
        {"HostNetworkGame needs four values", "return select('#', game:HostNetworkGame('s', 'p', ''))", "0", nullptr},
        {"JoinNetworkGame needs three", "return select('#', game:JoinNetworkGame('p'))", "0", nullptr},
        {"the second value must be a session record",
         "return select(2, pcall(game.JoinNetworkGame, game, 'p', {}, ''))", "", nullptr},
        {"a save request reaches the saved games", "game:Save('slot')", "<none>",
         [&] { EXPECT_EQ(game_->GetLastFileResult(), Game::FileResult::Saved); }},
        {"and is listed by name", "return game:GetSavedGames()[1]", "slot", nullptr},
        {"a load request loads it", "game:SetTitle('changed') game:Load('slot')", "<none>",
         [&] {
             EXPECT_EQ(game_->GetLastFileResult(), Game::FileResult::Loaded);
             EXPECT_NE(game_->GetTitle(), "changed");
         }},
        {"a replay recording starts", "game:ReplayRecordingStart('rec')", "<none>",
         [&] { EXPECT_TRUE(game_->IsRecording()); }},
        {"and stops", "game:ReplayRecordingStop()", "<none>", [&] { EXPECT_FALSE(game_->IsRecording()); }},
        {"the replay is listed", "return game:GetReplayFiles()[1]", "rec", nullptr},
        {"and plays: the world is saved first, then the start state loaded", "game:ReplayStart('rec')", "<none>",
         [&] {
             EXPECT_TRUE(std::filesystem::exists(SavesFile("gameSaved_OnReplayStart")));
             EXPECT_EQ(game_->GetLastFileResult(), Game::FileResult::Loaded);
         }},
        {"a managed object is held until shutdown", "game:AddManagedObject(game:GetCurrentLevel(), 'kept')", "<none>",
         [&] { EXPECT_EQ(game_->GetManagedObjectsCount(), 1u); }},
        {"a value that is not an object is ignored", "game:AddManagedObject(5, 'kept')", "<none>",
         [&] { EXPECT_EQ(game_->GetManagedObjectsCount(), 1u); }},
    };
    // Each row runs its chunk, compares the text, runs one frame and then its check, so requests
    // made by the chunk have taken effect by the time they are checked.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        const std::string result = Lua(row.code);
        // An error row: the pcall message returned by select(2, ...) must name the record type the
        // second argument failed to be.
        if (std::string(row.result).empty()) {
            EXPECT_NE(result.find("VyxBroadcast"), std::string::npos) << result;
        } else {
            EXPECT_EQ(result, row.result);
        }
        // One frame after each chunk is needed because level switches, saves and loads are only
        // requests; for example GoToLevel(1.7) shows as index 1 only after this tick.
        game_->Tick(sg::kDt);
        if (row.check) row.check();
    }
    // The entry is the contact callback's one-way flag, which the callback
    // clears before every contact-properties hook call.
    EXPECT_EQ(Lua("game:SetOneWayCollision(true)"), "<none>");
    // The one-way flag is a static of Game, not of this game, so it is reset by hand here;
    // otherwise later tests would start with it set.
    EXPECT_TRUE(Game::GetOneWayCollision());
    Game::SetOneWayCollision(false);
}

// No integer stands for NaN or an infinity: every integer argument of the
// "Game" and network tables refuses them with a script error ("VyxPlayer"
// takes no numbers).
TEST_F(GameScriptTest, IntegerArgumentsRefuseNumbersThatAreNotFinite) {
    // A group with no owner, pushed as the global "group" so its member calls can be fed
    // non-finite ids too.
    Core::Ref<VyxGroup> group = new VyxGroup("g", nullptr);
    lua_State* L = LuaScriptEngine::GetState();
    group->PushToScript(L);
    lua_setglobal(L, "group");
    const struct {
        const char* why;
        const char* call;  // X stands for the number
    } entries[] = {
        {"a level index", "game:GoToLevel(X)"},
        {"the maximum players", "game:HostNetworkGame('Lobby', 'Hosty', '', X)"},
        {"an online session's index", "game:GetOnlineSession(X)"},
        {"a player id", "net:QueryPlayer(X)"},
        {"a group id", "net:QueryGroup(X)"},
        {"a member's id to remove", "group:RemovePlayer(X)"},
        {"a member's id", "group:QueryPlayer(X)"},
    };
    for (const auto& entry : entries) {
        // Positive infinity, negative infinity and NaN, written as Lua expressions so the script
        // itself computes them.
        for (const std::string number : {"1/0", "-1/0", "0/0"}) {
            std::string code = std::string("return ") + entry.call;
            // Each call has exactly one X, so replacing the first one is enough.
            code.replace(code.find('X'), 1, number);
            SCOPED_TRACE(code + ": " + entry.why);
            const std::string result = Lua(code);
            // rfind with start 0 checks that the result begins with "error:", meaning the call
            // raised an error instead of returning.
            EXPECT_EQ(result.rfind("error:", 0), 0u) << result;
            EXPECT_NE(result.find("finite number expected"), std::string::npos) << result;
        }
    }
    // After one frame no refused call left an effect behind: the level is still 0 and no network
    // game was started.
    game_->Tick(sg::kDt);
    EXPECT_EQ(game_->GetCurrentLevelIndex(), 0u);
    EXPECT_FALSE(game_->GetVyxNet().IsNetworkGame());
}

TEST_F(GameScriptTest, GameKeptPastShutdownIsAScriptError) {
    // Both tables are stored in Lua globals, which outlive the game; the first call shows they
    // work while it lives.
    EXPECT_EQ(Lua("kept = game; keptNet = game:GetNetworkEngine() return kept:GetLevelsCount()"), "3");
    game_->Shutdown();
    // Once the test's reference is dropped, the kept Lua values must fail inside pcall instead of
    // reaching the game.
    game_.Reset();
    EXPECT_EQ(Lua("return (pcall(kept.GetLevelsCount, kept))"), "false");
    EXPECT_EQ(Lua("return (pcall(keptNet.GetLocalPlayer, keptNet))"), "false");
}

// ---------------------------------------------------------------------------
// Network sessions and the network tables

TEST_F(GameScriptTest, SessionsStartHostAndCloseFromScripts) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // Hosting before NetworkStart fails and leaves no session behind, so the network table's
    // queries below all answer nil.
    EXPECT_EQ(Lua("return game:HostNetworkGame('Lobby', 'Hosty', '', 4)"), "false") << "no session started";
    EXPECT_EQ(game_->GetVyxNet().GetSession(), nullptr);
    EXPECT_EQ(Lua("return net:GetSessionPlayers()"), "nil");
    EXPECT_EQ(Lua("return net:GetLocalPlayer()"), "nil");
    // One session per process: the second start works only because the
    // first was closed.
    EXPECT_EQ(Lua("game:NetworkStart('first') game:NetworkStart('second') return game:IsNetworkGame()"), "false");
    EXPECT_NE(game_->GetVyxNet().GetSession(), nullptr);
    // The id of the session that remains is the second start's.
    EXPECT_EQ(game_->GetVyxNet().GetNetworkId(), "second");
    // A fractional player count is accepted; hosting now succeeds because a session was started.
    EXPECT_EQ(Lua("return game:HostNetworkGame('Lobby', 'Hosty', '', 4.9)"), "true");
    EXPECT_EQ(Lua("return tostring(game:IsServer()) .. tostring(game:IsNetworkGame())"), "truetrue");
    EXPECT_EQ(Lua("local p = net:GetLocalPlayer() return p:GetName() .. tostring(p:IsHost()) .. tostring(p:IsLocal())"),
              "Hostytruetrue");
    EXPECT_EQ(Lua("return net:GetSessionPlayersNumber()"), "1");
    EXPECT_EQ(Lua("return net:GetBroadcastTimeOut()"), "0.5");
    // The first shutdown closes the hosted session and returns true; the second finds nothing to
    // close and returns false.
    EXPECT_EQ(Lua("return game:NetworkShutdown()"), "true");
    EXPECT_EQ(Lua("return game:NetworkShutdown()"), "false");
}

TEST_F(GameScriptTest, OnlineSessionsAreThoseOfTheGamesNetworkId) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(game_->NetworkStart("ours"));
    // A datagram socket bound to loopback port 0, used only to send announcements.
    nt::RawSocket announcer(PAL::kDatagramSocket);
    ASSERT_TRUE(announcer.Bind(nt::Loopback(0)));
    // Builds one session announcement: the host address with the given port, two 32-bit values (6
    // and 2, read back below as the maximum and current players), the password byte, the name's
    // length plus one, then the name and the network id.
    const auto announce = [&](uint16_t port, const std::string& name, const std::string& id, uint8_t password) {
        const Bytes record = Bytes()
                                 .Address(nt::Loopback(port))
                                 .Int32(6)
                                 .Int32(2)
                                 .Byte(password)
                                 .Int32(static_cast<int32_t>(name.size() + 1))
                                 .Text(name)
                                 .Text(id);
        // Announcements go to the game's own discovery port, wrapped in a SessionInfo frame.
        const Network::Vyx_Address to = nt::Loopback(discoveryPort);
        announcer.Write(nt::Frame(SessionInfo, record.Str()), &to);
    };
    // Before any announcement, index 0 returns no value at all, not nil.
    EXPECT_EQ(Lua("return select('#', game:GetOnlineSession(0))"), "0");
    // Both announcements are sent again on every round until both sessions are discovered, the
    // foreign one included, or the deadline passes.
    ASSERT_TRUE(Pump({}, [&] {
        announce(4001, "Theirs", "foreign", 0);
        announce(4002, "Mine", "ours", 1);
        return game_->GetVyxNet().GetDiscoveredSessions().size() == 2;
    }));
    // Of the two sessions discovered, only the one whose id matches the game's network id "ours"
    // is counted.
    EXPECT_EQ(Lua("return game:GetOnlineSessionsCount()"), "1");
    // 0.9 selects index 0. The concatenation traces that record: "Mine", "ours", 6, 2 and true for
    // the password byte 1.
    EXPECT_EQ(Lua("local s = game:GetOnlineSession(0.9) return s:GetHostName() .. s:GetNetworkID() .. "
                  "s:GetSessionMaxPlayers() .. s:GetSessionPlayersNumber() .. tostring(s:IsPasswordProtected())"),
              "Mineours62true");
    EXPECT_EQ(Lua("return select('#', game:GetOnlineSession(1))"), "0") << "the count is past the end";
    EXPECT_EQ(Lua("return select('#', game:GetOnlineSession(-1))"), "0") << "compared unsigned";
}

TEST_F(GameScriptTest, NetworkTablesServeTheSession) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(game_->NetworkStart("ours"));
    ASSERT_TRUE(game_->HostNetworkGame("Lobby", "Hosty", "", 4));
    VyxNet& net = game_->GetVyxNet();
    WirePeer peer;
    // The peer joins as "Joe"; the id from the reply is used both for the group and for the
    // substitutions below.
    const int32_t id = Join(peer, "Joe");
    ASSERT_GT(id, 0);
    // A group of the host's own with the peer in it, and one the peer owns.
    Core::Ref<VyxGroup> team = new VyxGroup("team", nullptr);
    team->AddPlayer(net.FindSessionPlayer(id));
    ASSERT_TRUE(net.CreateGroup(team.Get()));
    // Owned by the peer's player record, so a lookup by name alone must not find it.
    Core::Ref<VyxGroup> theirs = new VyxGroup("theirs", net.FindSessionPlayer(id));
    ASSERT_TRUE(net.CreateGroup(theirs.Get()));
    // Text form of the team's id, put in for TEAM in the rows below.
    const std::string teamId = std::to_string(team->GetId());

    struct Row {
        const char* why;
        const char* code;
        const char* result;
    };
    // PEER and TEAM in both code and result are replaced below by the peer's id and the team's id;
    // if the peer's id were 2, the first row would expect "Joe2".
    const Row rows[] = {
        {"players by id and by name", "return net:QueryPlayer(PEER):GetName() .. net:QueryPlayer('Joe'):GetID()",
         "JoePEER"},
        {"an unknown player is nil", "return net:QueryPlayer('nobody')", "nil"},
        {"the players in id order", "local t = net:GetSessionPlayers() return #t .. t[1]:GetName() .. t[2]:GetName()",
         "2HostyJoe"},
        {"a group by name, with no owner given: the local player's or none",
         "return net:QueryGroup('team'):GetSize() .. net:QueryGroup('team'):GetName()", "1team"},
        {"a group by number", "return net:QueryGroup(TEAM):GetName()", "team"},
        {"another player's group is not the local player's", "return net:QueryGroup('theirs')", "nil"},
        {"but is found with its owner", "return net:QueryGroup('theirs', net:QueryPlayer(PEER)):GetOwner():GetName()",
         "Joe"},
        {"a member of a group", "return net:QueryGroup('team'):QueryPlayer('Joe'):GetID()", "PEER"},
        {"AddPlayer with a non-object returns nothing", "return select('#', net:QueryGroup('team'):AddPlayer(5))", "0"},
        {"two arguments: to everyone", "return net:SendTextMessage(true, 'two')", "true"},
        {"three: the third is the echo flag", "return net:SendTextMessage(true, 'three', false)", "true"},
        {"four: the third is the group", "return net:SendTextMessage(true, 'four', net:QueryGroup('team'), false)",
         "true"},
        {"data messages do nothing", "return select('#', net:SendDataMessage(true, 1, 2))", "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.why);
        std::string code = row.code, expected = row.result;
        // The same substitution applies to the chunk and to its expected text, so ids can appear
        // on either side.
        for (std::string* text : {&code, &expected}) {
            // Replaces every occurrence, not just the first, since a row may name PEER more than
            // once.
            for (std::size_t at; (at = text->find("PEER")) != std::string::npos;)
                text->replace(at, 4, std::to_string(id));
            for (std::size_t at; (at = text->find("TEAM")) != std::string::npos;) text->replace(at, 4, teamId);
        }
        EXPECT_EQ(Lua(code), expected);
    }
    // The texts arrive with their addressees: everyone (1) twice, the group.
    ASSERT_TRUE(Pump({&peer}, [&] { return peer.Count(TextMessage) == 3; }));
    std::vector<std::pair<int32_t, std::string>> texts;
    // In each TextMessage payload, the addressee is the 32-bit value at offset 4 and the text runs
    // from offset 8 up to, but not including, the last byte.
    for (const auto& m : peer.inbox)
        if (m.kind == TextMessage)
            texts.emplace_back(m.Int32At(4), std::string(m.payload.begin() + 8, m.payload.end() - 1));
    // The first two texts go to addressee 1 and the third to the team's id, which matches the
    // order in which the rows sent them.
    EXPECT_EQ(texts, (std::vector<std::pair<int32_t, std::string>>{{1, "two"}, {1, "three"}, {team->GetId(), "four"}}));

    // A player kept by a script is an error once the player left (and no
    // group of the host holds it any more).
    ASSERT_TRUE(net.DestroyGroup(team.Get()));
    EXPECT_EQ(Lua("kept = net:QueryPlayer('Joe') return kept:GetName()"), "Joe");
    // Closing the stream makes the host drop the player, which the pump below waits for.
    peer.CloseStream();
    ASSERT_TRUE(Pump({}, [&] { return net.FindSessionPlayer(id) == nullptr; }));
    // Both groups held the player: the test's references go, and one frame runs before the kept
    // value is used.
    theirs.Reset();
    team.Reset();
    game_->Tick(0.0f);
    EXPECT_EQ(Lua("return (pcall(kept.GetName, kept))"), "false");
}

namespace {

// A game whose player-added hook runs a chunk.
class HookedGame : public gt::TestGame {
public:
    using gt::TestGame::TestGame;
    // Forwards the hook to onPlayerAdded when one is set; otherwise the hook does nothing.
    void OnPlayerAdded(NetworkPlayer* player) override {
        if (onPlayerAdded) onPlayerAdded(player);
    }
    std::function<void(NetworkPlayer*)> onPlayerAdded;
};

}  // namespace

TEST_F(GameScriptTest, ShutdownFromANetworkHookFinishesAfterTheUpdate) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    // The fixture's game is shut down and dropped, and a HookedGame made from the same levels and
    // renderer takes its place.
    game_->Shutdown();
    game_.Reset();
    Core::Ref<HookedGame> game = new HookedGame(levels_.Get(), &renderer_);
    game_ = game;
    // The new game needs the test's discovery port set by hand, as Open only set it on the
    // fixture's game.
    game->SetDiscoveryPort(discoveryPort);
    game->Update();
    ASSERT_TRUE(game->NetworkStart("ours"));
    ASSERT_TRUE(game->HostNetworkGame("Lobby", "Hosty", "", 4));
    std::string inHook;
    bool openInHook = false;
    game->onPlayerAdded = [&](NetworkPlayer* player) {
        // The host's own player also passes through this hook; only the joining peer triggers the
        // shutdown.
        if (player == game->GetVyxNet().GetLocalPlayer()) return;
        // A script run from inside the network hook closes the session.
        inHook = Lua("return game:NetworkShutdown()");
        // Checked right after the call returns, while the update that called the hook is still
        // running.
        openInHook = game->GetVyxNet().GetSession() != nullptr;
    };
    WirePeer peer;
    ASSERT_TRUE(peer.Connect(HostAddress()));
    peer.SendStream(JoinRequest, Bytes().Text("").Player(0, 0, peer.StreamAddress(), "Joe"));
    // The pump waits only until the hook has run; the checks below then look at the state after
    // that update returned.
    ASSERT_TRUE(Pump({&peer}, [&] { return !inHook.empty(); }));
    EXPECT_EQ(inHook, "true");
    EXPECT_TRUE(openInHook) << "the close waits for the update to return";
    EXPECT_EQ(game->GetVyxNet().GetSession(), nullptr);
    EXPECT_FALSE(game->GetVyxNet().IsNetworkGame());
}

TEST_F(GameScriptTest, ClientWhoseHostLeftKeepsNoReplica) {
    SKIP_WITHOUT_PRIVATE_NETWORK();
    ASSERT_TRUE(game_->NetworkStart("ours"));
    VyxNet& net = game_->GetVyxNet();
    nt::ScriptedHost host;
    ASSERT_TRUE(host.Start(2));
    // A session record with only the host address filled in, pointing at the scripted host's
    // listening port.
    VyxBroadcast session;
    session.hostAddress = nt::Loopback(host.peer.ListenAddress().GetPort());
    ASSERT_TRUE(game_->JoinNetworkGame("Joe", session, ""));
    // Finish completes the scripted host's side of the join before objects are sent.
    host.Finish();
    Core::Ref<GameObject> model = new GameObject();
    // A template named "mover" that the host's object list can refer to.
    ASSERT_TRUE(net.AddBaseNetObject(model.Get(), "mover"));
    // One entry naming the "mover" template; its 1 and 7 are the pair FindNetObject looks up
    // below.
    host.peer.SendStream(ObjectList, Bytes().Raw(nt::EntryBytes({{0, "mover", 1, 7}}, true)));
    ASSERT_TRUE(Pump({&host.peer}, [&] { return net.FindNetObject(1, 7) != nullptr; }));
    Core::Ref<GameObject> replica = net.FindNetObject(1, 7);
    // One frame places the replica on the current level's first layer.
    game_->Tick(0.0f);
    ASSERT_EQ(replica->GetLayer(), game_->GetCurrentLevel()->GetLayer(0));

    // The host goes: the session closes on this side and its replicas leave
    // their layers; the client listens for announcements again.
    host.peer.CloseStream();
    ASSERT_TRUE(Pump({}, [&] { return !net.IsJoined(); }));
    // A frame after the session closed lets the replicas leave their layers.
    game_->Tick(0.0f);
    EXPECT_TRUE(net.GetNetObjects().empty());
    EXPECT_EQ(replica->GetLayer(), nullptr);
    EXPECT_FALSE(net.IsNetworkGame());
}
