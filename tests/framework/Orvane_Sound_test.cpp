// Sound objects on OpenAL's null output: playback and its source, refused
// settings, placing, the saved form and sync record, a sound kept across the
// engine's StopAllSounds, the "Sound" table; and the game's random numbers.
#include "Orvane_Sound.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "Core_ClassRegistry.h"
#include "Core_File.h"
#include "FrameworkTestSupport.h"
#include "Orvane_Random.h"
#include "SoundFixtures.h"
#include "Sound_Engine.h"
#include "TestFiles.h"

// Orvane::Sound and the sound engine's namespace share a name.
using SoundObject = Orvane::Sound;
using Orvane::GameObject;
using Orvane::Random;
using Orvane::RandomInteger;

namespace {

// Each test gets a sound engine that SetUp starts and places in services_->sound. TearDown takes
// it out of the services before the base teardown, so the services hold no pointer to engine_ once
// the test ends.
class SoundTest : public ft::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        // A failed ASSERT here ends SetUp, so gtest skips the test body and services_->sound is
        // never set.
        ASSERT_TRUE(engine_.Init(-1, 10));
        services_->sound = &engine_;
    }
    void TearDown() override {
        services_->sound = nullptr;
        FrameworkTest::TearDown();
    }

    // "\Resources\Sounds\<name>" of the game folder: 8-bit mono at 8 kHz,
    // `seconds` long. Returns its full engine path.
    std::string Track(const std::string& name, double seconds = 2.0) {
        TestSupport::WavSpec spec;
        spec.channels = 1;
        spec.bits = 8;
        spec.rate = 8000;
        // One byte per sample at 8-bit mono: the default 2.0 seconds gives 16000 bytes, all 140.
        spec.data.assign(static_cast<std::size_t>(seconds * 8000), 140);
        TestSupport::WriteFile(services_->directory + "/Resources/Sounds/" + name, TestSupport::WavBytes(spec));
        // The same file with backslashes. This is the form GetFileName reports, which the first
        // test checks.
        return services_->directory + "\\Resources\\Sounds\\" + name;
    }

    Core::Ref<SoundObject> NewSound(int32_t mode = SoundObject::kListenerRelative) {
        // The third argument is the intensity, 3.0. It shows up later as the source's reference
        // distance and as GetIntensity after a save and load.
        return new SoundObject(Track("beep.wav"), mode, 3.0f, false, 0.0f, false);
    }

    // Saves the sound and loads the record into a sound of the registry.
    static Core::Ref<SoundObject> SavedAndLoaded(SoundObject& sound) {
        Core::MemoryFile out;
        sound.Save(out);
        // The target comes from the registry by its class name rather than from the constructor,
        // so the registered type is exercised too.
        Core::Ref<SoundObject> loaded = dynamic_cast<SoundObject*>(Core::ClassRegistry::Create("Orvane::Sound"));
        Core::MemoryFile in(out.GetData(), out.GetSize());
        loaded->Load(in);
        EXPECT_FALSE(in.HasFailed());
        // No bytes left over: Load reads exactly what Save wrote, so a record followed by more
        // data stays aligned.
        EXPECT_EQ(in.BytesLeft(), 0u);
        return loaded;
    }

    ::Sound::SoundEngine engine_;
};

}  // namespace

TEST_F(SoundTest, PlayStopAndPauseGoThroughOneSource) {
    Core::Ref<SoundObject> sound = NewSound();
    ASSERT_NE(sound->GetData(), nullptr);
    EXPECT_EQ(sound->GetFileName(), services_->directory + "\\Resources\\Sounds\\beep.wav");
    // Sources are counted against their number before playing, not against zero.
    const std::size_t before = engine_.GetSourceCount();
    ASSERT_TRUE(sound->Play(false));
    // Play(false) on a sound that is already playing returns false. Play(true) restarts it and
    // keeps the same single source.
    EXPECT_FALSE(sound->Play(false)) << "already playing";
    EXPECT_EQ(engine_.GetSourceCount(), before + 1) << "one source";
    EXPECT_TRUE(sound->Play(true)) << "restarted";
    EXPECT_EQ(engine_.GetSourceCount(), before + 1);

    sound->Pause();
    EXPECT_FALSE(sound->IsPlaying());
    sound->Tick(0.016f);
    // Pause keeps the source through a tick, so Play(false) can resume without a new one.
    EXPECT_NE(sound->GetSource(), nullptr) << "a paused sound keeps its source";

    ASSERT_TRUE(sound->Play(false));
    sound->Stop();
    // Stop clears IsPlaying at once, but the source is only released on the next Tick.
    EXPECT_FALSE(sound->IsPlaying()) << "at once";
    EXPECT_NE(sound->GetSource(), nullptr);
    sound->Tick(0.016f);
    EXPECT_EQ(sound->GetSource(), nullptr) << "gone after the next tick";
    EXPECT_EQ(engine_.GetSourceCount(), before);

    // none.wav is never written, so there is no data. Play then fails and the engine gains no
    // source.
    Core::Ref<SoundObject> silent =
        new SoundObject(services_->directory + "\\Resources\\Sounds\\none.wav", 0, 1.0f, false, 0.0f, false);
    EXPECT_FALSE(silent->Play(true)) << "no data, no source";
    EXPECT_EQ(engine_.GetSourceCount(), before);
}

TEST_F(SoundTest, VolumePitchAndPlacing) {
    Core::Ref<SoundObject> sound = NewSound(SoundObject::kAtListenerDepth);
    sound->SetVolume(0.5f);
    sound->SetVolume(-0.5f);
    sound->SetPitch(0.0f);
    sound->SetPitch(-2.0f);
    // -0.5 volume and pitches of 0 and -2 are refused and the earlier values stand. The volume
    // stays 0.5 and the pitch keeps its default of 1.
    EXPECT_EQ(sound->GetVolume(), 0.5f);
    EXPECT_EQ(sound->GetPitch(), 1.0f);
    ASSERT_TRUE(sound->Play(false));
    EXPECT_EQ(sound->GetSource()->GetGain(), 0.5f);
    sound->SetPitch(1.5f);
    EXPECT_EQ(sound->GetPitch(), 1.5f) << "read from the source";

    // Mode 1 without an active listener: depth 0.
    sound->SetPositionXY(3.0f, 4.0f);
    sound->Tick(0.016f);
    // No listener is active, so mode 1 places the source at the object's x and y with z 0.
    const Math::Vector3D& at = sound->GetSource()->GetPosition();
    EXPECT_EQ(at.x, 3.0f);
    EXPECT_EQ(at.y, 4.0f);
    EXPECT_EQ(at.z, 0.0f);
    EXPECT_EQ(sound->GetSource()->GetReferenceDistance(), 3.0f) << "the intensity";

    Core::Ref<SoundObject> relative = NewSound(SoundObject::kListenerRelative);
    ASSERT_TRUE(relative->Play(false));
    relative->SetPositionXY(3.0f, 4.0f);
    relative->Tick(0.016f);
    // A listener-relative sound ignores SetPositionXY, and its source stays at x 0.
    EXPECT_EQ(relative->GetSource()->GetPosition().x, 0.0f) << "mode 0 is never placed";
}

TEST_F(SoundTest, TheSavedFormPlaysAgainAndRefusesNamesThatAreNotPlain) {
    Core::Ref<SoundObject> playing = NewSound();
    playing->SetVolume(0.25f);
    playing->SetLooping(true);
    ASSERT_TRUE(playing->Play(false));
    Core::Ref<SoundObject> loaded = SavedAndLoaded(*playing);
    EXPECT_TRUE(loaded->IsPlaying()) << "saved playing";
    EXPECT_EQ(loaded->GetVolume(), 0.25f);
    EXPECT_TRUE(loaded->GetLooping());
    EXPECT_EQ(loaded->GetIntensity(), 3.0f);
    EXPECT_EQ(loaded->GetFileName(), playing->GetFileName());

    playing->Pause();
    EXPECT_FALSE(SavedAndLoaded(*playing)->IsPlaying()) << "saved paused";

    // The name, then damaged settings: the record's tail after the name.
    const struct {
        std::string name;
        float split, volume, pitch, intensity;
        bool data;
        float loadedSplit, loadedVolume, loadedPitch, loadedIntensity;
    } cases[] = {
        {"beep.wav", 0.0f, 0.5f, 2.0f, 7.0f, true, 0.0f, 0.5f, 2.0f, 7.0f},
        {"..\\x", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 1.0f, 1.0f, 1.0f},
        {"../beep.wav", 0.0f, 1.0f, 1.0f, 1.0f, false, 0.0f, 1.0f, 1.0f, 1.0f},
        {"beep.wav", NAN, INFINITY, NAN, -INFINITY, true, 0.0f, 1.0f, 1.0f, 1.0f},
        {"beep.wav", 0.0f, -3.0f, -1.0f, 0.0f, true, 0.0f, 1.0f, 1.0f, 0.0f},
    };
    for (const auto& c : cases) {
        Core::MemoryFile record;
        Core::Ref<GameObject> part = new GameObject();
        part->Save(record);
        Core::WriteString(record, c.name);
        record.WriteInt32(0);
        record.WriteFloat(c.split);
        record.WriteBool(false);
        record.WriteFloat(c.volume);
        record.WriteFloat(c.pitch);
        record.WriteFloat(c.intensity);
        record.WriteBool(false);
        record.WriteBool(true);
        Core::Ref<SoundObject> sound = new SoundObject();
        Core::MemoryFile in(record.GetData(), record.GetSize());
        sound->Load(in);
        EXPECT_FALSE(in.HasFailed()) << c.name;
        EXPECT_EQ(sound->GetData() != nullptr, c.data) << c.name;
        // IsPlaying follows whether the data loaded, so a sound with a refused name stays silent
        // instead of playing nothing.
        EXPECT_EQ(sound->IsPlaying(), c.data) << c.name;
        EXPECT_EQ(sound->GetLoopSplit(), c.loadedSplit) << c.name;
        EXPECT_EQ(sound->GetVolume(), c.loadedVolume) << c.name;
        EXPECT_EQ(sound->GetPitch(), c.loadedPitch) << c.name;
        EXPECT_EQ(sound->GetIntensity(), c.loadedIntensity) << c.name;
    }
}

TEST_F(SoundTest, ASoundKeptAcrossStopAllSoundsPlaysAgain) {
    // Clone is taken while the sound plays, before the engine frees everything. The copy must
    // still be able to play afterwards.
    Core::Ref<SoundObject> kept = NewSound(SoundObject::kAtLayerDepth);
    kept->SetVolume(0.5f);
    ASSERT_TRUE(kept->Play(false));
    Core::Ref<SoundObject> copy = kept->Clone();
    engine_.StopAllSounds();  // what a level switch does: source and data freed

    EXPECT_EQ(kept->GetSource(), nullptr);
    EXPECT_EQ(kept->GetData(), nullptr);
    EXPECT_FALSE(kept->IsPlaying());
    EXPECT_EQ(kept->GetVolume(), 0.5f);
    // These calls run with no source and no data. The settings must survive them, so the pitch set
    // here reaches the source made by the next Play.
    kept->Tick(0.016f);
    kept->Stop();
    kept->Pause();
    kept->Rewind();
    kept->SetPitch(1.25f);
    Core::MemoryFile record;
    kept->Save(record);
    // Play reloads the data that StopAllSounds freed, then applies the kept volume 0.5 and pitch
    // 1.25 to the new source.
    ASSERT_TRUE(kept->Play(false)) << "the data loads again";
    EXPECT_TRUE(kept->IsPlaying());
    EXPECT_EQ(kept->GetSource()->GetGain(), 0.5f);
    EXPECT_EQ(kept->GetSource()->GetPitch(), 1.25f);
    EXPECT_TRUE(copy->Play(false));
    copy.Reset();  // its source leaves the engine with it
    // StopAllSounds emptied the engine, and the copy's source left with the copy. Only kept's
    // source is left, so the count is exactly 1.
    EXPECT_EQ(engine_.GetSourceCount(), 1u);
}

TEST_F(SoundTest, TheSyncRecordAppliesOnlyWhenWhole) {
    Core::Ref<SoundObject> sender = NewSound();
    sender->SetVolume(0.75f);
    sender->SetPitch(2.0f);
    sender->SetIntensity(9.0f);
    sender->SetLooping(true);
    sender->SetName("horn");
    ASSERT_TRUE(sender->Play(false));
    Core::MemoryFile record;
    sender->NetworkSyncSend(record);

    Core::Ref<SoundObject> receiver = NewSound();
    // The record is cut by 1 to 14 bytes from its end. Each cut read must fail and leave the
    // receiver's name, playing state and volume as they were, so a sync record applies all its
    // fields or none.
    for (std::size_t cut = 1; cut <= 14; ++cut) {
        Core::MemoryFile in(record.GetData(), record.GetSize() - cut);
        receiver->NetworkSyncReceive(in);
        ASSERT_TRUE(in.HasFailed());
        ASSERT_EQ(receiver->GetName(), "") << "cut " << cut;
        ASSERT_FALSE(receiver->IsPlaying()) << "cut " << cut;
        ASSERT_EQ(receiver->GetVolume(), 1.0f) << "cut " << cut;
    }
    Core::MemoryFile in(record.GetData(), record.GetSize());
    receiver->NetworkSyncReceive(in);
    EXPECT_FALSE(in.HasFailed());
    EXPECT_EQ(receiver->GetName(), "horn");
    EXPECT_TRUE(receiver->IsPlaying());
    EXPECT_EQ(receiver->GetVolume(), 0.75f);
    EXPECT_EQ(receiver->GetPitch(), 2.0f);
    EXPECT_EQ(receiver->GetIntensity(), 9.0f);
    EXPECT_TRUE(receiver->GetLooping());
}

TEST_F(SoundTest, WithoutASoundEngineNothingHappens) {
    // With no engine in the services, every call below must do nothing. Play fails, and no data is
    // ever loaded.
    services_->sound = nullptr;
    Core::Ref<SoundObject> sound = new SoundObject(Track("beep.wav"), 0, 1.0f, false, 0.0f, false);
    EXPECT_FALSE(sound->Play(true));
    sound->Tick(0.016f);
    sound->Stop();
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(sound->GetData(), nullptr);
}

TEST_F(SoundTest, TheSoundTable) {
    Core::Ref<SoundObject> sound = NewSound();
    Core::Ref<GameObject> probe = ScriptedObject("probe.lua", "");
    SetGlobal(*probe, "sound", *sound);
    // Each snippet runs on the same sound, so its state carries from one row to the next. -1 and a
    // missing argument both leave the volume at 1. A pitch of 0 is refused. An intensity of -4 is
    // accepted from Lua. A string volume raises an error, which pcall reports as false. Clone
    // keeps the intensity and the looping flag.
    const struct {
        const char* code;
        const char* result;
    } cases[] = {
        {"result = sound:GetFileName():match('[^\\\\]+$')", "beep.wav"},
        {"sound:Play() result = tostring(sound:IsPlaying())", "true"},
        {"sound:SetVolume(-1) sound:SetVolume() result = sound:GetVolume()", "1"},
        {"sound:SetPitch(0) sound:SetPitch(0.5) result = sound:GetPitch()", "0.5"},
        {"sound:SetIntensity(-4) result = sound:GetIntensity()", "-4"},
        {"sound:SetLooping(true) result = tostring(sound:GetLooping())", "true"},
        {"sound:Stop() result = tostring(sound:IsPlaying())", "false"},
        {"result = tostring(pcall(function() sound:SetVolume('loud') end))", "false"},
        {"local copy = sound:Clone() result = copy:GetIntensity() .. tostring(copy:GetLooping())", "-4true"},
    };
    for (const auto& c : cases) EXPECT_EQ(Run(*probe, c.code), c.result) << c.code;
}

TEST(RandomInteger, DrawsTheFifteenBitSequence) {
    Random::SetState(Random::kStartState);
    // The first ten draws from the start state. Each is a fifteen-bit value, 0 to 32767.
    const int draws[10] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
    for (int r : draws) EXPECT_EQ(Random::Next(), r);

    // RandomInteger(3) over the same draws.
    Random::SetState(Random::kStartState);
    // Results run from 0 to n inclusive: the draw 29358, near the top of the range, gives 3, and
    // 41 gives 0.
    const int threes[10] = {0, 2, 1, 2, 2, 1, 1, 3, 2, 2};
    for (int v : threes) EXPECT_EQ(RandomInteger(3), v);

    // The state is the sequence: set back, the draws repeat.
    const uint32_t state = Random::GetState();
    // The generator is that one 32-bit state. Setting it back replays the same two draws, which a
    // saved game relies on when it restores the state.
    const int32_t a = RandomInteger(1000), b = RandomInteger(1000);
    Random::SetState(state);
    EXPECT_EQ(RandomInteger(1000), a);
    EXPECT_EQ(RandomInteger(1000), b);

    // Edge arguments over 2000 draws. 0 always gives 0. A negative n gives results between n and
    // 0. INT_MIN and INT_MAX stay on their own sides of zero.
    for (int i = 0; i < 2000; ++i) {
        EXPECT_EQ(RandomInteger(0), 0);
        const int32_t negative = RandomInteger(-3);
        ASSERT_TRUE(negative >= -3 && negative <= 0) << negative;
        const int32_t lowest = RandomInteger(INT_MIN);  // |n| in 64 bits: no overflow
        ASSERT_LE(lowest, 0);
        const int32_t highest = RandomInteger(INT_MAX);
        ASSERT_GE(highest, 0);
    }
    // State 0xF01BF641 makes the next draw 32767: x = 1.0 x 2^31 as a float,
    // one past INT_MAX, which the result never passes.
    Random::SetState(0xF01BF641u);
    // At the top draw the result reaches n itself, for either sign of n, and is held there rather
    // than passing it.
    EXPECT_EQ(RandomInteger(INT_MAX), INT_MAX);
    Random::SetState(0xF01BF641u);
    EXPECT_EQ(RandomInteger(INT_MIN), INT_MIN);
    Random::SetState(0xF01BF641u);
    EXPECT_EQ(RandomInteger(-7), -7);
}
