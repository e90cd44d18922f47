// The juke box on the null output: repeats, shuffle, cross-fades and volume
// ramps driven by Update with simulated frame times (track ends come from
// the engine's worker), the saved record, and the script table.
#include <AL/al.h>
#include <lua.hpp>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "Core_File.h"
#include "Lua_ScriptEngine.h"
#include "Orvane_Jukebox.h"
#include "SoundTestSupport.h"
#include "Sound_Engine.h"

using Orvane::JukeBox;
using Orvane::Playlist;
using Sound::SoundEngine;
using Sound::SoundFile;
using SoundTest::WaitFor;

namespace {

// Fixture joining a sound engine on the null output to the juke box. The engine and game folder
// are static JukeBox settings, so they are set before the box is created and the engine is cleared
// in TearDown.
class JukeBoxTest : public SoundTest::SoundFolder {
protected:
    void SetUp() override {
        SoundFolder::SetUp();
        // Init creates one source of its own, which stays alive after every track's source is gone
        // (see the source counts below).
        ASSERT_TRUE(engine_.Init(-1, 10));
        JukeBox::SetSoundEngine(&engine_);
        JukeBox::SetGameDirectory(folder_);
        box_ = new JukeBox();
    }
    void TearDown() override {
        // The box is released while the static engine pointer still names this engine. Only then
        // is the pointer cleared, so no later box sees this fixture's engine.
        box_.Reset();
        JukeBox::SetSoundEngine(nullptr);
        SoundFolder::TearDown();
    }

    // A track "\Resources\Sounds\<name>" under `root` (the game folder by
    // default): 8-bit mono at 8 kHz, `seconds` long. Returns its full name.
    std::string Track(const std::string& name, double seconds, const std::string& root = "") {
        const std::string base = root.empty() ? folder_ : root;
        std::filesystem::create_directories(base + "/Resources/Sounds");
        TestSupport::WavSpec spec;
        spec.channels = 1;
        spec.bits = 8;
        spec.rate = 8000;
        // One byte per sample at 8-bit mono, so seconds * 8000 bytes of value 140. For example,
        // 0.05 s gives 400 bytes. The name returned uses backslashes, the form the juke box
        // records and the saved-record checks compare against.
        spec.data.assign(static_cast<std::size_t>(seconds * 8000), 140);
        TestSupport::WriteFile(base + "/Resources/Sounds/" + name, TestSupport::WavBytes(spec));
        return base + "\\Resources\\Sounds\\" + name;
    }

    // Runs frames of `dt` simulated seconds (5 ms apart in real time) until
    // `done`; calls `each` after every frame.
    template <class Done, class Each>
    bool RunUntil(float dt, Done done, Each each) {
        // WaitFor keeps calling this lambda. Each call advances the box by dt simulated seconds,
        // whatever the real time between calls.
        return WaitFor([&] {
            box_->Update(dt);
            each();
            return done();
        });
    }

    SoundEngine engine_;
    Core::Ref<JukeBox> box_;
};

// Track a has repeat count 2 and b has 0, so a plays three times (counter 0, 1, 2) and then b
// once. The callback records a (track, counter) pair only while a source is playing and only when
// the pair changes.
TEST_F(JukeBoxTest, RepeatCountsPlayATrackAgainBeforeTheNext) {
    const std::string a = Track("a.wav", 0.05), b = Track("b.wav", 0.05);
    box_->LoadTracks({a, b});
    ASSERT_EQ(box_->GetSoundFiles().size(), 2u);
    Playlist* list = box_->CreatePlaylist("Counts");
    list->AddTrack(a, box_->GetSoundFiles()[0], 2);
    list->AddTrack(b, box_->GetSoundFiles()[1], 0);
    ASSERT_TRUE(box_->SelectPlaylist("Counts"));
    ASSERT_TRUE(box_->PlayTrack(-1));

    std::vector<std::pair<int, int>> plays{{box_->GetCurrentTrack(), box_->GetRepeatCounter()}};
    // The run ends once no source is current or fading, which means the list has ended with repeat
    // off.
    ASSERT_TRUE(RunUntil(
        0.02f, [&] { return !box_->GetCurrentSource() && !box_->GetFadingSource(); },
        [&] {
            const std::pair<int, int> now{box_->GetCurrentTrack(), box_->GetRepeatCounter()};
            if (box_->GetCurrentSource() && now != plays.back()) plays.push_back(now);
        }));
    const std::vector<std::pair<int, int>> expected{{0, 0}, {0, 1}, {0, 2}, {1, 0}};
    EXPECT_EQ(plays, expected);
    EXPECT_TRUE(box_->IsMusicOn()) << "the list is over, the music stays on";
    EXPECT_EQ(engine_.GetSourceCount(), 1u) << "every track's source was destroyed (Init's stays)";
}

// Three tracks with shuffle and repeat: nine recorded plays make three rounds. Each round sorted
// must be {0,1,2}; for example, 2,0,1 passes and 2,2,0 fails.
TEST_F(JukeBoxTest, ShufflePlaysEveryTrackOnceBeforeAnyAgain) {
    box_->LoadTracks({Track("a.wav", 0.04), Track("b.wav", 0.04), Track("c.wav", 0.04)});
    box_->SetShuffle(true);
    box_->SetRepeat(true);
    ASSERT_TRUE(box_->PlayTrack(-1));
    std::vector<int> order{box_->GetCurrentTrack()};
    // A new play is a new source: its serial tells, where its address may
    // be the one the last source had (the pool hands freed blocks out again).
    int32_t last = box_->GetCurrentSource()->GetSerialId();
    ASSERT_TRUE(RunUntil(
        0.01f, [&] { return order.size() >= 9; },
        [&] {
            if (box_->GetCurrentSource() && box_->GetCurrentSource()->GetSerialId() != last) {
                last = box_->GetCurrentSource()->GetSerialId();
                order.push_back(box_->GetCurrentTrack());
            }
        }));
    // Takes the plays round * 3 to round * 3 + 2.
    for (std::size_t round = 0; round < 3; ++round) {
        std::vector<int> three(order.begin() + round * 3, order.begin() + round * 3 + 3);
        std::sort(three.begin(), three.end());
        EXPECT_EQ(three, (std::vector<int>{0, 1, 2})) << "round " << round;
    }
}

// A fade time of 2 s gives a fade-in rate of 1/2 = 0.5 per second, so after 0.5 s the gain is
// 0.25. 116 updates of 0.5 s make 58 s, which is the 60 s track less the 2 s fade. At that point
// track 1 starts and track 0 becomes the fading source at rate -0.5.
TEST_F(JukeBoxTest, CrossFadeStartsFadeTimeBeforeTheEnd) {
    box_->LoadTracks({Track("long1.wav", 60.0), Track("long2.wav", 60.0)});
    box_->SetFadeTime(2.0f);
    ASSERT_TRUE(box_->PlayTrack(0));
    Sound::SoundSource* first = box_->GetCurrentSource();
    EXPECT_EQ(first->GetGain(), 0.0f);
    EXPECT_FLOAT_EQ(box_->GetFadeInRate(), 0.5f);
    box_->Update(0.5f);
    EXPECT_FLOAT_EQ(first->GetGain(), 0.25f);
    // Together with the update above, this makes 116 updates of 0.5 s.
    for (int i = 1; i < 116; ++i) box_->Update(0.5f);  // 58 s
    ASSERT_EQ(box_->GetCurrentTrack(), 1) << "the next track starts at 58 s";
    ASSERT_EQ(box_->GetFadingSource(), first);
    Sound::SoundSource* second = box_->GetCurrentSource();
    EXPECT_FLOAT_EQ(box_->GetFadeOutRate(), -0.5f);
    // Old gain falls linearly to 0 over the 2 s left, new gain rises to 1.
    const float fading[] = {0.75f, 0.5f, 0.25f};
    const float rising[] = {0.25f, 0.5f, 0.75f};
    for (int step = 0; step < 3; ++step) {
        EXPECT_FLOAT_EQ(first->GetGain(), fading[step]) << step;
        EXPECT_FLOAT_EQ(second->GetGain(), rising[step]) << step;
        box_->Update(0.5f);
    }
    EXPECT_EQ(box_->GetFadingSource(), nullptr) << "destroyed at 0";
    EXPECT_FLOAT_EQ(second->GetGain(), 1.0f);
    box_->Update(0.5f);
    EXPECT_FLOAT_EQ(second->GetGain(), 1.0f);
}

// SetVolume before any track plays leaves the volume at 1. With a fade time of 0, a new track
// starts at full gain at once. SetVolume(0.2, 1) ramps at (0.2 - 1) / 1 = -0.8 per second, so each
// 0.25 s step drops the gain by 0.2: 0.8, 0.6, 0.4, 0.2, then it holds at 0.2.
TEST_F(JukeBoxTest, VolumeRampsAndSameFileTracksDoNotFade) {
    const std::string a = Track("a.wav", 30.0);
    box_->SetVolume(0.3f, 0.0f);
    EXPECT_EQ(box_->GetVolume(), 1.0f) << "no effect without a track";
    box_->LoadTracks({a});
    // Track 1 uses the same file as track 0.
    box_->GetCurrentPlaylist()->AddTrack(a, box_->GetSoundFiles()[0], 0);  // the same file twice
    ASSERT_TRUE(box_->PlayTrack(0));
    box_->Update(0.1f);
    Sound::SoundSource* source = box_->GetCurrentSource();
    EXPECT_FLOAT_EQ(source->GetGain(), 1.0f) << "fade time 0: the volume at once";

    box_->SetVolume(0.2f, 1.0f);
    EXPECT_FLOAT_EQ(box_->GetFadeInRate(), -0.8f);
    for (float expected : {0.8f, 0.6f, 0.4f, 0.2f, 0.2f}) {
        box_->Update(0.25f);
        EXPECT_NEAR(source->GetGain(), expected, 1e-6f);
    }

    box_->SetFadeTime(1.0f);
    ASSERT_TRUE(box_->PlayTrack(1));
    EXPECT_EQ(box_->GetFadingSource(), nullptr) << "the same music does not fade into itself";
    // Two sources: Init's and the one now playing, since the same-file switch left no fading
    // source.
    EXPECT_EQ(engine_.GetSourceCount(), 2u);
    box_->StopMusic();
    EXPECT_FALSE(box_->IsMusicOn());
    EXPECT_EQ(box_->GetCurrentTrack(), -1);
    EXPECT_EQ(box_->GetCurrentSource(), nullptr);
    ASSERT_NE(box_->GetFadingSource(), nullptr);
    // Three 0.5 s steps outlast the 1 s fade of the stopped track, so its source is destroyed and
    // only Init's remains.
    for (int i = 0; i < 3; ++i) box_->Update(0.5f);
    EXPECT_EQ(box_->GetFadingSource(), nullptr);
    EXPECT_EQ(engine_.GetSourceCount(), 1u);
}

// A juke box saved to bytes.
std::vector<uint8_t> Saved(JukeBox* box) {
    Core::MemoryFile file;
    file.WriteObject(box);
    return file.Bytes();
}

// failed reports the file's failure flag, which is separate from whether a box came back: damaged
// records below still produce a box.
Core::Ref<JukeBox> Loaded(const std::vector<uint8_t>& bytes, bool& failed) {
    Core::MemoryFile file(bytes.data(), bytes.size());
    Core::Ref<JukeBox> box;
    Core::ReadCountedReference(file, box);
    failed = file.HasFailed();
    return box;
}

// With last set, the last match is found instead of the first. Returns npos when there is no
// match.
std::size_t Find(const std::vector<uint8_t>& bytes, const std::string& text, bool last = false) {
    auto it = last ? std::find_end(bytes.begin(), bytes.end(), text.begin(), text.end())
                   : std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return it == bytes.end() ? std::string::npos : static_cast<std::size_t>(it - bytes.begin());
}

// The third name climbs out of Resources through ..\.. and back to a.wav. It loads as a third
// file, but the reloaded box drops it. In Mine, b repeats 3 times and a has -1, which reads back
// as 0.
TEST_F(JukeBoxTest, SavedMusicSurvivesReloadsAndAMovedGameFolder) {
    const std::string a = Track("a.wav", 5.0), b = Track("b.wav", 5.0);
    std::filesystem::create_directories(folder_ + "/Resources/Other");
    const std::string escape = folder_ + "\\Resources\\Sounds\\..\\..\\Resources\\Sounds\\a.wav";
    box_->LoadTracks({a, b, escape});
    ASSERT_EQ(box_->GetSoundFiles().size(), 3u);
    Playlist* mine = box_->CreatePlaylist("Mine");
    mine->AddTrack(b, box_->GetSoundFiles()[1], 3);
    mine->AddTrack(a, box_->GetSoundFiles()[0], -1);
    ASSERT_TRUE(box_->SelectPlaylist("Mine"));
    box_->SetRepeat(true);
    ASSERT_TRUE(box_->PlayTrack(1));

    std::vector<uint8_t> bytes = Saved(box_.Get());
    EXPECT_NE(Find(bytes, "\\Resources\\Sounds\\a.wav"), std::string::npos);
    // Names are saved relative to the game folder, so the folder path itself never appears in the
    // record.
    EXPECT_EQ(Find(bytes, folder_), std::string::npos) << "no game folder in the saved record";

    // Two save/load cycles, the second from a moved game folder.
    const std::string moved = folder_ + "/moved";
    Track("a.wav", 5.0, moved);
    Track("b.wav", 5.0, moved);
    // Each round loads the record, checks it, and saves again from the loaded box. The second
    // round therefore reads a record written by a loaded box, under the moved root, and its names
    // are rebuilt on that root.
    for (const std::string& root : {folder_, moved}) {
        SCOPED_TRACE(root);
        JukeBox::SetGameDirectory(root);
        bool failed = true;
        Core::Ref<JukeBox> loaded = Loaded(bytes, failed);
        ASSERT_FALSE(failed);
        ASSERT_NE(loaded.Get(), nullptr);
        EXPECT_EQ(loaded->GetSoundFiles().size(), 2u) << "the name leaving the resources is dropped";
        // The two playlists are the saved Default and Mine.
        ASSERT_EQ(loaded->GetPlaylists().size(), 2u) << "the saved Default replaces the fresh one";
        EXPECT_EQ(loaded->GetPlaylists()[0]->GetName(), "Default");
        Playlist* list = loaded->GetCurrentPlaylist();
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->GetName(), "Mine");
        ASSERT_EQ(list->GetTrackCount(), 2u);
        EXPECT_EQ(list->GetTracks()[0].fileName, root + "\\Resources\\Sounds\\b.wav");
        EXPECT_EQ(list->GetTracks()[0].repeatCount, 3);
        EXPECT_EQ(list->GetTracks()[1].repeatCount, 0);
        EXPECT_NE(list->GetTracks()[1].file, nullptr);
        EXPECT_TRUE(loaded->GetRepeat());
        EXPECT_EQ(loaded->GetCurrentTrack(), 1) << "a loaded juke box plays its track";
        EXPECT_TRUE(loaded->IsMusicOn());
        bytes = Saved(loaded.Get());
        // Stops the loaded box's music before the box goes out of scope.
        loaded->StopMusic();
    }
}

// The two saves differ only in the current track (0 and 1), so they are the same size, and the
// first differing byte is taken as the track index, which is 1 in atSecond.
TEST_F(JukeBoxTest, DamagedRecordsAreBoundedOrRefused) {
    const std::string a = Track("a.wav", 5.0), b = Track("b.wav", 5.0);
    box_->LoadTracks({a, b});
    ASSERT_TRUE(box_->PlayTrack(0));
    const std::vector<uint8_t> atFirst = Saved(box_.Get());
    ASSERT_TRUE(box_->PlayTrack(1));
    const std::vector<uint8_t> atSecond = Saved(box_.Get());
    box_->StopMusic();
    ASSERT_EQ(atFirst.size(), atSecond.size());
    const std::size_t indexAt = static_cast<std::size_t>(
        std::mismatch(atFirst.begin(), atFirst.end(), atSecond.begin()).first - atFirst.begin());
    ASSERT_EQ(atSecond[indexAt], 1);

    std::vector<uint8_t> farIndex = atSecond;
    farIndex[indexAt] = 99;
    std::vector<uint8_t> wrongClass = atSecond;
    // The last "Orvane::Playlist" is the current list's reference. Offset 15 is that name's final
    // character, so changing it to 'X' breaks the class name.
    wrongClass[Find(wrongClass, "Orvane::Playlist", true) + 15] = 'X';  // the current list's reference
    std::vector<uint8_t> notFinite = atSecond;
    const float nan = std::nanf("");
    std::memcpy(&notFinite[indexAt + 4 + 4 + 3], &nan, 4);  // the volume
    // Drops the last 5 bytes.
    std::vector<uint8_t> cut(atSecond.begin(), atSecond.end() - 5);

    // Each row gives the damaged record, whether an engine is set during the load, and the
    // expected failure flag, current track and presence of a current list.
    struct Row {
        const char* what;
        const std::vector<uint8_t>& bytes;
        bool engine;
        bool failed;
        int32_t track;
        bool hasList;
    } rows[] = {
        {"track index beyond the list, played without an engine", farIndex, false, false, -1, true},
        {"track index beyond the list", farIndex, true, false, 0, true},
        // A record that fails changes nothing: no list, no file loaded.
        {"current list of another class", wrongClass, true, true, -1, false},
        {"volume not a number", notFinite, true, true, -1, false},
        {"record cut short", cut, true, true, -1, false},
    };
    // An index of 99 becomes track 0 when there is an engine and -1 when there is none. A failed
    // load must leave the engine's file count unchanged and the box holding no files. Every box
    // must still survive Update, StopMusic and another Update.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        JukeBox::SetSoundEngine(row.engine ? &engine_ : nullptr);
        bool failed = false;
        const std::size_t filesBefore = engine_.GetSoundFileCount();
        Core::Ref<JukeBox> loaded = Loaded(row.bytes, failed);
        EXPECT_EQ(failed, row.failed);
        if (failed) {
            EXPECT_EQ(engine_.GetSoundFileCount(), filesBefore);
            EXPECT_TRUE(loaded->GetSoundFiles().empty());
        }
        ASSERT_NE(loaded.Get(), nullptr);
        EXPECT_EQ(loaded->GetCurrentTrack(), row.track);
        EXPECT_EQ(loaded->GetCurrentPlaylist() != nullptr, row.hasList);
        loaded->Update(0.1f);
        loaded->StopMusic();
        loaded->Update(0.1f);
    }
}

// Worked sequence with two tracks. A fade time of -3 reads back as 0. NextTrack moves 0 to 1 and
// then stays at 1. PreviousTrack twice returns to 0 and stays there. An unknown list returns false
// and the music keeps playing. SetShuffle(1) counts as true. SetCurrentPlaylist with no argument
// returns nothing. Selecting Default returns true and stops the music, leaving track -1.
TEST_F(JukeBoxTest, ScriptTable) {
    box_->LoadTracks({Track("a.wav", 5.0), Track("b.wav", 5.0)});
    // Shutting down and then calling GetState gives the script a fresh engine state.
    LuaScriptEngine::Shutdown();
    lua_State* L = LuaScriptEngine::GetState();
    box_->PushToScript(L);
    lua_setfield(L, LUA_GLOBALSINDEX, "box");
    const char* script = R"(
        box:SetFadeTime(-3)
        fade = box:GetFadeTime()
        box:PlayMusic()
        first = box:GetCurrentTrack()
        box:NextTrack()
        second = box:GetCurrentTrack()
        box:NextTrack()
        last = box:GetCurrentTrack()
        box:PreviousTrack()
        box:PreviousTrack()
        back = box:GetCurrentTrack()
        missing = box:SetCurrentPlaylist("nope")
        playing = box:IsPlaying()
        box:SetMusicVolume(0.5)
        box:SetRepeat(true)
        box:SetShuffle(1)
        flags = tostring(box:GetRepeat()) .. tostring(box:GetShuffle())
        none = select('#', box:SetCurrentPlaylist())
        found = box:SetCurrentPlaylist("Default")
        after = box:GetCurrentTrack()
    )";
    ASSERT_EQ(luaL_dostring(L, script), 0) << lua_tostring(L, -1);
    auto number = [&](const char* name) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        // A missing global reads as 0; that is how none, a count of results, is compared.
        const double v = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return v;
    };
    auto text = [&](const char* name) {
        lua_getfield(L, LUA_GLOBALSINDEX, name);
        // Booleans become "true" or "false"; other values are read with lua_tostring.
        std::string v = lua_isboolean(L, -1) ? (lua_toboolean(L, -1) ? "true" : "false") : lua_tostring(L, -1);
        lua_pop(L, 1);
        return v;
    };
    EXPECT_EQ(number("fade"), 0.0) << "a negative fade time becomes 0";
    EXPECT_EQ(number("first"), 0.0);
    EXPECT_EQ(number("second"), 1.0);
    EXPECT_EQ(number("last"), 1.0) << "no track after the last";
    EXPECT_EQ(number("back"), 0.0) << "none before the first";
    EXPECT_EQ(text("missing"), "false");
    EXPECT_EQ(text("playing"), "true") << "an unknown list leaves the music playing";
    EXPECT_EQ(box_->GetVolume(), 0.5f);
    EXPECT_EQ(text("flags"), "truetrue");
    EXPECT_EQ(number("none"), 0.0) << "no argument, no result";
    EXPECT_EQ(text("found"), "true");
    EXPECT_EQ(number("after"), -1.0) << "selecting a list stops the music";
    LuaScriptEngine::Shutdown();
}

}  // namespace

namespace {

// A saved juke box record with its file names replaced by `names`.
std::vector<uint8_t> WithNames(const std::vector<uint8_t>& saved, const std::vector<std::string>& names) {
    // The header copied unchanged is one byte, a four-byte field, the class name and four more
    // bytes. The file-name count follows. The old names are skipped to find where the rest starts,
    // and the output is the header, the new count, the new names and the rest unchanged.
    const std::size_t data = 1 + 4 + std::strlen("Orvane::JukeBox") + 4;
    Core::MemoryFile in(saved.data() + data, saved.size() - data);
    const int32_t count = in.ReadInt32();
    for (int32_t i = 0; i < count; ++i) {
        std::string skipped;
        Core::ReadString(in, skipped);
    }
    Core::MemoryFile out;
    out.Write(saved.data(), data);
    out.WriteInt32(static_cast<int32_t>(names.size()));
    for (const std::string& name : names) Core::WriteString(out, name);
    // The read position counts from data, so this is where the bytes after the names begin.
    out.Write(saved.data() + data + in.GetReadPosition(), in.BytesLeft());
    return out.Bytes();
}

}  // namespace

// kMaxSoundFiles + 1 files are made. The request adds t1 at the front and t0 at the end as
// duplicates. Only kMaxSoundFiles files load, and the last distinct name is left out. The list
// keeps one track per name whose file loaded: kMaxSoundFiles distinct names plus the two
// duplicates, giving kMaxSoundFiles + 2.
TEST_F(JukeBoxTest, EachFileLoadsOnceAndAJukeBoxHoldsAtMostItsShare) {
    std::vector<std::string> tracks;
    for (std::size_t i = 0; i <= JukeBox::kMaxSoundFiles; ++i)
        tracks.push_back(Track("t" + std::to_string(i) + ".wav", 0.01));
    // Directly: duplicates load once, and files beyond the share are left out.
    std::vector<std::string> asked = tracks;
    asked.push_back(tracks[0]);
    asked.insert(asked.begin(), tracks[1]);
    box_->LoadTracks(asked);
    EXPECT_EQ(box_->GetSoundFiles().size(), JukeBox::kMaxSoundFiles);
    EXPECT_EQ(engine_.GetSoundFileCount(), JukeBox::kMaxSoundFiles);
    // (The list keeps a track for every name whose file loaded.)
    EXPECT_EQ(box_->GetCurrentPlaylist()->GetTrackCount(), JukeBox::kMaxSoundFiles + 2);
    box_->LoadTracks({tracks[0]});
    const std::vector<uint8_t> saved = Saved(box_.Get());

    const std::string part = "\\Resources\\Sounds\\";
    std::vector<std::string> distinct;
    for (std::size_t i = 0; i < JukeBox::kMaxSoundFiles; ++i)
        distinct.push_back(part + "t" + std::to_string(i) + ".wav");
    // 4,096 copies of one name load one file. kMaxSoundFiles distinct names all load. One name
    // more fails the whole load, leaving no files.
    const struct Case {
        const char* why;
        std::vector<std::string> names;
        bool failed;
        std::size_t files;
    } cases[] = {
        // 127 KB of one name opened it 4,096 times.
        {"one name 4,096 times", std::vector<std::string>(4096, part + "t0.wav"), false, 1},
        {"as many files as a juke box loads", distinct, false, JukeBox::kMaxSoundFiles},
        {"one file more",
         [&] {
             std::vector<std::string> more = distinct;
             more.push_back(part + "t" + std::to_string(JukeBox::kMaxSoundFiles) + ".wav");
             return more;
         }(),
         true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        // This frees the files of the previous case, so the engine's count reflects this load
        // alone.
        engine_.StopAllSounds();
        bool failed = false;
        Core::Ref<JukeBox> loaded = Loaded(WithNames(saved, c.names), failed);
        EXPECT_EQ(failed, c.failed);
        EXPECT_EQ(engine_.GetSoundFileCount(), c.files);
        EXPECT_EQ(loaded->GetSoundFiles().size(), c.files);
        loaded->StopMusic();
    }
}

// StopAllSounds changes the engine's generation. The next Update makes the box drop its sources
// and files, after which every call must work without them and PlayTrack must fail. The saved
// names stay, so a loaded copy loads both files again. Switching the static engine also hides the
// box's files and source.
TEST_F(JukeBoxTest, AJukeBoxForgetsWhatStopAllSoundsFreed) {
    const std::string a = Track("a.wav", 5.0), b = Track("b.wav", 5.0);
    box_->LoadTracks({a, b});
    box_->SetFadeTime(1.0f);
    ASSERT_TRUE(box_->PlayTrack(0));
    box_->Update(0.1f);
    ASSERT_TRUE(box_->PlayTrack(1));  // track 0 fades out meanwhile
    box_->Update(0.1f);
    ASSERT_NE(box_->GetFadingSource(), nullptr);
    const uint32_t before = engine_.GetGeneration();

    // A level switch frees every source and file between two updates.
    engine_.StopAllSounds();
    EXPECT_NE(engine_.GetGeneration(), before);
    box_->Update(0.1f);
    EXPECT_EQ(box_->GetCurrentSource(), nullptr);
    EXPECT_EQ(box_->GetFadingSource(), nullptr);
    EXPECT_TRUE(box_->GetSoundFiles().empty());
    EXPECT_FALSE(box_->IsPlaying());
    EXPECT_EQ(box_->GetMusicVolume(), 0.0f);
    box_->SetVolume(0.5f, 0.0f);
    box_->PauseMusic();
    box_->RewindMusic();
    EXPECT_FALSE(box_->PlayTrack(0)) << "its tracks' files are gone";
    box_->NextTrack();
    box_->StopMusic();
    box_->Update(0.1f);
    // No sources remain at all; StopAllSounds freed even Init's.
    EXPECT_EQ(engine_.GetSourceCount(), 0u);
    // The saved record still names the music, and a loaded copy plays it.
    const std::vector<uint8_t> bytes = Saved(box_.Get());
    EXPECT_NE(Find(bytes, "\\Resources\\Sounds\\b.wav"), std::string::npos);
    bool failed = true;
    Core::Ref<JukeBox> loaded = Loaded(bytes, failed);
    ASSERT_FALSE(failed);
    EXPECT_EQ(loaded->GetSoundFiles().size(), 2u);
    loaded->StopMusic();
    // New tracks play again.
    box_->LoadTracks({a});
    EXPECT_TRUE(box_->PlayTrack(0));
    box_->StopMusic();

    // Sources and files of another engine than the one in use are gone too.
    SoundEngine other;
    JukeBox::SetSoundEngine(&other);
    EXPECT_TRUE(box_->GetSoundFiles().empty());
    EXPECT_EQ(box_->GetCurrentSource(), nullptr);
    JukeBox::SetSoundEngine(&engine_);
}
